#pragma once
// The audio back end over the platform's sound layer, keeping the sound system's FMOD-style
// conventions: voices addressed by number (-1 none, all voices at once), volumes and priorities
// 0..255, one cache per kind of sound so each distinct descriptor is opened once.
#include "Audio/AudioMgr.h"

#include <memory>
#include <set>

namespace zr
{

// Back-end objects of the two loadable kinds; each frees its platform object.
class FModStaticResource : public AudioResourceBackEnd
{
public:
    explicit FModStaticResource(plat::AudioSample* sample) : sample_(sample) {}
    ~FModStaticResource() override;
    plat::AudioSample* GetSample() const { return sample_; }

private:
    plat::AudioSample* sample_;
};

class FModStreamingResource : public AudioResourceBackEnd
{
public:
    explicit FModStreamingResource(plat::AudioStream* stream) : stream_(stream) {}
    ~FModStreamingResource() override; // stops, then closes
    plat::AudioStream* GetStream() const { return stream_; }

private:
    plat::AudioStream* stream_;
};

class FModAudioMgr : public AudioMgr
{
public:
    static constexpr int kMixRate = 44100;
    static constexpr int kVoices = 128;
    static constexpr float kMinDistance = 4.0f;
    static constexpr float kMaxDistance = 1.0e9f;
    static constexpr float kStartRolloff = 2.5f;

    FModAudioMgr(); // empty caches, then Init (a failed start is silent: loads give empty handles)
    ~FModAudioMgr() override;

    std::string GetName() const override;
    std::string GetDescription() const override;
    AudioResourceHandle LoadResource(const AudioResource& descriptor) override;
    bool IsLoaded(const AudioResource& descriptor) const override;
    void PurgeResource(const AudioResource& descriptor) override;
    void Control(AudioResourceHandle& handle, int command) override;
    void SetVolume(AudioResourceHandle& handle, int volume) override;
    void SetPriority(AudioResourceHandle& handle, int priority) override;
    void Set3DAttributes(AudioResourceHandle& handle, const Vector* position,
                         const Vector* velocity) override;
    void Update(const Vector* position, const Vector* velocity, const Vector& forward,
                const Vector& top) override;
    void SetFrequencyScale(float scale) override;
    void SetRolloffFactor(float rolloff) override;
    void ControlByKind(int kind, int command, short volume, short priority) override;
    void ControlByGroup1(int key, int command, short volume, short priority) override;
    void ControlByGroup2(int key, int command, short volume, short priority) override;
    void ControlByCategory(int category, int command, short volume, short priority) override;
    void StopByKind(int kind) override;
    void StopByGroup1(int key) override;
    void StopByGroup2(int key) override;
    void ReleaseResource(const AudioResource& descriptor) override;
    void ResetHandle(AudioResourceHandle& handle) override;
    bool Init() override;
    void Close() override;
    AudioResourceHandle LoadStatic(const AudioResource& descriptor) override;
    AudioResourceHandle LoadStream(const AudioResource& descriptor) override;
    AudioResourceHandle LoadReserved(const AudioResource& descriptor) override;
    void ReleaseStatic(const AudioResource& descriptor) override;
    void ReleaseStream(const AudioResource& descriptor) override;
    void ReleaseReserved(const AudioResource& descriptor) override;
    void ControlStatic(AudioResourceHandle& handle, int command) override;
    void ControlStream(AudioResourceHandle& handle, int command) override;
    void ControlReserved(AudioResourceHandle& handle, int command) override;

    // Cached sounds of a kind (0 static, 1 stream, 2 reserved); 0 for other kinds.
    std::size_t GetCachedCount(int kind) const;

private:
    struct DescriptorLess
    {
        using is_transparent = void;
        static const AudioResource& Ref(const AudioResource& r) { return r; }
        static const AudioResource& Ref(const std::unique_ptr<AudioResource>& r) { return *r; }
        template <typename A, typename B> bool operator()(const A& a, const B& b) const
        {
            return AudioResource::Compare(Ref(a), Ref(b)) < 0;
        }
    };
    using ResourceSet = std::set<std::unique_ptr<AudioResource>, DescriptorLess>;

    const ResourceSet* SetOfKind(int kind) const;
    ResourceSet* SetOfKind(int kind);
    // Walks the live handles, oldest first, applying the group operation to the matches.
    template <typename Match> void ControlMatching(Match match, int command, short volume, short priority);
    template <typename Match> void StopMatching(Match match);
    // Returns a new counted handle on the cached entry.
    static AudioResourceHandle HandleOn(AudioResource* entry);

    ResourceSet statics_;
    ResourceSet streams_;
    ResourceSet reserved_; // no loader: stays empty
};

} // namespace zr
