// The GTK 3 toolkit: every tool window of the window layer is a GtkWindow whose GtkFixed holds its
// children at their places; the window layer stays the owner of placement and state, GTK shows it
// and reports the user's doings back through ToolkitEvents.
#include "Platform/Toolkit/GtkToolkit.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "Platform/Toolkit/GtkToolkitDetail.h"
#include "Platform/Toolkit/ToolkitEvents.h"

namespace plat::gtk
{

namespace
{

using toolkit::ControlKind;

// The style class of the buttons, check boxes and entries that keep the size they are given
// (see CreateGtkToolkit).
constexpr const char* kSizedControl = "glimra-sized";

// GTK speaks UTF-8; our texts are Latin-1, one byte per character, so positions agree.
std::string ToUtf8(std::string_view text)
{
    // Characters below 0x80 stay one byte and the rest become two, so 0xE9 turns into 0xC3 0xA9.
    // The result can therefore be longer than the input, and callers that hand GTK a length take
    // it from the converted string.
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text)
    {
        if (c < 0x80)
            out.push_back(static_cast<char>(c));
        else
        {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// The way back from GTK gives one byte for each character, so offsets counted by GTK and indices
// into the returned string agree. Undo relies on this when it takes a string's size as a number of
// characters. A null pointer gives an empty string.
std::string FromUtf8(const char* text)
{
    std::string out;
    if (!text)
        return out;
    for (const char* p = text; *p;)
    {
        gunichar c = g_utf8_get_char(p);
        // U+00E9 comes back as the byte 0xE9, while a character outside Latin-1 such as U+20AC
        // becomes '?'. It still takes up one position, which keeps later offsets right.
        out.push_back(c < 0x100 ? static_cast<char>(c) : '?');
        p = g_utf8_next_char(p);
    }
    return out;
}

// "&File" -> "_File"; a literal underscore doubles.
std::string Mnemonic(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        // A single ampersand before another character marks the mnemonic, and a doubled one stands
        // for itself: "A&&B" gives "A&B", "&Save_as" gives "_Save__as". The underscore has to
        // double because GTK would otherwise read it as a mnemonic mark of its own.
        if (text[i] == '&' && i + 1 < text.size() && text[i + 1] != '&')
            out.push_back('_');
        else if (text[i] == '&')
            out.push_back(text[++i]);
        else if (text[i] == '_')
            out += "__";
        else
            out.push_back(text[i]);
    }
    return ToUtf8(out);
}

// Turns a GDK key into the code the window layer knows. Zero means the key is not one the window
// layer is asked about, and the text view's key handler then leaves it to GTK.
WParam VirtualKeyOf(guint keyval)
{
    // The GDK values of F1 to F12 are consecutive, so F5 becomes kVkF1 + 4. This counts on the kVk
    // codes running on in the same way.
    if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F12)
        return kVkF1 + (keyval - GDK_KEY_F1);
    switch (keyval)
    {
    case GDK_KEY_Return:
        return kVkReturn;
    case GDK_KEY_Escape:
        return kVkEscape;
    case GDK_KEY_Tab:
        return kVkTab;
    case GDK_KEY_BackSpace:
        return kVkBack;
    default:
        return 0;
    }
}

// Takes red from the high byte: 0xFF8000 gives red 1.0, green about 0.5 and blue 0. The painted
// backgrounds in Draw use the opposite byte order, so the two must not share a conversion.
GdkRGBA Rgba(std::uint32_t rgb)
{
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, 1.0};
}

class GtkToolkit;
// The running toolkit, set by its constructor and cleared at the end of its destructor. Signal
// handlers are plain functions that receive a window handle as their data, so this is how they
// reach the object; they test it for null first.
GtkToolkit* g_self = nullptr;

// One step of a text view's undo history. The position counts characters from the start of the
// text. The signal handlers that record steps fill either removed or inserted and leave the other
// empty.
struct Edit
{
    int position = 0;
    std::string removed;
    std::string inserted;
};

// What the toolkit keeps for one window of the window layer. In the entry of a tool window, top
// equals handle; in that of a child, top names the tool window whose client area holds its widget.
// The widget pointers are borrowed: the GTK containers keep the widgets alive.
struct Native
{
    WindowHandle handle = WindowHandle::None;
    WindowHandle top = WindowHandle::None;
    // None covers both tool windows and plain child windows, so kind alone doesn't tell the two
    // apart; compare top with handle for that.
    ControlKind kind = ControlKind::None;
    GtkWidget* widget = nullptr; // the window, or the child's outermost widget
    GtkWidget* fixed = nullptr;  // a window's client area
    GtkWidget* row = nullptr;    // the client area beside the vertical bar
    GtkWidget* vbar = nullptr;   // a window's vertical scroll bar (kWsVScroll)
    // Kept even while there is no bar, so that a bar created later starts with the right range and
    // position.
    ScrollInfo vscroll;
    GtkWidget* menubar = nullptr;
    GtkWidget* inner = nullptr; // the tree view, text view, entry or button itself
    // The rows of a list, null for other kinds. The tree view holds the reference that keeps the
    // store alive, so this pointer must not be used after the widget is destroyed.
    GtkListStore* store = nullptr;
    std::uint32_t background = 0xFFFFFF;
    std::vector<PaintedText> texts;
    // Oldest step first; Undo takes from the back, and Record limits the length to 500.
    std::vector<Edit> undo;
    int extent = 0;
};

class GtkToolkit final : public Toolkit
{
public:
    // Sets the global pointer the signal handlers go through, so there can be one toolkit at a
    // time.
    GtkToolkit() { g_self = this; }
    ~GtkToolkit() override
    {
        // Destroying a top-level window takes the widgets inside it along, so the children are
        // left out here. Plain child windows also have kind None, which is why the style is tested
        // as well.
        for (auto& [handle, native] : natives_)
            if (native.kind == ControlKind::None && !(GetWindowStyle(handle) & kWsChild) && native.widget)
                gtk_widget_destroy(native.widget);
        // The order matters: with the map empty, events still waiting in GTK's queue find no entry
        // and do nothing, and g_self stays set until Pump has drained them. Idle work, such as
        // destroying a pop-up menu's anchor, gets its turn here too.
        natives_.clear();
        Pump();
        g_self = nullptr;
    }

    ToolkitBackend Backend() const override { return ToolkitBackend::Gtk; }

    void Pump() override
    {
        // Nested: a dialog's own loop or a handler that peeks runs GTK already.
        if (pumping_)
            return;
        pumping_ = true;
        // The FALSE argument keeps an iteration from blocking, so this handles what is waiting and
        // returns when the queue is empty.
        while (gtk_events_pending())
            gtk_main_iteration_do(FALSE);
        pumping_ = false;
    }

    void WindowCreated(WindowHandle window) override
    {
        // A tool window may already have children when it is reported, so they are built along
        // with it. SyncTop comes after them, because showing the window shows its children and the
        // hidden ones then have to be hidden again.
        if (toolkit::IsToolWindow(window))
        {
            BuildTop(window);
            BuildDescendants(window, window);
            SyncTop(window);
            InvalidateAll();
            return;
        }
        // A child whose tool window has no entry yet is passed over; it gets its widget through
        // BuildDescendants when that window is built. A child reported twice is caught by
        // BuildChild.
        const WindowHandle top = TopOf(window);
        if (top != WindowHandle::None && natives_.count(top))
        {
            BuildChild(window, top);
            BuildDescendants(window, top);
        }
    }

    void WindowDestroyed(WindowHandle window) override
    {
        auto it = natives_.find(window);
        if (it == natives_.end())
            return;
        // Both values are copied out because erasing the entry invalidates the iterator.
        GtkWidget* widget = it->second.widget;
        const bool top = it->second.top == window;
        // The entry goes before the widget, so a signal raised while GTK tears the widget down
        // finds nothing to act on.
        natives_.erase(it);
        if (widget)
            gtk_widget_destroy(widget);
        if (top)
            InvalidateAll();
    }

    void WindowChanged(WindowHandle window) override
    {
        // A window that is just being placed from Configured is skipped. Its new place came from
        // GTK, and sending it back as a move and resize request could fight with the user's
        // dragging.
        auto it = natives_.find(window);
        if (it == natives_.end() || placing_ == window)
            return;
        if (it->second.top == window)
            SyncTop(window);
        else
            SyncChild(it->second);
    }

    int MeasureText(WindowHandle window, std::string_view text) override
    {
        // Gives the width in pixels as Pango lays the text out in the font of the window's widget.
        // The layout belongs to the caller, hence the unref.
        PangoLayout* layout = Layout(window, text);
        int width = 0;
        pango_layout_get_pixel_size(layout, &width, nullptr);
        g_object_unref(layout);
        return width;
    }

