/*
 * Feeds layout text to the menu reader and checks the object trees, parameters and log lines that
 * come out of it. Short texts go through ReadAll or ReadOne, which call ReadObject until it
 * returns null and own what it gave; whole menus are written with Layout, loaded by name through
 * LoadMenu and then inspected with GetMenus or FindObject. Together the expectations pin down how
 * tolerant the reader is: what it skips, what it reports and what ends the reading. TakeLog hands
 * over the lines gathered since it was last called, so an exact list holds only if earlier lines
 * were taken first.
 */
#include "Game/UI/Header.h"
#include "Game/UI/LayoutFile.h"
#include "Game/UI/MenuMgr.h"

#include "UiSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using VQ::UI::ObjectBase;

class LayoutReaderTest : public test::UiTest
{
protected:
    // Every top-level object of the text, read with the scale.
    std::vector<std::unique_ptr<ObjectBase>> ReadAll(const std::string& text, float w = 1.0f, float h = 1.0f)
    {
        std::unique_ptr<VQ::UI::LayoutFile> file = VQ::UI::LayoutFile::FromText(text);
        // Positions and sizes are divided by these two extents, so the default of 1 by 1 leaves
        // the numbers of the text as they are.
        const float scale[2] = {w, h};
        std::vector<std::unique_ptr<ObjectBase>> objects;
        // Null ends the loop both at the end of the text and when the reader gives up early, so
        // callers tell the two apart by the log. Each object comes back as a raw pointer that the
        // caller must own.
        while (ObjectBase* object = menus_->ReadObject(*file, scale))
            objects.emplace_back(object);
        return objects;
    }

    // For texts that should hold a single object. The count is an EXPECT because a fatal ASSERT
    // cannot be used in a function that returns a value; with no object at all the result is null,
    // and further objects are freed on return.
    std::unique_ptr<ObjectBase> ReadOne(const std::string& text)
    {
        auto objects = ReadAll(text);
        EXPECT_EQ(objects.size(), 1u) << text;
        return objects.empty() ? nullptr : std::move(objects.front());
    }

    static std::string Text(const ObjectBase& o, int key) { return o.GetParamText(key).CStr(); }
};

TEST_F(LayoutReaderTest, AMenuFileBecomesATreeInScreenUnits)
{
    // The text mixes what the reader has to bear: words before the header and between objects,
    // tabs and spaces, three spellings of the type, a parameter that follows a child, and a last
    // ">" with no newline after it.
    Layout("Main.mnu", "A comment before the header\n"
                       "<Header\n"
                       "    Name = Ignored\n"
                       "    MenuScale = (800, 600)\n"
                       ">\n"
                       "<Probe\n"
                       "\tName = Panel\n"
                       "\tHitBoxPos = (400, 300)\n"
                       "\tHitBoxSize = (80, 60)\n"
                       "\t<probe\n"
                       "\t\tname = Inner\n"
                       "\t\thitboxpos = (40, 30)\n"
                       "\t>\n"
                       "\tToolTip = after the child\n"
                       ">\n"
                       "free text between objects\n"
                       "<PROBE\n"
                       "  Name = Second\n"
                       ">");
    ASSERT_TRUE(menus_->LoadMenu("Main"));
    ASSERT_EQ(menus_->GetMenus().size(), 1u);
    const VQ::UI::Header* menu = menus_->GetMenus()[0];
    EXPECT_STREQ(menu->GetName().CStr(), "Main") << "a menu is named as it was loaded";
    EXPECT_FLOAT_EQ(menu->MenuScale()[0], 800.0f);
    ASSERT_EQ(menu->GetChildren().size(), 2u);
    const ObjectBase* panel = menu->GetChildren()[0];
    EXPECT_STREQ(panel->GetName().CStr(), "Panel");
    // 400 of 800 and 300 of 600 both give 0.5. The size of 80 by 60 becomes 0.1 by 0.1, so the far
    // corner lies at 0.6 on both axes.
    EXPECT_FLOAT_EQ(panel->GetPosition()[0], 0.5f);
    EXPECT_FLOAT_EQ(panel->GetPosition()[1], 0.5f);
    EXPECT_FLOAT_EQ(panel->GetPosition()[0] + panel->GetSize()[0], 0.6f);
    EXPECT_FLOAT_EQ(panel->GetPosition()[1] + panel->GetSize()[1], 0.6f);
    // The line stands after the inner probe's ">", so closing a child has to return the reader to
    // the parent's body.
    EXPECT_EQ(Text(*panel, VQ::UI::kParamToolTip), "after the child");
    ASSERT_EQ(panel->GetChildren().size(), 1u);
    float at[2];
    // The inner position is relative to its parent: 40 / 800 = 0.05 and 30 / 600 = 0.05, added to
    // the panel's 0.5.
    panel->GetChildren()[0]->GetAbsolutePosition(at);
    EXPECT_FLOAT_EQ(at[0], 0.55f);
    EXPECT_FLOAT_EQ(at[1], 0.55f);
    EXPECT_STREQ(menu->GetChildren()[1]->GetName().CStr(), "Second");
    // Text outside objects is passed over in silence, and so is the header's Name, although the
    // menu does not take it.
    EXPECT_THAT(TakeLog(), IsEmpty());
}

