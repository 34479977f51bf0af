#pragma once
// The engine's audio back end: one process-wide instance made by Create from the configured
// back-end name and reached through Instance(). All sound output goes through these operations.
//
//     zr::AudioMgr::Create();                      // start-up, after the display manager
//     zr::AudioMgr::Instance()->Update(&eye, nullptr, forward, top);
//     zr::AudioMgr::Release();                     // shutdown
#include "Audio/AudioResourceHandle.h"
#include "Foundation/Memory.h"
#include "Platform/Audio/Audio.h"

#include <string>

// The command of AudioMgr::Control and of the group operations.
enum AudioCommand : int
{
    kAudioPlay = 0, // or resume when paused
    kAudioPause = 1,
    kAudioResume = 2,
    kAudioStop = 3,
    kAudioNoCommand = 4, // group operations only: change volume / priority alone
};

namespace zr
{

class AudioMgr : public QF::PoolObject
{
public:
    // Positions in the sound system's frame: x, vertical, y of the world.
    using Vector = plat::AudioVector;

    // Reads "DerivedImplementation"; every name ("fMod", "DirectMusic", "OpenAL" or any other)
    // makes the FMOD-style back end, the only one there is. An existing instance loses one user
    // first (and is deleted at none); the new one has one user.
    static AudioMgr* Create();
    // One user fewer; at none the instance is deleted. Instance() still names it while its
    // destructor runs, so the handles it empties can reach it.
    static void Release();
    static AudioMgr* Instance() { return s_instance; }
    static int UserCount() { return s_count; }

    AudioMgr() = default;
    AudioMgr(const AudioMgr&) = delete;
    AudioMgr& operator=(const AudioMgr&) = delete;
    virtual ~AudioMgr() = default;

    virtual std::string GetName() const = 0;
    virtual std::string GetDescription() const = 0;
    // By kind: LoadStatic, LoadStream, LoadReserved; an empty handle for other kinds.
    virtual AudioResourceHandle LoadResource(const AudioResource& descriptor) = 0;
    virtual bool IsLoaded(const AudioResource& descriptor) const = 0;
    // Stops and empties every live handle on an equal sound.
    virtual void PurgeResource(const AudioResource& descriptor) = 0;
    // Per-handle operations; an empty handle is ignored. Volumes and priorities: low 8 bits.
    virtual void Control(AudioResourceHandle& handle, int command) = 0;
    virtual void SetVolume(AudioResourceHandle& handle, int volume) = 0;
    virtual void SetPriority(AudioResourceHandle& handle, int priority) = 0;
    // Either pointer may be null (that value stays).
    virtual void Set3DAttributes(AudioResourceHandle& handle, const Vector* position,
                                 const Vector* velocity) = 0;
    // Once per logic step: moves the listener, then applies the 3D changes.
    virtual void Update(const Vector* position, const Vector* velocity, const Vector& forward,
                        const Vector& top) = 0;
    virtual void SetFrequencyScale(float scale) = 0;
    virtual void SetRolloffFactor(float rolloff) = 0;
    // Group operations over the live handles, oldest first: the command unless kAudioNoCommand,
    // the volume and priority unless -1. Kind kAnyKind matches every non-empty handle.
    virtual void ControlByKind(int kind, int command, short volume, short priority) = 0;
    virtual void ControlByGroup1(int key, int command, short volume, short priority) = 0;
    virtual void ControlByGroup2(int key, int command, short volume, short priority) = 0;
    virtual void ControlByCategory(int category, int command, short volume, short priority) = 0;
    // Stop and empty every matching live handle.
    virtual void StopByKind(int kind) = 0;
    virtual void StopByGroup1(int key) = 0;
    virtual void StopByGroup2(int key) = 0;
    // Drops the cached sound equal to the descriptor, unless handles still hold it.
    virtual void ReleaseResource(const AudioResource& descriptor) = 0;
    // A handle's last reference went: forget its voice and drop the cached sound.
    virtual void ResetHandle(AudioResourceHandle& handle) = 0;
    virtual bool Init() = 0;
    virtual void Close() = 0;
    virtual AudioResourceHandle LoadStatic(const AudioResource& descriptor) = 0;
    virtual AudioResourceHandle LoadStream(const AudioResource& descriptor) = 0;
    virtual AudioResourceHandle LoadReserved(const AudioResource& descriptor) = 0;
    virtual void ReleaseStatic(const AudioResource& descriptor) = 0;
    virtual void ReleaseStream(const AudioResource& descriptor) = 0;
    virtual void ReleaseReserved(const AudioResource& descriptor) = 0;
    virtual void ControlStatic(AudioResourceHandle& handle, int command) = 0;
    virtual void ControlStream(AudioResourceHandle& handle, int command) = 0;
    virtual void ControlReserved(AudioResourceHandle& handle, int command) = 0;

private:
    static inline AudioMgr* s_instance = nullptr;
    static inline int s_count = 0;
};

} // namespace zr
