/*
 * Feeds injected key, button, wheel and motion events to the input manager on a headless window
 * and checks what a game step would read from it. Update reads the devices and may run many times
 * between steps; a change it finds is held until Snapshot marks that a step has seen it, and the
 * next Update then takes the fresh reading. Between BeginTextInput and EndTextInput the keyboard
 * fills a queue of scan codes instead, and the key state stands still. Reads fail while another
 * window has the focus and work again once it returns.
 */
#include "Application/Window/InputMgr.h"

#include "Platform/Input/Keyboard.h"
#include "Platform/Input/Mouse.h"
#include "Platform/Input/ScanCodes.h"
#include "Platform/Window/SystemEvents.h"
#include "Platform/Window/Window.h"
#include "Support/WindowFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace
{

namespace scan = plat::scan;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Global because a window procedure is a plain function with no place for a fixture pointer. SetUp
// puts it back to zero for every test.
int g_sysKeyDowns = 0;

// Counts system key messages that really reach the window and hands everything on, so the window
// otherwise behaves like a default one.
plat::LResult Proc(plat::WindowHandle w, std::uint32_t m, plat::WParam wp, plat::LParam lp)
{
    if (m == plat::kMsgSysKeyDown)
        ++g_sysKeyDowns;
    return plat::DefWindowProc(w, m, wp, lp);
}

class InputMgrTest : public test::WindowFixture
{
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // A fatal failure inside a helper leaves only that helper; the wrapper makes SetUp stop
        // too, before a manager is created on a window that does not exist.
        ASSERT_NO_FATAL_FAILURE(StartMainWindow(plat::VideoBackend::Headless, "InputMgrTest", &Proc));
        input = zr::InputMgr::Create(window, nullptr);
        ASSERT_NE(input, nullptr);
        g_sysKeyDowns = 0;
    }
    void TearDown() override
    {
        // Counts down rather than releasing once, because a test may hold several references or
        // have released them all. The manager has to go before the window it was created on.
        while (zr::InputMgr::UserCount() > 0)
            zr::InputMgr::Release();
        WindowFixture::TearDown();
    }

    // A fresh manager, so the cursor is back at its starting place.
    void Recreate()
    {
        // Gives a new manager only while there is a single user. With a second reference held,
        // this would merely lower the count and Create would return the old manager.
        zr::InputMgr::Release();
        input = zr::InputMgr::Create(window, nullptr);
        ASSERT_NE(input, nullptr);
    }

    // Both events come before the next Update, so the key is already up again when it is read.
    // Only a manager that looks at the events, not just at the final state, notices it.
    static void Tap(std::uint8_t code)
    {
        plat::InjectKey(code, true);
        plat::InjectKey(code, false);
    }
    std::vector<int> Queue() const { return {input->GetQueue().begin(), input->GetQueue().end()}; }
    zr::InputMgr* input = nullptr;
};

TEST_F(InputMgrTest, CreateSharesOneManagerThatGrabsThePointerUntilReleased)
{
    // The second Create gives back the same manager and raises the count to two, so it takes two
    // releases to let go of the pointer.
    EXPECT_EQ(zr::InputMgr::Create(window, nullptr), input);
    EXPECT_EQ(zr::InputMgr::UserCount(), 2);
    EXPECT_TRUE(input->HasKeyboard());
    EXPECT_TRUE(input->HasMouse());
    EXPECT_TRUE(input->IsInputEnabled());
    EXPECT_FALSE(input->IsTextMode());
    // The distance the cursor moves per mouse count, in units of the screen's side: 100 counts
    // move it by 0.3.
    EXPECT_FLOAT_EQ(input->GetSensitivity(), 0.003f);
    EXPECT_TRUE(plat::IsPointerGrabbed()) << "the game draws its own pointer";

    zr::InputMgr::Release();
    EXPECT_TRUE(plat::IsPointerGrabbed());
    zr::InputMgr::Release();
    EXPECT_EQ(zr::InputMgr::Instance(), nullptr);
    EXPECT_FALSE(plat::IsPointerGrabbed());
}

