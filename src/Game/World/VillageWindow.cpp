/*
 * Creates five rows of an edit field and a button, paints a label beside each, and turns a button
 * click into two queued commands. The constructor registers the three static handlers, which
 * receive the window as a base pointer and cast it back. The row number ties the parts together:
 * one index selects the label, the command, the field and the button. OnCreate and OnPaint both
 * space the rows by RowHeight, which keeps labels level with their controls.
 */
#include "Game/World/VillageWindow.h"

#include <string>

#include "Application/CommandMgr.h"
#include "Platform/Toolkit/Toolkit.h"

namespace zr
{
namespace
{

// The cast is unchecked. It holds because these handlers are registered by the VillageWindow
// constructor on the object itself.
VillageWindow* Self(QF::Win32_Window* window)
{
    return static_cast<VillageWindow*>(window);
}

plat::WindowHandle CreateControl(plat::WindowHandle parent, const char* className, const char* title,
                                 std::uint32_t style, int x, int y, int width)
{
    // The controls' classes are shared with the other tool windows; a click or a keystroke only
    // tells the parent, which keeps what it means.
    if (!plat::IsWindowClassRegistered(className))
        plat::RegisterWindowClass({className, 0, &plat::DefWindowProc, {}});
    plat::CreateParams params;
    params.className = className;
    params.title = title;
    params.style = plat::kWsChild | plat::kWsVisible | style;
    params.x = x;
    params.y = y;
    params.width = width;
    params.height = VillageWindow::kControlHeight;
    params.parent = parent;
    return plat::CreateWindow(params);
}

} // namespace

// The order must match kCommands, since a row uses the same index in both: row 2 shows "Offset"
// and sends "Vil_SetOffset".
const std::array<const char*, VillageWindow::kRows> VillageWindow::kLabels = {"H", "Lacunarity", "Offset",
                                                                              "Gain", "Scale"};
const std::array<const char*, VillageWindow::kRows> VillageWindow::kCommands = {
    "Vil_SetH", "Vil_SetLacunarity", "Vil_SetOffset", "Vil_SetGain", "Vil_SetScale"};

VillageWindow::VillageWindow()
{
    SetMessageHandler(plat::kMsgCreate, &VillageWindow::OnCreate);
    SetMessageHandler(plat::kMsgPaint, &VillageWindow::OnPaint);
    SetMessageHandler(plat::kMsgCommand, &VillageWindow::OnCommand);
}

VillageWindow::~VillageWindow()
{
    // Closed while our handlers still belong to a whole object.
    QF::Win32_Window::Destroy();
}

// A text height of 16 gives 22, which puts the rows at y = 10, 32, 54, 76 and 98. Controls are 20
// high, so the result has to be at least that for rows to stay apart.
int VillageWindow::RowHeight() const
{
    return plat::GetToolkit().TextHeight(GetHandle()) + kRowGap;
}

plat::LResult VillageWindow::OnCreate(QF::Win32_Window* window, plat::WParam, plat::LParam)
{
    VillageWindow* self = Self(window);
    const plat::WindowHandle handle = self->GetHandle();
    const int rowHeight = self->RowHeight();
    for (int row = 0; row < kRows; ++row)
    {
        const int y = kRowTop + row * rowHeight;
        const auto k = static_cast<std::size_t>(row);
        // The handles are kept because OnCommand finds the row by comparing the sender with
        // buttons_, then reads the field at the same index.
        self->edits_[k] = CreateControl(handle, plat::kEditClass, "", plat::kWsBorder | kEsAutoHScroll,
                                        kEditX, y, kEditWidth);
        self->buttons_[k] =
            CreateControl(handle, plat::kButtonClass, kButtonText, 0, kButtonX, y, kButtonWidth);
    }
    return 0;
}

// Rebuilds the whole label list on each paint message. With a text height of 16, down is (20 - 16)
// / 2 = 2, so the label of row 1 stands at y = 10 + 22 + 2 = 34.
plat::LResult VillageWindow::OnPaint(QF::Win32_Window* window, plat::WParam, plat::LParam)
{
    VillageWindow* self = Self(window);
    const int rowHeight = self->RowHeight();
    // Level with the field and button of its row, which are taller than a line of text.
    const int down = (kControlHeight - plat::GetToolkit().TextHeight(self->GetHandle())) / 2;
    std::vector<plat::PaintedText> texts;
    for (int row = 0; row < kRows; ++row)
        texts.push_back(
            {0, kRowTop + row * rowHeight + down, kLabels[static_cast<std::size_t>(row)], kLabelBackground});
    plat::GetToolkit().SetPaintedTexts(self->GetHandle(), kBackgroundColour, std::move(texts));
    return 0;
}

plat::LResult VillageWindow::OnCommand(QF::Win32_Window* window, plat::WParam wParam, plat::LParam lParam)
{
    VillageWindow* self = Self(window);
    CommandMgr* commands = CommandMgr::Instance();
    // The high word of wParam is the notification code. The edit fields report to this handler
    // too, and this test drops what is not a click.
    if (plat::HiWord(wParam) != plat::kBnClicked || commands == nullptr)
        return 0;
    const auto from = static_cast<plat::WindowHandle>(static_cast<std::uint32_t>(lParam));
    for (std::size_t row = 0; row < self->buttons_.size(); ++row)
    {
        // A message without a sending control must not match a button entry that holds None.
        if (from == plat::WindowHandle::None || self->buttons_[row] != from)
            continue;
        // The text goes as typed; the command reads it as a number (an empty one is ignored).
        const std::string text = plat::GetToolkit().GetText(self->edits_[row]);
        // Typing 0.5 in the first row queues "Vil_SetH 0.5".
        commands->QueueCommand(QF::String((std::string(kCommands[row]) + " " + text).c_str()));
        // Has to follow the setter, so that the village is rebuilt from the new value. It is
        // queued for an empty field as well, so such a click still asks for a new village.
        commands->QueueCommand(QF::String("Vil_Recreate"));
        break;
    }
    return 0;
}

} // namespace zr
