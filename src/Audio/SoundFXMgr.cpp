/*
 * Plays sound effects by index through the current audio manager, scaling the requested volume and
 * priority by the manager's own. Construction loads the effect map into the handles and then
 * applies the configured volume. A play request checks that the index has a sound, sends the
 * command to that effect's stored handle and then sets the voice's properties. Fades are handed to
 * the music manager's static stepping code, which comes back here for the volume of these handles.
 */
#include "Audio/SoundFXMgr.h"

#include "Application/CommandMgr.h"
#include "Application/ConfigurationMgr.h"
#include "Audio/AudioVolume.h"
#include "Audio/MusicMgr.h"
#include "Audio/SoundMap.h"
#include "Foundation/Log.h"

namespace zr
{
namespace
{

// Expands the shared list with each name turned into a string, so entry 25 is "SFX_FIRE_STRONG",
// matching the enumerator of that value.
constexpr const char* kEffectNames[] = {
#define GLIMRA_SOUND_EFFECT_NAME(name) #name,
    GLIMRA_SOUND_EFFECTS(GLIMRA_SOUND_EFFECT_NAME)
#undef GLIMRA_SOUND_EFFECT_NAME
};
static_assert(sizeof(kEffectNames) / sizeof(kEffectNames[0]) == SFX_COUNT);

// v / 255 of the manager's value; -1 is the manager's value itself.
int Scaled(short value, unsigned char managerValue)
{
    if (value == -1)
        return managerValue;
    // A value of 128 against a manager value of 200 gives 100.39, cut to 100. Nothing is clamped
    // here, so callers keep the value within 0..255.
    return static_cast<int>(static_cast<float>(value) * (1.0f / 255.0f) * static_cast<float>(managerValue));
}

} // namespace

const char* GetSoundEffectName(int id)
{
    return id >= 0 && id < SFX_COUNT ? kEffectNames[id] : nullptr;
}

SoundFXMgr::SoundFXMgr()
{
    if (CommandMgr* commands = CommandMgr::Instance())
        commands->RegisterCommand("Snd_SetEffectsVolume", &SoundFXMgr::CmdSetEffectsVolume);
    InitializeHandles();
    ConfigurationMgr* config = ConfigurationMgr::Instance();
    // Without a configuration the effects start at full volume, unlike the music, which falls back
    // to 0.05.
    SetEffectsVolume(VolumeFromSetting(config != nullptr ? config->SFXVolume().value : 1.0f));
}

SoundFXMgr::~SoundFXMgr() = default;

void SoundFXMgr::InitializeHandles()
{
    static const SoundMapLayout layout{kMapFile,
                                       kFolder,
                                       kEffectNames,
                                       kEffectCount,
                                       AudioResource::kStatic,
                                       "streaming",
                                       AudioResource::kStream,
                                       AudioResourceHandle::kCategorySoundFX,
                                       "SoundFXMgr::InitializeHandles - Could not load soundFX file: "};
    LoadSoundMap(layout, nameTable_, handles_.data());
}

bool SoundFXMgr::HasSound(int index) const
{
    // The range test must come first, because GetHandle indexes the array unchecked and -1 would
    // turn into a huge unsigned index.
    return index >= 0 && index < kEffectCount && !GetHandle(index).IsEmpty();
}

void SoundFXMgr::Play(int index, int command, const AudioMgr::Vector* position,
                      const AudioMgr::Vector* velocity, short volume, short priority)
{
    AudioMgr* audio = AudioMgr::Instance();
    if (!HasSound(index) || audio == nullptr)
        return;
    AudioResourceHandle& handle = GetHandle(index);
    // The command goes first so that a voice it starts receives the volume, priority and position
    // set below.
    audio->Control(handle, command);
    audio->SetVolume(handle, Scaled(volume, volume_));
    audio->SetPriority(handle, Scaled(priority, priority_));
    audio->Set3DAttributes(handle, position, velocity);
}

void SoundFXMgr::PlayChecked(int index, short volume, short priority)
{
    // Repeats the test Play makes, because Play returns silently. A missing audio manager is still
    // not logged.
    if (!HasSound(index))
    {
        QF::LogLine(QF::kLogSound, QF::kLogWarning) << "Tried to play a sound with an invalid handle.";
        return;
    }
    Play(index, kAudioPlay, nullptr, nullptr, volume, priority);
}

void SoundFXMgr::SetEffectsVolume(int volume)
{
    volume_ = static_cast<unsigned char>(volume < 0 ? 0 : (volume > 255 ? 255 : volume));
    AudioMgr* audio = AudioMgr::Instance();
    if (audio == nullptr)
        return;
    // Covers handles copied out of this manager as well as its own, because the walk goes over all
    // live handles and picks by category.
    for (AudioResourceHandle* handle : TAutoList<AudioResourceHandle>::Instances())
        if (handle->category == AudioResourceHandle::kCategorySoundFX && !handle->IsEmpty())
            audio->SetVolume(*handle, volume_);
}

void SoundFXMgr::UpdateFades(float dt)
{
    // The stepping code is static, so effect fades advance even when no music manager exists.
    MusicMgr::UpdateFades(handles_.data(), handles_.size(), dt);
}

void SoundFXMgr::CmdSetEffectsVolume(const std::list<QF::String>& args)
{
    SoundFXMgr* self = Instance();
    if (self == nullptr || args.size() != 1)
        return;
    const int value = VolumeFromArgument(args.front());
    QF::LogLine(QF::kLogSound, QF::kLogInfo) << "Setting sound effect volume to " << value;
    self->SetEffectsVolume(value);
    if (ConfigurationMgr* config = ConfigurationMgr::Instance())
        config->SFXVolume().value = SettingFromVolume(value);
    // Played after the new volume is stored, so it is heard at the level just chosen; -1 asks for
    // the manager's own volume and priority.
    self->PlayChecked(SFX_VOLUME, -1, -1);
}

} // namespace zr
