#pragma once
// The program's 105 sound effects, loaded from "Resources\\Sounds\\soundfxmap.mcr", and the
// sound-effect volume ("Snd_SetEffectsVolume", setting "SFX Volume"). Game code plays an effect by
// its index, or copies the effect's handle to steer a voice of its own (the copies keep category
// 1, so volume changes reach them too).
//
//     zr::SoundFXMgr::Instance()->Play(SFX_WAVE_M_01, kAudioPlay, &at, nullptr, 255, -1);
//     zr::AudioResourceHandle fire = zr::SoundFXMgr::Instance()->GetHandle(SFX_FIRE_STRONG);
#include "Audio/AudioMgr.h"
#include "Audio/SoundEffectId.h"
#include "Foundation/Memory.h"
#include "Foundation/Singleton.h"
#include "Foundation/String.h"

#include <array>
#include <list>
#include <map>
#include <string>

namespace zr
{

class SoundFXMgr : public QF::Singleton<SoundFXMgr>, public QF::PoolObject
{
public:
    static constexpr int kEffectCount = SFX_COUNT;
    static constexpr const char* kMapFile = "Resources\\Sounds\\soundfxmap.mcr";
    static constexpr const char* kFolder = "Resources\\Sounds\\";

    // Volume and priority 255; registers "Snd_SetEffectsVolume"; loads the map; then applies
    // "SFX Volume" × 255.
    SoundFXMgr();
    ~SoundFXMgr() override;
    SoundFXMgr(const SoundFXMgr&) = delete;
    SoundFXMgr& operator=(const SoundFXMgr&) = delete;

    // (Re)loads every effect from the map file; a sound that does not load logs one line.
    void InitializeHandles();

    // Gives the command to the effect's own handle, then sets its volume and priority (-1: the
    // manager's; v: v / 255 × the manager's) and its 3D position and velocity (null: unchanged).
    // Nothing for an index without a sound.
    void Play(int index, int command, const AudioMgr::Vector* position, const AudioMgr::Vector* velocity,
              short volume, short priority);
    // Play without a position; an index without a sound logs "Tried to play a sound with an
    // invalid handle." instead.
    void PlayChecked(int index, short volume, short priority);
    // True when the effect's handle holds a sound.
    bool HasSound(int index) const;

    // Stores the volume (0..255) and sets it on every live handle of category 1 at once.
    void SetEffectsVolume(int volume);
    int GetVolume() const { return volume_; }
    int GetPriority() const { return priority_; }

    // The effect's handle; index 0..104.
    AudioResourceHandle& GetHandle(int index) { return handles_[static_cast<std::size_t>(index)]; }
    const AudioResourceHandle& GetHandle(int index) const
    {
        return handles_[static_cast<std::size_t>(index)];
    }
    // Advances the fades armed on the effects' handles (a fade-out ends with stop).
    void UpdateFades(float dt);
    // Name -> index, as the map file bound it.
    const std::map<std::string, int>& GetNameTable() const { return nameTable_; }

    // "Snd_SetEffectsVolume <0..255>"
    static void CmdSetEffectsVolume(const std::list<QF::String>& args);

private:
    std::map<std::string, int> nameTable_;
    std::array<AudioResourceHandle, kEffectCount> handles_;
    unsigned char volume_ = 255;
    unsigned char priority_ = 255;
};

} // namespace zr