TEST_F(InputMgrTest, KeyTappedBetweenStepsIsSeenDownByOneStepThenUp)
{
    // Starts from a state with all keys up that a step has already seen, so the tap below is the
    // first change.
    input->Update();
    input->Snapshot();

    Tap(scan::C);
    input->Update();
    EXPECT_TRUE(input->IsKeyDown(scan::C));
    // Two more readings find the key up, yet no Snapshot has come in between, so the press stays.
    input->Update();
    input->Update();
    EXPECT_TRUE(input->IsKeyDown(scan::C)) << "held until a step has seen it";

    input->Snapshot(); // the step that sees it
    EXPECT_TRUE(input->IsKeyDown(scan::C));
    EXPECT_TRUE(input->WasKeyDown(scan::C));
    input->Update();
    EXPECT_FALSE(input->IsKeyDown(scan::C));

    // Takes the current state, now up, over as the previous one.
    input->SnapshotState();
    EXPECT_FALSE(input->WasKeyDown(scan::C));
    input->Update();
    EXPECT_FALSE(input->IsKeyDown(scan::C));
}

TEST_F(InputMgrTest, HeldKeyStaysDownAndItsReleaseIsLatchedLikeAPress)
{
    plat::InjectKey(scan::W, true);
    input->Update();
    input->Snapshot();
    for (int pass = 0; pass < 3; ++pass)
    {
        input->Update();
        EXPECT_TRUE(input->IsKeyDown(scan::W));
    }

    // Released and pressed again before any step saw the release: the step sees it up once.
    plat::InjectKey(scan::W, false);
    // This reading finds the release and holds it. The press that follows is read as well but has
    // to wait until a step has seen the key up.
    input->Update();
    plat::InjectKey(scan::W, true);
    input->Update();
    EXPECT_FALSE(input->IsKeyDown(scan::W));
    input->Snapshot();
    // The step has seen the release, so this Update may take the fresh reading, in which the key
    // is held.
    input->Update();
    EXPECT_TRUE(input->IsKeyDown(scan::W));

    // Codes run from 0 to 255; one outside that range reads as up instead of reaching past the
    // table.
    EXPECT_FALSE(input->IsKeyDown(-1));
    EXPECT_FALSE(input->IsKeyDown(256));
}

TEST_F(InputMgrTest, MouseCountsMoveTheCursorWithinTheUnitSquareAndAddToTheMovement)
{
    struct Case
    {
        std::vector<std::pair<int, int>> passes; // counts per Update
        float cursorX, cursorY, movementX, movementY;
    };
    // The cursor starts at 0.5 and each count adds 0.003, so 100 and 50 counts give 0.8 and 0.65.
    // The cursor stops at the edge but the movement does not: 1000 counts and then -100 leave 2.7
    // of movement, while the cursor goes to 1.0 and back to 0.7.
    const Case cases[] = {
        {{{1000, 0}}, 1.0f, 0.5f, 3.0f, 0.0f},
        {{{0, -1000}}, 0.5f, 0.0f, 0.0f, -3.0f},
        {{{100, 50}}, 0.8f, 0.65f, 0.3f, 0.15f},
        // Clamped on every pass: coming back does not first undo the overshoot.
        {{{1000, 0}, {-100, 0}}, 0.7f, 0.5f, 2.7f, 0.0f},
        {{{-50, -50}, {-50, -50}}, 0.2f, 0.2f, -0.3f, -0.3f},
    };
    for (const Case& c : cases)
    {
        // The cursor would otherwise carry its place over from the case before.
        Recreate();
        EXPECT_FLOAT_EQ(input->GetCursorX(), 0.5f);
        for (auto [dx, dy] : c.passes)
        {
            plat::InjectMouseMotion(dx, dy);
            input->Update();
        }
        std::string label =
            std::to_string(c.passes.front().first) + "," + std::to_string(c.passes.front().second);
        EXPECT_FLOAT_EQ(input->GetCursorX(), c.cursorX) << label;
        EXPECT_FLOAT_EQ(input->GetCursorY(), c.cursorY) << label;
        EXPECT_FLOAT_EQ(input->GetMovementX(), c.movementX) << label;
        EXPECT_FLOAT_EQ(input->GetMovementY(), c.movementY) << label;
        EXPECT_EQ(input->GetMouse().x, 0) << "motion lives in movement and cursor only";
    }

    // Goes on from the last case, where the movement is -0.3 on both axes and the cursor stands at
    // 0.2; only the movement is cleared.
    input->ClearMovement();
    EXPECT_EQ(input->GetMovementX(), 0.0f);
    EXPECT_EQ(input->GetMovementY(), 0.0f);
    EXPECT_FLOAT_EQ(input->GetCursorX(), 0.2f);
    input->Update();
    EXPECT_EQ(input->GetMovementX(), 0.0f) << "a pass without motion adds nothing";
}

