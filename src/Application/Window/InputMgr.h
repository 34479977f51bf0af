#pragma once
// The game's keyboard and mouse, read once per main-loop pass while the main window is active.
//
// Each device has three states: fresh (as read this pass), current (what the game sees) and
// previous (what the last logic step saw). A change is latched in current until a logic step has
// taken its snapshot, so a key tapped between two steps is still seen down by one step.
//
// Text mode reads the keyboard as events instead: presses (and releases of the shift and Caps Lock
// keys) queue their scan codes for the console and the edit boxes, which translate them with the
// two character tables and track shift themselves. The key state is not refreshed meanwhile, so
// what is typed never reaches the game.
//
//     zr::InputMgr::Create(mainWindow, nullptr);      // once at start-up
//     zr::InputMgr::Instance()->Update();              // every pass while the window is active
//     zr::InputMgr::Instance()->Snapshot();            // start of every logic step
//     if (zr::InputMgr::Instance()->IsKeyDown(plat::scan::C)) ...
//     zr::InputMgr::Instance()->ClearMovement();       // after every logic step
#include "Foundation/Memory.h"
#include "Foundation/Singleton.h"
#include "Platform/Input/Keyboard.h"
#include "Platform/Input/Mouse.h"
#include "Platform/Window/Messages.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>

namespace zr
{

class InputMgr : public QF::Singleton<InputMgr>, public QF::PoolObject
{
public:
    using KeyState = plat::KeyState;     // 256 bytes by scan code, 0x80 while down
    using MouseState = plat::MouseState; // x, y, z (wheel) as relative counts, 8 buttons
    using CharTable = std::array<char, 256>;

    static constexpr int kQueueSize = 32;
    static constexpr float kSensitivity = 0.003f; // mouse counts to movement and cursor units
    static constexpr std::uint8_t kDown = 0x80;

    // Acquires the singleton, creating it on first use. The instance is not needed by our input
    // layer and is only kept.
    static InputMgr* Create(plat::WindowHandle window, void* instance);

    InputMgr(plat::WindowHandle window, void* instance);
    ~InputMgr() override;
    InputMgr(const InputMgr&) = delete;
    InputMgr& operator=(const InputMgr&) = delete;

    // Once per main-loop pass: reads both devices and latches their changes into current.
    void Update();
    // Start of a logic step: previous takes current, keys and mouse.
    void Snapshot();
    // The same snapshot, under the name the game manager uses.
    void SnapshotState() { Snapshot(); }

    // Empties the keyboard's event buffer and the queue and turns text mode on; false (mode
    // unchanged) when the buffer cannot be read, e.g. while the window is in the background.
    bool BeginTextInput();
    void EndTextInput() { textMode_ = false; }
    bool IsTextMode() const { return textMode_; }

    // Zeroes the key and mouse states, the movement and the queue; the cursor stays.
    void ClearState();

    // One read of a device; a lost device is acquired again and read once more. False when the
    // read failed this pass (fresh state then stays as it was).
    bool ReadKeyboard();
    bool ReadMouse();

    bool HasKeyboard() const { return keyboard_ != nullptr; }
    bool HasMouse() const { return mouse_ != nullptr; }

    // The game manager snapshots only while this is on; on from construction.
    bool IsInputEnabled() const { return inputEnabled_; }
    void SetInputEnabled(bool enabled) { inputEnabled_ = enabled; }

    // Keys, by scan code (plat::scan); codes outside 0..255 are never down.
    bool IsKeyDown(int scanCode) const;
    bool WasKeyDown(int scanCode) const; // in the previous state
    const KeyState& GetKeys() const { return currentKeys_; }
    const KeyState& GetPreviousKeys() const { return previousKeys_; }
    const KeyState& GetFreshKeys() const { return freshKeys_; }

    // Mouse: buttons plat::kMouseLeft, kMouseRight, kMouseMiddle, ...; the wheel is the z count.
    const MouseState& GetMouse() const { return currentMouse_; }
    const MouseState& GetPreviousMouse() const { return previousMouse_; }
    const MouseState& GetFreshMouse() const { return freshMouse_; }
    bool IsButtonDown(int button) const;
    int GetWheel() const { return currentMouse_.z; }

    // The game's own pointer in [0, 1] x [0, 1], top-left origin; it starts at the centre.
    float GetCursorX() const { return cursorX_; }
    float GetCursorY() const { return cursorY_; }
    // Mouse motion x sensitivity since the main loop last cleared it.
    float GetMovementX() const { return movementX_; }
    float GetMovementY() const { return movementY_; }
    void ClearMovement()
    {
        movementX_ = 0.0f;
        movementY_ = 0.0f;
    }
    float GetSensitivity() const { return sensitivity_; }

    // Scan codes typed in text mode since the queue was last emptied, oldest first.
    std::span<const int> GetQueue() const { return {queue_.data(), static_cast<std::size_t>(queueCount_)}; }
    int GetQueueCount() const { return queueCount_; }
    void ClearQueue() { queueCount_ = 0; }

    // Scan code to character (US layout), 0 for keys without one.
    const CharTable& GetCharTable() const { return plainChars_; }
    const CharTable& GetShiftedCharTable() const { return shiftedChars_; }
    char GetChar(int scanCode, bool shifted) const;

    plat::WindowHandle GetWindow() const { return window_; }
    void* GetInstanceHandle() const { return instance_; }

private:
    bool CreateKeyboard();
    bool CreateMouse();
    void FillCharTables();
    void QueueEvents(std::span<const plat::KeyEvent> events);

    plat::WindowHandle window_;
    void* instance_;
    float sensitivity_ = kSensitivity;
    std::unique_ptr<plat::Keyboard> keyboard_;
    std::unique_ptr<plat::Mouse> mouse_;

    KeyState freshKeys_{};
    KeyState currentKeys_{};
    KeyState previousKeys_{};
    MouseState freshMouse_{};
    MouseState currentMouse_{};
    MouseState previousMouse_{};

    float cursorX_ = 0.5f;
    float cursorY_ = 0.5f;
    float movementX_ = 0.0f;
    float movementY_ = 0.0f;

    std::array<int, kQueueSize> queue_{};
    int queueCount_ = 0;
    bool textMode_ = false;
    // Our keyboard reports a key pressed since its last state read as down once; after text mode
    // those presses belong to the console and are read away before the game reads the state.
    bool discardLatchedKeys_ = false;
    bool inputEnabled_ = true;

    CharTable plainChars_{};
    CharTable shiftedChars_{};
};

} // namespace zr