TEST_F(LayoutReaderTest, ParameterLinesKeepTheirOldHabits)
{
    // A value starts after the first "=" and its leading blanks, and ends before a ">" or the end
    // of the line. Trailing blanks stay. Quotes around the value go, even doubled ones, while
    // blanks inside them are kept. Keys match in any case and may be quoted.
    const struct
    {
        const char* line;
        int key;
        const char* value;
    } cases[] = {
        {"ToolTip = more > less", VQ::UI::kParamToolTip, "more "},
        {"InitialText = \"  Start game  \"", VQ::UI::kParamInitialText, "  Start game  "},
        {"InitialText = \"\"twice\"\"", VQ::UI::kParamInitialText, "twice"},
        {"\"ExecCommand\" = UI_SetMenu Options", VQ::UI::kParamExecCommand, "UI_SetMenu Options"},
        {"ToolTip =    spaced out  ", VQ::UI::kParamToolTip, "spaced out  "},
        {"ToolTip = a = b", VQ::UI::kParamToolTip, "a = b"},
        {"ToolTip =", VQ::UI::kParamToolTip, ""},
        {"layer = 4", VQ::UI::kParamLayer, "4"},
        {"MaxTextLength = 12", VQ::UI::kParamMaxTextLength, "12"},
    };
    for (const auto& c : cases)
    {
        auto o = ReadOne(std::string("<Probe\n") + c.line + "\n>\n");
        ASSERT_NE(o, nullptr) << c.line;
        // Presence is checked apart from the text, because "ToolTip =" has to count as a parameter
        // that is there but empty.
        EXPECT_TRUE(o->HasParam(c.key)) << c.line;
        EXPECT_EQ(Text(*o, c.key), c.value) << c.line;
    }
    EXPECT_THAT(TakeLog(), IsEmpty());

    // The last character of a last line without its newline is dropped like a newline would be.
    auto last = ReadOne("<Probe\nName = Closing");
    // "Closing" has seven characters and no newline behind it, so six are left.
    EXPECT_STREQ(last->GetName().CStr(), "Closin");
}

TEST_F(LayoutReaderTest, UnknownKeysAreLoggedAndSkipped)
{
    // The key runs up to the first blank, which makes "Name=Start" one unknown word instead of a
    // name. Invalid is refused like any unknown word, although the enumeration has an entry called
    // that. The later Name line shows that reading goes on after each of them.
    auto o = ReadOne("<Probe\n"
                     "Name=Start\n"
                     "Colour = red\n"
                     "Invalid = x\n"
                     "Name = Kept\n"
                     ">\n");
    EXPECT_STREQ(o->GetName().CStr(), "Kept");
    EXPECT_THAT(TakeLog(), ElementsAre("Unknown parameter [Name=Start]", "Unknown parameter [Colour]",
                                       "Unknown parameter [Invalid]"));
}

TEST_F(LayoutReaderTest, ALineWithoutEqualsSwallowsTheLinesAfterIt)
{
    // Inside a body a remark makes the next lines parameter lines until one holds "=": the ">"
    // meant to close the probe is eaten, and the line after it lands in the probe.
    auto objects = ReadAll("<Probe\n"
                           "Name = First\n"
                           "just a remark\n"
                           ">\n"
                           "ToolTip = swallowed\n"
                           ">\n"
                           "<Probe\n"
                           "Name = Next\n"
                           ">\n");
    // The second ">" closes the first probe, so the probe after it is still read as an object of
    // its own and the count stays at two.
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(Text(*objects[0], VQ::UI::kParamToolTip), "swallowed");
    EXPECT_STREQ(objects[1]->GetName().CStr(), "Next");

    // Between objects the same remark is harmless.
    objects = ReadAll("<Probe\nName = A\n>\njust a remark\n<Probe\nName = B\n>\n");
    ASSERT_EQ(objects.size(), 2u);
}

