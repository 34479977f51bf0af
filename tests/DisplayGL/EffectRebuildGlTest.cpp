// An effect rebuilt from its source while the game draws, as the effect editor's F7 builds it:
// from the same source the frame is drawn as before, from an edited one the frame shows the edit,
// and a broken one changes nothing. Both renderer levels the game runs at are covered: 5 with
// "Specular" on and 1 with it off (the setting's default), where the rebuilt effect's ps_2_0
// technique is the one the level falls back on.
#include "DisplayGL/RenderDeviceTest.h"
#include "Support/Picture.h"

#include "Display/FXResourceMgr.h"
#include "Display/RenderMgr.h"

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>

namespace zr
{
namespace
{

constexpr unsigned kWidth = 160;
constexpr unsigned kHeight = 120;
constexpr int kTolerance = 2;
constexpr std::uint32_t kMagenta = 0xFFFF00FFu;
constexpr const char* kStandardSource = "Standard.fx";
constexpr const char* kShading = "glimra_Color = vec4(colour, materialDiffuse.a);";

class EffectRebuildGlTest : public test::RenderDeviceTest
{
protected:
    unsigned Width() const override { return kWidth; }
    unsigned Height() const override { return kHeight; }

    // The developer's tree around the game folder: the sources (with the headers they include)
    // where the editor reads them, beside the folder the game runs in.
    void SetUp() override
    {
        test::RenderDeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        const std::filesystem::path sources = "src/Display/Source/FX Files";
        std::filesystem::create_directories(sources);
        for (const auto& entry : std::filesystem::directory_iterator(std::string(GLIMRA_GAME_DIR) +
                                                                     "/../src/Display/Source/FX Files"))
            std::filesystem::copy_file(entry.path(), sources / entry.path().filename());
        std::filesystem::create_directory("game");
        std::filesystem::rename("Resources", "game/Resources");
        std::filesystem::current_path("game");
        scene_ = std::make_unique<test::FixedScene>();
    }
    void ReleaseDrawables() override
    {
        scene_.reset();
        std::filesystem::current_path(dir_);
    }

    ::test::Picture Frame(const test::SceneFeatures& features, const std::string& name)
    {
        scene_->Frame(kWidth, kHeight, features, [&] { RenderMgr::Instance()->RequestScreenShot(name); });
        return ::test::DecodePicture(name);
    }

    static std::string Source(const char* name)
    {
        std::string text;
        EXPECT_TRUE(FXResource::ReadWholeFile(std::string("../src/Display/Source/FX Files/") + name, &text))
            << name;
        return text;
    }

    // The render manager's own effect: the ground and the boxes are drawn with it.
    static bool Rebuild(const std::string& source, std::string* errors)
    {
        FXHandle standard = RenderMgr::Instance()->GetStandardEffect();
        return FXResourceMgr::Instance()->Recompile(standard.Get(), source, errors);
    }

    static int Worst(const ::test::Picture& a, const ::test::Picture& b)
    {
        int worst = 0;
        for (std::size_t i = 0; i < a.argb.size() && i < b.argb.size(); ++i)
            worst = std::max(worst, ::test::ChannelDifference(a.argb[i], b.argb[i]));
        return worst;
    }