    int TextHeight(WindowHandle window) override
    {
        // The height is that of one line in the window's font, including room above and below the
        // letters, and doesn't depend on any text the window holds.
        PangoLayout* layout = Layout(window, "Ag");
        int height = 0;
        pango_layout_get_pixel_size(layout, nullptr, &height);
        g_object_unref(layout);
        return height;
    }

    void SetPaintedTexts(WindowHandle window, std::uint32_t background,
                         std::vector<PaintedText> texts) override
    {
        // The comparison also ends a possible loop: Draw asks the window to paint, and a paint
        // handler may set its texts through this method. Queuing a redraw for unchanged texts
        // would make each drawing ask for the next one.
        Native* n = Find(window);
        if (!n || (n->background == background && n->texts == texts))
            return;
        n->background = background;
        n->texts = std::move(texts);
        // Child windows have no client area of their own here, so for them the texts are stored
        // without a redraw.
        if (n->fixed)
            gtk_widget_queue_draw(n->fixed);
    }

    std::vector<PaintedText> GetPaintedTexts(WindowHandle window) override
    {
        Native* n = Find(window);
        return n ? n->texts : std::vector<PaintedText>();
    }

    void InvalidateAll() override
    {
        // Queues a redraw of the tool windows' client areas. The drawing itself happens later,
        // when GTK emits the draw signal and Draw asks the window for its contents.
        for (auto& [handle, native] : natives_)
            if (native.fixed)
                gtk_widget_queue_draw(native.fixed);
    }

    void SetScrollInfo(WindowHandle window, const ScrollInfo& info) override
    {
        // Scroll state is accepted for tool windows alone, since they are the ones that get a bar
        // of this kind; lists and text views scroll inside their own GTK container.
        Native* n = Find(window);
        if (!n || n->top != window)
            return;
        n->vscroll = info;
        // The position is clamped against the new range, not the old one, so shrinking a list also
        // pulls its position back. Moving the bar from here doesn't come back as a scroll request,
        // because "change-value" reports actions on the bar and not changes of its adjustment.
        n->vscroll.position = ClampScrollPosition(info, info.position);
        ShowScroll(*n);
    }

    ScrollInfo GetScrollInfo(WindowHandle window) override
    {
        // An unknown window gives a default ScrollInfo, so callers need no check of their own.
        Native* n = Find(window);
        return n ? n->vscroll : ScrollInfo{};
    }

