#pragma once
// A window's menu bar kept as data. Nothing draws it here: the tool-window toolkit pops it up, and a
// chosen item reaches the window as a command message (PostMenuCommand).
#include <cstdint>
#include <string>
#include <vector>

namespace plat
{

struct MenuItem
{
    std::uint32_t id = 0; // command number; 0 for a popup
    std::string text;
    std::vector<MenuItem> items; // non-empty for a popup
};

struct Menu
{
    std::vector<MenuItem> popups; // the bar, left to right

    bool Empty() const { return popups.empty(); }
};

// The item with this command number, searched through every popup; nullptr when there is none.
const MenuItem* FindMenuItem(const Menu& menu, std::uint32_t id);

} // namespace plat
