// The text field in a menu of the whole program: a click starts editing, keys edit the text at
// the caret within its limits, Enter or a click elsewhere sends it as the field's command,
// Escape brings back the last sent text, and the caret mark blinks where the caret is.
#include "Game/UI/TextField.h"

#include "Display/TextMgr.h"
#include "GameUiSupport.h"

#include <functional>
#include <string>

namespace
{

using test::Object;
using VQ::UI::TextField;
namespace scan = plat::scan;

// MakeField puts the hit box at 0.4, 0.4 with a size of 0.2 by 0.1, so this point is its middle;
// the other lies well clear of it.
constexpr float kInside[2] = {0.5f, 0.45f};
constexpr float kOutside[2] = {0.1f, 0.9f};

// The tests feed mouse and key input, step the program so that the field takes it in, and then
// read the field's text, caret and state. The order matters: keys edit only after ClickInto has
// brought the field to its active state.
class TextFieldTest : public test::GameUiTest
{
protected:
    // The extra text is appended to the field's own settings, which is how a test gives it a
    // command or an initial text.
    TextField& MakeField(const std::string& extra = "")
    {
        VQ::UI::ObjectBase* root =
            ShowMenu("NewVillager", Object("TextField", "Name = VillagerName\nHitBoxPos = (0.4, 0.4)\n"
                                                        "HitBoxSize = (0.2, 0.1)\nLayer = 3\n" +
                                                            extra));
        auto* field = root != nullptr ? dynamic_cast<TextField*>(root->FindByName("VillagerName")) : nullptr;
        // A fatal assertion needs a void function, and this one returns the field, so the check is
        // a plain expectation.
        EXPECT_NE(field, nullptr);
        return *field;
    }
    // Over the field, press and release: editing starts.
    void ClickInto(TextField& field)
    {
        // Every input gets its own step, because the field passes through its states one by one:
        // pointer over it, pressed, then active on the release. Text mode comes on with the last
        // of these.
        PointAt(kInside[0], kInside[1]);
        Step();
        EXPECT_EQ(field.GetState(), VQ::UI::kStateMouseOver);
        Button(plat::kMouseLeft, true);
        Step();
        EXPECT_EQ(field.GetState(), VQ::UI::kStateDepressed);
        Button(plat::kMouseLeft, false);
        Step();
        EXPECT_EQ(field.GetState(), VQ::UI::kStateActive);
        EXPECT_TRUE(input_->IsTextMode());
    }
    // The texts drawn on the field's layer this frame.
    std::vector<std::string> Drawn(TextField& field)
    {
        zr::TextMgr* texts = zr::TextMgr::Instance();
        // Rendering puts the field's texts on layer 3, the layer set in MakeField, where they can
        // be read before they are drawn.
        field.RenderTree(0.0f);
        std::vector<std::string> drawn;
        for (const zr::Text& text : texts->GetLayerTexts(3))
            drawn.push_back(text.text);
        // The strings are copied by now. Drawing the layer uses up its texts, so that the next
        // call finds only its own.
        texts->DrawLayer(3);
        return drawn;
    }
};

TEST_F(TextFieldTest, KeysEditAtTheCaretWithinTenLettersDigitsAndBlanks)
{
    struct Case
    {
        const char* name;
        // The comma operator runs the keys strictly from left to right, which the caret cases
        // depend on.
        std::function<void()> keys;
        const char* text;
        // The number of characters before the caret. After Anna it is 4, two lefts make it 2, and
        // an x typed there gives Anxna with the caret at 3.
        int caret;
    } cases[] = {
        {"words with capitals", [] { Type("Snow Hill"); }, "Snow Hill", 9},
        {"twelve letters", [] { Type("abcdefghijkl"); }, "abcdefghij", 10},
        {"marks are refused", [] { Type("a,b.c-d"); }, "abcd", 4},
        {"digits", [] { Type("Hut 42"); }, "Hut 42", 6},
        {"insert after two lefts", [] { Type("Anna"), Tap(scan::Left), Tap(scan::Left), Type("x"); }, "Anxna",
         3},
        {"up goes to the start", [] { Type("Anna"), Tap(scan::Up), Type("x"); }, "xAnna", 1},
        {"down goes to the end", [] { Type("Anna"), Tap(scan::Up), Tap(scan::Down), Type("s"); }, "Annas", 5},
        {"backspace before the caret", [] { Type("Anna"), Tap(scan::Left), Tap(scan::Back); }, "Ana", 2},
        {"backspace at the start", [] { Type("Anna"), Tap(scan::Up), Tap(scan::Back); }, "Anna", 0},
        {"delete at the caret", [] { Type("Anna"), Tap(scan::Up), Tap(scan::Delete); }, "nna", 0},
        {"delete at the end", [] { Type("Anna"), Tap(scan::Delete); }, "Anna", 4},
        {"left at the start, right at the end",
         [] { Type("ab"), Tap(scan::Right), Tap(scan::Up), Tap(scan::Left), Type("c"); }, "cab", 1},
        {"a letter into a full field drops the last", [] { Type("abcdefghij"), Tap(scan::Up), Type("k"); },
         "kabcdefghi", 1},
        {"tab does nothing", [] { Type("a"), Tap(scan::Tab), Type("b"); }, "ab", 2},
    };
    // One field serves all the cases, so each has to hand it back empty and inactive.
    TextField& field = MakeField();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClickInto(field);
        c.keys();
        // The keys of a case are all taken in by this one step, in their order.
        Step();
        EXPECT_EQ(field.GetText(), c.text);
        EXPECT_EQ(field.GetCaret(), c.caret);
        EXPECT_EQ(field.GetDisplay().text, c.text);
        EXPECT_FALSE(field.IsShifted()) << "each shift press and release toggles";
        // Nothing was sent: Escape empties the field again for the next case.
        Tap(scan::Escape);
        Step();
        // Escape returns to the last sent text, and with nothing sent that is the empty text.
        EXPECT_EQ(field.GetText(), "");
        EXPECT_EQ(field.GetState(), VQ::UI::kStateNormal);
        EXPECT_FALSE(input_->IsTextMode());
    }
}

