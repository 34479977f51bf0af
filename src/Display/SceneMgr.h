#pragma once
// A stand-in until the render queue is built: made and released in order, it queues nothing.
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