TEST_F(LayoutReaderTest, BasesLendTheirParametersButNotTheirNames)
{
    // A descriptor file has the form of a menu file. Its button is 200 wide on a scale of 800,
    // which whoever builds on it sees as 0.25.
    Layout(
        "Std.dsc",
        "<Header\nMenuScale = (800, 600)\n>\n"
        "<Probe\nName = StdButton\nHitBoxSize = (200, 60)\nToolTip = std tip\nFontColor = 0xFF112233\n>\n");
    // Each probe tries one way of naming a base: from the descriptor, quoted, in another case from
    // inside an open parent, and by a name nobody has. The glued "Probe:" comes last because an
    // unknown type ends the reading, and anything after it would be lost.
    Layout("Main.mnu", "<Header\nMenuScale = (800, 600)\nDescriptor = Std\n>\n"
                       "<Probe : StdButton\nName = Start\nToolTip = own tip\n>\n"
                       "<Probe : \"Start\"\nName = Again\n>\n"
                       "<Probe\nName = Box\n<Probe\nName = Inner\nToolTip = inner tip\n>\n"
                       "<Probe : inner\nName = Sibling\n>\n>\n"
                       "<Probe : Nobody\nName = Orphan\n>\n"
                       "<Probe: StdButton\nName = Glued\n>\n");
    ASSERT_TRUE(menus_->LoadMenu("Main"));
    // A base that is not found costs one line and the object is still made. With the colon glued
    // on, the type itself is read as "Probe:", which draws the hint about the line and then the
    // unknown type.
    EXPECT_THAT(TakeLog(),
                ElementsAre("Could not find named parent object: Nobody",
                            "UI Object and Base class names need to be specified on the same line!",
                            "Unknown object type: Probe:"));
    const ObjectBase* start = menus_->FindObject("Start");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(Text(*start, VQ::UI::kParamToolTip), "own tip");
    // Start gives no size of its own, so 200 / 800 = 0.25 can come only from StdButton. Its own
    // ToolTip replaced the base's.
    EXPECT_FLOAT_EQ(start->GetSize()[0], 0.25f);
    const ObjectBase* again = menus_->FindObject("Again");
    ASSERT_NE(again, nullptr) << "a base may be a finished object of the menu being read";
    EXPECT_EQ(Text(*again, VQ::UI::kParamToolTip), "own tip");
    // The colour travels two steps, from StdButton to Start and from there to Again, so a base
    // also passes on what it was lent.
    EXPECT_EQ(Text(*again, VQ::UI::kParamFontColor), "0xFF112233");
    const ObjectBase* sibling = menus_->FindObject("Sibling");
    ASSERT_NE(sibling, nullptr) << "or an earlier sibling inside an object still open";
    EXPECT_EQ(Text(*sibling, VQ::UI::kParamToolTip), "inner tip");
    const ObjectBase* orphan = menus_->FindObject("Orphan");
    ASSERT_NE(orphan, nullptr);
    // With no base found there is nothing to lend, and the orphan has just the parameters of its
    // own lines.
    EXPECT_FALSE(orphan->HasParam(VQ::UI::kParamToolTip));
    EXPECT_EQ(menus_->FindObject("StdButton"), nullptr) << "descriptor objects go once the menu is read";
    EXPECT_EQ(menus_->FindObject("Glued"), nullptr);
}

