#pragma once
// Effects loaded by file name, shared through handles. It starts empty and lets go of
// whatever it still holds when it is destroyed.
#include "Foundation/Memory.h"
#include "Foundation/Singleton.h"

namespace zr
{

class FXResourceMgr : public QF::Singleton<FXResourceMgr>, public QF::PoolObject
{
public:
    FXResourceMgr();
    ~FXResourceMgr() override;
    FXResourceMgr(const FXResourceMgr&) = delete;
    FXResourceMgr& operator=(const FXResourceMgr&) = delete;
};

} // namespace zr
