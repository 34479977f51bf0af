#pragma once
// "CCSPLITTER": a child window that lays out up to four panes around at most one vertical bar (at x)
// and one horizontal bar (at y), lets the user drag the bars and tells its parent of each layout.
// It is driven by messages only; its state lives with the window from creation to destruction.
#include <cstdint>

#include "Platform/Window/Window.h"

namespace splitter
{

inline constexpr const char* kClassName = "CCSPLITTER";

inline constexpr std::uint32_t kMsgSetSplit = plat::kMsgUser + 100;    // vertical, horizontal descriptor
inline constexpr std::uint32_t kMsgSetPane = plat::kMsgUser + 101;     // index 0-3, window or None
inline constexpr std::uint32_t kMsgGetSplit = plat::kMsgUser + 200;    // descriptors to fill
inline constexpr std::uint32_t kMsgGetPane = plat::kMsgUser + 201;     // index -> window
inline constexpr std::uint32_t kMsgGetPaneRect = plat::kMsgUser + 202; // index, Rect* -> 0 without place

// Notification codes, in the parent's kMsgNotify (lParam a Notify).
inline constexpr int kNotifyLayout = -2001; // a, b: vertical bar x, horizontal bar y
inline constexpr int kNotifyBars = -2002;   // a, b: a vertical bar exists, a horizontal bar exists

// Mask bits of a descriptor; where both forms of a value are given, the pixel form wins.
inline constexpr std::int32_t kPosPixels = 0x01;
inline constexpr std::int32_t kPosPercent = 0x02;
inline constexpr std::int32_t kMinBeforePixels = 0x04;
inline constexpr std::int32_t kMinBeforePercent = 0x08;
inline constexpr std::int32_t kMinAfterPixels = 0x10;
inline constexpr std::int32_t kMinAfterPercent = 0x20;
inline constexpr std::int32_t kThickness = 0x40;

struct SplitDescriptor
{
    std::int32_t size = 24; // anything else is refused
    std::int32_t mask = 0;
    std::int32_t position = 0;  // 0 or less: no bar
    std::int32_t thickness = 0; // at least 3
    std::int32_t minBefore = 0; // left or top
    std::int32_t minAfter = 0;  // right or bottom
};
static_assert(sizeof(SplitDescriptor) == 24);

struct Notify
{
    plat::NotifyHeader header; // from the splitter, its id, the code
    int a = 0;
    int b = 0;
};

// Registers the class once per process.
void RegisterSplitterClass();

} // namespace splitter