TEST_F(TextFieldTest, EnterSendsTheTextQuotedAndEscapeBringsBackTheLastSent)
{
    TextField& field = MakeField("ExecCommand = Game_SetNewVillagerName\n");
    ClickInto(field);
    Type("Anna Lee");
    Tap(scan::Return);
    Step();
    EXPECT_EQ(field.GetState(), VQ::UI::kStateNormal);
    EXPECT_FALSE(input_->IsTextMode());
    EXPECT_EQ(field.GetText(), "Anna Lee") << "sending keeps the text";
    EXPECT_EQ(field.GetSavedText(), "Anna Lee");
    // The field has already left editing; this further step gives its command time to run before
    // the name is read.
    Step();
    EXPECT_STREQ(game_->GetNewVillagerName().CStr(), "Anna Lee") << "one quoted argument, blank and all";

    ClickInto(field);
    // The caret stands at the end after the click, so this takes the last e and the x follows in
    // its place.
    Tap(scan::Back);
    Type("x");
    Step();
    EXPECT_EQ(field.GetText(), "Anna Lex");
    Tap(scan::Escape);
    Step();
    EXPECT_EQ(field.GetText(), "Anna Lee");
    // The caret goes to the end of the restored text, and Anna Lee has 8 characters.
    EXPECT_EQ(field.GetCaret(), 8);
    EXPECT_EQ(field.GetDisplay().text, "Anna Lee");
}

// The command refuses an empty name and keeps its last one: a field that went on showing no name
// would start a village under a name the player no longer saw. Blanks alone are no name either.
TEST_F(TextFieldTest, NothingButBlanksIsNotSentAndTheLastSentTextComesBack)
{
    struct Case
    {
        const char* name;
        std::function<void()> keys;
        // Sending has two ways in, Enter and a click outside, and the rule about blanks has to
        // hold for both.
        bool byClickElsewhere;
    } cases[] = {
        {"all of it erased, Enter", [] { Tap(scan::Up), Tap(scan::Delete), Tap(scan::Delete); }, false},
        {"blanks, Enter", [] { Tap(scan::Back), Tap(scan::Back), Type("   "); }, false},
        {"all of it erased, a click elsewhere", [] { Tap(scan::Back), Tap(scan::Back); }, true},
    };
    TextField& field = MakeField("ExecCommand = Game_SetNewVillageName\n");
    ClickInto(field);
    // A real name goes out first, so that there is a last sent text to come back to.
    Type("Bo");
    Tap(scan::Return);
    Step();
    Step();
    ASSERT_STREQ(game_->GetNewVillageName().CStr(), "Bo");
    // Throws away the lines logged so far; each case below compares the log as a whole.
    TakeLog();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClickInto(field);
        c.keys();
        Step();
        if (c.byClickElsewhere)
        {
            PointAt(kOutside[0], kOutside[1]);
            Button(plat::kMouseLeft, true);
            Step();
            // The press alone ends the editing. The release leaves the button up for the next
            // case's click.
            Button(plat::kMouseLeft, false);
        }
        else
        {
            Tap(scan::Return);
        }
        Step();
        Step();
        EXPECT_NE(field.GetState(), VQ::UI::kStateActive);
        EXPECT_FALSE(input_->IsTextMode());
        EXPECT_EQ(field.GetText(), "Bo");
        EXPECT_EQ(field.GetDisplay().text, "Bo");
        EXPECT_STREQ(game_->GetNewVillageName().CStr(), "Bo");
        // Exactly one line per case, which begins with the field's own name and quotes the text it
        // goes back to.
        EXPECT_EQ(TakeLog(), std::vector<std::string>{
                                 "VillagerName: nothing but blanks to send; the field goes back to \"Bo\""});
    }
}

