/*
 * Drives the menu manager mostly through its console commands, as run by Run, and checks which
 * menus are loaded, which one is current and what is logged. Menu writes a small layout with one
 * probe, UI_SetMenu loads it on first use and shows it, and the probe records its own steps and
 * frames in the shared list Probe::Events. That list and the log both gather everything, so tests
 * empty them after the set-up and before the action they want to see alone. The last test replaces
 * the manager itself to try different skins.
 */
#include "Game/UI/MenuMgr.h"
#include "Application/ConfigurationMgr.h"
#include "Game/UI/Header.h"

#include "UiSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace
{

using test::Probe;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using VQ::UI::MenuMgr;

class MenuMgrTest : public test::UiTest
{
protected:
    // A menu of one probe named after it; its ExecCommand, when given, is the probe's line.
    void Menu(const std::string& name, const std::string& probeLines = "")
    {
        // The ">" follows probeLines directly, so every line passed in needs its own newline;
        // without one the ">" would end up on the line of the last value.
        Layout(name + ".mnu",
               "<Header\nMenuScale = (800, 600)\n>\n<Probe\nName = " + name + "Probe\n" + probeLines + ">\n");
    }

    // Gives the word "none" when no menu is current, so a test can compare it without checking for
    // null first.
    std::string Current() const
    {
        const VQ::UI::Header* menu = menus_->GetCurrentMenuRoot();
        return menu != nullptr ? menu->GetName().CStr() : "none";
    }
};

TEST_F(MenuMgrTest, SetMenuLoadsOnceAndSwitchesEveryTime)
{
    Menu("Main");
    Menu("Options");
    Run("UI_SetMenu Main");
    EXPECT_THAT(TakeLog(), ElementsAre("Loaded menu \"Main\"", "Set menu to: Main"));
    EXPECT_EQ(Current(), "Main");
    EXPECT_TRUE(menus_->GetCurrentMenuRoot()->IsVisible());

    Run("UI_SetMenu Options");
    // The lower-case name finds the menu already loaded, so no second "Loaded menu" line appears.
    // The log repeats the word as typed, not the menu's own name.
    Run("UI_SetMenu main");
    EXPECT_THAT(TakeLog(),
                ElementsAre("Loaded menu \"Options\"", "Set menu to: Options", "Set menu to: main"));
    EXPECT_EQ(menus_->GetMenus().size(), 2u);
    // The index follows the order of loading, not of showing: Main is 0 and Options is 1, even
    // though Main is current again.
    EXPECT_EQ(menus_->FindMenu("OPTIONS"), 1);
    EXPECT_EQ(menus_->FindMenu("Main.mnu"), -1) << "a menu is known by the name it was loaded under";
    // Switching hides the menu that is left, but keeps it loaded for the next time.
    EXPECT_FALSE(menus_->GetMenus()[1]->IsVisible());

    // The command takes exactly one word; with none or with two it prints its usage and changes
    // nothing.
    Run("UI_SetMenu");
    Run("UI_SetMenu Main Options");
    EXPECT_THAT(TakeLog(), ElementsAre("UI_SetMenu [FileName]", "UI_SetMenu [FileName]"));
}

TEST_F(MenuMgrTest, ShowingAMenuAgainRunsItsShowAndHideCommandsAgain)
{
    Menu("Main", "ExecOnShow = true\nExecOnHide = true\nExecCommand = Echo tick\n");
    Run("UI_SetMenu Main");
    // Setting the menu that is already current hides it and shows it again. With the first
    // showing, that makes three ticks.
    Run("UI_SetMenu Main");
    TakeLog();
    // Show and hide commands only join the queue, so the ticks are not in the log until the queue
    // is updated. That is why the load messages can be thrown away just before.
    commands_->Update(0.0f);
    EXPECT_THAT(TakeLog(), ElementsAre("tick", "tick", "tick")) << "shown, hidden, shown again";
}

TEST_F(MenuMgrTest, TopLevelLinksAreLoadedButNotShown)
{
    // The two menus link to each other, which would load without end if a menu being read were not
    // already known to its own links.
    Menu("Main", "ExecCommand = UI_SetMenu Options\n");
    Menu("Options", "ExecCommand = ui_setmenu Main\n");
    Layout("Deeper.mnu",
           "<Header\nMenuScale = (1, 1)\n>\n<Probe\n<Probe\nExecCommand = UI_SetMenu Nowhere\n>\n>\n");
    Run("UI_SetMenu Main");
    // Options is finished first because links are followed while Main is still loading. Main
    // nevertheless took its place in the list earlier, so Options has index 1. Only the menu that
    // was asked for is set.
    EXPECT_THAT(TakeLog(),
                ElementsAre("Loaded menu \"Options\"", "Loaded menu \"Main\"", "Set menu to: Main"));
    EXPECT_EQ(Current(), "Main");
    EXPECT_EQ(menus_->FindMenu("Options"), 1);
    // The depth counts loads in progress, so it has to be back at zero once the outermost one is
    // done.
    EXPECT_EQ(MenuMgr::GetLoadDepth(), 0);

    Run("UI_SetMenu Deeper");
    // The link to Nowhere sits one level down and is not followed; otherwise a line about a file
    // that could not be opened would appear here.
    EXPECT_THAT(TakeLog(), ElementsAre("Loaded menu \"Deeper\"", "Set menu to: Deeper"))
        << "only top-level widgets lead on";
}

TEST_F(MenuMgrTest, AMissingMenuLeavesTheCurrentOne)
{
    Menu("Main");
    Run("UI_SetMenu Main");
    TakeLog();
    Run("UI_SetMenu Missing");
    // The file is tried before the current menu is touched, so a failure leaves Main both current
    // and visible.
    EXPECT_THAT(TakeLog(), ElementsAre("Could not open file: Resources\\UI\\Default\\Missing.mnu",
                                       "Unable to load menu \"Missing\""));
    EXPECT_EQ(Current(), "Main");
    EXPECT_TRUE(menus_->GetCurrentMenuRoot()->IsVisible());

    // A missing descriptor is reported but is no reason to refuse the menu: it loads, is set, and
    // keeps its own probe.
    Layout("Broken.mnu", "<Header\nMenuScale = (1, 1)\nDescriptor = Gone\n>\n<Probe\nName = Kept\n>\n");
    Run("UI_SetMenu Broken");
    EXPECT_THAT(TakeLog(), ElementsAre("Could not open file: Resources\\UI\\Default\\Gone.dsc",
                                       "Failed to load descriptor file: Gone", "Loaded menu \"Broken\"",
                                       "Set menu to: Broken"));
    EXPECT_NE(menus_->FindObject("Kept"), nullptr);
}

TEST_F(MenuMgrTest, SetStateFindsTheWidgetAndReadsTheStateWords)
{
    Menu("Main");
    Run("UI_SetMenu Main");
    TakeLog();
    VQ::UI::ObjectBase* probe = menus_->FindObject("mainprobe");
    ASSERT_NE(probe, nullptr);
    // The words match in any case, and two of them, NormalDisabled and NotNormal, mean the same
    // state 1. The last row leaves the probe in that state, which the check at the end of the test
    // relies on.
    const struct
    {
        const char* words;
        int state;
    } cases[] = {
        {"Active", 4},   {"mouseover", 2}, {"NormalDisabled", 1},
        {"Disabled", 0}, {"Depressed", 3}, {"NotNormal", 1},
    };
    for (const auto& c : cases)
    {
        // Words after the state are ignored, while leaving the state out prints the usage.
        Run((std::string("UI_SetState MainProbe ") + c.words + " ignored").c_str());
        EXPECT_EQ(probe->GetState(), c.state) << c.words;
    }
    EXPECT_THAT(TakeLog(), IsEmpty());

    Run("UI_SetState MainProbe Pressed");
    Run("UI_SetState Nobody Active");
    Run("UI_SetState MainProbe");
    EXPECT_THAT(TakeLog(), ElementsAre("Pressed is an unknown state!", "Could not find object: Nobody",
                                       "UI_SetState [objName] [stateName]"));
    // None of the three refused commands moved the probe from the state set by the last row above.
    EXPECT_EQ(probe->GetState(), 1);
}

TEST_F(MenuMgrTest, ScrollPositionsNeedAList)
{
    Menu("Main");
    Run("UI_SetMenu Main");
    TakeLog();
    Run("UI_SetScrollPos MainProbe 2");
    Run("UI_SetScrollPos Nobody 2");
    Run("UI_SetScrollPos MainProbe");
    // The object is looked up before its kind is checked, so an unknown name and a widget of the
    // wrong kind give different messages.
    EXPECT_THAT(TakeLog(), ElementsAre("Error: UI Object MainProbe is not a ListBox!",
                                       "Error: UI Object Nobody not found!",
                                       "UI_SetScrollPos [uiObjectName] [ScrollPosition]"));
}

TEST_F(MenuMgrTest, StepsAndFramesReachOnlyTheCurrentMenu)
{
    Menu("Main");
    Menu("Options");
    Run("UI_SetMenu Options");
    Run("UI_SetMenu Main");
    // Loading and showing the two menus left their own entries, which would break the exact list
    // below.
    Probe::Events().clear();
    menus_->Update(0.1f);
    menus_->Render(0.0f);
    EXPECT_THAT(Probe::Events(), ElementsAre("update MainProbe", "render MainProbe"));

    menus_->SetTextEntry(true);
    // Clearing also ends text entry, and unlike UI_SetMenu the command accepts extra words.
    Run("UI_ClearMenus extra words");
    EXPECT_FALSE(menus_->IsTextEntry());
    EXPECT_THAT(TakeLog(), Contains("Cleared all menus."));
    EXPECT_TRUE(menus_->GetMenus().empty());
    // The current index goes back to 0 even with an empty list, so 0 alone does not mean that
    // there is a menu. Update and Render have to cope with that, as the calls below show.
    EXPECT_EQ(menus_->GetCurrentMenu(), 0);
    Probe::Events().clear();
    menus_->Update(0.1f);
    menus_->Render(0.0f);
    EXPECT_THAT(Probe::Events(), IsEmpty()) << "nothing is drawn until a menu is set again";
}

TEST_F(MenuMgrTest, AWidgetMayClearOrSwitchMenusFromItsOwnStep)
{
    Menu("Main");
    Menu("Options");
    Run("UI_SetMenu Main");
    // The probe issues this line in the middle of its own step, so the tree being walked may be
    // the one it asks to remove. Update must get through that, and the list has to be empty when
    // it returns.
    Probe::LineOnUpdate() = "UI_ClearMenus";
    menus_->Update(0.1f);
    EXPECT_TRUE(menus_->GetMenus().empty());

    Run("UI_SetMenu Main");
    // The same with a switch: the menu being stepped is no longer the current one when the step
    // ends.
    Probe::LineOnUpdate() = "UI_SetMenu Options";
    menus_->Update(0.1f);
    EXPECT_EQ(Current(), "Options");
}

TEST_F(MenuMgrTest, FindObjectSearchesTheMenusInLoadOrder)
{
    Layout("A.mnu", "<Header\n>\n<Probe\nName = Shared\nToolTip = from A\n>\n");
    Layout("B.mnu", "<Header\n>\n<Probe\nName = shared\nToolTip = from B\n>\n");
    Run("UI_SetMenu B");
    Run("UI_SetMenu A");
    // Both names match, as case does not count. B wins because it was loaded first, although A is
    // the current menu, so the search is not limited to what is shown.
    VQ::UI::ObjectBase* found = menus_->FindObject("SHARED");
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->GetParamText(VQ::UI::kParamToolTip).CStr(), "from B");
    EXPECT_EQ(menus_->FindObject("nobody"), nullptr);
}