    void SetChecked(WindowHandle box, bool checked) override
    {
        Native* n = Find(box, ControlKind::CheckBox);
        // Nothing happens when the box already has the wanted state, or when the handle is not a
        // check box.
        if (!n || gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(n->inner)) == checked)
            return;
        // GTK emits "toggled" for changes made in code as well. While quiet_ is above zero the
        // handler doesn't report them as a click by the user.
        ++quiet_;
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(n->inner), checked);
        --quiet_;
    }

    bool IsChecked(WindowHandle box) override
    {
        Native* n = Find(box, ControlKind::CheckBox);
        return n && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(n->inner));
    }

    void ListAdd(WindowHandle list, std::string_view text) override
    {
        Native* n = Find(list, ControlKind::List);
        if (!n)
            return;
        GtkTreeIter iter;
        gtk_list_store_append(n->store, &iter);
        // Column 0 is the list's one column and -1 ends the argument list. The store copies the
        // string, so the temporary may go at the end of the statement.
        gtk_list_store_set(n->store, &iter, 0, ToUtf8(text).c_str(), -1);
    }

    void ListDelete(WindowHandle list, int index) override
    {
        GtkTreeIter iter;
        // An index outside the list fails in Nth and leaves the list as it is.
        if (Native* n = Find(list, ControlKind::List); n && Nth(n, index, iter))
            gtk_list_store_remove(n->store, &iter);
    }

    void ListClear(WindowHandle list) override
    {
        if (Native* n = Find(list, ControlKind::List))
            gtk_list_store_clear(n->store);
    }

    int ListCount(WindowHandle list) override
    {
        Native* n = Find(list, ControlKind::List);
        return n ? gtk_tree_model_iter_n_children(GTK_TREE_MODEL(n->store), nullptr) : 0;
    }

    std::string ListItem(WindowHandle list, int index) override
    {
        GtkTreeIter iter;
        Native* n = Find(list, ControlKind::List);
        if (!n || !Nth(n, index, iter))
            return {};
        // The model hands out a copy of the string, which has to be freed here.
        gchar* text = nullptr;
        gtk_tree_model_get(GTK_TREE_MODEL(n->store), &iter, 0, &text, -1);
        std::string out = FromUtf8(text);
        g_free(text);
        return out;
    }

    // Returns the row number of the selected row, or -1 when nothing is selected or the handle is
    // not a list.
    int ListSelection(WindowHandle list) override
    {
        Native* n = Find(list, ControlKind::List);
        GtkTreeIter iter;
        GtkTreeModel* model = nullptr;
        if (!n || !gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(n->inner)),
                                                   &model, &iter))
            return -1;
        GtkTreePath* path = gtk_tree_model_get_path(model, &iter);
        // The list has one level, so the first number of the path is the row itself.
        const int index = gtk_tree_path_get_indices(path)[0];
        gtk_tree_path_free(path);
        return index;
    }

    void ListSetSelection(WindowHandle list, int index) override
    {
        Native* n = Find(list, ControlKind::List);
        if (!n)
            return;
        GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(n->inner));
        GtkTreeIter iter;
        // An index that names no row, such as -1, clears the selection.
        if (Nth(n, index, iter))
            gtk_tree_selection_select_iter(selection, &iter);
        else
            gtk_tree_selection_unselect_all(selection);
    }

    void ListSetTopIndex(WindowHandle list, int index) override
    {
        Native* n = Find(list, ControlKind::List);
        GtkTreeIter iter;
        if (!n || !Nth(n, index, iter))
            return;
        GtkTreePath* path = gtk_tree_model_get_path(GTK_TREE_MODEL(n->store), &iter);
        // TRUE with a row alignment of 0.0 asks for the row at the top edge; without it GTK would
        // scroll just far enough to make the row visible.
        gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(n->inner), path, nullptr, TRUE, 0.0f, 0.0f);
        gtk_tree_path_free(path);
    }

    void ListSetHorizontalExtent(WindowHandle list, int pixels) override
    {
        // The tree view measures its own rows; the extent is kept for what asks for it.
        if (Native* n = Find(list, ControlKind::List))
            n->extent = pixels;
    }

    std::string GetText(WindowHandle control) override
    {
        // Entries and text views keep their text in different places. Other kinds of control have
        // no buffer and give an empty string.
        Native* n = Find(control);
        if (n && n->kind == ControlKind::Entry)
            return FromUtf8(gtk_entry_get_text(GTK_ENTRY(n->inner)));
        GtkTextBuffer* buffer = Buffer(control);
        if (!buffer)
            return {};
        GtkTextIter start, end;
        gtk_text_buffer_get_bounds(buffer, &start, &end);
        // The TRUE includes characters hidden by a tag, so the string's indices keep matching the
        // buffer's offsets.
        gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, TRUE);
        std::string out = FromUtf8(text);
        g_free(text);
        return out;
    }

    void SetText(WindowHandle control, std::string_view text) override
    {
        Native* n = Find(control);
        if (!n)
            return;
        // Text set by the program is neither reported as a change nor kept as an undo step. Both
        // counters must be raised before the buffer is touched, as its signals fire during the
        // call.
        ++quiet_;
        ++unrecorded_;
        if (n->kind == ControlKind::Entry)
            gtk_entry_set_text(GTK_ENTRY(n->inner), ToUtf8(text).c_str());
        else if (GtkTextBuffer* buffer = Buffer(control))
        {
            const std::string utf8 = ToUtf8(text);
            gtk_text_buffer_set_text(buffer, utf8.c_str(), static_cast<gint>(utf8.size()));
            GtkTextIter start;
            // Setting the text leaves the cursor at its end, so it is moved to the start by hand.
            gtk_text_buffer_get_start_iter(buffer, &start);
            gtk_text_buffer_place_cursor(buffer, &start);
        }
        // Recorded steps name positions in the old text; applied to the new one they would remove
        // the wrong characters.
        n->undo.clear();
        --unrecorded_;
        --quiet_;
    }

    TextRange GetSelection(WindowHandle control) override
    {
        GtkTextBuffer* buffer = Buffer(control);
        if (!buffer)
            return {};
        GtkTextIter a, b;
        // The insertion mark can lie on either side of the selection bound, depending on the
        // direction the user dragged, so the two offsets are put in order. With nothing selected
        // both are the cursor's offset and the range is empty.
        gtk_text_buffer_get_iter_at_mark(buffer, &a, gtk_text_buffer_get_insert(buffer));
        gtk_text_buffer_get_iter_at_mark(buffer, &b, gtk_text_buffer_get_selection_bound(buffer));
        const int x = gtk_text_iter_get_offset(&a);
        const int y = gtk_text_iter_get_offset(&b);
        return {std::min(x, y), std::max(x, y)};
    }

    void SetSelection(WindowHandle control, int start, int end) override
    {
        GtkTextBuffer* buffer = Buffer(control);
        if (!buffer)
            return;
        GtkTextIter a, b;
        // A negative start drops the selection and leaves the cursor where the selection began:
        // with 4 to 9 selected, the cursor ends up at 4.
        if (start < 0)
        {
            const TextRange now = GetSelection(control);
            gtk_text_buffer_get_iter_at_offset(buffer, &a, now.start);
            gtk_text_buffer_place_cursor(buffer, &a);
            return;
        }
        gtk_text_buffer_get_iter_at_offset(buffer, &a, start);
        // GTK takes an offset of -1, or one past the last character, as the end of the text, so a
        // start of 0 with an end of -1 selects everything.
        gtk_text_buffer_get_iter_at_offset(buffer, &b, end);
        // The end of the range is passed as the insertion point, so the view scrolls to the end of
        // the selection and typing goes on from there.
        gtk_text_buffer_select_range(buffer, &b, &a);
        if (Native* n = Find(control))
            gtk_text_view_scroll_to_mark(GTK_TEXT_VIEW(n->inner), gtk_text_buffer_get_insert(buffer), 0.0,
                                         FALSE, 0, 0);
    }

    void ReplaceSelection(WindowHandle control, std::string_view text) override
    {
        GtkTextBuffer* buffer = Buffer(control);
        if (!buffer)
            return;
        // One notice for the whole replacement, as one keystroke gives one.
        ++quiet_;
        // The notice is silenced but the recording is not. Replacing "cat" at 5 with "dog" leaves
        // two steps, the removal of "cat" and the insertion of "dog", and Undo takes them back one
        // at a time, the insertion first.
        gtk_text_buffer_begin_user_action(buffer);
        gtk_text_buffer_delete_selection(buffer, TRUE, TRUE);
        const std::string utf8 = ToUtf8(text);
        gtk_text_buffer_insert_at_cursor(buffer, utf8.c_str(), static_cast<gint>(utf8.size()));
        gtk_text_buffer_end_user_action(buffer);
        --quiet_;
        // Sent after quiet_ is back to its old value, so that changes the receiver makes in answer
        // are reported normally.
        toolkit::TextChanged(control);
    }

    void SetTextColour(WindowHandle control, int start, int end, std::uint32_t rgb) override
    {
        GtkTextBuffer* buffer = Buffer(control);
        if (!buffer || start >= end)
            return;
        GtkTextIter a, b;
        gtk_text_buffer_get_iter_at_offset(buffer, &a, start);
        gtk_text_buffer_get_iter_at_offset(buffer, &b, end);
        // Old colours go first, so a character carries at most one colour tag. Colour 0 stands for
        // the view's own text colour and is expressed by having no tag.
        RemoveColours(buffer, a, b);
        if (rgb != 0)
            gtk_text_buffer_apply_tag(buffer, ColourTag(buffer, rgb), &a, &b);
    }

    void ResetTextColours(WindowHandle control) override
    {
        GtkTextBuffer* buffer = Buffer(control);
        if (!buffer)
            return;
        GtkTextIter a, b;
        gtk_text_buffer_get_bounds(buffer, &a, &b);
        RemoveColours(buffer, a, b);
    }

    std::uint32_t GetTextColour(WindowHandle control, int position) override
    {
        GtkTextBuffer* buffer = Buffer(control);
        if (!buffer)
            return 0;
        GtkTextIter at;
        gtk_text_buffer_get_iter_at_offset(buffer, &at, position);
        // Zero means no colour was set at this position, which matches what SetTextColour does
        // with 0. The mask takes off the marker bit that ColourTag adds to the stored value.
        std::uint32_t colour = 0;
        GSList* tags = gtk_text_iter_get_tags(&at);
        for (GSList* t = tags; t; t = t->next)
            if (gpointer rgb = g_object_get_data(G_OBJECT(t->data), "glimra-rgb"))
                colour = static_cast<std::uint32_t>(GPOINTER_TO_UINT(rgb)) & 0xFFFFFF;
        // The list itself belongs to the caller, while the tags in it belong to the buffer's tag
        // table.
        g_slist_free(tags);
        return colour;
    }

    // Takes back the newest step: the inserted characters are removed at its position and the
    // removed ones put back there. For a step {5, "", "dog"} the characters 5 to 8 are deleted and
    // nothing is inserted; for {5, "cat", ""} nothing is deleted and "cat" returns at 5. False
    // means there was no step to take back.
    bool Undo(WindowHandle control) override
    {
        Native* n = Find(control, ControlKind::TextView);
        if (!n || n->undo.empty())
            return false;
        // A copy, because the next line removes the step from the history.
        const Edit edit = n->undo.back();
        n->undo.pop_back();
        GtkTextBuffer* buffer = Buffer(control);
        GtkTextIter a, b;
        // Without this the deletion and insertion below would be recorded as new steps, and the
        // next call would undo the undo.
        ++unrecorded_;
        ++quiet_;
        gtk_text_buffer_get_iter_at_offset(buffer, &a, edit.position);
        // The size of a Latin-1 string is its number of characters, which is what GTK's offsets
        // count.
        gtk_text_buffer_get_iter_at_offset(buffer, &b,
                                           edit.position + static_cast<int>(edit.inserted.size()));
        // The deletion leaves the iterator valid at the place where the text was, and the
        // insertion moves it behind the new text. That is why the same iterator serves all three
        // calls and the cursor ends after the restored characters.
        gtk_text_buffer_delete(buffer, &a, &b);
        const std::string utf8 = ToUtf8(edit.removed);
        gtk_text_buffer_insert(buffer, &a, utf8.c_str(), static_cast<gint>(utf8.size()));
        gtk_text_buffer_place_cursor(buffer, &a);
        --quiet_;
        --unrecorded_;
        toolkit::TextChanged(control);
        return true;
    }

    void Cut(WindowHandle control) override
    {
        // Unlike SetText, the clipboard methods raise neither counter: a cut or a paste is
        // recorded for Undo and reported as a change, just as typing is.
        if (GtkTextBuffer* buffer = Buffer(control))
            gtk_text_buffer_cut_clipboard(buffer, gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), TRUE);
    }

    void Copy(WindowHandle control) override
    {
        if (GtkTextBuffer* buffer = Buffer(control))
            gtk_text_buffer_copy_clipboard(buffer, gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
    }

    void Paste(WindowHandle control) override
    {
        // GTK fetches the clipboard asynchronously, so the text may arrive after this method has
        // returned, during a later run of the event loop. The null position means at the cursor.
        // Raising quiet_ around this call would therefore not reliably silence the change.
        if (GtkTextBuffer* buffer = Buffer(control))
            gtk_text_buffer_paste_clipboard(buffer, gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), nullptr,
                                            TRUE);
    }

    void FocusControl(WindowHandle control) override
    {
        // The focus goes to the inner control and not to the scrolled container around it. Tool
        // windows and plain child windows have no inner widget and are left alone.
        if (Native* n = Find(control); n && n->inner)
            gtk_widget_grab_focus(n->inner);
    }

    void PopupMenu(WindowHandle owner, const MenuItem& popup, Point screen) override
    {
        // The menu needs a GTK window to hang from: a one-pixel pop-up window at the point, which
        // also serves the game's SDL window.
        GtkWidget* anchor = gtk_window_new(GTK_WINDOW_POPUP);
        gtk_window_set_default_size(GTK_WINDOW(anchor), 1, 1);
        gtk_window_move(GTK_WINDOW(anchor), screen.x, screen.y);
        gtk_widget_show(anchor);
        // The method doesn't wait for a choice. The menu runs on the normal event loop, and the
        // chosen item reports itself to the owner through the handler BuildMenu connects.
        GtkWidget* menu = BuildMenu(owner, popup, false);
        gtk_menu_attach_to_widget(GTK_MENU(menu), anchor, nullptr);
        g_signal_connect(menu, "deactivate",
                         G_CALLBACK(+[](GtkMenuShell*, gpointer anchor)
                                    {
                                        // After the chosen item has run: GTK deactivates first, then
                                        // activates.
                                        g_idle_add(
                                            +[](gpointer w) -> gboolean
                                            {
                                                gtk_widget_destroy(GTK_WIDGET(w));
                                                return G_SOURCE_REMOVE;
                                            },
                                            anchor);
                                        // From here on the menu counts as closed, although the
                                        // anchor stays until the idle call has run.
                                        if (g_self)
                                            g_self->openPopup_ = nullptr;
                                        SetMenuLoop(false);
                                    }),
                         anchor);
        openPopup_ = menu;
        gtk_widget_show_all(menu);
        gtk_menu_popup_at_widget(GTK_MENU(menu), anchor, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST,
                                 nullptr);
        // GTK gives up without a word when another client holds the pointer: the menu then never
        // shows, and neither it nor its anchor may stay behind.
        if (!gtk_widget_get_visible(gtk_widget_get_toplevel(menu)))
        {
            // The handler must be off before the menu is destroyed. If it ran now, it would
            // schedule the destruction of the anchor, which is already destroyed two lines further
            // down.
            g_signal_handlers_disconnect_by_data(menu, anchor);
            openPopup_ = nullptr;
            gtk_widget_destroy(menu);
            gtk_widget_destroy(anchor);
            SetMenuLoop(false);
        }
    }

    std::optional<std::string> FileDialog(WindowHandle owner, FileDialogKind kind,
                                          const std::vector<FileFilter>& filters) override
    {
        const bool save = kind == FileDialogKind::Save;
        GtkWidget* dialog = gtk_file_chooser_dialog_new(
            save ? "Save As" : "Open", WindowOf(owner),
            save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
            GTK_RESPONSE_CANCEL, save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
        // Applies to saving: GTK asks the user before an existing file is accepted.
        gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(dialog), TRUE);
        for (const FileFilter& f : filters)
        {
            GtkFileFilter* filter = gtk_file_filter_new();
            // The filter is handed over to the chooser when it is added, so it isn't released
            // here.
            gtk_file_filter_set_name(filter, f.name.c_str());
            gtk_file_filter_add_pattern(filter, f.pattern.c_str());
            gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), filter);
        }
        std::optional<std::string> answer;
        // Runs a nested event loop until the user answers, so signals of the other windows arrive
        // while this call is still in progress. Pointers into the map held across it could become
        // stale.
        if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT)
        {
            // The name is in the file system's encoding and goes out byte for byte, without the
            // Latin-1 conversion other texts get, so the path can be opened as it is. A choice
            // without a local path gives null and leaves the answer empty, like a cancelled
            // dialog.
            gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
            if (name)
                answer = name;
            g_free(name);
        }
        gtk_widget_destroy(dialog);
        return answer;
    }

    void ShowFindDialog(FindReplace* record, bool replace) override
    {
        // One dialog exists at a time, so an earlier one is closed first. That closing sends no
        // kFrDialogTerm, which is reserved for a dialog closed by the user.
        CloseFindDialog(find_.record);
        GtkWidget* dialog = gtk_dialog_new();
        gtk_window_set_title(GTK_WINDOW(dialog), replace ? "Replace" : "Find");
        gtk_window_set_transient_for(GTK_WINDOW(dialog), WindowOf(record->owner));
        GtkWidget* grid = gtk_grid_new();
        gtk_grid_set_row_spacing(GTK_GRID(grid), 4);
        gtk_grid_set_column_spacing(GTK_GRID(grid), 6);
        // The record is kept by address and written to on each answer. Its owner must keep it
        // alive until the dialog is closed, as this method returns while the dialog is still open.
        find_ = {record,
                 dialog,
                 gtk_entry_new(),
                 replace ? gtk_entry_new() : nullptr,
                 gtk_check_button_new_with_mnemonic("Match _case"),
                 gtk_check_button_new_with_mnemonic("Match _whole word only")};
        gtk_entry_set_text(GTK_ENTRY(find_.find), ToUtf8(record->findText).c_str());
        gtk_grid_attach(GTK_GRID(grid), gtk_label_new("Find what:"), 0, 0, 1, 1);
        gtk_grid_attach(GTK_GRID(grid), find_.find, 1, 0, 1, 1);
        if (replace)
        {
            gtk_entry_set_text(GTK_ENTRY(find_.replace), ToUtf8(record->replaceText).c_str());
            gtk_grid_attach(GTK_GRID(grid), gtk_label_new("Replace with:"), 0, 1, 1, 1);
            gtk_grid_attach(GTK_GRID(grid), find_.replace, 1, 1, 1, 1);
        }
        gtk_grid_attach(GTK_GRID(grid), find_.matchCase, 0, 2, 2, 1);
        gtk_grid_attach(GTK_GRID(grid), find_.wholeWord, 0, 3, 2, 1);
        gtk_container_add(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), grid);
        // The buttons use the find flags themselves as response numbers, so FindResponse can pass
        // the response on as part of the flags.
        gtk_dialog_add_button(GTK_DIALOG(dialog), "_Find Next", kFrFindNext);
        if (replace)
        {
            gtk_dialog_add_button(GTK_DIALOG(dialog), "_Replace", kFrReplace);
            gtk_dialog_add_button(GTK_DIALOG(dialog), "Replace _All", kFrReplaceAll);
        }
        gtk_dialog_add_button(GTK_DIALOG(dialog), "Cancel", GTK_RESPONSE_CLOSE);
        // Closing the dialog from its title bar arrives here as a response too, and takes the same
        // path as the Cancel button.
        g_signal_connect(dialog, "response",
                         G_CALLBACK(+[](GtkDialog*, gint response, gpointer)
                                    {
                                        if (g_self)
                                            g_self->FindResponse(response);
                                    }),
                         nullptr);
        gtk_widget_show_all(dialog);
    }

    void CloseFindDialog(FindReplace* record) override
    {
        // A record that isn't the one on display is ignored, so a late or repeated close does no
        // harm to another dialog.
        if (!record || find_.record != record)
            return;
        GtkWidget* dialog = find_.dialog;
        // The state is emptied before the widget goes, so a response raised during the destruction
        // finds no record and returns.
        find_ = {};
        gtk_widget_destroy(dialog);
    }

    // Test access to what a person would see and do.
    bool PopupOpen() const { return openPopup_ != nullptr; }
    bool ChoosePopupItem(std::uint32_t id)
    {
        // Looks through the open pop-up menu and its submenus for the item and activates it as a
        // click would. False means no menu is open or it has no item with this id.
        if (!openPopup_)
            return false;
        GtkWidget* item = FindMenuItem(openPopup_, id);
        if (!item)
            return false;
        // For an item in a submenu this is the submenu, not openPopup_; GTK wants the shell that
        // directly holds the item.
        GtkWidget* shell = gtk_widget_get_parent(item);
        gtk_menu_shell_activate_item(GTK_MENU_SHELL(shell), item, TRUE);
        // A submenu's item closes only its own shell; the whole popup goes, as a click closes it.
        if (openPopup_)
            gtk_menu_shell_deactivate(GTK_MENU_SHELL(openPopup_));
        return true;
    }
    GtkWidget* Bar(WindowHandle window)
    {
        Native* n = Find(window);
        return n ? n->vbar : nullptr;
    }

    GtkWidget* ClientArea(WindowHandle window)
    {
        Native* n = Find(window);
        return n ? n->fixed : nullptr;
    }

    GtkWidget* Widget(WindowHandle window)
    {
        Native* n = Find(window);
        // Prefers the control itself over the container around it: for a list this is the tree
        // view, while a tool window gives its GTK window.
        return n ? (n->inner ? n->inner : n->widget) : nullptr;
    }

