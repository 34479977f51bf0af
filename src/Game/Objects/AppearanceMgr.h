#pragma once
// A stand-in until the appearances are loaded: made and released in the game manager's order.
#include "Foundation/Memory.h"
#include "Foundation/Singleton.h"

namespace VQ
{

class AppearanceMgr : public QF::Singleton<AppearanceMgr>, public QF::PoolObject
{
public:
    AppearanceMgr();
    ~AppearanceMgr() override;
    AppearanceMgr(const AppearanceMgr&) = delete;
    AppearanceMgr& operator=(const AppearanceMgr&) = delete;
};

} // namespace VQ
