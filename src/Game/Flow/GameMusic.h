#pragma once
// The game's ear and its music: once per logic step the listener takes the active camera's place,
// the fades of music and effects advance, and the music cue follows where the viewed villager is
// and the hour of its day, cross-fading over three seconds when it changes.
#include "Platform/Math/Vector.h"

namespace VQ
{

namespace OBJ
{
class Object;
}

constexpr float kMusicFadeSeconds = 3.0f;
constexpr float kRolloffFactor = 0.5f;

// The cue for the area around the viewed villager: the night cue without one (the menus); in
// the village morning (5 to 12), evening (13 to 20) or night by the hour; indoors anywhere else.
int ChooseMusicCue(const OBJ::Object* environment);
int ChooseMusicCueByHour(unsigned hour);

// The listener's top: at right angles to the view direction, in the plane of it and the world's
// up. A camera looking straight up or down has no such plane; the depth axis stands in.
plat::Vec3 ListenerTop(const plat::Vec3& direction);

} // namespace VQ