// An initial text fills the field but does not count as sent, so Escape has nothing to restore and
// leaves the field empty.
TEST_F(TextFieldTest, BeforeAnySendEscapeEmptiesEvenAnInitialText)
{
    TextField& field = MakeField("InitialText = Frost\n");
    EXPECT_EQ(field.GetText(), "Frost");
    // The caret starts behind the initial text, after the 5 letters of Frost.
    EXPECT_EQ(field.GetCaret(), 5);
    // Without an ExecCommand the field falls back to an echo that names the object, so sending
    // still has a line to run.
    EXPECT_EQ(field.GetCommandPrefix().CStr(),
              std::string("echo \"No Exec Command Parsed for object: VillagerName\""));
    ClickInto(field);
    Tap(scan::Escape);
    Step();
    EXPECT_EQ(field.GetText(), "");
}

TEST_F(TextFieldTest, AClickElsewhereSendsAndHidingLeavesTheFieldActiveWithoutTextMode)
{
    TextField& field = MakeField("ExecCommand = Game_SetNewVillageName\n");
    ClickInto(field);
    Type("Glimmersby");
    Step();
    PointAt(kOutside[0], kOutside[1]);
    Button(plat::kMouseLeft, true);
    // Checked with the button still down: leaving the field happens on the press, not on the
    // release.
    Step();
    EXPECT_EQ(field.GetState(), VQ::UI::kStateNormal);
    Button(plat::kMouseLeft, false);
    Step();
    EXPECT_STREQ(game_->GetNewVillageName().CStr(), "Glimmersby");

    // Another menu hides this one in the middle of editing; back in it, the field goes on.
    ClickInto(field);
    ShowMenu("Other", "");
    EXPECT_FALSE(field.IsVisible());
    // Text mode belongs to the shared input manager, so it has to end when the field is hidden,
    // even though the field itself stays active.
    EXPECT_FALSE(input_->IsTextMode());
    EXPECT_EQ(field.GetState(), VQ::UI::kStateActive);
    Run("UI_SetMenu NewVillager");
    EXPECT_EQ(field.GetState(), VQ::UI::kStateActive);
    // Showing the menu again does not by itself turn text mode back on.
    EXPECT_FALSE(input_->IsTextMode());
}

TEST_F(TextFieldTest, TheCaretMarkShowsAtTheCaretInTheSecondHalfOfEachCycle)
{
    // This clock moves only when the test changes it, so the blink can be checked to the unit.
    test::StillClock clock;
    plat::SetClock(&clock);
    TextField& field = MakeField();
    EXPECT_TRUE(Drawn(field).empty()) << "an empty field draws nothing";
    ClickInto(field);
    Type("Anna");
    // Two lefts put the caret after An, so a drawn mark splits the word as An|na.
    Tap(scan::Left);
    Tap(scan::Left);
    Step();

    struct Phase
    {
        // Clock units since the cycle began. The mark appears once more than 600 have passed and
        // still shows at 1201. That draw is past the 1200 of a full cycle and starts a new one, so
        // 1300 is only 99 in and the mark is gone. The phases therefore have to be drawn in this
        // order.
        std::uint64_t at;
        const char* drawn;
    } phases[] = {{0, "Anna"},     {600, "Anna"},   {601, "An|na"},
                  {1200, "An|na"}, {1201, "An|na"}, {1300, "Anna"}};
    // The first draw restarts the cycle's clock wherever it was.
    clock.now += 5000;
    Drawn(field);
    const std::uint64_t cycle = clock.now;
    for (const Phase& p : phases)
    {
        clock.now = cycle + p.at;
        EXPECT_EQ(Drawn(field), std::vector<std::string>{p.drawn}) << p.at;
    }

    // Not editing: the text alone.
    Tap(scan::Return);
    Step();
    // The last restart was at 1201 and the clock stood at 1300, so this is 799 into the cycle: a
    // field still being edited would show its mark.
    clock.now += 700;
    EXPECT_EQ(Drawn(field), std::vector<std::string>{"Anna"});
}

} // namespace