private:
    // The open find dialog. A null record means none is open, and a null replace entry means the
    // dialog has just the search field. The widgets live and die with the dialog.
    struct FindDialogState
    {
        FindReplace* record = nullptr;
        GtkWidget* dialog = nullptr;
        GtkWidget* find = nullptr;
        GtkWidget* replace = nullptr;
        GtkWidget* matchCase = nullptr;
        GtkWidget* wholeWord = nullptr;
    };

    void FindResponse(gint response)
    {
        // The pointer is copied because CloseFindDialog empties find_, while the record is needed
        // once more afterwards.
        FindReplace* record = find_.record;
        if (!record)
            return;
        // The fields are copied into the record before the owner is called, so it sees the current
        // text whichever button was pressed, including when the dialog is closed.
        record->findText = FromUtf8(gtk_entry_get_text(GTK_ENTRY(find_.find)));
        if (find_.replace)
            record->replaceText = FromUtf8(gtk_entry_get_text(GTK_ENTRY(find_.replace)));
        // The dialog offers no choice of direction, so the search is reported as going down.
        std::uint32_t flags = kFrDown;
        if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(find_.matchCase)))
            flags |= kFrMatchCase;
        if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(find_.wholeWord)))
            flags |= kFrWholeWord;
        if (response == static_cast<gint>(kFrFindNext) || response == static_cast<gint>(kFrReplace) ||
            response == static_cast<gint>(kFrReplaceAll))
        {
            // Find Next with "Match case" ticked sends kFrDown, kFrMatchCase and kFrFindNext
            // together. Nothing here touches find_ after this call, so the owner may close the
            // dialog while handling it.
            toolkit::FindAction(*record, flags | static_cast<std::uint32_t>(response));
            return;
        }
        // Closed: the owner hears it once the dialog is gone.
        CloseFindDialog(record);
        toolkit::FindAction(*record, kFrDialogTerm);
    }

    // Searches depth first and goes down into submenus. Separators and entries that open a submenu
    // carry no id and read as 0, so 0 is refused as a search value.
    static GtkWidget* FindMenuItem(GtkWidget* shell, std::uint32_t id)
    {
        GList* children = gtk_container_get_children(GTK_CONTAINER(shell));
        GtkWidget* found = nullptr;
        for (GList* c = children; c && !found; c = c->next)
        {
            GtkWidget* item = GTK_WIDGET(c->data);
            if (GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(item), "glimra-id")) == id && id != 0)
                found = item;
            else if (GtkWidget* sub =
                         GTK_IS_MENU_ITEM(item) ? gtk_menu_item_get_submenu(GTK_MENU_ITEM(item)) : nullptr)
                found = FindMenuItem(sub, id);
        }
        // Frees the list and not the items, which the menu still owns.
        g_list_free(children);
        return found;
    }

    // Builds a menu bar or a pop-up menu from the same description and calls itself for submenus.
    // Separators aside, an item without sub-items gets its id and the owner attached, from which
    // the click handler tells the window layer what was chosen. The caller has to place the
    // returned shell.
    GtkWidget* BuildMenu(WindowHandle owner, const MenuItem& popup, bool bar)
    {
        GtkWidget* shell = bar ? gtk_menu_bar_new() : gtk_menu_new();
        for (const MenuItem& item : popup.items)
        {
            // No text, no id and no sub-items together make a separator.
            if (item.text.empty() && item.id == 0 && item.items.empty())
            {
                gtk_menu_shell_append(GTK_MENU_SHELL(shell), gtk_separator_menu_item_new());
                continue;
            }
            // Text after a tab names the shortcut. Without a tab the position is npos, and substr
            // then takes the whole text as the label.
            const std::size_t tab = item.text.find('\t');
            GtkWidget* entry = gtk_menu_item_new_with_mnemonic(Mnemonic(item.text.substr(0, tab)).c_str());
            if (tab != std::string::npos)
            {
                guint key = 0;
                GdkModifierType mods{};
                // The shortcut is parsed in GTK's own notation and shown beside the label. This
                // doesn't bind the key; pressing it has to be handled elsewhere.
                gtk_accelerator_parse(item.text.substr(tab + 1).c_str(), &key, &mods);
                if (GtkWidget* label = gtk_bin_get_child(GTK_BIN(entry)); label && GTK_IS_ACCEL_LABEL(label))
                    gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), key, mods);
            }
            if (!item.items.empty())
                gtk_menu_item_set_submenu(GTK_MENU_ITEM(entry), BuildMenu(owner, item, false));
            else
            {
                g_object_set_data(G_OBJECT(entry), "glimra-id", GUINT_TO_POINTER(item.id));
                // The owner travels with the item, so the handler needs no entry in the map and no
                // pointer to the toolkit.
                g_object_set_data(G_OBJECT(entry), "glimra-owner",
                                  GUINT_TO_POINTER(static_cast<std::uint32_t>(owner)));
                g_signal_connect(
                    entry, "activate",
                    G_CALLBACK(+[](GtkMenuItem* self, gpointer)
                               {
                                   toolkit::MenuChosen(
                                       static_cast<WindowHandle>(GPOINTER_TO_UINT(
                                           g_object_get_data(G_OBJECT(self), "glimra-owner"))),
                                       GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(self), "glimra-id")));
                               }),
                    nullptr);
            }
            gtk_menu_shell_append(GTK_MENU_SHELL(shell), entry);
        }
        return shell;
    }

    // The map keeps its nodes in place, so the pointer outlives the insertion of other windows. It
    // ends when this window's entry is erased, so look it up again after a call that may destroy
    // windows.
    Native* Find(WindowHandle window)
    {
        auto it = natives_.find(window);
        return it == natives_.end() ? nullptr : &it->second;
    }
    // Gives null for a control of another kind too, which lets the list, check box and text
    // methods use one test for both cases.
    Native* Find(WindowHandle window, ControlKind kind)
    {
        Native* n = Find(window);
        return n && n->kind == kind ? n : nullptr;
    }
    GtkWindow* WindowOf(WindowHandle window)
    {
        // Works for a child as well, as the tool window above it is looked up. Null is a usable
        // answer: the dialogs then open without a parent window.
        Native* n = Find(TopOf(window));
        return n ? GTK_WINDOW(n->widget) : nullptr;
    }
    GtkTextBuffer* Buffer(WindowHandle control)
    {
        // Null for whatever isn't a text view, so the text methods ignore entries and lists
        // without a test of their own. The view owns the buffer.
        Native* n = Find(control, ControlKind::TextView);
        return n ? gtk_text_view_get_buffer(GTK_TEXT_VIEW(n->inner)) : nullptr;
    }
    static bool Nth(Native* n, int index, GtkTreeIter& iter)
    {
        // A negative index has to be turned away first; an index past the last row is refused by
        // GTK. The iterator is usable after a true result alone.
        return index >= 0 && gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(n->store), &iter, nullptr, index);
    }

    // Climbs from child to parent until it meets a window without the child style, and accepts
    // that one if it is a tool window. A control in some other window gives None and gets no GTK
    // widget.
    static WindowHandle TopOf(WindowHandle window)
    {
        while (window != WindowHandle::None && (GetWindowStyle(window) & kWsChild))
            window = GetParent(window);
        return toolkit::IsToolWindow(window) ? window : WindowHandle::None;
    }

    // Lays text out with the font of the tool window the given window belongs to. The caller owns
    // the result and must unref it.
    PangoLayout* Layout(WindowHandle window, std::string_view text)
    {
        Native* n = Find(TopOf(window));
        GtkWidget* widget = n ? n->widget : measurer_;
        // Windows without a GTK window share one label, made on first use and kept, so that text
        // can be measured before any tool window exists.
        if (!widget)
            widget = measurer_ = gtk_label_new("");
        return gtk_widget_create_pango_layout(widget, ToUtf8(text).c_str());
    }

    // Gives one tag per colour and buffer, found again by a name such as "c00ff00". Colouring many
    // ranges alike therefore adds no further tags.
    GtkTextTag* ColourTag(GtkTextBuffer* buffer, std::uint32_t rgb)
    {
        char name[16];
        g_snprintf(name, sizeof name, "c%06x", rgb & 0xFFFFFF);
        GtkTextTagTable* table = gtk_text_buffer_get_tag_table(buffer);
        if (GtkTextTag* tag = gtk_text_tag_table_lookup(table, name))
            return tag;
        const GdkRGBA colour = Rgba(rgb);
        GtkTextTag* tag = gtk_text_buffer_create_tag(buffer, name, "foreground-rgba", &colour, nullptr);
        // The extra bit keeps the stored value from being zero, which g_object_get_data couldn't
        // tell from a tag without the data. This mark is also how the colour tags are told apart
        // from other tags.
        g_object_set_data(G_OBJECT(tag), "glimra-rgb", GUINT_TO_POINTER((rgb & 0xFFFFFF) | 0x1000000));
        return tag;
    }

    // Takes each of our colour tags off the range and leaves tags from elsewhere alone. Walking
    // the whole tag table is simpler than finding the tags present in the range, and its length is
    // the number of different colours used.
    static void RemoveColours(GtkTextBuffer* buffer, const GtkTextIter& a, const GtkTextIter& b)
    {
        GtkTextIter range[2] = {a, b};
        // A callback without captures can be passed to GTK as a plain function, so its context
        // goes in through this pair. It may live on the stack because the walk is finished when
        // the call returns.
        std::pair<GtkTextBuffer*, const GtkTextIter*> data{buffer, range};
        gtk_text_tag_table_foreach(
            gtk_text_buffer_get_tag_table(buffer),
            +[](GtkTextTag* tag, gpointer p)
            {
                auto* d = static_cast<std::pair<GtkTextBuffer*, const GtkTextIter*>*>(p);
                if (g_object_get_data(G_OBJECT(tag), "glimra-rgb"))
                    gtk_text_buffer_remove_tag(d->first, tag, &d->second[0], &d->second[1]);
            },
            &data);
    }

    // Signals carry the window's handle in the pointer itself. There is nothing to free, and a
    // handle whose window has gone fails in the map lookup instead of pointing to a dead object.
    static WindowHandle HandleOf(gpointer data) { return static_cast<WindowHandle>(GPOINTER_TO_UINT(data)); }
    static gpointer DataOf(WindowHandle window)
    {
        return GUINT_TO_POINTER(static_cast<std::uint32_t>(window));
    }

    // The window holds a vertical box, with the menu bar at the top and below it a row made of the
    // client area and, on its right, the scroll bar. The menu bar and the scroll bar come and go
    // in SyncMenu and SyncScrollBar; the rest stays for the window's life.
    void BuildTop(WindowHandle window)
    {
        Native n;
        n.handle = n.top = window;
        n.widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        n.row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
        // A layout, not a fixed: its size is the window's, whatever its children reach (a list
        // longer than the window scrolls instead of stretching it).
        n.fixed = gtk_layout_new(nullptr, nullptr);
        gtk_widget_set_vexpand(n.fixed, TRUE);
        gtk_widget_set_hexpand(n.fixed, TRUE);
        gtk_box_pack_start(GTK_BOX(n.row), n.fixed, TRUE, TRUE, 0);
        // Packed from the end so that a menu bar added later from the start still lands above it.
        gtk_box_pack_end(GTK_BOX(box), n.row, TRUE, TRUE, 0);
        gtk_container_add(GTK_CONTAINER(n.widget), box);
        g_signal_connect(n.widget, "delete-event",
                         G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean
                                    {
                                        toolkit::UserClosed(HandleOf(data));
                                        return TRUE; // the window layer destroys it, and we with it
                                    }),
                         DataOf(window));
        // Returning FALSE lets GTK go on handling the event, which it needs to lay out the
        // contents at the new size.
        g_signal_connect(n.widget, "configure-event",
                         G_CALLBACK(+[](GtkWidget*, GdkEventConfigure*, gpointer data) -> gboolean
                                    {
                                        if (g_self)
                                            g_self->Configured(HandleOf(data));
                                        return FALSE;
                                    }),
                         DataOf(window));
        // This handler runs before the layout's own drawing, and FALSE lets that follow, so the
        // controls appear on top of the painted background and texts.
        g_signal_connect(n.fixed, "draw",
                         G_CALLBACK(+[](GtkWidget* widget, cairo_t* cr, gpointer data) -> gboolean
                                    {
                                        if (g_self)
                                            g_self->Draw(HandleOf(data), widget, cr);
                                        return FALSE;
                                    }),
                         DataOf(window));
        // The map takes a copy, so from here on the entry has to be changed through the map and no
        // longer through the local variable; SyncMenu stores the menu bar in it.
        natives_[window] = n;
        SyncMenu(natives_[window]);
    }

    void SyncMenu(Native& n)
    {
        // The bar is rebuilt from scratch and not adjusted: the old one goes, and a window without
        // a menu ends up with none.
        if (n.menubar)
        {
            gtk_widget_destroy(n.menubar);
            n.menubar = nullptr;
        }
        const Menu* menu = GetMenu(n.handle);
        if (!menu)
            return;
        // The popups are wrapped in one nameless item, which is the form BuildMenu takes.
        MenuItem bar;
        bar.items = menu->popups;
        n.menubar = BuildMenu(n.handle, bar, true);
        GtkWidget* box = gtk_bin_get_child(GTK_BIN(n.widget));
        gtk_box_pack_start(GTK_BOX(box), n.menubar, FALSE, FALSE, 0);
        gtk_widget_show_all(n.menubar);
    }

    // Adds the children of a window and their children in turn. The nesting isn't repeated in GTK:
    // all of them go directly into the client area of the tool window, placed by their screen
    // position.
    void BuildDescendants(WindowHandle window, WindowHandle top)
    {
        for (WindowHandle child : GetChildren(window))
        {
            BuildChild(child, top);
            BuildDescendants(child, top);
        }
    }

    void BuildChild(WindowHandle window, WindowHandle top)
    {
        // A child can be reached both through its own notice and through its parent's, so an
        // existing entry is left as it is.
        if (natives_.count(window))
            return;
        Native n;
        n.handle = window;
        n.top = top;
        n.kind = toolkit::KindOf(window);
        const std::string title = ToUtf8(GetWindowTitle(window));
        switch (n.kind)
        {
        case ControlKind::List:
        {
            n.store = gtk_list_store_new(1, G_TYPE_STRING);
            n.inner = gtk_tree_view_new_with_model(GTK_TREE_MODEL(n.store));
            // The tree view took its own reference, so ours is dropped and the store goes when the
            // view does.
            g_object_unref(n.store);
            gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(n.inner), FALSE);
            gtk_tree_view_append_column(GTK_TREE_VIEW(n.inner),
                                        gtk_tree_view_column_new_with_attributes(
                                            "", gtk_cell_renderer_text_new(), "text", 0, nullptr));
            // GTK also emits this signal when Enter is pressed on a row, so the keyboard is
            // reported as a double click as well.
            g_signal_connect(n.inner, "row-activated",
                             G_CALLBACK(+[](GtkTreeView*, GtkTreePath*, GtkTreeViewColumn*, gpointer data)
                                        { toolkit::UserDoubleClicked(HandleOf(data)); }),
                             DataOf(window));
            n.widget = Scrolled(n.inner);
            break;
        }
        case ControlKind::Button:
            n.inner = n.widget = gtk_button_new_with_label(title.c_str());
            gtk_style_context_add_class(gtk_widget_get_style_context(n.inner), kSizedControl);
            g_signal_connect(n.inner, "clicked", G_CALLBACK(+[](GtkButton*, gpointer data) {
                                 toolkit::UserClicked(HandleOf(data));
                             }),
                             DataOf(window));
            break;
        case ControlKind::CheckBox:
            n.inner = n.widget = gtk_check_button_new_with_label(title.c_str());
            gtk_style_context_add_class(gtk_widget_get_style_context(n.inner), kSizedControl);
            g_signal_connect(n.inner, "toggled",
                             G_CALLBACK(+[](GtkToggleButton*, gpointer data)
                                        {
                                            // Ticking the box from SetChecked raises quiet_, so
                                            // what gets through here is the user's click.
                                            if (g_self && g_self->quiet_ == 0)
                                                toolkit::UserClicked(HandleOf(data));
                                        }),
                             DataOf(window));
            break;
        case ControlKind::Entry:
            n.inner = n.widget = gtk_entry_new();
            gtk_entry_set_text(GTK_ENTRY(n.inner), title.c_str());
            // Without a width in letters an entry asks for 150 pixels whatever it is given, and
            // ran under the button beside it.
            gtk_entry_set_width_chars(GTK_ENTRY(n.inner), 0);
            gtk_style_context_add_class(gtk_widget_get_style_context(n.inner), kSizedControl);
            break;
        case ControlKind::TextView:
        {
            n.inner = gtk_text_view_new();
            gtk_text_view_set_monospace(GTK_TEXT_VIEW(n.inner), TRUE);
            GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(n.inner));
            g_signal_connect(buffer, "changed",
                             G_CALLBACK(+[](GtkTextBuffer*, gpointer data)
                                        {
                                            if (g_self && g_self->quiet_ == 0)
                                                toolkit::TextChanged(HandleOf(data));
                                        }),
                             DataOf(window));
            // The handler runs before GTK puts the text in, so the iterator still points to the
            // place where the new text will start, which is the position Undo needs.
            g_signal_connect(buffer, "insert-text",
                             G_CALLBACK(+[](GtkTextBuffer*, GtkTextIter* at, gchar* text, gint, gpointer data)
                                        {
                                            if (g_self)
                                                g_self->Record(HandleOf(data), gtk_text_iter_get_offset(at),
                                                               "", FromUtf8(text));
                                        }),
                             DataOf(window));
            g_signal_connect(
                buffer, "delete-range",
                G_CALLBACK(+[](GtkTextBuffer* b, GtkTextIter* from, GtkTextIter* to, gpointer data)
                           {
                               if (!g_self)
                                   return;
                               // The text is still in the buffer at this point, as GTK deletes it
                               // after the handlers have run; this is the last moment it can be
                               // read for the history.
                               gchar* text = gtk_text_buffer_get_text(b, from, to, TRUE);
                               g_self->Record(
                                   HandleOf(data),
                                   std::min(gtk_text_iter_get_offset(from), gtk_text_iter_get_offset(to)),
                                   FromUtf8(text), "");
                               g_free(text);
                           }),
                DataOf(window));
            g_signal_connect(n.inner, "key-press-event",
                             G_CALLBACK(+[](GtkWidget*, GdkEventKey* event, gpointer data) -> gboolean
                                        {
                                            const WindowHandle control = HandleOf(data);
                                            // Both key values are tested because Shift or Caps
                                            // Lock changes the letter GTK reports. TRUE keeps the
                                            // key from going any further.
                                            if ((event->state & GDK_CONTROL_MASK) &&
                                                (event->keyval == GDK_KEY_z || event->keyval == GDK_KEY_Z))
                                            {
                                                if (g_self)
                                                    g_self->Undo(control);
                                                return TRUE;
                                            }
                                            // For the keys VirtualKeyOf knows, the window layer is
                                            // asked first: when KeyInText returns false the key is
                                            // swallowed, and when it returns true GTK handles it
                                            // as usual. Ordinary letters give 0 and go straight to
                                            // the text view.
                                            const WParam key = VirtualKeyOf(event->keyval);
                                            return key != 0 && !toolkit::KeyInText(control, key);
                                        }),
                             DataOf(window));
            n.widget = Scrolled(n.inner);
            break;
        }
        case ControlKind::None:
        {
            // A window of the game's own (a splitter): it gets the mouse where no control covers it.
            n.widget = gtk_event_box_new();
            // A widget receives just the events it has asked for, and without this mask the
            // pointer's motion wouldn't be delivered.
            gtk_widget_add_events(n.widget,
                                  GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
            g_signal_connect(n.widget, "button-press-event",
                             G_CALLBACK(+[](GtkWidget*, GdkEventButton* e, gpointer data) -> gboolean
                                        {
                                            // GTK sends a separate double-press event in addition
                                            // to the two single ones. Testing the type keeps a
                                            // double click from being reported as three presses.
                                            if (e->button == 1 && e->type == GDK_BUTTON_PRESS)
                                                toolkit::Mouse(HandleOf(data), kMsgLButtonDown,
                                                               static_cast<int>(e->x),
                                                               static_cast<int>(e->y));
                                            return TRUE;
                                        }),
                             DataOf(window));
            g_signal_connect(n.widget, "button-release-event",
                             G_CALLBACK(+[](GtkWidget*, GdkEventButton* e, gpointer data) -> gboolean
                                        {
                                            if (e->button == 1)
                                                toolkit::Mouse(HandleOf(data), kMsgLButtonUp,
                                                               static_cast<int>(e->x),
                                                               static_cast<int>(e->y));
                                            return TRUE;
                                        }),
                             DataOf(window));
            g_signal_connect(n.widget, "motion-notify-event",
                             G_CALLBACK(+[](GtkWidget*, GdkEventMotion* e, gpointer data) -> gboolean
                                        {
                                            // Motion is reported whether or not a button is held;
                                            // the receiver has to keep track of the button from
                                            // the press and release messages.
                                            toolkit::Mouse(HandleOf(data), kMsgMouseMove,
                                                           static_cast<int>(e->x), static_cast<int>(e->y));
                                            return TRUE;
                                        }),
                             DataOf(window));
            break;
        }
        }
        // The tool window's entry must exist by now, which both callers see to: WindowCreated
        // checks for it or has just built it.
        Native& top_ = natives_[top];
        // The widget has to be in the layout before SyncChild can move it there, so the first
        // position is just a placeholder.
        gtk_layout_put(GTK_LAYOUT(top_.fixed), n.widget, 0, 0);
        natives_[window] = n;
        SyncChild(natives_[window]);
    }

    static GtkWidget* Scrolled(GtkWidget* inner)
    {
        // The container draws the border and brings the scroll bars, so placing and sizing apply
        // to it and not to the control inside.
        GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
        gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scrolled), GTK_SHADOW_IN);
        gtk_container_add(GTK_CONTAINER(scrolled), inner);
        return scrolled;
    }

    // Called from the buffer's signals before the change takes place. Changes made by SetText and
    // Undo are left out through unrecorded_; the rest, typing and pasting included, is kept.
    void Record(WindowHandle control, int position, std::string removed, std::string inserted)
    {
        Native* n = Find(control, ControlKind::TextView);
        if (!n || unrecorded_ > 0)
            return;
        n->undo.push_back({position, std::move(removed), std::move(inserted)});
        // With 500 steps kept, the 501st pushes out the oldest, which limits the memory a long
        // editing session takes.
        if (n->undo.size() > 500)
            n->undo.erase(n->undo.begin());
    }

    // Brings title, menu, scroll bar, place, size and visibility of the GTK window in line with
    // the window layer. Menu and scroll bar come before the size, because their measures are part
    // of it.
    void SyncTop(WindowHandle window)
    {
        Native* n = Find(window);
        if (!n)
            return;
        const Rect outer = GetWindowRect(window);
        const Rect client = GetClientRect(window);
        GtkWindow* w = GTK_WINDOW(n->widget);
        gtk_window_set_title(w, ToUtf8(GetWindowTitle(window)).c_str());
        if (static_cast<bool>(n->menubar) != HasMenu(window))
            SyncMenu(*n);
        int menuHeight = 0;
        if (n->menubar)
            gtk_widget_get_preferred_height(n->menubar, nullptr, &menuHeight);
        SyncScrollBar(*n);
        gtk_window_move(w, outer.left, outer.top);
        // GTK's window size includes the menu bar and the scroll bar, while the client area leaves
        // them out. A client area of 300 by 200 with a bar 15 wide and a menu 25 high asks for 315
        // by 225. GTK refuses sizes below 1, hence the lower limit.
        gtk_window_resize(w, std::max(client.Width(), 1) + BarWidth(*n),
                          std::max(client.Height(), 1) + menuHeight);
        if (IsWindowVisible(window))
            gtk_widget_show_all(n->widget), SyncChildVisibility(window);
        else
            gtk_widget_hide(n->widget);
    }

    // The window layer keeps a scroll bar's width out of the client area, as the bar takes it.
    static int BarWidth(const Native& n)
    {
        // Zero without a bar. SyncTop adds this width and Configured takes it off again, so both
        // must go through here to agree.
        int width = 0;
        if (n.vbar)
            gtk_widget_get_preferred_width(n.vbar, nullptr, &width);
        return width;
    }

    void SyncScrollBar(Native& n)
    {
        // Creates or removes the bar when the window's style has changed, and returns at once when
        // the bar already matches it.
        const bool wanted = (GetWindowStyle(n.handle) & kWsVScroll) != 0;
        if (wanted == static_cast<bool>(n.vbar))
            return;
        if (!wanted)
        {
            gtk_widget_destroy(n.vbar);
            n.vbar = nullptr;
            return;
        }
        n.vbar = gtk_scrollbar_new(GTK_ORIENTATION_VERTICAL, nullptr);
        gtk_box_pack_end(GTK_BOX(n.row), n.vbar, FALSE, FALSE, 0);
        // The bar only asks: the window moves it (SetScrollInfo), as a native one does.
        g_signal_connect(
            n.vbar, "change-value",
            G_CALLBACK(+[](GtkRange*, GtkScrollType type, gdouble value, gpointer data) -> gboolean
                       {
                           if (g_self)
                               g_self->Scrolled(HandleOf(data), type, value);
                           // TRUE stops GTK from moving the slider by itself.
                           return TRUE;
                       }),
            DataOf(n.handle));
        // The new bar takes over the scroll state set before it existed.
        ShowScroll(n);
    }

    void ShowScroll(Native& n)
    {
        if (!n.vbar)
            return;
        const ScrollInfo& i = n.vscroll;
        GtkAdjustment* a = gtk_range_get_adjustment(GTK_RANGE(n.vbar));
        // GTK's range ends after the last page, a bar's on the last position.
        gtk_adjustment_configure(a, i.position, i.min, i.max + 1, 1, std::max(i.page, 1),
                                 std::max(i.page, 0));
        // Greys the bar out when everything fits on one page: positions 0 to 4 with a page of 10
        // give 5 > 10, which is false.
        gtk_widget_set_sensitive(n.vbar, i.max - i.min + 1 > i.page);
    }

    void Scrolled(WindowHandle window, GtkScrollType type, double value)
    {
        Native* n = Find(window);
        if (!n)
            return;
        // Dragging the slider, and any scroll type not listed below, counts as tracking to a
        // position.
        int request = kSbThumbTrack;
        switch (type)
        {
        case GTK_SCROLL_STEP_BACKWARD:
        case GTK_SCROLL_STEP_UP:
            request = kSbLineUp;
            break;
        case GTK_SCROLL_STEP_FORWARD:
        case GTK_SCROLL_STEP_DOWN:
            request = kSbLineDown;
            break;
        case GTK_SCROLL_PAGE_BACKWARD:
        case GTK_SCROLL_PAGE_UP:
            request = kSbPageUp;
            break;
        case GTK_SCROLL_PAGE_FORWARD:
        case GTK_SCROLL_PAGE_DOWN:
            request = kSbPageDown;
            break;
        case GTK_SCROLL_START:
            request = kSbTop;
            break;
        case GTK_SCROLL_END:
            request = kSbBottom;
            break;
        default:
            break;
        }
        // GTK passes the value before limiting it to the range, so it is rounded and clamped here.
        // The position goes along with the line and page requests too, and the window decides what
        // to do with it.
        const int track = ClampScrollPosition(n->vscroll, static_cast<int>(std::lround(value)));
        SendMessage(window, kMsgVScroll, MakeWParam(request, track), 0);
    }

    // show_all shows every child; the hidden ones go back into hiding.
    void SyncChildVisibility(WindowHandle top)
    {
        // Has to follow each show_all on the tool window, or controls hidden by the window layer
        // would turn up again.
        for (auto& [handle, native] : natives_)
            if (native.top == top && handle != top && !IsWindowVisible(handle))
                gtk_widget_hide(native.widget);
    }

    // Brings place, size, visibility and caption of a child in line with the window layer. It
    // needs the entry of the tool window, and does nothing without it.
    void SyncChild(Native& n)
    {
        Native* top = Find(n.top);
        if (!top)
            return;
        const Point origin = ClientOrigin(n.top);
        const Rect rect = GetWindowRect(n.handle);
        // Both values are in screen coordinates, so a child at 130 in a client area starting at
        // 100 goes to 30.
        gtk_layout_move(GTK_LAYOUT(top->fixed), n.widget, rect.left - origin.x, rect.top - origin.y);
        gtk_widget_set_size_request(n.widget, std::max(rect.Width(), 1), std::max(rect.Height(), 1));
        // GTK can't give a widget no size at all, so a child with zero width or height is hidden
        // instead of being shown one pixel large.
        if (IsWindowVisible(n.handle) && rect.Width() > 0 && rect.Height() > 0)
            gtk_widget_show_all(n.widget);
        else
            gtk_widget_hide(n.widget);
        // Captions are renewed for buttons and check boxes. The text of an entry is left alone, so
        // moving the window doesn't overwrite what the user has typed.
        if (n.kind == ControlKind::Button || n.kind == ControlKind::CheckBox)
            gtk_button_set_label(GTK_BUTTON(n.inner), ToUtf8(GetWindowTitle(n.handle)).c_str());
    }

    void Configured(WindowHandle window)
    {
        Native* n = Find(window);
        // Events for a hidden window are dropped, as they don't come from a user moving or
        // resizing it.
        if (!n || !gtk_widget_get_visible(n->widget))
            return;
        int x = 0, y = 0;
        gtk_window_get_position(GTK_WINDOW(n->widget), &x, &y);
        GtkAllocation area;
        gtk_widget_get_allocation(n->fixed, &area);
        int width = 0, height = 0;
        gtk_window_get_size(GTK_WINDOW(n->widget), &width, &height);
        int menuHeight = 0;
        if (n->menubar)
            gtk_widget_get_preferred_height(n->menubar, nullptr, &menuHeight);
        // What the desktop did goes to the window layer without coming back to GTK as a request.
        placing_ = window;
        // The reverse of SyncTop: from a GTK window of 315 by 225, with a bar 15 wide and a menu
        // 25 high, the window layer gets a client area of 300 by 200. While the call runs,
        // WindowChanged for this window does nothing.
        toolkit::UserPlaced(window, x, y, std::max(width - BarWidth(*n), 0),
                            std::max(height - menuHeight, 0));
        placing_ = WindowHandle::None;
    }

    void Draw(WindowHandle window, GtkWidget* widget, cairo_t* cr)
    {
        // As a native window paints: the window's own paint handler says what to draw.
        SendMessage(window, kMsgPaint, 0, 0);
        // Looked up after the message, because the handler can set new texts or even destroy
        // windows.
        Native* n = Find(window);
        if (!n)
            return;
        const std::uint32_t bg = n->background; // a COLORREF: red in the low byte
        cairo_set_source_rgb(cr, (bg & 0xFF) / 255.0, ((bg >> 8) & 0xFF) / 255.0,
                             ((bg >> 16) & 0xFF) / 255.0);
        cairo_paint(cr);
        for (const PaintedText& text : n->texts)
        {
            PangoLayout* layout = gtk_widget_create_pango_layout(widget, ToUtf8(text.text).c_str());
            if (text.background != PaintedText::kNoBackground)
            {
                // A text with its own background gets a box of exactly its measured size, drawn
                // before the letters so that they stay on top.
                int width = 0, height = 0;
                pango_layout_get_pixel_size(layout, &width, &height);
                const std::uint32_t box = text.background;
                cairo_set_source_rgb(cr, (box & 0xFF) / 255.0, ((box >> 8) & 0xFF) / 255.0,
                                     ((box >> 16) & 0xFF) / 255.0);
                cairo_rectangle(cr, text.x, text.y, width, height);
                cairo_fill(cr);
            }
            cairo_set_source_rgb(cr, 0, 0, 0);
            // The point is the upper left corner of the text, not its baseline.
            cairo_move_to(cr, text.x, text.y);
            pango_cairo_show_layout(cr, layout);
            g_object_unref(layout);
        }
    }

    // Holds an entry for each tool window built and for the children in it. An ordered map whose
    // entries don't move, which the pointers returned by Find depend on.
    std::map<WindowHandle, Native> natives_;
    FindDialogState find_;
    GtkWidget* openPopup_ = nullptr;
    GtkWidget* measurer_ = nullptr;
    // The window whose new place is being passed on by Configured; WindowChanged ignores it
    // meanwhile.
    WindowHandle placing_ = WindowHandle::None;
    bool pumping_ = false;
    // Counters and not flags, so that silenced sections may nest; each raise needs its own
    // lowering on the way out.
    int quiet_ = 0;      // changes we make ourselves send no notices
    int unrecorded_ = 0; // nor do they enter the undo history
};

} // namespace

