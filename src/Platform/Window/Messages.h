#pragma once
// Window message numbers, their parameter packing and the records some of them point to. The numbers
// are the ones the game's window code reacts to, so they keep the values it was written against.
#include <cstdint>

namespace plat
{

// A window handle: a number that is never reused, so a stale handle simply names no window.
enum class WindowHandle : std::uint32_t
{
    None = 0,
};

using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;

// Message numbers.
inline constexpr std::uint32_t kMsgNull = 0x0000;
inline constexpr std::uint32_t kMsgCreate = 0x0001;
inline constexpr std::uint32_t kMsgDestroy = 0x0002;
inline constexpr std::uint32_t kMsgMove = 0x0003;
inline constexpr std::uint32_t kMsgSize = 0x0005;
inline constexpr std::uint32_t kMsgActivate = 0x0006;
inline constexpr std::uint32_t kMsgSetFocus = 0x0007;
inline constexpr std::uint32_t kMsgKillFocus = 0x0008;
inline constexpr std::uint32_t kMsgPaint = 0x000F;
inline constexpr std::uint32_t kMsgClose = 0x0010;
inline constexpr std::uint32_t kMsgQuit = 0x0012;
inline constexpr std::uint32_t kMsgSetCursor = 0x0020;
inline constexpr std::uint32_t kMsgGetMinMaxInfo = 0x0024;
inline constexpr std::uint32_t kMsgNotify = 0x004E;
inline constexpr std::uint32_t kMsgContextMenu = 0x007B;
inline constexpr std::uint32_t kMsgDisplayChange = 0x007E;
inline constexpr std::uint32_t kMsgNcCreate = 0x0081;
inline constexpr std::uint32_t kMsgNcDestroy = 0x0082;
inline constexpr std::uint32_t kMsgKeyDown = 0x0100;
inline constexpr std::uint32_t kMsgSysKeyDown = 0x0104;
inline constexpr std::uint32_t kMsgCommand = 0x0111;
inline constexpr std::uint32_t kMsgTimer = 0x0113; // wParam: the timer's id
inline constexpr std::uint32_t kMsgVScroll = 0x0115;
inline constexpr std::uint32_t kMsgButtonClick = 0x00F5; // a click on a button, as the user makes it
inline constexpr std::uint32_t kMsgMouseMove = 0x0200;   // lParam: client x, y (signed halves)
inline constexpr std::uint32_t kMsgLButtonDown = 0x0201;
inline constexpr std::uint32_t kMsgLButtonUp = 0x0202;
inline constexpr std::uint32_t kMsgCaptureChanged = 0x0215; // to the window losing the capture
inline constexpr std::uint32_t kMsgCut = 0x0300;
inline constexpr std::uint32_t kMsgCopy = 0x0301;
inline constexpr std::uint32_t kMsgPaste = 0x0302;
inline constexpr std::uint32_t kMsgUser = 0x0400; // first number free for a program's own messages

// kMsgSize wParam.
inline constexpr WParam kSizeRestored = 0;
inline constexpr WParam kSizeMinimized = 1;
inline constexpr WParam kSizeMaximized = 2;

// kMsgActivate wParam (low word); lParam is the other window's handle.
inline constexpr WParam kActivateInactive = 0;
inline constexpr WParam kActivateActive = 1;
inline constexpr WParam kActivateClick = 2;

// Virtual key codes carried by kMsgSysKeyDown's wParam.
inline constexpr WParam kVkBack = 0x08;
inline constexpr WParam kVkTab = 0x09;
inline constexpr WParam kVkReturn = 0x0D;
inline constexpr WParam kVkShift = 0x10;
inline constexpr WParam kVkControl = 0x11;
inline constexpr WParam kVkMenu = 0x12; // Alt
inline constexpr WParam kVkEscape = 0x1B;
inline constexpr WParam kVkSpace = 0x20;
inline constexpr WParam kVkF1 = 0x70; // F1..F12 follow in order
inline constexpr WParam kVkF4 = 0x73;
inline constexpr WParam kVkF7 = 0x76;
inline constexpr WParam kVkF10 = 0x79;

// kMsgSysKeyDown lParam bits (above the repeat count in the low word and the scan code in bits 16-23).
inline constexpr LParam kKeyExtendedBit = 1 << 24;
inline constexpr LParam kKeyAltDownBit = 1 << 29;
inline constexpr LParam kKeyWasDownBit = 1 << 30;

constexpr std::uint16_t LoWord(std::uintptr_t v)
{
    return static_cast<std::uint16_t>(v & 0xFFFF);
}
constexpr std::uint16_t HiWord(std::uintptr_t v)
{
    return static_cast<std::uint16_t>((v >> 16) & 0xFFFF);
}
// Signed halves, for positions (kMsgMove can carry negative coordinates).
constexpr int LoSigned(LParam v)
{
    return static_cast<std::int16_t>(static_cast<std::uintptr_t>(v) & 0xFFFF);
}
constexpr int HiSigned(LParam v)
{
    return static_cast<std::int16_t>((static_cast<std::uintptr_t>(v) >> 16) & 0xFFFF);
}
constexpr LParam MakeLParam(int low, int high)
{
    return static_cast<LParam>(static_cast<std::uint32_t>(
        (static_cast<std::uint32_t>(low) & 0xFFFF) | ((static_cast<std::uint32_t>(high) & 0xFFFF) << 16)));
}
constexpr WParam MakeWParam(int low, int high)
{
    return static_cast<WParam>(static_cast<std::uint32_t>(MakeLParam(low, high)));
}

struct Point
{
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

struct Rect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

// What kMsgGetMinMaxInfo's lParam points to. Sizes are outer (window) sizes. The window procedure
// may change any field; the window keeps minTrackSize and maxTrackSize as its size limits.
struct MinMaxInfo
{
    Point reserved;
    Point maxSize;      // size when maximised
    Point maxPosition;  // position when maximised
    Point minTrackSize; // smallest outer size
    Point maxTrackSize; // largest outer size
};

// What kMsgNcCreate's and kMsgCreate's lParam point to.
struct CreateStruct
{
    void* createParam = nullptr;
    WindowHandle parent = WindowHandle::None;
    std::intptr_t childId = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    const char* title = "";
    const char* className = "";
};

// What kMsgNotify's lParam points to first; a control's own record follows it.
struct NotifyHeader
{
    WindowHandle from = WindowHandle::None;
    std::intptr_t id = 0;
    int code = 0;
};

struct Message
{
    WindowHandle window = WindowHandle::None;
    std::uint32_t message = kMsgNull;
    WParam wParam = 0;
    LParam lParam = 0;
};

} // namespace plat
