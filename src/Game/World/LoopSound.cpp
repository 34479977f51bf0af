/*
 * Ties looping sounds to whether they are heard. The handle itself is the state: filled means
 * started, empty means not held, so the pair can be kept on every update without restarting a
 * loop.
 */
#include "Game/World/LoopSound.h"

#include "Application/ConfigurationMgr.h"
#include "Audio/AudioMgr.h"
#include "Audio/SoundFXMgr.h"

namespace VQ::OBJ
{

void HoldLoopSound(zr::AudioResourceHandle& held, int effect)
{
    if (!held.IsEmpty())
        return;
    zr::SoundFXMgr* effects = zr::SoundFXMgr::Instance();
    if (effects == nullptr || effect < 0 || effect >= zr::SoundFXMgr::kEffectCount)
        return;
    held = effects->GetHandle(effect);
    // An effect without a sound leaves the handle empty, and the next call tries again.
    if (!held.IsEmpty())
        if (zr::AudioMgr* audio = zr::AudioMgr::Instance())
            audio->Control(held, kAudioPlay);
}

void ReleaseLoopSound(zr::AudioResourceHandle& held)
{
    if (held.IsEmpty())
        return;
    if (zr::AudioMgr* audio = zr::AudioMgr::Instance())
        audio->Control(held, kAudioStop);
    // Emptied only after the stop, which needs the handle; being empty is what lets a later hold
    // start the loop again.
    held.Reset();
}

bool KeepLoopSounds(bool heard, zr::AudioResourceHandle& first, int firstEffect,
                    zr::AudioResourceHandle& second, int secondEffect)
{
    if (!heard)
    {
        ReleaseLoopSound(first);
        ReleaseLoopSound(second);
        return false;
    }
    HoldLoopSound(first, firstEffect);
    HoldLoopSound(second, secondEffect);
    // True even when an effect gave no sound, so callers still check each handle.
    return true;
}

void SetLoopVolume(zr::AudioResourceHandle& held, int volume)
{
    if (held.IsEmpty())
        return;
    if (zr::AudioMgr* audio = zr::AudioMgr::Instance())
        audio->SetVolume(held, volume);
}

float EffectsVolumeSetting()
{
    zr::ConfigurationMgr* config = zr::ConfigurationMgr::Instance();
    const float v = config != nullptr ? config->SFXVolume().value : 1.0f;
    // Kept to 0..1 as the effects volume itself is, so a profile's "SFX Volume=2" is loud rather
    // than wrapping round to quiet; NaN is silence.
    if (!(v > 0.0f))
        return 0.0f;
    return v < 1.0f ? v : 1.0f;
}

} // namespace VQ::OBJ
