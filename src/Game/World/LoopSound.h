#pragma once
// The looping sounds that the world holds while the viewed villager hears them (wind, fire): each
// is a copy of a sound effect's handle, so it steers a voice of its own and follows the effects
// volume.
#include "Audio/AudioResourceHandle.h"

namespace VQ::OBJ
{

// Copies the effect's handle into an empty one and starts it when the copy holds a sound; a
// held sound is left playing.
void HoldLoopSound(zr::AudioResourceHandle& held, int effect);
// Stops a held sound and lets go of it.
void ReleaseLoopSound(zr::AudioResourceHandle& held);
// The pair of sounds of one source: both held (and started) while heard, else both stopped and
// let go. Answers heard.
bool KeepLoopSounds(bool heard, zr::AudioResourceHandle& first, int firstEffect,
                    zr::AudioResourceHandle& second, int secondEffect);
void SetLoopVolume(zr::AudioResourceHandle& held, int volume);
// The "SFX Volume" setting kept to 0..1 (1 without a configuration).
float EffectsVolumeSetting();

} // namespace VQ::OBJ
