#pragma once
// The widget kinds that read the game: the HUD's meters, the radar, the village clock's date and
// time, the gossip and save-slot buttons. The widget kit cannot know them, so the game manager
// hands them to the menu manager when it makes it; layouts name them as they name any kind.
namespace VQ::UI
{

class MenuMgr;

void RegisterGameWidgetTypes(MenuMgr& menus);

} // namespace VQ::UI
