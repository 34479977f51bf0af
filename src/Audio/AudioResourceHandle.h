#pragma once
// What users hold of a sound. Besides the counted pointer a handle remembers the voice of its own
// last play (copies never share it, so each copy steers its own voice), a category and two group
// keys for the audio manager's group operations, and the fade state the fade update works on.
// Every live handle is on one program-wide list, oldest first, which the group operations walk.
#include "Audio/AudioResource.h"
#include "Foundation/AutoList.h"
#include "Foundation/CountedHandle.h"

namespace zr
{

class AudioMgr;

// The generic Assign of the base moves only the sound; operator= is what the audio code uses.
class AudioResourceHandle : public Handle<AudioResource>, public TAutoList<AudioResourceHandle>
{
public:
    static constexpr int kNoChannel = -1;

    // Categories.
    static constexpr int kCategoryNone = 0;
    static constexpr int kCategorySoundFX = 1;
    static constexpr int kCategoryMusic = 2;

    // Fade modes.
    static constexpr int kFadeNone = 0;
    static constexpr int kFadeIn = 1;
    static constexpr int kFadeOut = 2;

    AudioResourceHandle() = default;
    // Starts with a cleared fade, then takes everything else as operator= does.
    AudioResourceHandle(const AudioResourceHandle& other);
    // Holds `other`'s sound (counted) and copies its category, keys and fade state; the voice is
    // not copied. An empty source leaves this handle empty. Assigning a handle to itself changes
    // nothing.
    AudioResourceHandle& operator=(const AudioResourceHandle& other);
    ~AudioResourceHandle() override;

    // Lets go of the held sound, clears channel, category, keys and fade, then holds what the
    // audio manager loads for the descriptor (empty when there is no manager or the load fails).
    void Load(const AudioResource& descriptor);
    // Lets go of the held sound; the fields stay.
    void Reset();

    bool IsEmpty() const { return object_ == nullptr; }
    explicit operator bool() const { return object_ != nullptr; }

    // Arms a fade for the fade update: mode, length and time left, active, start pending. One
    // that turns an unfinished fade round starts at the level reached, on the voice that plays.
    void StartFade(int mode, float seconds);

    // Managers hand out a new handle on a cached sound through this (counted).
    void Attach(AudioResource* resource);

    int channel = kNoChannel;
    int category = kCategoryNone;
    int groupKey1 = 0;
    int groupKey2 = 0;
    int fadeMode = kFadeNone;
    float fadeDuration = 0.0f;
    float fadeRemaining = 0.0f;
    bool fadeActive = false;
    bool startPending = true; // a fade-in must start playback first

protected:
    // The count reached 0: the audio manager drops the cached sound.
    void OnLastReference() override;

private:
    void LetGo();
    void ClearFields();
};

} // namespace zr