TEST_F(InputMgrTest, WheelTurnAndClickAreHeldUntilTheSnapshot)
{
    input->Update();
    input->Snapshot();

    // A turn and a whole click between two readings: the button is up again before the first
    // Update.
    plat::InjectMouseWheel(plat::kWheelDelta);
    plat::InjectMouseButton(plat::kMouseLeft, true);
    plat::InjectMouseButton(plat::kMouseLeft, false);
    input->Update();
    EXPECT_EQ(input->GetWheel(), 120);
    EXPECT_TRUE(input->IsButtonDown(plat::kMouseLeft));
    input->Update();
    EXPECT_EQ(input->GetWheel(), 120) << "held";
    EXPECT_TRUE(input->IsButtonDown(plat::kMouseLeft)) << "held";

    input->Snapshot();
    EXPECT_EQ(input->GetPreviousMouse().z, 120);
    input->Update();
    // The turn is an amount and not a lasting position, so without a new one it falls back to zero
    // once a step has seen it.
    EXPECT_EQ(input->GetWheel(), 0);
    EXPECT_FALSE(input->IsButtonDown(plat::kMouseLeft));

    input->Snapshot();
    // The sign gives the direction and the size adds up: two notches of 120 the other way.
    plat::InjectMouseWheel(-2 * plat::kWheelDelta);
    input->Update();
    EXPECT_EQ(input->GetWheel(), -240);

    plat::InjectMouseButton(plat::kMouseRight, true);
    input->Update();
    EXPECT_TRUE(input->IsButtonDown(plat::kMouseRight));
    // There are eight buttons, 0 to 7, so this is the first index outside and reads as not
    // pressed.
    EXPECT_FALSE(input->IsButtonDown(8));
}

TEST_F(InputMgrTest, TextModeQueuesPressesAndTheReleasesOfShiftAndCapsLock)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<std::uint8_t, bool>> events;
        std::vector<int> queued;
    };
    // The queue holds bare scan codes without a mark for up or down. In 42, 30, 42 the second 42
    // is the release of shift, so a reader has to keep track of shift itself. Control shows the
    // rule for other keys: just its press is queued.
    const Case cases[] = {
        {"ab", {{scan::A, true}, {scan::A, false}, {scan::B, true}, {scan::B, false}}, {30, 48}},
        {"left shift", {{scan::LeftShift, true}, {scan::LeftShift, false}}, {42, 42}},
        {"right shift", {{scan::RightShift, true}, {scan::RightShift, false}}, {54, 54}},
        {"caps lock", {{scan::CapsLock, true}, {scan::CapsLock, false}}, {58, 58}},
        {"shift a",
         {{scan::LeftShift, true}, {scan::A, true}, {scan::A, false}, {scan::LeftShift, false}},
         {42, 30, 42}},
        {"control", {{scan::LeftControl, true}, {scan::LeftControl, false}}, {29}},
        {"keypad enter", {{scan::NumpadEnter, true}, {scan::NumpadEnter, false}}, {156}},
    };
    for (const Case& c : cases)
    {
        // The queue is not cleared by hand between cases, so leaving and entering text mode has to
        // drop the codes of the case before, or the counts would add up.
        ASSERT_TRUE(input->BeginTextInput()) << c.name;
        EXPECT_TRUE(input->IsTextMode());
        for (auto [code, down] : c.events)
            plat::InjectKey(code, down);
        input->Update();
        EXPECT_THAT(Queue(), ElementsAreArray(c.queued)) << c.name;
        EXPECT_EQ(input->GetQueueCount(), static_cast<int>(c.queued.size()));
        input->EndTextInput();
        EXPECT_FALSE(input->IsTextMode());
    }

    // What was typed before text mode began is not text; the consumer empties the queue.
    Tap(scan::X);
    ASSERT_TRUE(input->BeginTextInput());
    input->Update();
    EXPECT_THAT(Queue(), IsEmpty());
    Tap(scan::Y);
    // Updates add to what is already queued: Y from this one is still there when the next brings
    // Z.
    input->Update();
    Tap(scan::Z);
    input->Update();
    EXPECT_THAT(Queue(), ElementsAre(scan::Y, scan::Z));
    input->ClearQueue();
    EXPECT_THAT(Queue(), IsEmpty());
}

