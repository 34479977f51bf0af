#pragma once
// The 2D layers of quads and texts that overlay every frame.
#include "Foundation/Memory.h"
#include "Foundation/Singleton.h"

namespace zr
{

class TwoDimensionalMgr : public QF::Singleton<TwoDimensionalMgr>, public QF::PoolObject
{
public:
    TwoDimensionalMgr();
    ~TwoDimensionalMgr() override;
    TwoDimensionalMgr(const TwoDimensionalMgr&) = delete;
    TwoDimensionalMgr& operator=(const TwoDimensionalMgr&) = delete;
};

} // namespace zr
