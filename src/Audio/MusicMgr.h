#pragma once
// The four music cues from "Resources\\Music\\musicmap.mcr", their cross-fades and the music
// volume ("Snd_SetMusicVolume", setting "Music Volume"). The game picks the cue; a change arms a
// fade-out on the old cue's handle and a fade-in on the new one, and the fade update run once
// per logic step does the rest. A faded-out cue is paused, so fading it in again resumes it.
//
//     zr::MusicMgr::Instance()->GetHandle(MUSIC_NIGHT).StartFade(zr::AudioResourceHandle::kFadeIn, 3.0f);
//     zr::MusicMgr::Instance()->Update(step);           // then SoundFXMgr::UpdateFades(step)
#include "Audio/AudioMgr.h"
#include "Audio/MusicCueId.h"
#include "Foundation/Memory.h"
#include "Foundation/Singleton.h"
#include "Foundation/String.h"

#include <array>
#include <cstddef>
#include <list>
#include <map>
#include <string>

namespace zr
{

class MusicMgr : public QF::Singleton<MusicMgr>, public QF::PoolObject
{
public:
    static constexpr int kCueCount = MUSIC_COUNT;
    static constexpr const char* kMapFile = "Resources\\Music\\musicmap.mcr";
    static constexpr const char* kFolder = "Resources\\Music\\";
    // A fade counts as over once this little is left: steps of 1/30 s in float leave a few
    // microseconds over after 90 of them, which must not cost a 3 s fade a 91st step.
    static constexpr float kFadeEndSlack = 1.0e-4f;

    // Volume and priority 255; registers "Snd_SetMusicVolume"; loads the map (nothing plays);
    // then applies "Music Volume" × 255.
    MusicMgr();
    ~MusicMgr() override;
    MusicMgr(const MusicMgr&) = delete;
    MusicMgr& operator=(const MusicMgr&) = delete;

    void InitializeHandles();

    // Stores the volume (0..255) and sets it on every live handle of category 2 at once.
    void SetMusicVolume(int volume);
    int GetVolume() const { return volume_; }
    int GetPriority() const { return priority_; }

    AudioResourceHandle& GetHandle(int cue) { return handles_[static_cast<std::size_t>(cue)]; }
    const AudioResourceHandle& GetHandle(int cue) const { return handles_[static_cast<std::size_t>(cue)]; }
    const std::map<std::string, int>& GetNameTable() const { return nameTable_; }

    // The fade update on the cues' handles.
    void Update(float dt);
    // The fade update on any handles, in order: each active fade loses dt; one that runs out is
    // cleared after a last step. Music handles (category 2) fade against the music volume and
    // end a fade-out paused; others fade against the sound-effect volume and end it stopped.
    static void UpdateFades(AudioResourceHandle* handles, std::size_t count, float dt);
    static void FadeInStep(AudioResourceHandle& handle);
    static void FadeOutStep(AudioResourceHandle& handle);

    // "Snd_SetMusicVolume <0..255>"
    static void CmdSetMusicVolume(const std::list<QF::String>& args);

private:
    std::map<std::string, int> nameTable_;
    std::array<AudioResourceHandle, kCueCount> handles_;
    unsigned char volume_ = 255;
    unsigned char priority_ = 255;
};

} // namespace zr
