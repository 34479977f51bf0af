#include "Display/TwoDimensionalMgr.h"

#include "Display/QuadMgr.h"
#include "Display/TextMgr.h"
#include "Foundation/Log.h"
#include "Foundation/MacroFile.h"

namespace zr
{
namespace
{

// Whichever of the two managers exists draws its part.
class ManagerPainter final : public LayerPainter
{
public:
    void DrawWorldTexts() override
    {
        if (TextMgr* texts = TextMgr::Instance())
            texts->DrawWorldTexts();
    }
    void DrawQuads(int layer) override
    {
        if (QuadMgr* quads = QuadMgr::Instance())
            quads->DrawLayer(layer);
    }
    void DrawTexts(int layer) override
    {
        if (TextMgr* texts = TextMgr::Instance())
            texts->DrawLayer(layer);
    }
};

} // namespace

TwoDimensionalMgr::TwoDimensionalMgr() : TwoDimensionalMgr(kLayerFile) {}

TwoDimensionalMgr::TwoDimensionalMgr(std::string_view layerFile) : layerFile_(layerFile)
{
    LoadLayers();
}

TwoDimensionalMgr::~TwoDimensionalMgr() = default;

void TwoDimensionalMgr::LoadLayers()
{
    names_.clear();
    indices_.clear();

    // Only the name rows count; a name seen before keeps the index of its first row.
    MacroFile file(layerFile_);
    std::vector<std::string> row;
    while (file.ReadEnum(row))
    {
        for (const std::string& name : row)
        {
            if (indices_.emplace(name, GetLayerCount()).second)
                names_.push_back(name);
        }
    }

    // Without layers no quad and no screen text is ever drawn: say why once, at start-up.
    if (names_.empty())
        QF::LogLine(QF::kLogGraphics, QF::kLogError) << "No 2D layers defined in " << layerFile_.c_str();
}

void TwoDimensionalMgr::Draw(LayerPainter& painter) const
{
    painter.DrawWorldTexts();
    for (int layer = GetFirstLayer(); layer <= GetLastLayer(); ++layer)
    {
        painter.DrawQuads(layer);
        painter.DrawTexts(layer);
    }
}

void TwoDimensionalMgr::Draw() const
{
    ManagerPainter painter;
    Draw(painter);
}

int TwoDimensionalMgr::FindLayer(std::string_view name) const
{
    const auto it = indices_.find(std::string(name));
    return it == indices_.end() ? kNoLayer : it->second;
}

const std::string& TwoDimensionalMgr::GetLayerName(int layer) const
{
    static const std::string kNone;
    return IsLayer(layer) ? names_[static_cast<std::size_t>(layer)] : kNone;
}

} // namespace zr
