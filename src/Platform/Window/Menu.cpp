/*
 * Finds a menu item by command number with a depth-first walk, left to right, that matches only
 * items without children.
 */
#include "Platform/Window/Menu.h"

namespace plat
{

namespace
{

const MenuItem* FindIn(const std::vector<MenuItem>& items, std::uint32_t id)
{
    for (const MenuItem& item : items)
    {
        if (item.items.empty())
        {
            if (item.id == id)
                return &item;
        }
        else if (const MenuItem* found = FindIn(item.items, id))
        {
            return found;
        }
    }
    return nullptr;
}

} // namespace

const MenuItem* FindMenuItem(const Menu& menu, std::uint32_t id)
{
    // A popup with no entries is tested like a leaf and carries id 0, so 0 must not reach the
    // walk.
    if (id == 0)
        return nullptr;
    return FindIn(menu.popups, id);
}

} // namespace plat
