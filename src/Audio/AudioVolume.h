#pragma once
// Volumes come from two outside sources: the profile's 0..1 settings and the console's numbers.
// Both are brought into 0..255 here, clamping rather than wrapping, so "SFX Volume=2" is loud and
// "Snd_SetEffectsVolume 300" is full volume, not nearly silent.
#include "Foundation/String.h"

namespace zr
{

// setting × 255, truncated toward zero, clamped to 0..255 (NaN reads as 0).
int VolumeFromSetting(float setting);
// A decimal integer as the C runtime's atoi reads it (leading blanks, a sign, digits; text that
// is no number reads 0), clamped to 0..255 however many digits it has.
int VolumeFromArgument(const QF::String& text);
// The value a setting stores for a volume: volume × (1/255).
float SettingFromVolume(int volume);

} // namespace zr
