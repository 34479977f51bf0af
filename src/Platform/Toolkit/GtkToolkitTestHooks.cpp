// The hooks tests under a virtual X server use to see and do what a person would: they reach the
// running toolkit only through GtkToolkitDetail.h.
#include "Platform/Toolkit/GtkToolkit.h"
#include "Platform/Toolkit/GtkToolkitDetail.h"

#include <gtk/gtk.h>

#include <cmath>

namespace plat::gtk
{

// False also comes back when no toolkit runs, so the answer alone does not prove that a menu was
// closed.
bool PopupMenuOpen()
{
    return detail::PopupOpen();
}

bool ChoosePopupMenuItem(std::uint32_t id)
{
    return detail::ChoosePopupItem(id);
}

bool SaveScreenshot(const std::string& pngPath)
{
    // The root window exists only once a display is open, so this check must come before any GDK
    // call.
    if (!detail::Running())
        return false;
    // Lets pending drawing reach the screen first; otherwise the picture could show an older
    // state.
    detail::Pump();
    GdkWindow* root = gdk_get_default_root_window();
    GdkPixbuf* shot =
        gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root), gdk_window_get_height(root));
    if (!shot)
        return false;
    // The error argument is null, so a failed write is reported only as false. The pixbuf is ours
    // and is released either way.
    const bool saved = gdk_pixbuf_save(shot, pngPath.c_str(), "png", nullptr, nullptr);
    g_object_unref(shot);
    return saved;
}

bool ClickNatively(WindowHandle button)
{
    GtkWidget* widget = detail::WidgetOf(button);
    if (!widget || !GTK_IS_BUTTON(widget))
        return false;
    gtk_button_clicked(GTK_BUTTON(widget));
    return true;
}

// Accepts only a top-level window. True means the move was requested: nothing is pumped here, so
// the new position may not be in effect on return.
bool MoveNatively(WindowHandle window, int x, int y)
{
    GtkWidget* widget = detail::WidgetOf(window);
    if (!widget || !GTK_IS_WINDOW(widget))
        return false;
    gtk_window_move(GTK_WINDOW(widget), x, y);
    return true;
}

bool ScrollNatively(WindowHandle window, int request, int position)
{
    GtkWidget* bar = detail::BarOf(window);
    if (!bar || !gtk_widget_is_sensitive(bar))
        return false;
    // Doubles as the marker for a drag: a request that matches no case below keeps this value and
    // moves the thumb to `position`.
    GtkScrollType type = GTK_SCROLL_JUMP;
    switch (request)
    {
    case kSbLineUp:
        type = GTK_SCROLL_STEP_BACKWARD;
        break;
    case kSbLineDown:
        type = GTK_SCROLL_STEP_FORWARD;
        break;
    case kSbPageUp:
        type = GTK_SCROLL_PAGE_BACKWARD;
        break;
    case kSbPageDown:
        type = GTK_SCROLL_PAGE_FORWARD;
        break;
    case kSbTop:
        type = GTK_SCROLL_START;
        break;
    case kSbBottom:
        type = GTK_SCROLL_END;
        break;
    default:
        break;
    }
    if (type == GTK_SCROLL_JUMP)
    {
        // A drag of the thumb: GTK asks with the value under the pointer.
        gboolean handled = FALSE;
        // The cast matters because the signal's arguments are variadic: an int would be read as a
        // double and give a garbage value.
        g_signal_emit_by_name(bar, "change-value", type, static_cast<gdouble>(position), &handled);
    }
    else
    {
        g_signal_emit_by_name(bar, "move-slider", type); // as the keys and the arrows do
    }
    detail::Pump();
    return true;
}

std::optional<NativeScrollBar> GetNativeScrollBar(WindowHandle window)
{
    GtkWidget* bar = detail::BarOf(window);
    if (!bar)
        return std::nullopt;
    GtkAdjustment* a = gtk_range_get_adjustment(GTK_RANGE(bar));
    NativeScrollBar state;
    state.shown = gtk_widget_get_mapped(bar);
    state.usable = gtk_widget_is_sensitive(bar);
    // Adjustments hold doubles, so round rather than truncate: 41.9999 becomes 42, not 41. With an
    // end of 100 and a page of 20, the value stops at 80.
    state.value = static_cast<int>(std::lround(gtk_adjustment_get_value(a)));
    state.page = static_cast<int>(std::lround(gtk_adjustment_get_page_size(a)));
    state.end = static_cast<int>(std::lround(gtk_adjustment_get_upper(a)));
    GtkAllocation area;
    gtk_widget_get_allocation(bar, &area);
    state.width = area.width;
    return state;
}

bool IsNativelyShown(WindowHandle window)
{
    GtkWidget* widget = detail::WidgetOf(window);
    // Mapped is stricter than visible: a widget marked visible inside a hidden parent still gives
    // false.
    return widget && gtk_widget_get_mapped(widget);
}

std::optional<std::uint32_t> GetNativePixel(WindowHandle window, int x, int y)
{
    GtkWidget* widget = detail::ClientAreaOf(window);
    if (!widget || !GTK_IS_LAYOUT(widget) || !gtk_widget_get_mapped(widget))
        return std::nullopt;
    // The layout draws its content on this inner window, which is null until the widget is
    // realized.
    GdkWindow* drawn = gtk_layout_get_bin_window(GTK_LAYOUT(widget));
    if (!drawn)
        return std::nullopt;
    detail::Pump();
    GdkPixbuf* one = gdk_pixbuf_get_from_window(drawn, x, y, 1, 1);
    if (!one)
        return std::nullopt;
    const guchar* p = gdk_pixbuf_get_pixels(one);
    // Bytes come in red, green, blue order: 0x12, 0x34, 0x56 gives 0x123456.
    const std::uint32_t rgb = std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
    g_object_unref(one);
    return rgb;
}

std::optional<Rect> GetNativeBounds(WindowHandle window)
{
    GtkWidget* widget = detail::WidgetOf(window);
    if (!widget || !gtk_widget_get_mapped(widget))
        return std::nullopt;
    detail::Pump();
    GtkAllocation area;
    gtk_widget_get_allocation(widget, &area);
    // Right and bottom are one past the last pixel: x 10 with width 30 gives right 40.
    return Rect{area.x, area.y, area.x + area.width, area.y + area.height};
}

} // namespace plat::gtk
