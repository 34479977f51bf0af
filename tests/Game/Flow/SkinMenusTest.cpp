// The menus the game ships in its default skin: every one the game states, the pause and the
// save slots name loads from the game folder, each of its widgets finds its base, its kind, its
// keys and its image, and the game pointer of the in-game menu is there to pick in the view.
#include "GameInPlay.h"

#include "Foundation/Log.h"
#include "Game/Flow/InteractMenu.h"
#include "Game/UI/Cursor.h"
#include "Game/UI/Image.h"
#include "Game/UI/MenuMgr.h"

#include <string>
#include <vector>

namespace
{

using flowtest::GameInPlay;

std::vector<std::string>& Logged()
{
    static std::vector<std::string> lines;
    return lines;
}

void Sink(const QF::LogEntry& entry)
{
    Logged().emplace_back(entry.GetCStr());
}

class SkinMenusTest : public GameInPlay
{
protected:
    void SetUp() override
    {
        GameInPlay::SetUp();
        Logged().clear();
        QF::SetLogWindowSink(&Sink);
    }
    void TearDown() override
    {
        QF::SetLogWindowSink(nullptr);
        GameInPlay::TearDown();
    }
};

// Every image of the tree that names a file has its texture.
void ExpectTextures(const VQ::UI::ObjectBase& widget, const std::string& menu)
{
    if (const auto* image = dynamic_cast<const VQ::UI::Image*>(&widget);
        image != nullptr && widget.HasParam(VQ::UI::kParamImageFileName))
    {
        EXPECT_TRUE(image->GetTexture().Get() != nullptr && image->GetTexture()->GetTexture() != nullptr)
            << menu << ": " << widget.GetName().CStr() << " has no texture";
    }
    for (const VQ::UI::ObjectBase* child : widget.GetChildren())
        ExpectTextures(*child, menu);
}

TEST_F(SkinMenusTest, EveryShippedMenuLoadsWithoutAComplaint)
{
    const char* const menus[] = {"Intro",   "Options_Play",   "NewCharacter",
                                 "Options", "InGame_Options", "InGame"};
    VQ::UI::MenuMgr& manager = *VQ::UI::MenuMgr::Instance();
    for (const char* menu : menus)
    {
        Run(("UI_SetMenu " + std::string(menu)).c_str());
        const int index = manager.FindMenu(menu);
        ASSERT_GE(index, 0) << menu;
        ExpectTextures(*manager.GetMenus()[static_cast<std::size_t>(index)], menu);
    }
    Step(2);
    // What the layout reader, the widgets and the menu manager say when a layout is wrong.
    const char* const complaints[] = {"Could not",    "Unknown",   "Unable",     "really should",
                                      "did not have", "not found", "No objects", "must be a Header"};
    std::vector<std::string> lines = Logged();
    lines.push_back(Get("VQ.html"));
    for (const std::string& line : lines)
        for (const char* complaint : complaints)
            EXPECT_EQ(line.find(complaint), std::string::npos) << line;

    // The in-game menu hands the pointer to the game's picking.
    int pointers = 0;
    for (const VQ::UI::ObjectBase* child : VQ::FindInGameMenu()->GetChildren())
        pointers += dynamic_cast<const VQ::UI::GameCursor*>(child) != nullptr ? 1 : 0;
    EXPECT_EQ(pointers, 1);
}

TEST_F(SkinMenusTest, ATipDoesNotOutliveItsMenu)
{
    // The pointer rests over the first slot of the main menu, whose tip is up.
    VQ::UI::MenuMgr& manager = *VQ::UI::MenuMgr::Instance();
    Run("UI_SetMenu Options_Play");
    manager.SetToolTipVisible(true);
    // Escape's line or a button's switches the menu while the pointer does not move.
    Run("UI_SetMenu Options");
    EXPECT_FALSE(manager.IsToolTipVisible());
    manager.SetToolTipVisible(true);
    Run("UI_ClearMenus");
    EXPECT_FALSE(manager.IsToolTipVisible());
}

} // namespace
