#pragma once
// The game cursor's way into the 3D view. The widgets sit below the game flow and cannot call the
// game manager, so the game's wiring installs the flow's picking here while the game manager
// lives; without it (and in tests of the widgets alone) a game cursor picks nothing.
namespace VQ::UI
{

class WorldPicker
{
public:
    virtual ~WorldPicker() = default;
    // Each step the pointer is over no widget, or the right button is down: the object under the
    // pointer becomes the hover target. x and y in screen units (0 to 1, top-left origin).
    virtual void UpdateHoverTarget(float x, float y) = 0;
    // Each step a button is down there, after the hover pick: a left click walks the player's
    // villager, a right click opens the interact menu.
    virtual void HandleWorldClick(float x, float y, bool rightButton) = 0;
};

namespace links
{
inline WorldPicker* g_worldPicker = nullptr;
} // namespace links

// Null removes the picker.
inline void SetWorldPicker(WorldPicker* picker)
{
    links::g_worldPicker = picker;
}

inline WorldPicker* GetWorldPicker()
{
    return links::g_worldPicker;
}

} // namespace VQ::UI
