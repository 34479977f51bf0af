/*
 * Steps volume fades on sound handles, turning each step into back-end commands, and keeps the
 * music volume. Construction loads the cue map into the handles and then applies the configured
 * volume. From then on each update takes time off the armed fades and passes each one to a fade-in
 * or fade-out step, which scales the owning manager's current volume by how far the fade has got.
 * The stepping code is static and also serves sound-effect handles, with the handle's category
 * deciding whose volume applies and how a fade-out ends.
 */
#include "Audio/MusicMgr.h"

#include "Application/CommandMgr.h"
#include "Application/ConfigurationMgr.h"
#include "Audio/AudioVolume.h"
#include "Audio/SoundFXMgr.h"
#include "Audio/SoundMap.h"
#include "Foundation/Log.h"

namespace zr
{
namespace
{

// Indexed by MusicCueId, so the order must match the enum. The assertion below checks only the
// number of names, so two swapped names would still compile.
constexpr const char* kCueNames[] = {"MUSIC_INDOOR", "MUSIC_MORNING", "MUSIC_EVENING", "MUSIC_NIGHT"};
static_assert(sizeof(kCueNames) / sizeof(kCueNames[0]) == MUSIC_COUNT);

// The volume a handle fades towards, or the priority its voice starts with: the music
// manager's for music, else the effects manager's.
template <typename Music, typename Effects>
int ManagerValue(const AudioResourceHandle& handle, Music music, Effects effects)
{
    if (handle.category == AudioResourceHandle::kCategoryMusic)
    {
        const MusicMgr* mgr = MusicMgr::Instance();
        // With no manager to ask, the value falls back to full, 255.
        return mgr != nullptr ? (mgr->*music)() : 255;
    }
    const SoundFXMgr* mgr = SoundFXMgr::Instance();
    return mgr != nullptr ? (mgr->*effects)() : 255;
}

int ManagerVolume(const AudioResourceHandle& handle)
{
    return ManagerValue(handle, &MusicMgr::GetVolume, &SoundFXMgr::GetVolume);
}

int ManagerPriority(const AudioResourceHandle& handle)
{
    return ManagerValue(handle, &MusicMgr::GetPriority, &SoundFXMgr::GetPriority);
}

// How much of the fade is still to go, 0..1. A fade of no length has nothing left.
float Left(const AudioResourceHandle& handle)
{
    // Written as a negated comparison so that a NaN duration also counts as no fade, and the
    // division below never sees zero.
    if (!(handle.fadeDuration > 0.0f))
        return 0.0f;
    // With 0.75 s left of a 3 s fade this is 0.25. The clamp keeps the resulting volume between 0
    // and the manager's value.
    const float left = handle.fadeRemaining / handle.fadeDuration;
    return left < 0.0f ? 0.0f : (left > 1.0f ? 1.0f : left);
}

} // namespace

const char* GetMusicCueName(int id)
{
    return id >= 0 && id < MUSIC_COUNT ? kCueNames[id] : nullptr;
}

MusicMgr::MusicMgr()
{
    if (CommandMgr* commands = CommandMgr::Instance())
        commands->RegisterCommand("Snd_SetMusicVolume", &MusicMgr::CmdSetMusicVolume);
    // The handles are filled before the volume is set, because SetMusicVolume skips empty ones.
    InitializeHandles();
    ConfigurationMgr* config = ConfigurationMgr::Instance();
    SetMusicVolume(VolumeFromSetting(config != nullptr ? config->MusicVolume().value : 0.05f));
}

MusicMgr::~MusicMgr() = default;

void MusicMgr::InitializeHandles()
{
    static const SoundMapLayout layout{kMapFile,
                                       kFolder,
                                       kCueNames,
                                       kCueCount,
                                       AudioResource::kStream,
                                       "static",
                                       AudioResource::kStatic,
                                       AudioResourceHandle::kCategoryMusic,
                                       "MusicMgr::InitializeHandles - Could not load music file: "};
    // The array goes in as a bare pointer, so the count in the layout has to equal the size of
    // handles_.
    LoadSoundMap(layout, nameTable_, handles_.data());
}

void MusicMgr::SetMusicVolume(int volume)
{
    // Clamped before the narrowing cast: 300 becomes 255, where the cast alone would wrap it to
    // 44. The value is stored even without an audio manager, since the fade steps read it later.
    volume_ = static_cast<unsigned char>(volume < 0 ? 0 : (volume > 255 ? 255 : volume));
    AudioMgr* audio = AudioMgr::Instance();
    if (audio == nullptr)
        return;
    // Walks all live handles, so music handles held outside this manager are reached too. A fade
    // in progress is overwritten here and worked out again from the new volume on its next step.
    for (AudioResourceHandle* handle : TAutoList<AudioResourceHandle>::Instances())
        if (handle->category == AudioResourceHandle::kCategoryMusic && !handle->IsEmpty())
            audio->SetVolume(*handle, volume_);
}

void MusicMgr::Update(float dt)
{
    UpdateFades(handles_.data(), handles_.size(), dt);
}

void MusicMgr::UpdateFades(AudioResourceHandle* handles, std::size_t count, float dt)
{
    for (std::size_t i = 0; i < count; ++i)
    {
        AudioResourceHandle& handle = handles[i];
        if (!handle.fadeActive)
            continue;
        handle.fadeRemaining -= dt;
        // On expiry the remaining time becomes exactly 0 and the flag is cleared before the step
        // below runs. That last step therefore sees nothing left: a fade-in lands on the full
        // volume and a fade-out knows it must end the voice.
        if (!(handle.fadeRemaining > kFadeEndSlack))
        {
            handle.fadeRemaining = 0.0f;
            handle.fadeActive = false;
        }
        if (handle.fadeMode == AudioResourceHandle::kFadeIn)
            FadeInStep(handle);
        else if (handle.fadeMode == AudioResourceHandle::kFadeOut)
            FadeOutStep(handle);
    }
}

void MusicMgr::FadeInStep(AudioResourceHandle& handle)
{
    AudioMgr* audio = AudioMgr::Instance();
    if (handle.IsEmpty() || audio == nullptr)
        return;
    // Runs once per armed fade-in, and clearing the flag keeps later steps from sending the play
    // command again. An early return above leaves it set.
    if (handle.startPending)
    {
        audio->Control(handle, kAudioPlay); // resumes a paused voice, else starts one
        audio->SetVolume(handle, 255);
        // A new voice starts at the default priority, below every effect's: when the voices run
        // out the music would be the first one taken.
        audio->SetPriority(handle, ManagerPriority(handle));
        handle.startPending = false;
    }
    // With 2.25 s left of 3 s and a manager volume of 200 this gives (1 - 0.75) × 200 = 50. The
    // manager is asked on each step, so a volume change in mid-fade is followed.
    audio->SetVolume(handle,
                     static_cast<int>((1.0f - Left(handle)) * static_cast<float>(ManagerVolume(handle))));
}

void MusicMgr::FadeOutStep(AudioResourceHandle& handle)
{
    AudioMgr* audio = AudioMgr::Instance();
    if (handle.IsEmpty() || audio == nullptr)
        return;
    // A cleared fadeActive is how UpdateFades marks the last step, so calling this on a handle
    // with no active fade ends its voice at once.
    if (!handle.fadeActive)
    {
        const bool music = handle.category == AudioResourceHandle::kCategoryMusic;
        audio->Control(handle, music ? kAudioPause : kAudioStop);
        audio->SetVolume(handle, 0);
    }
    audio->SetVolume(handle, static_cast<int>(Left(handle) * static_cast<float>(ManagerVolume(handle))));
}

void MusicMgr::CmdSetMusicVolume(const std::list<QF::String>& args)
{
    MusicMgr* self = Instance();
    if (self == nullptr || args.size() != 1)
        return;
    // Exactly one argument is required; any other number leaves both the volume and the setting
    // untouched.
    const int value = VolumeFromArgument(args.front());
    QF::LogLine(QF::kLogSound, QF::kLogInfo) << "Setting music volume to " << value;
    self->SetMusicVolume(value);
    if (ConfigurationMgr* config = ConfigurationMgr::Instance())
        config->MusicVolume().value = SettingFromVolume(value);
}

} // namespace zr