TEST_F(LayoutReaderTest, AnUnknownTypeEndsTheFileAndTheParentsAroundIt)
{
    // The mistyped kind sits two levels deep, inside a probe whose name is empty. Before is
    // complete by then; After comes too late to be read.
    Layout("Typo.mnu", "<Header\nMenuScale = (1, 1)\n>\n"
                       "<Probe\nName = Before\n>\n"
                       "<Probe\nName = Outer\n<Probe\nName = \n<Butonn\nName = Bad\n>\n>\n>\n"
                       "<Probe\nName = After\n>\n");
    // Loading still succeeds, since the header and the objects finished before the bad one make a
    // usable menu.
    ASSERT_TRUE(menus_->LoadMenu("Typo"));
    // The open parents are dropped with the bad object and reported from the outermost inwards.
    // The last line ends in a blank because the inner parent's name is empty.
    EXPECT_THAT(TakeLog(), ElementsAre("Unknown object type: Butonn", " - Deleting parent object Outer",
                                       " - Deleting parent object "));
    const VQ::UI::Header* menu = menus_->GetMenus()[0];
    ASSERT_EQ(menu->GetChildren().size(), 1u);
    EXPECT_STREQ(menu->GetChildren()[0]->GetName().CStr(), "Before");

    // These names belong to kinds that serve only as bases. The reader treats them exactly like a
    // misspelt type.
    for (const char* abstract : {"ListBox", "Meter", "Console", "ObjectBase"})
    {
        EXPECT_EQ(ReadAll(std::string("<") + abstract + "\n>\n").size(), 0u);
        EXPECT_THAT(TakeLog(), ElementsAre(std::string("Unknown object type: ") + abstract));
    }
    for (const char* spelling : {"header", "HEADER", "Header"})
    {
        // The caller owns what CreateWidget returns. Were it null, the cast would give null as
        // well, and the expectation would fail without a crash.
        std::unique_ptr<ObjectBase> made(menus_->CreateWidget(spelling));
        EXPECT_NE(dynamic_cast<VQ::UI::Header*>(made.get()), nullptr) << spelling;
    }
}

TEST_F(LayoutReaderTest, WithoutTheGameItsOwnKindsAreUnknownAndTheFileStopsCleanly)
{
    // The kit alone, as a tool or a test uses it: the HUD's layout names kinds only the game
    // registers.
    for (const char* kind :
         {"Radar", "FoodNeedMeter", "HeartIcon", "VillageDateDisplay", "GossipButton", "SaveSlotButton"})
    {
        SCOPED_TRACE(kind);
        // The unknown kind sits inside Panel, between two plain probes, so the result shows all
        // three effects: Before stays, Panel goes with its child, and After is not reached.
        Layout("Hud.mnu", std::string("<Header\nMenuScale = (1, 1)\n>\n<Probe\nName = Before\n>\n"
                                      "<Probe\nName = Panel\n<") +
                              kind + "\nName = Gauge\n>\n>\n<Probe\nName = After\n>\n");
        // Every pass loads a menu of the same name, so the one from the pass before has to go
        // first; the count of one below depends on it.
        menus_->ClearMenus();
        ASSERT_TRUE(menus_->LoadMenu("Hud"));
        EXPECT_THAT(TakeLog(), ElementsAre(std::string("Unknown object type: ") + kind,
                                           " - Deleting parent object Panel"));
        ASSERT_EQ(menus_->GetMenus().size(), 1u);
        const VQ::UI::Header* menu = menus_->GetMenus()[0];
        ASSERT_EQ(menu->GetChildren().size(), 1u);
        EXPECT_STREQ(menu->GetChildren()[0]->GetName().CStr(), "Before");
        EXPECT_EQ(menus_->FindObject("Gauge"), nullptr);
        // The shortened menu must also work as a menu: it can be made current, stepped for a
        // thirtieth of a second and drawn.
        EXPECT_TRUE(menus_->SetCurrentMenu("Hud"));
        menus_->Update(1.0f / 30.0f);
        menus_->Render(0.0f);
    }
}

TEST_F(LayoutReaderTest, HeadersMustComeFirstAndShouldHaveAScale)
{
    // Two of the files have no header where one is needed and must be refused. The other two have
    // a header without a usable scale, which earns a warning but still loads.
    Layout("NoHeader.mnu", "<Probe\nName = First\n>\n");
    Layout("Empty.mnu", "nothing but words\n");
    Layout("Unscaled.mnu", "<Header\n>\n<Probe\nHitBoxPos = (0.5, 0.25)\n>\n");
    Layout("ZeroScale.mnu", "<Header\nMenuScale = (0, 600)\n>\n<Probe\nHitBoxPos = (400, 300)\n>\n");

    EXPECT_FALSE(menus_->LoadMenu("NoHeader"));
    EXPECT_THAT(TakeLog(),
                ElementsAre("First object in a menu file must be a Header object!",
                            "Could not find Header in file: Resources\\UI\\Default\\NoHeader.mnu"));
    // A name that already ends in the extension, in any case, gets no second one, and the message
    // repeats the spelling that was asked for.
    EXPECT_FALSE(menus_->LoadMenu("Empty.MNU"));
    EXPECT_THAT(TakeLog(), ElementsAre("No objects found in file while looking for header",
                                       "Could not find Header in file: Resources\\UI\\Default\\Empty.MNU"));
    // A refused file leaves no half-made menu in the list.
    EXPECT_TRUE(menus_->GetMenus().empty());

    ASSERT_TRUE(menus_->LoadMenu("Unscaled"));
    EXPECT_THAT(TakeLog(), Contains("You really should specify a scale for all Header objects"));
    // The list is in load order, so back() is the menu just loaded. The 0.5 of the text comes
    // through undivided.
    EXPECT_FLOAT_EQ(menus_->GetMenus().back()->GetChildren()[0]->GetPosition()[0], 0.5f)
        << "without a scale positions are screen units";
    ASSERT_TRUE(menus_->LoadMenu("ZeroScale"));
    EXPECT_THAT(TakeLog(), Contains("You really should specify a scale for all Header objects"));
    // Dividing 400 by the extent of 0 would give infinity; the number is kept as written instead.
    EXPECT_FLOAT_EQ(menus_->GetMenus().back()->GetChildren()[0]->GetPosition()[0], 400.0f)
        << "a zero extent counts as none instead of sending widgets to infinity";
}

