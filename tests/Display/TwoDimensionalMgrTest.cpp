// The 2D layer list: numbering and lookups from the layer file, the draw order of one overlay
// pass, and the game's own layer file.
#include "Display/TwoDimensionalMgr.h"
#include "Foundation/Log.h"
#include "Support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using zr::TwoDimensionalMgr;

// A copy of one log entry. The text goes into a string of its own, so a test can read it after the
// entry passed to the sink is gone.
struct Logged
{
    int channel;
    std::string text;
};

// The list lives outside the fixture because the sink is a plain function that carries no test
// object. Every test in the program's run therefore shares it, and SetUp has to empty it.
std::vector<Logged>& LogLines()
{
    static std::vector<Logged> lines;
    return lines;
}

void Capture(const QF::LogEntry& entry)
{
    LogLines().push_back({entry.GetChannel(), entry.GetCStr()});
}

// Writes the three kinds of call into one list, so a test can compare their order across kinds and
// not just how often each came.
class RecordingPainter : public zr::LayerPainter
{
public:
    void DrawWorldTexts() override { calls.push_back("world"); }
    void DrawQuads(int layer) override { calls.push_back("quads " + std::to_string(layer)); }
    void DrawTexts(int layer) override { calls.push_back("texts " + std::to_string(layer)); }
    std::vector<std::string> calls;
};

// Gives each test an empty log, a sink that fills it and a temporary folder entered as the working
// directory, which is what lets the singleton test find its file by a relative path.
class TwoDimensionalMgrTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LogLines().clear();
        QF::SetLogWindowSink(&Capture);
    }
    void TearDown() override
    {
        // A failed ASSERT leaves a test before its own Release calls. Draining the count here
        // keeps the next test from getting a manager that has already read another folder's
        // layers.
        while (TwoDimensionalMgr::UserCount() > 0)
            TwoDimensionalMgr::Release();
        QF::SetLogWindowSink(nullptr);
    }
    // Writes a file below the test folder, making missing parent folders and replacing any earlier
    // text. Binary mode keeps the line ends exactly as the case spells them. The temporary stream
    // closes at the end of its statement, so the file is complete before the path is returned.
    std::string Write(const std::string& name, const std::string& text)
    {
        const fs::path path = dir_ / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    test::TempDir folder_{"layers", test::TempDir::kEnter};
    // Has to stay declared after folder_, since members are initialised in declaration order and
    // this one reads the folder's path.
    fs::path dir_ = folder_.Path();
};