TEST_F(MenuMgrTest, TheToolTipStaysOnTheScreen)
{
    const struct
    {
        float x, y, wantX, wantY;
    } cases[] = {
        {0.9f, 0.95f, 0.6975f, 0.8475f},
        {0.1f, 0.2f, 0.1f, 0.2f},
        {0.6975f, 0.8475f, 0.6975f, 0.8475f},
    };
    for (const auto& c : cases)
    {
        menus_->PlaceToolTip(c.x, c.y);
        const zr::Text& text = menus_->GetToolTipText();
        const zr::Text& shadow = menus_->GetToolTipShadow();
        EXPECT_NEAR(text.x, c.wantX, 1e-6f);
        EXPECT_NEAR(text.y, c.wantY, 1e-6f);
        EXPECT_NEAR(text.right, c.wantX + 0.3f, 1e-6f);
        EXPECT_NEAR(text.bottom, c.wantY + 0.15f, 1e-6f);
        EXPECT_NEAR(shadow.x, c.wantX + 0.0025f, 1e-6f);
        EXPECT_NEAR(shadow.bottom, c.wantY + 0.1525f, 1e-6f);
    }
    menus_->SetToolTipText("Warm yourself by the fire");
    EXPECT_EQ(menus_->GetToolTipText().text, "Warm yourself by the fire");
    // Text and shadow are two separate objects that must carry the same words; the shadow's lower
    // layer keeps it behind.
    EXPECT_EQ(menus_->GetToolTipShadow().text, "Warm yourself by the fire");
    EXPECT_EQ(menus_->GetToolTipText().layer, 11);
    EXPECT_EQ(menus_->GetToolTipShadow().layer, 10);
    EXPECT_EQ(menus_->GetToolTipText().colour, 0xFFFFFF80u);
    EXPECT_EQ(menus_->GetToolTipShadow().colour, 0xFF000000u);
}