TEST_F(InputMgrTest, TheThirtyThirdQueuedCodeIsDropped)
{
    ASSERT_TRUE(input->BeginTextInput());
    std::vector<int> pressed;
    // The codes 2 to 34, all different, so the queue shows which one is missing.
    for (std::uint8_t code = 2; code < 2 + 33; ++code)
    {
        plat::InjectKey(code, true);
        pressed.push_back(code);
    }
    input->Update();
    ASSERT_EQ(input->GetQueueCount(), 32);
    // Takes off 34, the newest. A full queue keeps what it has and refuses the latecomer rather
    // than pushing out the oldest.
    pressed.pop_back();
    EXPECT_THAT(Queue(), ElementsAreArray(pressed));

    // Dropped for good, not delivered later; a queue filled over several passes stops at 32 too.
    input->ClearQueue();
    input->Update();
    EXPECT_THAT(Queue(), IsEmpty());
    // Ten presses a pass, forty in all, with releases that are not queued. Three passes bring 30
    // codes and the fourth has room for two more, 2 and 3.
    for (int pass = 0; pass < 4; ++pass)
    {
        for (std::uint8_t code = 2; code < 2 + 10; ++code)
            Tap(code);
        input->Update();
    }
    EXPECT_EQ(input->GetQueueCount(), 32);
    EXPECT_EQ(Queue().back(), 3) << "the 32nd: the second key of the fourth pass";
}

TEST_F(InputMgrTest, KeysTypedInTextModeNeverReachTheKeyState)
{
    // The grave key opens the console: the step sees it, then text mode begins.
    input->Update();
    input->Snapshot();
    plat::InjectKey(scan::Grave, true);
    input->Update();
    input->Snapshot();
    ASSERT_TRUE(input->IsKeyDown(scan::Grave));
    ASSERT_TRUE(input->BeginTextInput());

    // Let go in text mode: the release is neither queued, since this is not a shift or caps lock
    // key, nor passed on to the key state.
    plat::InjectKey(scan::Grave, false);
    Tap(scan::C);
    plat::InjectKey(scan::W, true); // still held when the console closes
    Tap(scan::Escape);
    input->Update();
    input->Snapshot();
    // A Snapshot would normally free the state for the fresh reading; in text mode even that does
    // not refresh it.
    input->Update();
    EXPECT_THAT(Queue(), ElementsAre(scan::C, scan::W, scan::Escape));
    EXPECT_TRUE(input->IsKeyDown(scan::Grave)) << "the key state is not refreshed in text mode";
    EXPECT_FALSE(input->IsKeyDown(scan::C));

    input->EndTextInput();
    // Reads the keyboard as it stands now. Keys tapped in text mode are up again and leave no
    // trace, while W is still held and so counts.
    input->Update();
    EXPECT_FALSE(input->IsKeyDown(scan::Grave));
    EXPECT_FALSE(input->IsKeyDown(scan::C)) << "a key typed into the console is not a game key";
    EXPECT_FALSE(input->IsKeyDown(scan::Escape));
    EXPECT_TRUE(input->IsKeyDown(scan::W)) << "a key held now is";

    // Back in state mode, a tap is seen again.
    input->Snapshot();
    Tap(scan::C);
    input->Update();
    EXPECT_TRUE(input->IsKeyDown(scan::C));
}

TEST_F(InputMgrTest, KeyRepeatsAreIgnoredAndHeldAltEnterIsOneSystemKey)
{
    ASSERT_TRUE(input->BeginTextInput());
    plat::InjectKey(scan::LeftAlt, true);
    plat::InjectKey(scan::Return, true);
    for (int i = 0; i < 10; ++i)
    {
        // The third argument marks the event as an automatic repeat; both keys repeat in turn, as
        // they would when held together.
        plat::InjectKey(scan::Return, true, true);
        plat::InjectKey(scan::LeftAlt, true, true);
    }
    input->Update();
    EXPECT_THAT(Queue(), ElementsAre(scan::LeftAlt, scan::Return));
    input->EndTextInput();

    input->Snapshot();
    // Return was never let go, so the key state finds it down after text mode although its press
    // went to the queue.
    input->Update();
    EXPECT_TRUE(input->IsKeyDown(scan::Return));
    input->Snapshot();
    plat::InjectKey(scan::Return, false);
    plat::InjectKey(scan::Return, true, true); // a late repeat does not press it again
    input->Update();
    EXPECT_FALSE(input->IsKeyDown(scan::Return));

    // The display toggle hangs on the window's system key message: one per press, not per repeat.
    plat::SystemEvent press{plat::SystemEvent::Kind::SysKeyDown, window};
    // The event names the key twice, as a virtual key and as a scan code.
    press.a = static_cast<int>(plat::kVkReturn);
    press.b = scan::Return;
    press.altDown = true;
    plat::InjectSystemEvent(press);
    // The same event with just the repeat mark added, so that mark alone must stop it from
    // counting.
    plat::SystemEvent repeat = press;
    repeat.repeat = true;
    for (int i = 0; i < 10; ++i)
        plat::InjectSystemEvent(repeat);
    plat::Message m;
    // Empties the queue into the window procedure, which does the counting. One of eleven events
    // may arrive as a system key message; the keys injected above have added none.
    while (plat::PeekMessage(m, plat::PeekMode::Remove))
        plat::DispatchMessage(m);
    EXPECT_EQ(g_sysKeyDowns, 1);
}

