/*
 * Owns the one running toolkit and ties it to the window layer by three hooks: observer, event
 * pump and menu popup handler. StartToolkit chooses the back end and hands it to InstallToolkit,
 * which stops the previous one before it sets the hooks. StopToolkit clears the hooks before
 * destroying the toolkit, so none is left pointing at a dead object.
 */
#include "Platform/Toolkit/Toolkit.h"

#include "Platform/Toolkit/GtkToolkit.h"
#include "Platform/Toolkit/NullToolkit.h"

#include <algorithm>

namespace plat
{

namespace
{

std::unique_ptr<Toolkit>& Current()
{
    // Never deleted, so it can still be used while other static objects are destroyed at exit.
    static std::unique_ptr<Toolkit>* toolkit = new std::unique_ptr<Toolkit>;
    return *toolkit;
}

std::string& StartProblem()
{
    static std::string* problem = new std::string;
    return *problem;
}

void PumpCurrent()
{
    if (Current())
        Current()->Pump();
}

// F10 on a window with a menu: the whole bar pops up at the window's client corner, one
// submenu per entry of the bar, as the bar itself would open.
void PopupWindowMenu(WindowHandle window)
{
    const Menu* menu = GetMenu(window);
    if (!menu || !Current())
        return;
    MenuItem bar;
    bar.items = menu->popups;
    // Set before the call because PopupMenu may end the loop before it returns, as the null
    // toolkit does.
    SetMenuLoop(true);
    Current()->PopupMenu(window, bar, ClientOrigin(window));
}

} // namespace

int ClampScrollPosition(const ScrollInfo& info, int position)
{
    // With min 0, max 99 and page 10 the last position is 90. A page larger than the range gives
    // min, which keeps the clamp bounds in order.
    const int last = std::max(info.min, info.max - std::max(info.page - 1, 0));
    return std::clamp(position, info.min, last);
}

void InstallToolkit(std::unique_ptr<Toolkit> toolkit)
{
    StopToolkit();
    if (!toolkit)
        return;
    Current() = std::move(toolkit);
    SetWindowObserver(Current().get());
    SetEventPump(&PumpCurrent);
    SetMenuPopupHandler(&PopupWindowMenu);
}

ToolkitBackend StartToolkit(ToolkitBackend backend)
{
    std::unique_ptr<Toolkit> toolkit;
    StartProblem().clear();
    if (backend == ToolkitBackend::Gtk)
    {
        toolkit = gtk::CreateGtkToolkit();
        StartProblem() = gtk::CreateProblem();
    }
    if (!toolkit)
        toolkit = std::make_unique<NullToolkit>();
    // Read before the move, which leaves this pointer empty.
    const ToolkitBackend started = toolkit->Backend();
    InstallToolkit(std::move(toolkit));
    return started;
}

std::string ToolkitStartProblem()
{
    return StartProblem();
}

void StopToolkit()
{
    if (!Current())
        return;
    SetWindowObserver(nullptr);
    SetEventPump(nullptr);
    SetMenuPopupHandler(nullptr);
    Current().reset();
}

Toolkit& GetToolkit()
{
    if (!Current())
        InstallToolkit(std::make_unique<NullToolkit>());
    return *Current();
}

} // namespace plat
