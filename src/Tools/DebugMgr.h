#pragma once
// Developer switches and overlay texts, toggled from the console.
#include "Foundation/Memory.h"
#include "Foundation/Singleton.h"

namespace VQ
{

class DebugMgr : public QF::Singleton<DebugMgr>, public QF::PoolObject
{
public:
    DebugMgr();
    ~DebugMgr() override;
    DebugMgr(const DebugMgr&) = delete;
    DebugMgr& operator=(const DebugMgr&) = delete;
};

} // namespace VQ
