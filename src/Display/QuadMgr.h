#pragma once
// A stand-in until screen quads are built: made and released in order, it draws nothing.
#include "Foundation/Memory.h"
#include "Foundation/Singleton.h"

namespace zr
{

class QuadMgr : public QF::Singleton<QuadMgr>, public QF::PoolObject
{
public:
    QuadMgr();
    ~QuadMgr() override;
    QuadMgr(const QuadMgr&) = delete;
    QuadMgr& operator=(const QuadMgr&) = delete;

    void OnResetDevice() {} // no quads yet to rebuild
};

} // namespace zr