// A skin the game folder lacks would leave the game with no menu at all, and so no way out of it.
TEST_F(MenuMgrTest, TheSkinNamesTheFoldersAndAMissingOneGivesWayToTheDefault)
{
    EXPECT_EQ(menus_->GetLayoutFolder(), "Resources\\UI\\Default\\");
    EXPECT_EQ(menus_->GetImageFolder(), "Resources\\UI\\Default\\Images\\");
    // The first file makes a real skin folder. The second is a plain file beside it, whose name
    // must not pass as a skin just because something of that name exists.
    Put("Resources/UI/Frost/Intro.mnu", "");
    Put("Resources/UI/frost.mnu", "");
    struct Case
    {
        const char* skin;
        const char* folder;
        const char* logged; // nullptr: nothing
    } cases[] = {
        {"Frost", "Frost", nullptr},
        {"FROST", "FROST", nullptr},
        {"Nope", "Default", "There is no skin \"Nope\" in Resources\\UI\\; using the Default skin"},
        {"", "Default", "There is no skin \"\" in Resources\\UI\\; using the Default skin"},
        {"..", "Default", "There is no skin \"..\" in Resources\\UI\\; using the Default skin"},
        {"../UI/Frost", "Default",
         "There is no skin \"../UI/Frost\" in Resources\\UI\\; using the Default skin"},
        {"frost.mnu", "Default", "There is no skin \"frost.mnu\" in Resources\\UI\\; using the Default skin"},
    };
    // This reference keeps the configuration, and the skin set in it, alive while the manager is
    // released and made again. It is given back after the loop.
    zr::ConfigurationMgr* config = zr::ConfigurationMgr::AddRef();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.skin);
        // The skin is read when the manager is made, so the old one must go before the value
        // changes. The log is cleared in between to leave only what the new one says. Each pass
        // ends with menus_ holding a reference again, as it did before.
        MenuMgr::Release();
        config->SkinName().SetValue(c.skin);
        log_->Clear();
        menus_ = MenuMgr::AddRef();
        std::vector<std::string> logged;
        for (const test::LoggedLine& line : log_->TakeEntries())
            if (line.channel == QF::kLogApplication)
                logged.push_back(line.text);
        EXPECT_EQ(logged,
                  c.logged != nullptr ? std::vector<std::string>{c.logged} : std::vector<std::string>{});
        EXPECT_EQ(menus_->GetLayoutFolder(), std::string("Resources\\UI\\") + c.folder + "\\");
        EXPECT_EQ(menus_->GetImageFolder(), std::string("Resources\\UI\\") + c.folder + "\\Images\\");
        EXPECT_EQ(config->SkinName().GetValue(), std::string(c.skin)) << "the profile keeps what it says";
    }
    zr::ConfigurationMgr::Release();
}

} // namespace
