/*
 * Keeps one shared picker pointer, null until set, and never deletes it.
 */
#include "Game/UI/WorldPicker.h"

namespace VQ::UI
{

namespace
{
WorldPicker* g_picker = nullptr;
} // namespace

void SetWorldPicker(WorldPicker* picker)
{
    g_picker = picker;
}

WorldPicker* GetWorldPicker()
{
    return g_picker;
}

} // namespace VQ::UI
