#pragma once
// The answering console commands a test that plays the game through the mouse asks with
// ("Test_ScreenPos", "Test_WidgetPos", "Test_ToolTip", "Test_State"); each only logs.
namespace zr
{
class CommandMgr;
}

namespace VQ
{

void RegisterTestQueries(zr::CommandMgr& commands);

} // namespace VQ
