#include "Audio/AudioResourceHandle.h"

#include "Audio/AudioMgr.h"

#include <algorithm>

namespace zr
{

AudioResourceHandle::AudioResourceHandle(const AudioResourceHandle& other)
    : Handle<AudioResource>(), TAutoList<AudioResourceHandle>(other)
{
    *this = other;
}

AudioResourceHandle& AudioResourceHandle::operator=(const AudioResourceHandle& other)
{
    if (this == &other)
        return *this;
    // Counted before letting go, so handing a handle the sound it already holds alone keeps it.
    AudioResource* incoming = other.object_;
    if (incoming != nullptr)
        incoming->AddRef();
    LetGo();
    object_ = incoming;
    channel = kNoChannel;
    category = other.category;
    groupKey1 = other.groupKey1;
    groupKey2 = other.groupKey2;
    fadeMode = other.fadeMode;
    fadeDuration = other.fadeDuration;
    fadeRemaining = other.fadeRemaining;
    fadeActive = other.fadeActive;
    startPending = other.startPending;
    return *this;
}

AudioResourceHandle::~AudioResourceHandle()
{
    LetGo();
    ClearFields();
}

void AudioResourceHandle::Load(const AudioResource& descriptor)
{
    LetGo();
    ClearFields();
    if (AudioMgr* mgr = AudioMgr::Instance())
        *this = mgr->LoadResource(descriptor);
}

void AudioResourceHandle::Reset()
{
    LetGo();
}

void AudioResourceHandle::StartFade(int mode, float seconds)
{
    // A fade turned round before its end goes on from the level it reached: the sound is still
    // playing, and starting it again would jump the level and, for a stream, the music back to
    // its opening.
    const bool turned = fadeActive && (fadeMode == kFadeIn || fadeMode == kFadeOut) &&
                        (mode == kFadeIn || mode == kFadeOut) && mode != fadeMode;
    float left = 1.0f;
    if (turned && fadeDuration > 0.0f)
        left = std::clamp(fadeRemaining / fadeDuration, 0.0f, 1.0f);
    else if (turned)
        left = 0.0f;
    const bool sounding = turned && !(fadeMode == kFadeIn && startPending);
    fadeMode = mode;
    fadeDuration = seconds;
    fadeRemaining = turned ? (1.0f - left) * seconds : seconds;
    fadeActive = true;
    startPending = !(sounding && mode == kFadeIn);
}

void AudioResourceHandle::Attach(AudioResource* resource)
{
    if (resource != nullptr)
        resource->AddRef();
    LetGo();
    object_ = resource;
}

void AudioResourceHandle::OnLastReference()
{
    if (AudioMgr* mgr = AudioMgr::Instance())
        mgr->ResetHandle(*this);
}

void AudioResourceHandle::LetGo()
{
    const AudioResource* resource = object_;
    if (resource == nullptr)
        return;
    // This handle is the only one that knows its voice: a loop left running would sound until
    // the sample is freed, with nobody able to stop it.
    if (resource->looping && resource->kind == AudioResource::kStatic && channel != kNoChannel)
        if (AudioMgr* mgr = AudioMgr::Instance())
            mgr->Control(*this, kAudioStop);
    ReleaseObject();
}

void AudioResourceHandle::ClearFields()
{
    channel = kNoChannel;
    category = kCategoryNone;
    groupKey1 = 0;
    groupKey2 = 0;
    fadeMode = kFadeNone;
    fadeDuration = 0.0f;
    fadeRemaining = 0.0f;
    fadeActive = false;
    startPending = true;
}

} // namespace zr