TEST_F(InputMgrTest, FocusLossGivesInputLostAndOneRetryRecovers)
{
    input->Update();
    EXPECT_TRUE(input->ReadKeyboard());
    EXPECT_TRUE(input->ReadMouse());

    LoseFocus();
    EXPECT_FALSE(plat::IsPointerGrabbed()) << "the pointer is free while another window is active";
    // A press and release while another window is active; neither may turn up once the focus is
    // back.
    plat::InjectKey(scan::S, true); // typed elsewhere
    plat::InjectKey(scan::S, false);
    EXPECT_FALSE(input->ReadKeyboard());
    EXPECT_FALSE(input->ReadMouse());
    EXPECT_FALSE(input->BeginTextInput());
    EXPECT_FALSE(input->IsTextMode()) << "a failed begin leaves the mode unchanged";

    GainFocus();
    plat::InjectKey(scan::D, true);
    // A single call both takes the device back and reads it, so the caller does not lose a pass
    // after the focus returns.
    EXPECT_TRUE(input->ReadKeyboard()) << "acquired again on the first read";
    EXPECT_TRUE(input->ReadMouse());
    EXPECT_TRUE(plat::IsPointerGrabbed());
    input->Update();
    EXPECT_TRUE(input->IsKeyDown(scan::D));
    EXPECT_FALSE(input->IsKeyDown(scan::S));
    plat::InjectMouseMotion(100, 0);
    input->Update();
    // The cursor had not moved from 0.5, so 100 counts bring it to 0.8; the loss of focus did not
    // shift it.
    EXPECT_FLOAT_EQ(input->GetCursorX(), 0.8f);

    // The same in text mode, and without a failed read in between.
    ASSERT_TRUE(input->BeginTextInput());
    LoseFocus();
    GainFocus();
    EXPECT_TRUE(input->ReadKeyboard());
    Tap(scan::Q);
    input->Update();
    EXPECT_THAT(Queue(), ElementsAre(scan::Q));
    LoseFocus();
    GainFocus();
    // The first call after the focus has come back, so it has to acquire the keyboard again by
    // itself.
    EXPECT_TRUE(input->BeginTextInput());
}

TEST_F(InputMgrTest, FailedReadKeepsTheFreshStateOfTheLastGoodRead)
{
    plat::InjectKey(scan::A, true);
    plat::InjectMouseButton(plat::kMouseMiddle, true);
    input->Update();
    LoseFocus();
    // This reading fails and must not blank the state: a key held when the focus went still reads
    // as held. kDown is a bit in the entry, hence the masks below.
    input->Update();
    EXPECT_TRUE(input->GetFreshKeys()[scan::A] & zr::InputMgr::kDown);
    EXPECT_TRUE(input->GetFreshMouse().buttons[plat::kMouseMiddle] & zr::InputMgr::kDown);
    EXPECT_TRUE(input->IsKeyDown(scan::A));
}

