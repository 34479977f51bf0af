// The contact sheet: every content model drawn on its own through the scene queue with the
// effects the game gives its kind, framed by its bounding box, laid out on one grid in the order
// of the content list. Every cell must show its model. The sheet is written beside the test;
// with GLIMRA_UPDATE_GOLDEN set it also replaces docs/models-contact-sheet.png.
#include "ContentNames.h"
#include "ModelScene.h"

#include <fstream>

namespace zr::modeltest
{
namespace
{

// Loads the listed models one at a time, poses those that have animations, renders each into a
// frame of exactly one cell and copies its pixels into one large picture in memory. The model's
// file name alone picks its effects and the way it is loaded, through substring tests that ignore
// the case of the name. The fixture holds the current instances, so they can be let go before the
// model manager is released. A text index grows beside the picture, and both are finished only
// after the last cell.
constexpr unsigned kCellWidth = 128;
constexpr unsigned kCellHeight = 96;
constexpr unsigned kColumns = 11;
// Must equal the clear colour set in Frame; otherwise bare background would count as covered.
constexpr std::uint32_t kSky = 0xFF9DB4CCu;

bool Has(const std::string& name, const char* part)
{
    // Only the name is lowered, so the part must be given in lower case.
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return lower.find(part) != std::string::npos;
}

// The effects of the model's kind, as the appearance tables give them.
std::vector<std::string> EffectsOf(const std::string& name)
{
    // Tested first because a name such as Animated\Human_Shadow.x would also match the animated
    // test below.
    if (Has(name, "_shadow."))
        return {"MaterialSurfaceDiffuseSpecular.fxo"}; // the volumes themselves, seen as shapes
    if (Has(name, "animated\\"))
        return {"Skinning.fxo", "SkinningAmbient.fxo"};
    if (Has(name, "trophycase"))
        return {"MaterialSurfaceDiffuseSpecular.fxo", "TextureAmbient.fxo"};
    // The dot in "tree." demands that the word end the base name.
    for (const char* normalMapped : {"tree.", "igloo", "fishinghut", "forest", "snowmine", "fireplace"})
        if (Has(name, normalMapped))
            return {"NormalMapping.fxo", "NormalMappingAmbient.fxo"};
    return {"TextureSurfaceDiffuseSpecular.fxo", "TextureAmbient.fxo"};
}

class ContactSheetGlTest : public ModelSceneTest
{
protected:
    unsigned Width() const override { return kCellWidth; }
    unsigned Height() const override { return kCellHeight; }
    void ReleaseModels() override
    {
        animated_ = AnimatedModel();
        morph_ = MorphModel();
    }

    AnimatedModel animated_;
    MorphModel morph_;
};

TEST_F(ContactSheetGlTest, EveryContentModelShowsInItsCell)
{
    const std::size_t count = std::size(contentgen::kModelFiles);
    // Rounds up: 22 models give 2 rows, 23 give 3.
    const unsigned rows = static_cast<unsigned>((count + kColumns - 1) / kColumns);
    ::test::Picture sheet;
    sheet.width = kColumns * kCellWidth;
    sheet.height = rows * kCellHeight;
    // Cells left over in the last row keep this fill.
    sheet.argb.assign(std::size_t{sheet.width} * sheet.height, 0xFF404850u);
    sheet.ok = true;
    std::ofstream index("models-contact-sheet.txt");
    for (std::size_t m = 0; m < count; ++m)
    {
        const std::string name = contentgen::kModelFiles[m];
        SCOPED_TRACE(name);
        const bool shadow = Has(name, "_shadow.");
        const bool face = Has(name, "morph\\");
        g_prepareMeshes = !shadow;
        ModelGeometry geometry;
        ModelResource* resource = nullptr;
        if (face)
        {
            morph_ = ModelMgr::Instance()->CreateMorphModel(name.c_str());
            resource = morph_.GetResource();
            if (!morph_.Morph().weights.empty())
                morph_.Morph().weights[0] = 1.0f; // the neutral face
            geometry.SetModel(&morph_);
        }
        else
        {
            animated_ = ModelMgr::Instance()->CreateAnimatedModel(name.c_str());
            resource = animated_.GetResource();
            geometry.SetModel(&animated_);
        }
        // Restored ahead of the assertion, so a failed load cannot leave the flag off for later
        // models or tests.
        g_prepareMeshes = true;
        ASSERT_NE(resource, nullptr);
        // While a face is drawn, animated_ still holds the previous animated model, hence the
        // check on face.
        if (!animated_.Animation().GetAnimations().empty() && !face)
        {
            ASSERT_NO_FATAL_FAILURE(PoseAt(animated_.Animation(), "Wave", 0.25f));
        }

        // A face is framed by its first position list alone; the all-ones value takes in every
        // list.
        const Camera camera = FramingCamera(*resource, 2.1f, static_cast<float>(kCellWidth) / kCellHeight,
                                            face ? 1 : ~std::size_t{0});
        std::vector<FXHandle> effects;
        for (const std::string& e : EffectsOf(name))
            effects.push_back(Effect(e));
        const ::test::Picture cell =
            Frame(camera, {{&geometry, plat::ScalingMatrix(kModelScale, kModelScale, kModelScale), effects}});
        ASSERT_TRUE(cell.ok);
        std::size_t covered = 0;
        for (std::uint32_t p : cell.argb)
            covered += ::test::ChannelDifference(p, kSky) > 12;
        // A cell has 12288 pixels, so at least 492 must differ from the sky. A failure here does
        // not stop the sheet.
        EXPECT_GT(covered, cell.argb.size() / 25) << "the model shows in its cell";
        const unsigned column = static_cast<unsigned>(m % kColumns),
                       row = static_cast<unsigned>(m / kColumns);
        for (unsigned y = 0; y < kCellHeight; ++y)
            for (unsigned x = 0; x < kCellWidth; ++x)
            {
                // A dark line between the cells.
                const bool edge = x == 0 || y == 0;
                // Model 13 goes to column 2, row 1, so its pixel (5, 7) lands at (261, 103) on the
                // sheet.
                sheet.argb[std::size_t{row * kCellHeight + y} * sheet.width + column * kCellWidth + x] =
                    edge ? 0xFF404850u : cell.At(x, y);
            }
        index << "row " << row + 1 << ", column " << column + 1 << ": " << contentgen::Slashed(name) << "\n";
    }
    const std::filesystem::path out =
        std::filesystem::path(GLIMRA_TEST_BINARY_DIR) / "models-contact-sheet.png";
    ASSERT_TRUE(::test::WritePng(out, sheet));
    // Closing flushes the index, which is copied from disk below.
    index.close();
    if (::test::UpdatingGoldens())
    {
        const std::filesystem::path docs = GLIMRA_DOCS_DIR;
        std::filesystem::copy_file(out, docs / "models-contact-sheet.png",
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::copy_file("models-contact-sheet.txt", docs / "models-contact-sheet.txt",
                                   std::filesystem::copy_options::overwrite_existing);
    }
}

} // namespace
} // namespace zr::modeltest
