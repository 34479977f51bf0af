/*
 * Plays sounds through the platform audio layer and keeps one cached entry per distinct
 * descriptor, in a separate set for each kind. A load finds or creates the entry and returns a
 * counted handle on it; playing that handle stores the voice number in the handle, and later
 * pause, volume and 3D calls act on that number. When the last handle lets go, ResetHandle leads
 * back to the release methods, which erase the entry and with it the platform object. Group
 * operations walk the list of live handles and send each match through the same per-handle calls.
 */
#include "Audio/FModAudioMgr.h"

#include "Application/ConfigurationMgr.h"

#include <vector>

namespace zr
{
namespace
{

constexpr int kAllVoices = plat::kAudioAllVoices;

// Only is3D == 1 sets the 3D flag. A descriptor with is3D 2 therefore loads with the same flags as
// one with 0, yet gets a cache entry of its own because Compare tells them apart.
unsigned LoadFlags(const AudioResource& descriptor)
{
    unsigned flags = 0;
    if (descriptor.Is3D())
        flags |= plat::kAudio3D;
    if (descriptor.looping)
        flags |= plat::kAudioLoop;
    return flags;
}

// Needs a non-empty handle on a static sound. The cast is unchecked and relies on LoadStatic
// having put an FModStaticResource into the entry.
plat::AudioSample* SampleOf(const AudioResourceHandle& handle)
{
    return static_cast<FModStaticResource*>(handle.Get()->GetBackEnd())->GetSample();
}

// The same precondition for streams: the entry must come from LoadStream.
plat::AudioStream* StreamOf(const AudioResourceHandle& handle)
{
    return static_cast<FModStreamingResource*>(handle.Get()->GetBackEnd())->GetStream();
}

} // namespace

// The back end owns the sample, so erasing the cache entry is what frees it.
FModStaticResource::~FModStaticResource()
{
    plat::AudioFreeSample(sample_);
}

FModStreamingResource::~FModStreamingResource()
{
    plat::AudioStopStream(stream_);
    plat::AudioCloseStream(stream_);
}

FModAudioMgr::FModAudioMgr()
{
    Init();
}

FModAudioMgr::~FModAudioMgr()
{
    // Must come before Close: emptying the handles sends their stops and erases their entries,
    // which frees samples and closes streams while the sound system is still open. The handles get
    // back here through AudioMgr::Instance(), which still names this object during its destructor.
    StopByKind(AudioResource::kAnyKind);
    Close();
    if (ConfigurationMgr* config = ConfigurationMgr::Instance())
        config->DerivedImplementation().SetValue("fMod");
    // Handles are all empty now, so nothing points into the caches any more.
    statics_.clear();
    streams_.clear();
    reserved_.clear();
}

std::string FModAudioMgr::GetName() const
{
    return "fMod 3.70 API Wrapper";
}

std::string FModAudioMgr::GetDescription() const
{
    return "This wraps the fMod 3.70 API to create a custom audio engine.";
}

bool FModAudioMgr::Init()
{
    // On failure none of the defaults below are applied.
    if (!plat::AudioInit(kMixRate, kVoices))
        return false;
    plat::AudioSetVolume(kAllVoices, 255);
    // The platform mixes every voice in software, so there is no hardware voice count to ask for.
    plat::AudioSetMinMaxDistance(kAllVoices, kMinDistance, kMaxDistance);
    plat::AudioSetRolloffFactor(kStartRolloff);
    plat::AudioSetDistanceFactor(1.0f);
    return true;
}

void FModAudioMgr::Close()
{
    plat::AudioClose();
}

// Null for a kind without a set, which includes kAnyKind; callers must test for it.
const FModAudioMgr::ResourceSet* FModAudioMgr::SetOfKind(int kind) const
{
    switch (kind)
    {
    case AudioResource::kStatic:
        return &statics_;
    case AudioResource::kStream:
        return &streams_;
    case AudioResource::kReserved:
        return &reserved_;
    default:
        return nullptr;
    }
}

FModAudioMgr::ResourceSet* FModAudioMgr::SetOfKind(int kind)
{
    // The lookup is written once, in the const overload. Casting the const away is well defined
    // because this object is not const here.
    return const_cast<ResourceSet*>(static_cast<const FModAudioMgr*>(this)->SetOfKind(kind));
}

std::size_t FModAudioMgr::GetCachedCount(int kind) const
{
    const ResourceSet* set = SetOfKind(kind);
    return set != nullptr ? set->size() : 0;
}

// Attach takes the count of a new entry from 0 to 1. If the return copies the handle, the copy is
// counted before the local one lets go, so the entry cannot be dropped on the way out.
AudioResourceHandle FModAudioMgr::HandleOn(AudioResource* entry)
{
    AudioResourceHandle handle;
    handle.Attach(entry);
    return handle;
}

AudioResourceHandle FModAudioMgr::LoadResource(const AudioResource& descriptor)
{
    switch (descriptor.kind)
    {
    case AudioResource::kStatic:
        return LoadStatic(descriptor);
    case AudioResource::kStream:
        return LoadStream(descriptor);
    case AudioResource::kReserved:
        return LoadReserved(descriptor);
    default:
        return AudioResourceHandle();
    }
}

bool FModAudioMgr::IsLoaded(const AudioResource& descriptor) const
{
    // Looks only in the set of the descriptor's own kind, so a file cached as a stream does not
    // count as loaded when asked for as static.
    const ResourceSet* set = SetOfKind(descriptor.kind);
    return set != nullptr && set->find(descriptor) != set->end();
}

AudioResourceHandle FModAudioMgr::LoadStatic(const AudioResource& descriptor)
{
    auto it = statics_.find(descriptor);
    if (it == statics_.end())
    {
        plat::AudioSample* sample = plat::AudioLoadSample(descriptor.fileName, LoadFlags(descriptor));
        // Nothing is cached on failure, so the next load of the same descriptor tries the file
        // again.
        if (sample == nullptr)
            return AudioResourceHandle();
        it = statics_
                 .insert(std::make_unique<AudioResource>(descriptor,
                                                         std::make_unique<FModStaticResource>(sample)))
                 .first;
    }
    // A hit and a fresh load end alike: the handle has no voice yet, and a kAudioPlay command has
    // to start one.
    return HandleOn(it->get());
}

AudioResourceHandle FModAudioMgr::LoadStream(const AudioResource& descriptor)
{
    // Handles with equal descriptors share one platform stream, hence one playing position; static
    // samples instead get a voice per play.
    auto it = streams_.find(descriptor);
    if (it == streams_.end())
    {
        // The stream's end needs no notice: the platform loops or ends the stream by itself.
        plat::AudioStream* stream = plat::AudioOpenStream(descriptor.fileName, LoadFlags(descriptor));
        if (stream == nullptr)
            return AudioResourceHandle();
        it = streams_
                 .insert(std::make_unique<AudioResource>(descriptor,
                                                         std::make_unique<FModStreamingResource>(stream)))
                 .first;
    }
    return HandleOn(it->get());
}

// Reserved sounds always load as an empty handle, which the per-handle operations then ignore.
AudioResourceHandle FModAudioMgr::LoadReserved(const AudioResource&)
{
    return AudioResourceHandle();
}

void FModAudioMgr::ReleaseResource(const AudioResource& descriptor)
{
    switch (descriptor.kind)
    {
    case AudioResource::kStatic:
        ReleaseStatic(descriptor);
        break;
    case AudioResource::kStream:
        ReleaseStream(descriptor);
        break;
    case AudioResource::kReserved:
        ReleaseReserved(descriptor);
        break;
    default:
        break;
    }
}

// When the call comes from ResetHandle, the descriptor is the cached entry itself. It is gone once
// erase returns, so nothing may read it after that.
void FModAudioMgr::ReleaseStatic(const AudioResource& descriptor)
{
    auto it = statics_.find(descriptor);
    // An entry that handles still hold stays: they would be left pointing at freed memory.
    if (it != statics_.end() && (*it)->GetRefCount() <= 0)
        statics_.erase(it);
}

void FModAudioMgr::ReleaseStream(const AudioResource& descriptor)
{
    auto it = streams_.find(descriptor);
    // The same guard as for static sounds; erasing the entry stops the stream and then closes it.
    if (it != streams_.end() && (*it)->GetRefCount() <= 0)
        streams_.erase(it);
}

void FModAudioMgr::ReleaseReserved(const AudioResource&) {}

void FModAudioMgr::ResetHandle(AudioResourceHandle& handle)
{
    // Reached from the handle's OnLastReference when the count is 0, which lets the release below
    // pass its count test. With other holders left, the entry would stay and only this handle's
    // voice number would be forgotten.
    handle.channel = AudioResourceHandle::kNoChannel;
    if (AudioResource* resource = handle.Get())
        ReleaseResource(*resource); // may delete it; the handle drops the pointer right after
}

void FModAudioMgr::Control(AudioResourceHandle& handle, int command)
{
    if (handle.IsEmpty())
        return;
    switch (handle->kind)
    {
    case AudioResource::kStatic:
        ControlStatic(handle, command);
        break;
    case AudioResource::kStream:
        ControlStream(handle, command);
        break;
    case AudioResource::kReserved:
        ControlReserved(handle, command);
        break;
    default:
        break;
    }
}

namespace
{

// Static samples and streams take the same commands; they differ only in how a voice starts
// and in what stop means (a stream stops for every handle that shares it).
template <typename Start, typename Stop>
void ControlVoice(AudioResourceHandle& handle, int command, Start start, Stop stop)
{
    if (handle.IsEmpty())
        return;
    switch (command)
    {
    case kAudioPlay:
        // Play on a paused voice continues it and returns, so no second voice is started and the
        // sound keeps its place.
        if (plat::AudioGetPaused(handle.channel))
        {
            plat::AudioSetPaused(handle.channel, false);
            return;
        }
        // The new number replaces the one from an earlier play, so later commands through this
        // handle steer the newest voice only.
        handle.channel = start();
        if (plat::AudioGetPaused(handle.channel))
            plat::AudioSetPaused(handle.channel, false);
        break;
    case kAudioPause:
        plat::AudioSetPaused(handle.channel, true);
        break;
    case kAudioResume:
        plat::AudioSetPaused(handle.channel, false);
        break;
    case kAudioStop:
        // Stopping leaves handle.channel as it was; ResetHandle and the handle's own methods are
        // what clear it.
        stop();
        break;
    default:
        break;
    }
}

} // namespace

void FModAudioMgr::ControlStatic(AudioResourceHandle& handle, int command)
{
    // Stop goes to this handle's voice, so other handles playing the same sample keep sounding.
    ControlVoice(
        handle, command, [&] { return plat::AudioPlaySample(SampleOf(handle)); },
        [&] { plat::AudioStopVoice(handle.channel); });
}

void FModAudioMgr::ControlStream(AudioResourceHandle& handle, int command)
{
    // Stop goes to the stream rather than the voice, so it works even from a copied handle whose
    // channel is still kNoChannel.
    ControlVoice(
        handle, command, [&] { return plat::AudioPlayStream(StreamOf(handle)); },
        [&] { plat::AudioStopStream(StreamOf(handle)); });
}

void FModAudioMgr::ControlReserved(AudioResourceHandle&, int) {}

void FModAudioMgr::SetVolume(AudioResourceHandle& handle, int volume)
{
    // Masking wraps instead of clamping: 256 becomes 0 and 300 becomes 44, so callers must bring
    // the value into 0..255 first. The handle does not store the volume; it applies to the current
    // voice alone.
    if (!handle.IsEmpty())
        plat::AudioSetVolume(handle.channel, volume & 0xFF);
}

void FModAudioMgr::SetPriority(AudioResourceHandle& handle, int priority)
{
    if (!handle.IsEmpty())
        plat::AudioSetPriority(handle.channel, priority & 0xFF);
}

void FModAudioMgr::Set3DAttributes(AudioResourceHandle& handle, const Vector* position,
                                   const Vector* velocity)
{
    if (!handle.IsEmpty())
        plat::AudioSetVoice3D(handle.channel, position, velocity);
}

void FModAudioMgr::Update(const Vector* position, const Vector* velocity, const Vector& forward,
                          const Vector& top)
{
    plat::AudioSetListener(position, velocity, forward, top);
    plat::AudioUpdate();
}

void FModAudioMgr::SetFrequencyScale(float scale)
{
    // Sets an absolute frequency derived from the mix rate, not a factor on the current one:
    // calling this twice with 0.5 gives half the mix rate, not a quarter.
    plat::AudioSetFrequency(kAllVoices, static_cast<int>(scale * static_cast<float>(kMixRate)));
}

void FModAudioMgr::SetRolloffFactor(float rolloff)
{
    plat::AudioSetRolloffFactor(rolloff);
}

template <typename Match>
void FModAudioMgr::ControlMatching(Match match, int command, short volume, short priority)
{
    for (AudioResourceHandle* handle : TAutoList<AudioResourceHandle>::Instances())
    {
        // The empty test has to come first, because the kind matchers read through the held sound.
        if (handle->IsEmpty() || !match(*handle))
            continue;
        // The command runs before volume and priority because a play may give the handle a new
        // voice, and the two settings must reach that one.
        if (command != kAudioNoCommand)
            Control(*handle, command);
        if (volume != -1)
            SetVolume(*handle, volume);
        if (priority != -1)
            SetPriority(*handle, priority);
    }
}

template <typename Match> void FModAudioMgr::StopMatching(Match match)
{
    for (AudioResourceHandle* handle : TAutoList<AudioResourceHandle>::Instances())
    {
        if (handle->IsEmpty() || !match(*handle))
            continue;
        // Stop needs the sound the handle still holds, so it precedes Reset. Reset by itself stops
        // only looping static voices; a one-shot would play on while other handles keep its sample
        // cached.
        Control(*handle, kAudioStop);
        // Empties the handle without destroying it, so it stays on the list being walked. If it
        // was the last holder, the cached entry goes too.
        handle->Reset();
    }
}

void FModAudioMgr::ControlByKind(int kind, int command, short volume, short priority)
{
    ControlMatching([kind](const AudioResourceHandle& h)
                    { return kind == AudioResource::kAnyKind || h->kind == kind; },
                    command, volume, priority);
}

void FModAudioMgr::ControlByGroup1(int key, int command, short volume, short priority)
{
    // Handles start with key 0, so key 0 also matches every non-empty handle that was never given
    // a group.
    ControlMatching([key](const AudioResourceHandle& h) { return h.groupKey1 == key; }, command, volume,
                    priority);
}

void FModAudioMgr::ControlByGroup2(int key, int command, short volume, short priority)
{
    ControlMatching([key](const AudioResourceHandle& h) { return h.groupKey2 == key; }, command, volume,
                    priority);
}

void FModAudioMgr::ControlByCategory(int category, int command, short volume, short priority)
{
    // Likewise, kCategoryNone selects the handles without a category.
    ControlMatching([category](const AudioResourceHandle& h) { return h.category == category; }, command,
                    volume, priority);
}

void FModAudioMgr::StopByKind(int kind)
{
    // With kAnyKind this empties every live handle, which the destructor relies on.
    StopMatching([kind](const AudioResourceHandle& h)
                 { return kind == AudioResource::kAnyKind || h->kind == kind; });
}

void FModAudioMgr::StopByGroup1(int key)
{
    StopMatching([key](const AudioResourceHandle& h) { return h.groupKey1 == key; });
}

void FModAudioMgr::StopByGroup2(int key)
{
    StopMatching([key](const AudioResourceHandle& h) { return h.groupKey2 == key; });
}

void FModAudioMgr::PurgeResource(const AudioResource& descriptor)
{
    // A copy: the handles may drop the cached entry the caller passed in.
    const AudioResource key(descriptor);
    // Equality covers the flags and kind as well as the name, so purging a non-looping sound
    // leaves the looping version of the same file playing.
    StopMatching([&key](const AudioResourceHandle& h) { return *h.Get() == key; });
}

} // namespace zr
