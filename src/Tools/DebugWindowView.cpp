/*
 * Hooks the manager's paint message: installing swaps the handler in its message map for one that
 * runs the saved handler first, then copies the result to the toolkit.
 */
#include "Tools/DebugWindowView.h"

#include "Platform/Toolkit/Toolkit.h"
#include "Tools/DebugWindowManager.h"

namespace
{

QF::Win32_Window::MessageHandler g_paint = nullptr;

plat::LResult PaintAndShow(QF::Win32_Window* window, plat::WParam wParam, plat::LParam lParam)
{
    // Must come first: the manager's own handler refills the painted texts and updates the checked
    // states read below.
    const plat::LResult result = g_paint ? g_paint(window, wParam, lParam) : 0;
    auto* manager = static_cast<DebugWindowManager*>(window);
    plat::Toolkit& toolkit = plat::GetToolkit();
    std::vector<plat::PaintedText> texts;
    for (const DebugWindowManager::PaintedText& t : manager->GetPaintedTexts())
        texts.push_back({t.x, t.y, t.text});
    toolkit.SetPaintedTexts(manager->GetHandle(), manager->GetBackgroundColour(), std::move(texts));
    const auto& boxes = manager->GetCheckBoxes();
    for (std::size_t row = 0; row < boxes.size(); ++row)
        toolkit.SetChecked(boxes[row], manager->IsRowChecked(row));
    return result;
}

} // namespace

void InstallDebugWindowView(DebugWindowManager& manager)
{
    const auto& map = manager.GetMessageMap();
    auto it = map.find(DebugWindowManager::kMsgPaint);
    // Installing twice would save PaintAndShow as its own predecessor, and the next paint would
    // call itself without end.
    if (it == map.end() || it->second == &PaintAndShow)
        return;
    g_paint = it->second;
    manager.SetMessageHandler(DebugWindowManager::kMsgPaint, &PaintAndShow);
}
