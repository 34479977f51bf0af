#pragma once
// The 2D layers of quads and texts that overlay every frame. The layer file alone decides how many
// layers there are and their order: layer 0 is drawn first, the last index covers all others.
#include "Foundation/Memory.h"
#include "Foundation/Singleton.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zr
{

// What one overlay pass draws, in the order TwoDimensionalMgr::Draw calls it. The quad and text
// managers stand behind it; tests record the order.
class LayerPainter
{
public:
    virtual ~LayerPainter() = default;
    // The texts anchored in the 3D world, under every layer.
    virtual void DrawWorldTexts() = 0;
    virtual void DrawQuads(int layer) = 0;
    virtual void DrawTexts(int layer) = 0;
};

class TwoDimensionalMgr : public QF::Singleton<TwoDimensionalMgr>, public QF::PoolObject
{
public:
    static constexpr std::string_view kLayerFile = "Resources\\2D Layering\\2DLayers.txt";
    static constexpr int kNoLayer = -1;

    // Loads the layers of the game's layer file.
    TwoDimensionalMgr();
    // Loads the layers of another layer file (tools and tests).
    explicit TwoDimensionalMgr(std::string_view layerFile);
    ~TwoDimensionalMgr() override;
    TwoDimensionalMgr(const TwoDimensionalMgr&) = delete;
    TwoDimensionalMgr& operator=(const TwoDimensionalMgr&) = delete;

    // Reads the layer file again from scratch; a missing file leaves no layers.
    void LoadLayers();

    // Per frame: the world texts, then per layer from the first to the last its quads and then its
    // texts, so within a layer quads always lie under texts.
    void Draw(LayerPainter& painter) const;
    // The frame's overlay through the quad and text managers.
    void Draw() const;

    int GetLayerCount() const { return static_cast<int>(names_.size()); }
    int GetFirstLayer() const { return 0; }
    // The topmost layer; kNoLayer when the file defines none.
    int GetLastLayer() const { return GetLayerCount() - 1; }
    bool IsLayer(int layer) const { return layer >= 0 && layer < GetLayerCount(); }

    // Exact, case-sensitive name; kNoLayer when the file does not name it.
    int FindLayer(std::string_view name) const;
    // Empty for an index outside the layers.
    const std::string& GetLayerName(int layer) const;
    const std::vector<std::string>& GetLayerNames() const { return names_; }
    const std::string& GetLayerFile() const { return layerFile_; }

private:
    std::string layerFile_;
    std::vector<std::string> names_;
    std::unordered_map<std::string, int> indices_;
};

} // namespace zr