    std::unique_ptr<test::FixedScene> scene_;
};

struct LevelCase
{
    const char* what;
    int level;
};

constexpr LevelCase kLevels[] = {{"specular on", 5}, {"specular off", 1}};

TEST_F(EffectRebuildGlTest, TheSameSourceDrawsTheSameFrameAndABrokenOneKeepsIt)
{
    const test::SceneFeatures everything;
    for (const LevelCase& c : kLevels)
    {
        SCOPED_TRACE(c.what);
        RenderMgr::Instance()->SetPixelShaderLevel(c.level);
        ASSERT_EQ(RenderMgr::Instance()->GetPixelShaderLevel(), c.level);
        const ::test::Picture before = Frame(everything, "before.png");
        ASSERT_TRUE(before.ok);

        std::string errors;
        ASSERT_TRUE(Rebuild(Source(kStandardSource), &errors)) << errors;
        EXPECT_EQ(errors, "");
        const ::test::Picture rebuilt = Frame(everything, "rebuilt.png");
        ASSERT_TRUE(rebuilt.ok);
        EXPECT_EQ(Worst(before, rebuilt), 0);

        EXPECT_FALSE(Rebuild(Source(kStandardSource) + "oops\n", &errors));
        EXPECT_TRUE(std::regex_search(errors, std::regex(R"(^\(\d+,\d+\): error: )"))) << errors;
        const ::test::Picture kept = Frame(everything, "kept.png");
        ASSERT_TRUE(kept.ok);
        EXPECT_EQ(Worst(before, kept), 0);
    }
}

// Without fog, shadows, reflection and filter, every pixel the effect drew is its own: the edit
// that paints it magenta turns exactly those pixels magenta and leaves the sky.
TEST_F(EffectRebuildGlTest, AnEditedSourceDrawsTheEdit)
{
    const test::SceneFeatures plain{false, false, false, false};
    std::string edited = Source(kStandardSource);
    ASSERT_NE(edited.find(kShading), std::string::npos);
    edited.replace(edited.find(kShading), std::string(kShading).size(),
                   "glimra_Color = vec4(1.0, 0.0, 1.0, 1.0);");
    for (const LevelCase& c : kLevels)
    {
        SCOPED_TRACE(c.what);
        RenderMgr::Instance()->SetPixelShaderLevel(c.level);
        std::string errors;
        ASSERT_TRUE(Rebuild(Source(kStandardSource), &errors)) << errors;
        const ::test::Picture before = Frame(plain, "before.png");
        const std::uint32_t sky = RenderMgr::Instance()->clearColor; // as the scene sets it
        ASSERT_TRUE(Rebuild(edited, &errors)) << errors;
        const ::test::Picture after = Frame(plain, "after.png");
        ASSERT_TRUE(before.ok);
        ASSERT_TRUE(after.ok);
        ASSERT_EQ(after.argb.size(), before.argb.size());
        std::size_t painted = 0, wrong = 0;
        for (std::size_t i = 0; i < before.argb.size(); ++i)
        {
            const bool open = ::test::ChannelDifference(before.argb[i], sky) <= kTolerance;
            const std::uint32_t expected = open ? sky : kMagenta;
            painted += !open;
            wrong += ::test::ChannelDifference(after.argb[i], expected) > kTolerance;
        }
        EXPECT_GT(painted, before.argb.size() / 3);
        EXPECT_EQ(wrong, 0u);
    }
}

// A fault in a program's code is reported at the line and column where its token starts in the
// effect's source, however the compiler saw the line: blanks in a row and comments are one space
// to it, and `main` is the longer name the device gives it.
TEST_F(EffectRebuildGlTest, ABuildErrorNamesTheColumnWhereTheFaultyTokenStarts)
{
    const std::string source = Source(kStandardSource);
    const std::size_t shading = source.find(kShading);
    ASSERT_NE(shading, std::string::npos);
    const std::size_t lineStart = source.rfind('\n', shading) + 1;
    const std::string indent = source.substr(lineStart, shading - lineStart);
    ASSERT_EQ(indent.find_first_not_of(' '), std::string::npos) << "the line starts with blanks";
    struct Case
    {
        const char* what;
        std::string line; // in place of the shading's line; '@' is the faulty token
    };
    const Case cases[] = {
        {"after the indent", indent + "@;"},
        {"after blanks in a row", indent + "float a =     1.0; @;"},
        {"after a comment", indent + "float b = /* half */ 0.5; @;"},
        {"after main", indent + "float c = 1.0; main(); @;"},
        {"after a location macro", indent + "int d = GLIMRA_TEXCOORD3; @;"},
    };
    const std::string faulty = "oops";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string line = c.line;
        const std::size_t at = line.find('@');
        line.replace(at, 1, faulty);
        std::string broken = source;
        broken.replace(lineStart, source.find('\n', shading) - lineStart, line);
        const auto row =
            std::count(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(shading), '\n') + 1;
        std::string errors;
        EXPECT_FALSE(Rebuild(broken, &errors));
        const std::string place = "(" + std::to_string(row) + "," + std::to_string(at + 1) + "): ";
        EXPECT_NE(errors.find(place), std::string::npos) << "no " << place << " in " << errors << line;
    }
}

} // namespace
} // namespace zr
