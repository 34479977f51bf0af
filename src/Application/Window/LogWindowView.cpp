/*
 * Mirrors a log window's lines into its native list box by comparing the two line counts, trimming
 * the front and appending the missing tail, and measures text through the toolkit.
 */
#include "Application/Window/LogWindowView.h"

#include "Platform/Toolkit/Toolkit.h"

int LogWindowView::MeasureText(const LogWindow& window, std::string_view text)
{
    return plat::GetToolkit().MeasureText(window.GetListBox(), text);
}

void LogWindowView::Changed(const LogWindow& window)
{
    plat::Toolkit& toolkit = plat::GetToolkit();
    const plat::WindowHandle list = window.GetListBox();
    const auto& lines = window.GetLines();
    const int size = static_cast<int>(lines.size());
    int count = toolkit.ListCount(list);
    // With 20000 lines on both sides, one row is deleted to leave 19999 and the loop below adds
    // lines[19999]. Before the model is full the list is one row behind and nothing is deleted.
    if (count >= size && size > 0)
    {
        // The model is full and dropped its oldest line for the newest.
        for (; count >= size; --count)
            toolkit.ListDelete(list, 0);
    }
    for (int i = count; i < size; ++i)
        toolkit.ListAdd(list, lines[static_cast<std::size_t>(i)]);
    toolkit.ListSetHorizontalExtent(list, window.GetHorizontalExtent());
    toolkit.ListSetTopIndex(list, window.GetTopIndex());
}

LogWindowView& LogWindowView::Instance()
{
    static LogWindowView view;
    return view;
}