// Returns null when no display answers, and may be called again later. The process-wide settings
// and the style sheet are set up once, however often the toolkit is made anew.
std::unique_ptr<Toolkit> CreateGtkToolkit()
{
    static bool prepared = false;
    if (!prepared)
    {
        // These two calls count for GTK's initialisation, so they have to come before
        // gtk_init_check.
        prepared = true;
        // Numbers in our files are written and read in the C locale; GTK must leave it alone. X11,
        // so that windows go where they are put.
        gtk_disable_setlocale();
        gdk_set_allowed_backends("x11");
    }
    // A display that did not answer may answer a later try: GTK opens it anew each time.
    if (!gtk_init_check(nullptr, nullptr))
        return nullptr;
    static bool styled = false;
    if (!styled)
    {
        // Reached after a successful start alone, since the style sheet is attached to the default
        // screen, which doesn't exist before that.
        styled = true;
        // The theme's buttons and entries are taller than the game's windows lay theirs out: a
        // button made 20 pixels high grew downwards over the next row, its caption below the line
        // it belongs to, and "Set Value" with the theme's padding was a pixel wider than its 70;
        // the window list's check boxes, 22 high in rows of 16, covered each other. Ours keep the
        // size they are given.
        GtkCssProvider* css = gtk_css_provider_new();
        gtk_css_provider_load_from_data(
            css,
            "button.glimra-sized, entry.glimra-sized { min-height: 0; min-width: 0; padding: 0 2px; }"
            "checkbutton.glimra-sized { min-height: 0; padding: 0; }"
            "checkbutton.glimra-sized check { min-height: 12px; min-width: 12px; margin: 0 4px 0 0; }",
            -1, nullptr);
        // The screen keeps its own reference to the provider. The rules match by the class that
        // BuildChild adds, so widgets without it, such as those in the dialogs, keep the theme's
        // sizes.
        gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        g_object_unref(css);
    }
    // The constructor registers the object in g_self, so the hooks below work from this point on.
    return std::make_unique<GtkToolkit>();
}

// What the test hooks (GtkToolkitTestHooks.cpp) reach of the running toolkit.
namespace detail
{

bool Running()
{
    return g_self != nullptr;
}

void Pump()
{
    // Does nothing without a toolkit, and nothing when called from inside a running Pump.
    if (g_self)
        g_self->Pump();
}

bool PopupOpen()
{
    return g_self && g_self->PopupOpen();
}

bool ChoosePopupItem(std::uint32_t id)
{
    return g_self && g_self->ChoosePopupItem(id);
}

GtkWidget* WidgetOf(WindowHandle window)
{
    // Like the other hooks, answers null without a running toolkit or for a window it doesn't
    // know. The widget still belongs to the toolkit.
    return g_self ? g_self->Widget(window) : nullptr;
}

GtkWidget* BarOf(WindowHandle window)
{
    return g_self ? g_self->Bar(window) : nullptr;
}

GtkWidget* ClientAreaOf(WindowHandle window)
{
    return g_self ? g_self->ClientArea(window) : nullptr;
}

} // namespace detail

} // namespace plat::gtk