TEST_F(InputMgrTest, ClearStateZeroesEverythingButTheCursor)
{
    // Gives every part a value first, since finding a zero later would prove nothing about a part
    // that was zero all along.
    plat::InjectKey(scan::A, true);
    plat::InjectMouseMotion(100, -100);
    plat::InjectMouseWheel(120);
    plat::InjectMouseButton(plat::kMouseLeft, true);
    input->Update();
    input->Snapshot();
    ASSERT_TRUE(input->BeginTextInput());
    Tap(scan::B);
    input->Update();
    ASSERT_EQ(input->GetQueueCount(), 1);

    input->ClearState();
    const zr::InputMgr::KeyState zeroKeys{};
    EXPECT_EQ(input->GetKeys(), zeroKeys);
    EXPECT_EQ(input->GetPreviousKeys(), zeroKeys);
    EXPECT_EQ(input->GetFreshKeys(), zeroKeys);
    // The manager keeps three copies of the mouse state, and a button left in one of them could
    // come back with a later reading.
    for (const zr::InputMgr::MouseState* m :
         {&input->GetMouse(), &input->GetPreviousMouse(), &input->GetFreshMouse()})
    {
        EXPECT_EQ(m->z, 0);
        EXPECT_EQ(m->buttons, (std::array<std::uint8_t, 8>{}));
    }
    EXPECT_EQ(input->GetMovementX(), 0.0f);
    EXPECT_EQ(input->GetMovementY(), 0.0f);
    EXPECT_EQ(input->GetQueueCount(), 0);
    // Still where the motion above took it: 0.5 + 0.3 and 0.5 - 0.3.
    EXPECT_FLOAT_EQ(input->GetCursorX(), 0.8f);
    EXPECT_FLOAT_EQ(input->GetCursorY(), 0.2f);
}

TEST_F(InputMgrTest, CharacterTablesFollowTheUsLayout)
{
    // Zero stands for a key without a character. Keypad keys give the same character with and
    // without shift.
    struct Case
    {
        std::uint8_t code;
        char plain, shifted;
    };
    const Case cases[] = {
        {scan::D1, '1', '!'},
        {0x03, '2', '@'},
        {0x04, '3', '#'},
        {0x05, '4', '$'},
        {0x06, '5', '%'},
        {0x07, '6', '^'},
        {0x08, '7', '&'},
        {0x09, '8', '*'},
        {0x0A, '9', '('},
        {scan::D0, '0', ')'},
        {scan::Minus, '-', '_'},
        {scan::Equals, '=', '+'},
        {scan::Back, 8, 8},
        {scan::Tab, '\t', '\t'},
        {scan::Q, 'q', 'Q'},
        {scan::P, 'p', 'P'},
        {scan::LeftBracket, '[', '{'},
        {scan::RightBracket, ']', '}'},
        {scan::Return, '\n', '\n'},
        {scan::A, 'a', 'A'},
        {scan::L, 'l', 'L'},
        {scan::Semicolon, ';', ':'},
        {scan::Apostrophe, '\'', '"'},
        {scan::Grave, '`', '~'},
        {scan::Backslash, '\\', '|'},
        {scan::Z, 'z', 'Z'},
        {scan::M, 'm', 'M'},
        {scan::Comma, ',', '<'},
        {scan::Period, '.', '>'},
        {scan::Slash, '/', '?'},
        {scan::Space, ' ', ' '},
        {scan::NumpadMultiply, '*', '*'},
        {scan::Numpad7, '7', '7'},
        {scan::Numpad5, '5', '5'},
        {scan::Numpad0, '0', '0'},
        {scan::NumpadMinus, '-', '-'},
        {scan::NumpadPlus, '+', '+'},
        {scan::NumpadPeriod, '.', '.'},
        {scan::NumpadEquals, '=', '='},
        {scan::NumpadEnter, '\n', '\n'},
        {scan::NumpadComma, ',', ','},
        {scan::NumpadDivide, '/', '/'},
        {scan::Escape, 0, 0},
        {scan::LeftShift, 0, 0},
        {scan::CapsLock, 0, 0},
        {scan::F1, 0, 0},
        {scan::Up, 0, 0},
        {scan::Delete, 0, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(input->GetChar(c.code, false), c.plain) << int(c.code);
        EXPECT_EQ(input->GetChar(c.code, true), c.shifted) << int(c.code);
    }
    // One step outside the table on either side gives no character instead of reading past the
    // end.
    EXPECT_EQ(input->GetChar(-1, false), 0);
    EXPECT_EQ(input->GetChar(256, true), 0);

    // Only the 69 keys with a character have one.
    auto count = [](const zr::InputMgr::CharTable& t)
    { return std::count_if(t.begin(), t.end(), [](char ch) { return ch != 0; }); };
    // The list above is a sample of the table; the total also catches a character entered for a
    // key that the list does not name.
    EXPECT_EQ(count(input->GetCharTable()), 69);
    EXPECT_EQ(count(input->GetShiftedCharTable()), 69);
}

} // namespace
