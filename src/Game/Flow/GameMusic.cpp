/*
 * Works out where the ear is and which music belongs to the moment, then tells the audio managers.
 * The cue is chosen afresh each step from the active environment and compared with musicCue_,
 * which the game manager keeps between steps, so fades start on a change and not on every step.
 * Missing audio, music or effects managers are passed over, and the cue is still chosen.
 */
#include "Game/Flow/GameMusic.h"

#include "Audio/AudioMgr.h"
#include "Audio/MusicCueId.h"
#include "Audio/MusicMgr.h"
#include "Audio/SoundFXMgr.h"
#include "Game/Flow/GameMgr.h"
#include "Game/Objects/DataKind.h"
#include "Game/Objects/Object.h"
#include "Game/Objects/ObjectMgr.h"
#include "Game/Objects/ObjectTypeTable.h"
#include "Game/Objects/Time.h"

namespace VQ
{

int ChooseMusicCueByHour(unsigned hour)
{
    // Both ends count: 12 is still morning and 13 already evening. Hours 21 to 23 and 0 to 4 fail
    // both tests and fall through to night.
    if (hour >= 5 && hour <= 12)
        return MUSIC_MORNING;
    if (hour >= 13 && hour <= 20)
        return MUSIC_EVENING;
    return MUSIC_NIGHT;
}

int ChooseMusicCue(const OBJ::Object* environment)
{
    if (environment == nullptr)
        return MUSIC_NIGHT;
    if (environment->GetType() != OBJ::kTypeVillage)
        return MUSIC_INDOOR;
    const OBJ::Time* clock = environment->GetDataAs<OBJ::Time>(OBJ::kDataTime);
    // A village without a clock counts as hour 0, which gives the night cue.
    return ChooseMusicCueByHour(clock != nullptr ? clock->hour : 0u);
}

plat::Vec3 ListenerTop(const plat::Vec3& direction)
{
    const plat::Vec3 right = plat::Cross(direction, {0.0f, 1.0f, 0.0f});
    if (plat::Length(right) < 1.0e-6f)
        return {0.0f, 0.0f, 1.0f};
    // Looking along (0, 0, 1), right is (-1, 0, 0) and the result (0, 1, 0). Swapping the operands
    // would turn the listener upside down.
    return plat::Cross(plat::Normalize(right), direction);
}

void GameMgr::UpdateListenerAndMusic(float dt)
{
    zr::AudioMgr* audio = zr::AudioMgr::Instance();
    const zr::Camera& camera = GetActiveCamera();
    const plat::Vec3 top = ListenerTop(camera.direction);
    if (audio != nullptr)
    {
        const zr::AudioMgr::Vector eye{camera.eye.x, camera.eye.y, camera.eye.z};
        audio->Update(&eye, nullptr, {camera.direction.x, camera.direction.y, camera.direction.z},
                      {top.x, top.y, top.z});
    }
    zr::MusicMgr* music = zr::MusicMgr::Instance();
    if (music != nullptr)
        music->Update(dt);
    if (zr::SoundFXMgr* effects = zr::SoundFXMgr::Instance())
        effects->UpdateFades(dt);

    const OBJ::ObjectMgr* objects = OBJ::ObjectMgr::Instance();
    const OBJ::ObjectHandle environment =
        objects != nullptr ? objects->GetActiveEnvironment() : OBJ::ObjectHandle();
    const int previous = musicCue_;
    musicCue_ = ChooseMusicCue(environment.Get());
    if (musicCue_ != previous && music != nullptr)
    {
        // On the first step there is no old cue to fade out, and kNoMusicCue must not be used to
        // look up a handle.
        if (previous != kNoMusicCue)
            music->GetHandle(previous).StartFade(zr::AudioResourceHandle::kFadeOut, kMusicFadeSeconds);
        music->GetHandle(musicCue_).StartFade(zr::AudioResourceHandle::kFadeIn, kMusicFadeSeconds);
    }
    if (audio != nullptr)
        audio->SetRolloffFactor(kRolloffFactor);
}

} // namespace VQ
