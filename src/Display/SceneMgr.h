#pragma once
// The frame's render queue, bucketed by effect; emptied once per rendered frame.
#include "Foundation/Memory.h"
#include "Foundation/Singleton.h"

namespace zr
{

class SceneMgr : public QF::Singleton<SceneMgr>, public QF::PoolObject
{
public:
    SceneMgr();
    ~SceneMgr() override;
    SceneMgr(const SceneMgr&) = delete;
    SceneMgr& operator=(const SceneMgr&) = delete;
};

} // namespace zr