TEST_F(LayoutReaderTest, BrokenFilesEndCleanly)
{
    // Texts that stop in the middle of a type, a name or a body, or that hold control bytes. The
    // danger is a loop that waits for a ">" which never comes, so reaching the end of each is the
    // main point.
    const char* const broken[] = {
        "",
        "<",
        "<   \n\n",
        "<Probe",
        "<Probe\nName = Open\n<",
        "<Probe\nName = Open\n<Probe\nName = Deeper",
        "<Probe\n\x01\x02\xff\xfe = \x01\n>",
        ">>>>>>>>",
        "<Probe\nno equals anywhere\nnor here",
    };
    for (const char* text : broken)
    {
        auto objects = ReadAll(text);
        // Some of these give an object and some do not; more than one would mean that the reader
        // had made an object out of the remains.
        EXPECT_LE(objects.size(), 1u) << text;
    }
    // The end of the file inside objects closes them all.
    auto open = ReadAll("<Probe\nName = Open\n<Probe\nName = Deeper\n");
    ASSERT_EQ(open.size(), 1u);
    ASSERT_EQ(open[0]->GetChildren().size(), 1u);
    EXPECT_STREQ(open[0]->GetChildren()[0]->GetName().CStr(), "Deeper");
    // What the broken texts logged is not checked, only taken away.
    TakeLog();

    // A line longer than the reader's buffer goes on as a new line.
    const std::string longTip(300, 'x');
    auto o = ReadOne("<Probe\nToolTip = " + longTip + "\nName = = tail\n>\n");
    ASSERT_NE(o, nullptr);
    // The line has 310 characters, of which 259 are read at once. "ToolTip = " takes 10 and the
    // last character is dropped in place of a newline, which leaves 248. The other 51 hold no "=",
    // so the Name line after them is needed to keep the ">" from being swallowed.
    EXPECT_EQ(Text(*o, VQ::UI::kParamToolTip).size(), 259u - 10u - 1u);
}

TEST_F(LayoutReaderTest, FilesThatWouldCostTooMuchStopEarly)
{
    // Nesting deeper than any menu needs.
    std::string deep;
    for (int i = 0; i < 200; ++i)
        deep += "<Probe\n";
    // Going past the depth limit gives up the whole nest, including the outer 64 levels, so no
    // object comes back.
    EXPECT_THAT(ReadAll(deep), IsEmpty());
    EXPECT_THAT(TakeLog(), Contains(HasSubstr("nest more than 64 deep")));

    // More objects than any menu holds.
    std::string many;
    for (std::size_t i = 0; i < VQ::UI::LayoutFile::kMaxObjects + 10; ++i)
        many += "<Probe\n>\n";
    // Unlike the depth limit, this one keeps what was read: exactly the permitted number comes
    // back and the ten extra are left out.
    EXPECT_EQ(ReadAll(many).size(), VQ::UI::LayoutFile::kMaxObjects);
    EXPECT_THAT(TakeLog(), Contains(HasSubstr("objects; the rest is not read")));

    // A file of endless junk is read no further than the limit.
    std::string junk(VQ::UI::LayoutFile::kMaxBytes + 100, 'j');
    // The probe starts 100 bytes past the limit, so an empty result means that the reader stopped
    // before reaching it.
    junk += "<Probe\n>\n";
    EXPECT_THAT(ReadAll(junk), IsEmpty());
    EXPECT_THAT(TakeLog(), Contains(HasSubstr("bytes; the rest is not read")));
}

} // namespace
