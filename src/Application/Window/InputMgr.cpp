/*
 * Turns device reads into the states, movement and character queue that the game asks for. Update
 * reads each device into its fresh state, then merges that into current entry by entry; an entry
 * that still differs from previous waits for Snapshot. ReadKeyboard takes one of two routes,
 * events into the queue in text mode or the whole key state otherwise. Mouse motion goes round the
 * latch and adds up in the movement and the cursor.
 */
#include "Application/Window/InputMgr.h"

#include "Platform/Input/ScanCodes.h"

#include <algorithm>

namespace zr
{

namespace
{

bool NeedsAcquire(plat::InputResult r)
{
    return r == plat::InputResult::InputLost || r == plat::InputResult::NotAcquired;
}

// A device read that survives losing the foreground: acquire again and read once more.
template <typename Device, typename Read> bool ReadWithRetry(Device& device, Read read)
{
    // One retry only. The result of Acquire is not looked at, because the second read decides: if
    // the device is still not held, the caller gets false and tries again on a later pass.
    plat::InputResult r = read();
    if (NeedsAcquire(r))
    {
        device.Acquire();
        r = read();
    }
    return plat::Succeeded(r);
}

int SignOf(std::int32_t v)
{
    // Gives -1, 0 or 1: for -120 it is 0 - 1 = -1.
    return (v > 0) - (v < 0);
}

} // namespace

InputMgr* InputMgr::Create(plat::WindowHandle window, void* instance)
{
    return AddRef(window, instance);
}

InputMgr::InputMgr(plat::WindowHandle window, void* instance) : window_(window), instance_(instance)
{
    ClearState();
    // A failed first acquire is not an error here: the device object stays, and ReadWithRetry
    // acquires it later.
    CreateKeyboard();
    CreateMouse();
    FillCharTables();
}

InputMgr::~InputMgr()
{
    if (mouse_)
        mouse_->Unacquire();
    mouse_.reset();
    if (keyboard_)
        keyboard_->Unacquire();
    keyboard_.reset();
}

bool InputMgr::CreateKeyboard()
{
    // Non-exclusive and foreground: while the window is in the background acquiring fails, and
    // the reads of Update acquire it once the window is active again.
    keyboard_ = std::make_unique<plat::Keyboard>(window_);
    return keyboard_->Acquire() == plat::InputResult::Ok;
}

bool InputMgr::CreateMouse()
{
    // Exclusive: the system pointer is hidden over the window, the game draws its own.
    mouse_ = std::make_unique<plat::Mouse>(window_, true);
    return mouse_->Acquire() == plat::InputResult::Ok;
}

void InputMgr::ClearState()
{
    // Clearing current and previous together also drops a change still held for a logic step. Text
    // mode and the pending discard of latched keys are left as they are.
    freshKeys_ = {};
    currentKeys_ = {};
    previousKeys_ = {};
    freshMouse_ = {};
    currentMouse_ = {};
    previousMouse_ = {};
    movementX_ = 0.0f;
    movementY_ = 0.0f;
    queue_ = {};
    queueCount_ = 0;
}

void InputMgr::Update()
{
    if (keyboard_)
        ReadKeyboard();
    // A change that no logic step has seen yet is held until the snapshot.
    for (std::size_t i = 0; i < currentKeys_.size(); ++i)
    {
        // Example: a key goes down, so current becomes 0x80 while previous is 0. It is released
        // before the next step and fresh reads 0, but current differs from previous and stays
        // 0x80. After Snapshot both are 0x80, and the next Update lets the 0 through.
        if (currentKeys_[i] == previousKeys_[i])
            currentKeys_[i] = freshKeys_[i];
    }

    if (mouse_)
        ReadMouse();
    // The wheel is latched by direction. With previous 0 and current 120 the signs differ, so the
    // turn is held; after Snapshot both are 120 and the next fresh count, 0 for a wheel at rest,
    // replaces it.
    if (SignOf(previousMouse_.z) == SignOf(currentMouse_.z))
        currentMouse_.z = freshMouse_.z;
    for (std::size_t i = 0; i < currentMouse_.buttons.size(); ++i)
    {
        if (currentMouse_.buttons[i] == previousMouse_.buttons[i])
            currentMouse_.buttons[i] = freshMouse_.buttons[i];
    }
    // Current x and y stay as they are: movement and cursor carry the motion.
}

void InputMgr::Snapshot()
{
    // Makes the two states equal, which is what releases every held entry to the next Update.
    previousKeys_ = currentKeys_;
    previousMouse_ = currentMouse_;
}

bool InputMgr::ReadKeyboard()
{
    if (!keyboard_)
        return false;
    plat::Keyboard& keyboard = *keyboard_;
    if (textMode_)
    {
        std::array<plat::KeyEvent, plat::Keyboard::kBufferSize> events;
        std::size_t count = 0;
        if (!ReadWithRetry(keyboard, [&] { return keyboard.GetEvents(events, count); }))
            return false;
        // Only the first count entries were filled by this read.
        QueueEvents(std::span<const plat::KeyEvent>(events.data(), count));
        return true;
    }
    if (discardLatchedKeys_)
    {
        // The first read goes to scratch and takes the latched presses with it; the read below
        // then gives the real state. The flag drops only after a successful read, so a failed pass
        // discards again next time.
        KeyState scratch;
        if (!ReadWithRetry(keyboard, [&] { return keyboard.GetState(scratch); }))
            return false;
        discardLatchedKeys_ = false;
    }
    return ReadWithRetry(keyboard, [&] { return keyboard.GetState(freshKeys_); });
}

void InputMgr::QueueEvents(std::span<const plat::KeyEvent> events)
{
    for (const plat::KeyEvent& event : events)
    {
        // A full queue drops the rest of this read: the consumer was too slow for them.
        if (queueCount_ >= kQueueSize)
            return;
        bool pressed = (event.state & kDown) != 0;
        bool shiftOrCaps = event.scanCode == plat::scan::LeftShift ||
                           event.scanCode == plat::scan::RightShift || event.scanCode == plat::scan::CapsLock;
        // The queue keeps scan codes without saying press or release. Shift down, A down, A up,
        // Shift up gives LeftShift, A, LeftShift, and the reader must follow the shift state from
        // that order.
        if (pressed || shiftOrCaps)
            queue_[static_cast<std::size_t>(queueCount_++)] = event.scanCode;
    }
}

bool InputMgr::ReadMouse()
{
    if (!mouse_)
        return false;
    plat::Mouse& mouse = *mouse_;
    // Both calls must succeed before anything is added, so a failed pass moves neither the
    // movement nor the cursor.
    if (!ReadWithRetry(mouse, [&] { return mouse.Poll(); }))
        return false;
    if (!ReadWithRetry(mouse, [&] { return mouse.GetState(freshMouse_); }))
        return false;
    float dx = static_cast<float>(freshMouse_.x) * sensitivity_;
    float dy = static_cast<float>(freshMouse_.y) * sensitivity_;
    movementX_ += dx;
    movementY_ += dy;
    // Only the cursor is clamped. At 0.003 per count, 100 counts move it from 0.5 to 0.8; 100 more
    // stop it at 1, while the movement has reached 0.6.
    cursorX_ = std::clamp(cursorX_ + dx, 0.0f, 1.0f);
    cursorY_ = std::clamp(cursorY_ + dy, 0.0f, 1.0f);
    return true;
}

bool InputMgr::BeginTextInput()
{
    if (!keyboard_)
        return false;
    plat::Keyboard& keyboard = *keyboard_;
    // Keys pressed before the console opened are not text.
    if (!ReadWithRetry(keyboard, [&] { return keyboard.Flush(); }))
        return false;
    // Text mode is entered only after the flush has worked, and with an empty queue, so the reader
    // starts with fresh typing.
    queueCount_ = 0;
    textMode_ = true;
    // Has its effect after EndTextInput, since ReadKeyboard does not get as far as this flag in
    // text mode.
    discardLatchedKeys_ = true;
    return true;
}

bool InputMgr::IsKeyDown(int scanCode) const
{
    // The range test comes first because it guards the array index; the answer is from the latched
    // state, not the fresh one.
    return scanCode >= 0 && scanCode < 256 && (currentKeys_[static_cast<std::size_t>(scanCode)] & kDown) != 0;
}

bool InputMgr::WasKeyDown(int scanCode) const
{
    return scanCode >= 0 && scanCode < 256 &&
           (previousKeys_[static_cast<std::size_t>(scanCode)] & kDown) != 0;
}

bool InputMgr::IsButtonDown(int button) const
{
    return button >= 0 && button < static_cast<int>(currentMouse_.buttons.size()) &&
           (currentMouse_.buttons[static_cast<std::size_t>(button)] & kDown) != 0;
}

char InputMgr::GetChar(int scanCode, bool shifted) const
{
    if (scanCode < 0 || scanCode >= 256)
        return 0;
    return (shifted ? shiftedChars_ : plainChars_)[static_cast<std::size_t>(scanCode)];
}

void InputMgr::FillCharTables()
{
    plainChars_ = {};
    shiftedChars_ = {};
    // Fills consecutive scan codes from the first. The loop stops at the end of plain, so shifted
    // must be at least as long. The first row puts '1' and '!' at D1, '2' and '@' at D1 + 1.
    auto row = [this](std::uint8_t first, const char* plain, const char* shifted)
    {
        for (std::size_t i = 0; plain[i] != 0; ++i)
        {
            plainChars_[first + i] = plain[i];
            shiftedChars_[first + i] = shifted[i];
        }
    };
    // For keys whose character shift does not change.
    auto same = [this](std::uint8_t code, char c)
    {
        plainChars_[code] = c;
        shiftedChars_[code] = c;
    };
    namespace scan = plat::scan;
    // US layout, the rows as they lie on the keyboard.
    row(scan::D1, "1234567890-=", "!@#$%^&*()_+");
    same(scan::Back, '\b');
    same(scan::Tab, '\t');
    row(scan::Q, "qwertyuiop[]", "QWERTYUIOP{}");
    same(scan::Return, '\n');
    row(scan::A, "asdfghjkl;'`", "ASDFGHJKL:\"~");
    // This row starts at Backslash, so 'z' lands at Backslash + 1.
    row(scan::Backslash, "\\zxcvbnm,./", "|ZXCVBNM<>?");
    same(scan::NumpadMultiply, '*');
    same(scan::Space, ' ');
    // The number pad gives its digits whatever Num Lock says, as no lock state is consulted.
    same(scan::Numpad7, '7');
    same(scan::Numpad8, '8');
    same(scan::Numpad9, '9');
    same(scan::NumpadMinus, '-');
    same(scan::Numpad4, '4');
    same(scan::Numpad5, '5');
    same(scan::Numpad6, '6');
    same(scan::NumpadPlus, '+');
    same(scan::Numpad1, '1');
    same(scan::Numpad2, '2');
    same(scan::Numpad3, '3');
    same(scan::Numpad0, '0');
    same(scan::NumpadPeriod, '.');
    same(scan::NumpadEquals, '=');
    same(scan::NumpadEnter, '\n');
    same(scan::NumpadComma, ',');
    same(scan::NumpadDivide, '/');
}

} // namespace zr