TEST_F(TwoDimensionalMgrTest, NameRowsNumberTheLayersInOrderOfFirstAppearance)
{
    struct Case
    {
        const char* what;
        std::string text;
        std::vector<std::string> names;
    };
    // In the first case the rows A, B, A, C give A 0, B 1 and C 2: the third row adds nothing and
    // uses up no number.
    const Case cases[] = {
        {"repeated name keeps its first index",
         "ENUM_TAG(A)\nENUM_TAG(B)\nENUM_TAG(A)\nENUM_TAG(C)\n",
         {"A", "B", "C"}},
        {"names differing in case are different layers",
         "ENUM_TAG(Hud)\nENUM_TAG(HUD)\nENUM_TAG(hud)\n",
         {"Hud", "HUD", "hud"}},
        {"blank lines, comments, data rows and CRLF are not layers",
         "\r\n\r\nCOMMENTS( bottom first )\r\n\r\nENUM_TAG(Low) DATA_TAG(\"x\", \"y\")\r\n\n\n"
         "DATA_TAG(\"only data\")\r\nENUM_TAG( High )\r\n\r\n",
         {"Low", "High"}},
        {"rows on one line", "ENUM_TAG(One)ENUM_TAG(Two) ENUM_TAG(Three)", {"One", "Two", "Three"}},
        {"file without name rows", "\n\nDATA_TAG(\"a\")\n", {}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const TwoDimensionalMgr mgr(Write("layers.txt", c.text));
        EXPECT_THAT(mgr.GetLayerNames(), ElementsAreArray(c.names));
        const int count = static_cast<int>(c.names.size());
        EXPECT_EQ(mgr.GetLayerCount(), count);
        EXPECT_EQ(mgr.GetFirstLayer(), 0);
        // Without layers the last index is -1 while the first stays 0, so a loop from first to
        // last runs zero times.
        EXPECT_EQ(mgr.GetLastLayer(), count - 1);
        for (int i = 0; i < count; ++i)
        {
            EXPECT_EQ(mgr.FindLayer(c.names[static_cast<std::size_t>(i)]), i);
            EXPECT_EQ(mgr.GetLayerName(i), c.names[static_cast<std::size_t>(i)]);
        }
    }
}

TEST_F(TwoDimensionalMgrTest, LookupsAreExactAndRangeChecked)
{
    const TwoDimensionalMgr mgr(Write("layers.txt", "ENUM_TAG(Menu)\nENUM_TAG(Tooltip)\nENUM_TAG(Menu)\n"));
    ASSERT_EQ(mgr.GetLayerCount(), 2);
    EXPECT_EQ(mgr.FindLayer("Menu"), 0);
    EXPECT_EQ(mgr.FindLayer("Tooltip"), 1);
    // Near misses: other case, a mere prefix, a blank after or before the name, and the empty
    // string. A lookup that trimmed, folded case or matched prefixes would fail here.
    for (const char* other : {"menu", "MENU", "Tool", "Tooltip ", " Menu", ""})
        EXPECT_EQ(mgr.FindLayer(other), TwoDimensionalMgr::kNoLayer) << '"' << other << '"';

    EXPECT_TRUE(mgr.IsLayer(0));
    EXPECT_TRUE(mgr.IsLayer(1));
    // With two layers the valid indices are 0 and 1, so -1 and 2 lie just outside each end and 64
    // lies far beyond.
    for (int outside : {-1, 2, 64})
    {
        EXPECT_FALSE(mgr.IsLayer(outside)) << outside;
        EXPECT_EQ(mgr.GetLayerName(outside), "") << outside;
    }
}

TEST_F(TwoDimensionalMgrTest, MissingFileGivesNoLayersAndSaysSo)
{
    const TwoDimensionalMgr mgr((dir_ / "nowhere.txt").string());
    EXPECT_EQ(mgr.GetLayerCount(), 0);
    EXPECT_EQ(mgr.GetLastLayer(), TwoDimensionalMgr::kNoLayer);
    EXPECT_FALSE(mgr.IsLayer(0));
    EXPECT_EQ(mgr.FindLayer("LAYER_MENU"), TwoDimensionalMgr::kNoLayer);
    // Fatal when it fails, because the next lines index the first log line.
    ASSERT_EQ(LogLines().size(), 1u);
    EXPECT_EQ(LogLines()[0].channel, QF::kLogGraphics);
    EXPECT_NE(LogLines()[0].text.find("nowhere.txt"), std::string::npos) << LogLines()[0].text;

    // Only the world-anchored texts are left to draw.
    RecordingPainter painter;
    mgr.Draw(painter);
    EXPECT_THAT(painter.calls, ElementsAre("world"));
}

TEST_F(TwoDimensionalMgrTest, ALayerFileLogsNothing)
{
    const TwoDimensionalMgr mgr(Write("layers.txt", "ENUM_TAG(A)\n"));
    EXPECT_THAT(LogLines(), IsEmpty());
}

TEST_F(TwoDimensionalMgrTest, DrawGoesWorldTextsThenEachLayerQuadsUnderTexts)
{
    const TwoDimensionalMgr mgr(Write("layers.txt", "ENUM_TAG(A)\nENUM_TAG(B)\nENUM_TAG(A)\nENUM_TAG(C)\n"));
    RecordingPainter painter;
    mgr.Draw(painter);
    // Four rows make three layers, so seven calls: the world texts once, then two per layer. A
    // layer's texts come before the next layer's quads, which lets a higher layer cover the words
    // of a lower one.
    EXPECT_THAT(painter.calls,
                ElementsAre("world", "quads 0", "texts 0", "quads 1", "texts 1", "quads 2", "texts 2"));
}

TEST_F(TwoDimensionalMgrTest, ReloadStartsFromScratch)
{
    const std::string path = Write("layers.txt", "ENUM_TAG(A)\nENUM_TAG(B)\n");
    TwoDimensionalMgr mgr(path);
    // Same path, new content. B moves from index 1 to 0, so names left over from the first load
    // would show up, and an index held across a reload may mean another layer.
    Write("layers.txt", "ENUM_TAG(B)\n");
    mgr.LoadLayers();
    EXPECT_THAT(mgr.GetLayerNames(), ElementsAre("B"));
    EXPECT_EQ(mgr.FindLayer("A"), TwoDimensionalMgr::kNoLayer);
    EXPECT_EQ(mgr.FindLayer("B"), 0);
}

TEST_F(TwoDimensionalMgrTest, SingletonReadsTheGameLayerFileFromTheGameFolder)
{
    Write("Resources/2D Layering/2DLayers.txt", "ENUM_TAG(Bottom)\nENUM_TAG(Top)\n");
    TwoDimensionalMgr* mgr = TwoDimensionalMgr::AddRef();
    ASSERT_NE(mgr, nullptr);
    EXPECT_EQ(TwoDimensionalMgr::Instance(), mgr);
    // The path keeps its backslashes, although the test wrote the file with forward slashes.
    EXPECT_EQ(mgr->GetLayerFile(), "Resources\\2D Layering\\2DLayers.txt");
    EXPECT_THAT(mgr->GetLayerNames(), ElementsAre("Bottom", "Top"));
    // A second AddRef hands out the same object and raises the count to two. The first Release
    // leaves it alive for the other user, and only the second makes Instance null.
    EXPECT_EQ(TwoDimensionalMgr::AddRef(), mgr);
    TwoDimensionalMgr::Release();
    EXPECT_EQ(TwoDimensionalMgr::Instance(), mgr);
    TwoDimensionalMgr::Release();
    EXPECT_EQ(TwoDimensionalMgr::Instance(), nullptr);
}

// The layers the game's widgets, menus and overlays draw in, by the numbers they use.
TEST_F(TwoDimensionalMgrTest, GameLayerFileHoldsEveryLayerTheGameDrawsIn)
{
    const fs::path file = fs::path(GLIMRA_SOURCE_DIR) / "content" / "Resources" / "2D Layering" / "2DLayers.txt";
    ASSERT_TRUE(fs::is_regular_file(file)) << file;
    const TwoDimensionalMgr mgr(file.string());
    EXPECT_THAT(LogLines(), IsEmpty());

    // A repeated name would silently shift every layer above it.
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int rows = 0;
    // Counts the rows in the raw text, independently of the manager's parser. Since a repeated
    // name gets no new layer, one duplicate would leave the layer count one below the row count.
    // Starting again at p + 1 steps past the match just counted.
    for (std::size_t p = text.find("ENUM_TAG("); p != std::string::npos; p = text.find("ENUM_TAG(", p + 1))
        ++rows;
    EXPECT_EQ(mgr.GetLayerCount(), rows);

    struct Use
    {
        int layer;
        const char* name;
    };
    const Use uses[] = {
        {0, "LAYER_MENU"},             // widgets without a "Layer"
        {4, "LAYER_TUTORIAL"},         // tutorial panel and text
        {7, "LAYER_INTERACT_PANEL"},   // interact menu panel and title
        {8, "LAYER_INTERACT_BUTTONS"}, // buttons, labels, hearts background
        {9, "LAYER_INTERACT_HEARTS"},  // hearts meter
        {10, "LAYER_CONSOLE"},         // console, tooltip shadow
        {11, "LAYER_TOOLTIP"},         // tooltip text
    };
    // Checked in both directions, so inserting, removing or renaming a row below one of these
    // layers or at it shows up with the number concerned.
    for (const Use& use : uses)
    {
        EXPECT_EQ(mgr.GetLayerName(use.layer), use.name) << use.layer;
        EXPECT_EQ(mgr.FindLayer(use.name), use.layer) << use.name;
    }
    // The frame-rate and debug texts take the topmost layer, which must cover the tooltip.
    EXPECT_EQ(mgr.GetLayerName(mgr.GetLastLayer()), "LAYER_OVERLAY");
    // 11 is the tooltip's layer, the highest number in the table above.
    EXPECT_GT(mgr.GetLastLayer(), 11);
    for (const std::string& name : mgr.GetLayerNames())
        EXPECT_FALSE(name.empty());
}

} // namespace
