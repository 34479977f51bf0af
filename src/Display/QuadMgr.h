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

    // The frame's refresh, driven by the game manager: the whole buffer when so marked, else
    // only the layers that changed.
    int GetDirtyLayerCount() const { return dirtyLayers_; }
    bool IsRebuildRequested() const { return rebuildAll_; }
    // Marks the whole buffer for rewriting and forgets the dirty layers it covers.
    void RequestRebuild()
    {
        rebuildAll_ = true;
        dirtyLayers_ = 0;
    }
    void Rebuild() { rebuildAll_ = false; }
    void UpdateDirtyLayers() { dirtyLayers_ = 0; }

private:
    bool rebuildAll_ = true;
    int dirtyLayers_ = 0;
};

} // namespace zr
