#pragma once
// A stand-in until effects are built: made and released in order, it loads nothing.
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
