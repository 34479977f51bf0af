/*
 * Plays samples and streamed files through a fixed pool of OpenAL sources. One System holds all
 * the state behind one mutex: public calls lock it, and the helpers expect it to be held already.
 * AudioInit has to come before any load. From then on a feeder thread keeps the stream queues
 * filled, except on the loopback output, where AudioRenderLoopback mixes and refills in turn. A
 * play call returns a handle that goes stale as soon as its voice is retired. AudioClose silences
 * samples and streams but leaves the objects for their callers to free.
 */
#include "Platform/Audio/Audio.h"

#include "Platform/Audio/SoundFile.h"
#include "Platform/System/Environment.h"
#include "Platform/System/Path.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <unordered_set>
#include <vector>

namespace plat
{

// Handed to the caller as a raw pointer and valid until AudioFreeSample, even across AudioClose.
// Several voices can play one sample at once, as they share its buffer.
class AudioSample
{
public:
    ALuint buffer = 0; // 0 once the mixer is closed
    int rate = 0;
    bool positional = false;
    bool loop = false;
    // On the null output nobody hears a sound, so it is decoded when first played, not at load.
    std::string pendingPath;
};

// Together 16384 frames, about 370 ms at 44.1 kHz, so the feeder can miss many of its 15 ms turns
// before a stream runs dry.
constexpr int kStreamBuffers = 4;
constexpr std::size_t kStreamBufferFrames = 4096; // ~93 ms at 44.1 kHz; four of them queued

// Plays on one voice at a time. Its voice index and that Voice's stream pointer refer to each
// other; AudioPlayStream sets both and Retire clears both.
class AudioStream
{
public:
    audio_detail::SoundFile file;
    bool positional = false;
    bool loop = false;
    // Set when the file is opened, so it stays 0 on the null output until the first play.
    ALenum format = 0;
    ALuint buffers[kStreamBuffers] = {};
    bool alive = false; // false once the mixer is closed
    int voice = -1;     // index of the voice playing it
    bool atEnd = false; // a non-looping file has been read to its end
    // Scratch space for FillBuffer, kept between calls so a refill need not allocate again.
    std::vector<std::int16_t> pcm;
    std::string pendingPath; // on the null output the file is opened when first played
};

namespace
{

// A handle has 10 bits of index below 21 bits of generation, 31 in all, which leaves the sign bit
// clear and caps the pool at 1024 voices.
constexpr int kIndexBits = 10;
constexpr int kMaxVoices = 1 << kIndexBits;
constexpr std::uint32_t kGenerationMask = (1u << 21) - 1; // keeps handles positive
constexpr int kRenderChunk = 1024;                        // loopback frames mixed between stream top-ups
constexpr int kDefaultPriority = 128;
// In world units per second, taking one unit as a metre until AudioSetDistanceFactor scales it.
constexpr float kSpeedOfSound = 343.3f;

// One OpenAL source and the sound it carries. The source stays from AudioInit to close, while the
// other fields change with each sound. A playing voice has either a sample or a stream, not both.
struct Voice
{
    ALuint source = 0;
    // Never 0, so the numbers 0 to 1023 match no voice.
    std::uint32_t generation = 1;
    bool live = false;
    bool paused = false;
    bool positional = false;
    AudioSample* sample = nullptr;
    AudioStream* stream = nullptr;
    int volume = 255;
    // When the pool is full, the lowest number gives way first.
    int priority = kDefaultPriority;
    // The rate asked for; divided by nativeRate, the file's own, it gives the pitch.
    int frequency = 0;
    int nativeRate = 0;
    // A stamp from playCounter rather than a time; a smaller one means an older sound.
    std::uint64_t started = 0;
};

struct System
{
    // Also covers the OpenAL calls, so the feeder and the callers never work on a source at the
    // same time.
    std::mutex mutex;
    // Survives AudioClose; it is read only when AudioInit runs.
    AudioOutput output = AudioOutput::FromEnvironment;
    bool running = false;
    // True only when the caller pulls the mix. The null output may use a loopback device too, but
    // then paced is set instead.
    bool loopback = false;
    bool silent = false; // the null output: mixes, but nobody hears it
    // The null output mixed on a loopback device by the feeder at the clock's pace: OpenAL's own
    // null driver mixes on a thread that sleeps a period at a time, and closing waited for it.
    bool paced = false;
    int mixRate = 0;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    // Found by name when a loopback device is opened; a normal device does without it.
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
    // Filled by AudioInit and not resized until close, so indexes and Voice pointers hold in
    // between.
    std::vector<Voice> voices;
    // Membership is the test for a usable pointer: calls ignore a sample that is not in here. The
    // streams below work the same way.
    std::unordered_set<AudioSample*> samples;
    std::unordered_set<AudioStream*> streams;
    std::uint64_t playCounter = 0;
    // These three are what a new voice starts with; AudioInit resets them.
    float minDistance = 1.0f;
    float maxDistance = 1.0e9f;
    float rolloff = 1.0f;

    std::thread feeder;
    std::condition_variable wake;
    bool stopFeeder = false;

    // A program that exits without AudioClose would otherwise destroy a running thread, which
    // aborts it. The device is left to the process's end.
    ~System()
    {
        if (!feeder.joinable())
            return;
        {
            // The lock ends with this block, before the join: the feeder needs the mutex to come
            // out of its wait, and would otherwise block for good.
            std::lock_guard<std::mutex> lock(mutex);
            stopFeeder = true;
        }
        wake.notify_all();
        feeder.join();
    }
};

System& Sys()
{
    static System system;
    return system;
}

int Clamp255(int value)
{
    return value < 0 ? 0 : (value > 255 ? 255 : value);
}

// The game's frame is left-handed, OpenAL's right-handed: mirror z.
void ToAL(const AudioVector& v, ALfloat out[3])
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
}

// Index 3 at generation 1 gives 1024 + 3 = 1027; Resolve takes it apart again with 1027 & 1023 = 3
// and 1027 >> 10 = 1.
AudioVoice MakeHandle(int index, std::uint32_t generation)
{
    return static_cast<AudioVoice>((generation << kIndexBits) | static_cast<std::uint32_t>(index));
}

// Frees a voice and makes every handle to its sound stale. The stream's file position and atEnd
// are left alone, so callers that want a restart rewind it themselves.
void Retire(System& s, Voice& v)
{
    // Stopping comes first, because OpenAL rejects a buffer change on a source that is playing or
    // paused.
    alSourceStop(v.source);
    // Detached, so the sample's buffer can be deleted and the stream's queue is emptied.
    alSourcei(v.source, AL_BUFFER, 0);
    if (v.stream)
        v.stream->voice = -1;
    v.live = false;
    v.paused = false;
    v.sample = nullptr;
    v.stream = nullptr;
    // Wraps after 21 bits and then skips 0, the value no handle may carry.
    v.generation = (v.generation + 1) & kGenerationMask;
    if (v.generation == 0)
        v.generation = 1;
    (void)s;
}

// Fills one stream buffer; false when there was nothing left to put in it.
bool FillBuffer(AudioStream& st, ALuint buffer)
{
    // A loop wraps inside the buffer, so there is no gap: a looping file of 3000 frames gives
    // 3000, is rewound and gives the first 1096 again to make 4096.
    const int channels = st.file.Channels();
    st.pcm.resize(kStreamBufferFrames * static_cast<std::size_t>(channels));
    std::size_t got = 0;
    bool rewound = false;
    while (got < kStreamBufferFrames)
    {
        std::size_t n = st.file.Read(st.pcm.data() + got * channels, kStreamBufferFrames - got);
        got += n;
        if (got == kStreamBufferFrames)
            break;
        // An empty read straight after a rewind means an empty file: stop instead of spinning.
        if (!st.loop || (n == 0 && rewound) || !st.file.Rewind())
        {
            // Also reached when a looping file cannot be rewound, which then ends like any other.
            st.atEnd = true;
            break;
        }
        // True only after an empty read, so a file that had merely reached its end gets one more
        // try from the start.
        rewound = n == 0;
    }
    if (got == 0)
        return false;
    // Only the frames actually read are passed on, so the last buffer of a file is short rather
    // than padded with silence.
    alBufferData(buffer, st.format, st.pcm.data(),
                 static_cast<ALsizei>(got * channels * sizeof(std::int16_t)), st.file.Rate());
    return true;
}

// Refills what the source has finished with, then decides whether a stopped source has run dry or
// is done. It can retire the voice, so callers check live afterwards.
void ServiceStream(System& s, AudioStream& st)
{
    if (st.voice < 0)
        return;
    Voice& v = s.voices[static_cast<std::size_t>(st.voice)];
    ALint processed = 0;
    alGetSourcei(v.source, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0; --processed)
    {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(v.source, 1, &buffer);
        // Past the end of the file, played buffers are not queued again, so the queue shrinks to
        // nothing and the voice can end.
        if (!st.atEnd && FillBuffer(st, buffer))
            alSourceQueueBuffers(v.source, 1, &buffer);
    }
    ALint state = 0;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    // A source paused after it had already stopped still reads as stopped; the flag keeps it from
    // being restarted or retired.
    if (state == AL_STOPPED && !v.paused)
    {
        ALint queued = 0;
        alGetSourcei(v.source, AL_BUFFERS_QUEUED, &queued);
        if (queued > 0)
            alSourcePlay(v.source); // ran dry before we topped it up
        else
            Retire(s, v);
    }
}

// Retiring a voice in here leaves the set of streams unchanged, so the loop can go on.
void ServiceStreams(System& s)
{
    for (AudioStream* st : s.streams)
        ServiceStream(s, *st);
}

// Retires the voice when its sound has run out.
void CheckEnded(System& s, Voice& v)
{
    // A paused voice keeps its place in the pool until it is resumed, stopped or taken by another
    // sound.
    if (!v.live || v.paused)
        return;
    if (v.stream)
    {
        ServiceStream(s, *v.stream);
        return;
    }
    ALint state = 0;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    // A source still in its initial state never began to play, so it counts as ended too.
    if (state == AL_STOPPED || state == AL_INITIAL)
        Retire(s, v);
}

// Turns a handle into its live voice, or null if it is stale, out of range or just ended. The end
// is checked here, so a finished sound reads as gone without waiting for AudioUpdate. The pointer
// is good only while the lock is held.
Voice* Resolve(System& s, AudioVoice handle)
{
    if (!s.running || handle < 0)
        return nullptr;
    const int index = handle & (kMaxVoices - 1);
    const std::uint32_t generation = static_cast<std::uint32_t>(handle) >> kIndexBits;
    if (index >= static_cast<int>(s.voices.size()))
        return nullptr;
    Voice& v = s.voices[static_cast<std::size_t>(index)];
    if (!v.live || v.generation != generation)
        return nullptr;
    CheckEnded(s, v);
    return v.live ? &v : nullptr;
}

// Calls f on one voice or on all that are live. A stale handle or a closed mixer means f is not
// called at all.
template <typename F> void ForTargets(System& s, AudioVoice handle, F&& f)
{
    if (handle == kAudioAllVoices)
    {
        if (!s.running)
            return;
        for (Voice& v : s.voices)
        {
            CheckEnded(s, v);
            if (v.live)
                f(v);
        }
        return;
    }
    if (Voice* v = Resolve(s, handle))
        f(*v);
}

bool Loops(const Voice& v)
{
    return v.stream != nullptr ? v.stream->loop : v.sample != nullptr && v.sample->loop;
}

// A free voice, else one taken from its sound. With every voice busy the lowest priority gives
// way; at one priority a sound that ends by itself goes before a loop (a stolen loop, the music
// above all, would never come back), and then the oldest.
int AcquireVoice(System& s)
{
    int best = -1;
    for (std::size_t i = 0; i < s.voices.size(); ++i)
    {
        Voice& v = s.voices[i];
        // Ended voices are retired during the search, so they are found free before a playing one
        // is taken.
        CheckEnded(s, v);
        if (!v.live)
            return static_cast<int>(i);
        if (best < 0)
        {
            best = static_cast<int>(i);
            continue;
        }
        const Voice& b = s.voices[static_cast<std::size_t>(best)];
        // At priority 128, a one-shot stamped 5 compares as (128, false, 5) and sorts before a
        // loop stamped 2, (128, true, 2), so the one-shot goes although it is newer.
        if (std::make_tuple(v.priority, Loops(v), v.started) <
            std::make_tuple(b.priority, Loops(b), b.started))
            best = static_cast<int>(i);
    }
    if (best >= 0)
        Retire(s, s.voices[static_cast<std::size_t>(best)]);
    // Still -1 only when the pool is empty. The new sound's own priority plays no part in the
    // choice.
    return best;
}

// Clears whatever the previous sound changed on the source. The voice is live from here on but has
// no sound yet; the caller attaches one or sets live back to false.
void PrepareVoice(System& s, Voice& v, bool positional, int rate)
{
    v.live = true;
    v.paused = false;
    v.positional = positional;
    v.volume = 255;
    v.priority = kDefaultPriority;
    v.frequency = rate;
    v.nativeRate = rate;
    v.started = ++s.playCounter;
    const ALuint src = v.source;
    alSourcef(src, AL_GAIN, 1.0f);
    alSourcef(src, AL_PITCH, 1.0f);
    alSource3f(src, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSource3f(src, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    alSource3f(src, AL_DIRECTION, 0.0f, 0.0f, 0.0f);
    // A 2D voice sits on the listener and does not fade with distance.
    alSourcei(src, AL_SOURCE_RELATIVE, positional ? AL_FALSE : AL_TRUE);
    // A factor of 0 switches distance attenuation off.
    alSourcef(src, AL_ROLLOFF_FACTOR, positional ? s.rolloff : 0.0f);
    alSourcef(src, AL_REFERENCE_DISTANCE, s.minDistance);
    alSourcef(src, AL_MAX_DISTANCE, s.maxDistance);
}

// Opens a device with a current context, or returns false with neither left open, so AudioInit can
// try another way. The null output asks for a loopback device, which the feeder then drives.
bool OpenDevice(System& s, AudioOutput output, int mixRate, bool silent)
{
    if (output == AudioOutput::Loopback || silent)
    {
        // Loopback is an extension, so it is tested for and its functions are looked up by name.
        if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
            return false;
        auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
            alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        s.renderSamples =
            reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (!openLoopback || !s.renderSamples)
            return false;
        s.device = openLoopback(nullptr);
        if (!s.device)
            return false;
        // Stereo floats, the layout both AudioRenderLoopback and the feeder's scratch buffer use.
        // HRTF is turned off.
        const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                                ALC_STEREO_SOFT,
                                ALC_FORMAT_TYPE_SOFT,
                                ALC_FLOAT_SOFT,
                                ALC_FREQUENCY,
                                mixRate,
                                ALC_HRTF_SOFT,
                                ALC_FALSE,
                                0};
        s.context = alcCreateContext(s.device, attrs);
        s.loopback = !silent;
        s.paced = silent;
    }
    else
    {
        s.device = alcOpenDevice(nullptr);
        if (!s.device)
            return false;
        const ALCint attrs[] = {ALC_FREQUENCY, mixRate, 0};
        s.context = alcCreateContext(s.device, attrs);
        s.loopback = false;
        s.paced = false;
    }
    // The context becomes current for the whole process, which is how the feeder thread's OpenAL
    // calls reach it.
    if (!s.context || !alcMakeContextCurrent(s.context))
    {
        if (s.context)
            alcDestroyContext(s.context);
        alcCloseDevice(s.device);
        s.context = nullptr;
        s.device = nullptr;
        s.loopback = false;
        s.paced = false;
        return false;
    }
    return true;
}

// Takes the lock by reference because it has to let go of it while the feeder ends. Does nothing
// on a mixer that is not running.
void CloseLocked(System& s, std::unique_lock<std::mutex>& lock)
{
    if (!s.running)
        return;
    if (s.feeder.joinable())
    {
        s.stopFeeder = true;
        s.wake.notify_all();
        // The feeder holds the mutex whenever it is not waiting, so joining it with the lock held
        // would never finish.
        lock.unlock();
        s.feeder.join();
        lock.lock();
        // Lowered again, or the feeder of the next AudioInit would stop at once.
        s.stopFeeder = false;
    }
    // Sources go before buffers, as OpenAL does not delete a buffer still attached to one.
    for (Voice& v : s.voices)
    {
        if (v.live)
            Retire(s, v);
        alDeleteSources(1, &v.source);
    }
    s.voices.clear();
    for (AudioSample* sample : s.samples)
    {
        if (sample->buffer)
            alDeleteBuffers(1, &sample->buffer);
        // With no buffer and no pending path the sample cannot play again, even after a new
        // AudioInit; it can only be freed.
        sample->buffer = 0;
        sample->pendingPath.clear();
    }
    for (AudioStream* stream : s.streams)
    {
        if (stream->alive)
            alDeleteBuffers(kStreamBuffers, stream->buffers);
        stream->alive = false;
        stream->file.Close();
        stream->pendingPath.clear();
    }
    // The context is released first, since a current one should not be destroyed.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(s.context);
    alcCloseDevice(s.device);
    s.context = nullptr;
    s.device = nullptr;
    s.renderSamples = nullptr;
    s.loopback = false;
    s.silent = false;
    s.paced = false;
    s.running = false;
}

// Mixes (into nothing) every frame the clock has reached since the feeder began, topping the
// streams up between chunks as a device's mixer would drain them.
void MixToNow(System& s, std::chrono::steady_clock::time_point begun, std::uint64_t& mixed,
              std::vector<float>& scratch)
{
    const auto elapsed = std::chrono::steady_clock::now() - begun;
    // Counted from the start rather than from the last wake-up, so rounding does not add up: 15 ms
    // at 44100 Hz is 661.5 frames, cut to 661, and the lost half shows up in a later total.
    const auto due =
        static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() *
                                   static_cast<std::uint64_t>(s.mixRate) / 1000000u);
    scratch.resize(static_cast<std::size_t>(kRenderChunk) * 2);
    while (mixed < due)
    {
        // After a 100 ms delay at 44100 Hz, 4410 frames are due: four chunks of 1024 and one of
        // 314, with the streams refilled after each.
        const std::uint64_t n = std::min<std::uint64_t>(due - mixed, kRenderChunk);
        s.renderSamples(s.device, scratch.data(), static_cast<ALCsizei>(n));
        mixed += n;
        ServiceStreams(s);
    }
}

// AudioInit starts this thread while holding the mutex, so the first pass waits until the set-up
// is complete.
void FeederLoop()
{
    System& s = Sys();
    std::unique_lock<std::mutex> lock(s.mutex);
    const auto begun = std::chrono::steady_clock::now();
    std::uint64_t mixed = 0;
    std::vector<float> scratch;
    while (!s.stopFeeder)
    {
        if (s.paced)
            MixToNow(s, begun, mixed, scratch);
        ServiceStreams(s);
        // The wait gives up the mutex, and this is the only point in the loop where other calls
        // can get in.
        s.wake.wait_for(lock, std::chrono::milliseconds(15));
    }
}

// An explicit choice passes through unchanged; the environment can lead only to Null or Device.
AudioOutput ResolveOutput(AudioOutput output)
{
    if (output != AudioOutput::FromEnvironment)
        return output;
    return ChosenAudioBackend() == AudioBackend::Null ? AudioOutput::Null : AudioOutput::Device;
}

} // namespace

// Takes effect at the next AudioInit; a running mixer keeps its output.
void SetAudioOutput(AudioOutput output)
{
    System& s = Sys();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.output = output;
}

// Restarts the mixer if it is running, so a failed call leaves it closed. Fewer voices than asked
// for still count as success; none at all does not.
bool AudioInit(int mixRate, int voices)
{
    System& s = Sys();
    std::unique_lock<std::mutex> lock(s.mutex);
    CloseLocked(s, lock);
    const AudioOutput output = ResolveOutput(s.output);
    if (output == AudioOutput::Unavailable || mixRate <= 0 || voices <= 0)
        return false;
    // A null backend in the environment overrides even an explicit request for the device.
    // Loopback is exempt, because its caller wants the mix.
    const bool silent = output != AudioOutput::Loopback &&
                        (output == AudioOutput::Null || ChosenAudioBackend() == AudioBackend::Null);
    if (silent)
    {
        // OpenAL Soft picks its drivers once, at the first call into it, so this has to come
        // before anything touches ALC, whichever output this first start asks for.
        setenv("ALSOFT_DRIVERS", "null", 1);
    }
    // The null output first tries a loopback device and falls back to a plain one. Other outputs
    // go straight to the second call, which opens a loopback device itself when asked.
    if (!(silent && OpenDevice(s, output, mixRate, true)) && !OpenDevice(s, output, mixRate, false))
        return false;
    s.mixRate = mixRate;

    if (voices > kMaxVoices)
        voices = kMaxVoices;
    // Clears an older error, so that the check in the loop sees only its own.
    alGetError();
    for (int i = 0; i < voices; ++i)
    {
        ALuint source = 0;
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR)
            break; // the device offers fewer: play with what it gives
        Voice v;
        v.source = source;
        s.voices.push_back(v);
    }
    // Set before the check for an empty pool, because CloseLocked returns early on a mixer that is
    // not running.
    s.running = true;
    s.silent = silent;
    if (s.voices.empty())
    {
        CloseLocked(s, lock);
        return false;
    }
    s.minDistance = 1.0f;
    s.maxDistance = 1.0e9f;
    s.rolloff = 1.0f;
    // Full gain up to the minimum distance, then falling. With the defaults, a voice 4 units away
    // gets 1 / (1 + 3) = 0.25.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    alSpeedOfSound(kSpeedOfSound);
    alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
    alListener3f(AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    // Forward is -z and up is +y, which is +z forward in the game's mirrored frame.
    const ALfloat orientation[6] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f};
    alListenerfv(AL_ORIENTATION, orientation);
    // A loopback mixer has no clock of its own: its streams are topped up as it renders.
    if (!s.loopback)
        s.feeder = std::thread(FeederLoop);
    return true;
}

// Samples and streams stay allocated after this and still need their own free or close call.
void AudioClose()
{
    System& s = Sys();
    std::unique_lock<std::mutex> lock(s.mutex);
    CloseLocked(s, lock);
}

bool AudioIsRunning()
{
    System& s = Sys();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.running;
}

// Can be lower than the number given to AudioInit, and is 0 when closed.
int AudioVoiceCount()
{
    System& s = Sys();
    std::lock_guard<std::mutex> lock(s.mutex);
    return static_cast<int>(s.voices.size());
}

// The feeder looks after streams only; samples that have ended are retired here or when something
// next looks at their voice. On the loopback output this also refills streams between renders.
void AudioUpdate()
{
    System& s = Sys();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.running)
        return;
    for (Voice& v : s.voices)
        CheckEnded(s, v);
    ServiceStreams(s);
}

// Fills 2 * frames floats and returns frames, or returns 0 and leaves the buffer alone when this
// is not a loopback mixer.
int AudioRenderLoopback(float* stereo, int frames)
{
    System& s = Sys();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.running || !s.loopback || !stereo || frames <= 0)
        return 0;
    for (int done = 0; done < frames;)
    {
        // 2500 frames are mixed as 1024, 1024 and 452, so a long request does not drain the
        // streams.
        const int n = frames - done < kRenderChunk ? frames - done : kRenderChunk;
        s.renderSamples(s.device, stereo + static_cast<std::size_t>(done) * 2, n);
        done += n;
        ServiceStreams(s);
    }
    return frames;
}

namespace
{

// A stale or unknown voice reads as 0.
int ReadVoice(AudioVoice voice, int Voice::*field)
{
    System& s = Sys();
    std::lock_guard<std::mutex> lock(s.mutex);
    Voice* v = Resolve(s, voice);
    // 0 is also a valid volume or priority; AudioIsPlaying tells the cases apart.
    return v ? v->*field : 0;
}

} // namespace

void AudioSetVolume(AudioVoice voice, int volume)
{
    System& s = Sys();
    std::lock_guard<std::mutex> lock(s.mutex);
    const int value = Clamp255(volume);
    ForTargets(s, voice,
               [&](Voice& v)
               {
                   v.volume = value;
                   // Maps 0 to 255 onto a gain of 0 to 1, so 128 gives about 0.5. Setting all
                   // voices reaches those now live; a later sound starts at 255 again.
                   alSourcef(v.source, AL_GAIN, static_cast<float>(value) / 255.0f);
               });
}

int AudioGetVolume(AudioVoice voice)
{
    return ReadVoice(voice, &Voice::volume);
}

void AudioSetPriority(AudioVoice voice, int priority)
{
    System& s = Sys();
    std::lock_guard<std::mutex> lock(s.mutex);
    const int value = Clamp255(priority);
    ForTargets(s, voice, [&](Voice& v) { v.priority = value; });
}

int AudioGetPriority(AudioVoice voice)
{
    return ReadVoice(voice, &Voice::priority);
}

void AudioSetFrequency(AudioVoice voice, int hz)
{
    if (hz <= 0)
        return;
    System& s = Sys();
    std::lock_guard<std::mutex> lock(s.mutex);
    ForTargets(s, voice,
               [&](Voice& v)
               {
                   v.frequency = hz;
                   // Changes speed and pitch together: 22050 on a 44100 Hz file gives 0.5, half
                   // speed and an octave down.
                   alSourcef(v.source, AL_PITCH, static_cast<float>(hz) / static_cast<float>(v.nativeRate));
               });
}

int AudioGetFrequency(AudioVoice voice)
{
    return ReadVoice(voice, &Voice::frequency);
}

void AudioSetPaused(AudioVoice voice, bool paused)
{
    System& s = Sys();
    std::lock_guard<std::mutex> lock(s.mutex);
    ForTargets(s, voice,
               [&](Voice& v)
               {
                   // Needed because playing a source that already plays would start it again from
                   // the beginning.
                   if (v.paused == paused)
                       return;
                   v.paused = paused;
                   if (paused)
                       alSourcePause(v.source);
                   else
                       alSourcePlay(v.source);
               });
}

bool AudioGetPaused(AudioVoice voice)
{
    System& s = Sys();
    std::lock_guard<std::mutex> lock(s.mutex);
    Voice* v = Resolve(s, voice);
    return v && v->paused;
}

// A paused voice counts as playing, since it still holds its sound.
bool AudioIsPlaying(AudioVoice voice)
{
    System& s = Sys();
    std::lock_guard<std::mutex> lock(s.mutex);
    return Resolve(s, voice) != nullptr;
}

// The handle is stale as soon as this returns, and a second stop does nothing.
void AudioStopVoice(AudioVoice voice)
{
    System& s = Sys();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (Voice* v = Resolve(s, voice))
        Retire(s, *v);
}

namespace
{

// The sound of an open file into a new mixer buffer; 0 when it holds nothing playable.
ALuint DecodeIntoBuffer(audio_detail::SoundFile& file)
{
    // A file that states no length, or one too long to address, is not loaded as a sample.
    const std::int64_t frames = file.Frames();
    const int channels = file.Channels();
    // The limit is 2^30 samples over all channels, so stereo may have half as many frames as mono.
    if (frames <= 0 || frames > (std::int64_t(1) << 30) / channels)
        return 0;
    std::vector<std::int16_t> pcm;
    // May come up short of the stated length; the upload below uses the count actually read.
    const std::size_t got = file.ReadAll(pcm, static_cast<std::size_t>(frames));
    if (got == 0)
        return 0;

    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR)
        return 0;
    alBufferData(buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, pcm.data(),
                 static_cast<ALsizei>(got * static_cast<std::size_t>(channels) * sizeof(std::int16_t)),
                 file.Rate());
    // The buffer exists by now, so a failed upload has to delete it.
    if (alGetError() != AL_NO_ERROR)
    {
        alDeleteBuffers(1, &buffer);
        return 0;
    }
    return buffer;
}

// A sample held back at load gets its sound now; false when there is none to be had.
bool DecodePending(AudioSample& sample)
{
    // No path means the sound was decoded already, or the mixer was closed; the buffer tells
    // which.
    if (sample.pendingPath.empty())
        return sample.buffer != 0;
    audio_detail::SoundFile file;
    if (file.Open(sample.pendingPath, sample.positional))
        sample.buffer = DecodeIntoBuffer(file);
    // Cleared on failure too, so a file that does not decode is tried just once.
    sample.pendingPath.clear();
    return sample.buffer != 0;
}

bool OpenStreamFile(AudioStream& stream, const std::string& path)
{
    if (!stream.file.Open(path, stream.positional))
        return false;
    stream.format = stream.file.Channels() == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    return true;
}

} // namespace

// Returns null when the mixer is closed or the file gives no sound. On the null output the
// decoding is put off, so a damaged file can pass here and show up only as a play that returns
// kAudioNoVoice.
AudioSample* AudioLoadSample(std::string_view path, unsigned flags)
{
    System& s = Sys();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.running)
        return nullptr;
    const bool positional = (flags & kAudio3D) != 0;
    const std::string resolved = ResolvePath(path);
    audio_detail::SoundFile file;
    if (!file.Open(resolved, positional))
        return nullptr;
    auto sample = std::make_unique<AudioSample>();
    sample->rate = file.Rate();
    sample->positional = positional;
    sample->loop = (flags & kAudioLoop) != 0;
    if (s.silent)
    {
        // The header alone says whether there is a sound to wait for.
        if (file.Frames() <= 0)
            return nullptr;
        sample->pendingPath = resolved;
    }
    else if ((sample->buffer = DecodeIntoBuffer(file)) == 0)
        return nullptr;
    s.samples.insert(sample.get());
    return sample.release();
}

void AudioFreeSample(AudioSample* sample)
{
    System& s = Sys();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Removed from the set first, so a null or unknown pointer stops here before it is read. This
    // also works on a closed mixer, where the buffer is already 0.
    if (!sample || !s.samples.erase(sample))
        return;
    // OpenAL refuses to delete a buffer that a source still holds: every voice lets go first.
    for (Voice& v : s.voices)
        if (v.live && v.sample == sample)
            Retire(s, v);
    if (sample->buffer)
        alDeleteBuffers(1, &sample->buffer);
    delete sample;
}

AudioVoice AudioPlaySample(AudioSample* sample)
{
    System& s = Sys();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Decoding comes before AcquireVoice, so a sample without a sound does not take a voice from
    // another.
    if (!s.running || !sample || !s.samples.count(sample) || !DecodePending(*sample))
        return kAudioNoVoice;
    const int index = AcquireVoice(s);
    if (index < 0)
        return kAudioNoVoice;
    Voice& v = s.voices[static_cast<std::size_t>(index)];
    PrepareVoice(s, v, sample->positional, sample->rate);
    v.sample = sample;
    alSourcei(v.source, AL_BUFFER, static_cast<ALint>(sample->buffer));
    // A sample loops inside OpenAL, as its whole sound is in one buffer.
    alSourcei(v.source, AL_LOOPING, sample->loop ? AL_TRUE : AL_FALSE);
    alSourcePlay(v.source);
    return MakeHandle(index, v.generation);
}

AudioStream* AudioOpenStream(std::string_view path, unsigned flags)
{
    System& s = Sys();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.running)
        return nullptr;
    auto* stream = new AudioStream;
    // Set before the file is opened, because OpenStreamFile reads it.
    stream->positional = (flags & kAudio3D) != 0;
    stream->loop = (flags & kAudioLoop) != 0;
    const std::string resolved = ResolvePath(path);
    // Opening a compressed file sets its decoder up, which nobody needs on the null output until
    // it plays; that it is there is all a load asks.
    if (s.silent ? !FileExists(resolved) : !OpenStreamFile(*stream, resolved))
    {
        delete stream;
        return nullptr;
    }
    if (s.silent)
        stream->pendingPath = resolved;
    alGetError();
    alGenBuffers(kStreamBuffers, stream->buffers);
    if (alGetError() != AL_NO_ERROR)
    {
        delete stream;
        return nullptr;
    }
    stream->alive = true;
    s.streams.insert(stream);
    return stream;
}

// Always starts from the beginning. A stream that is already playing is retired first, so its
// earlier handle goes stale.
AudioVoice AudioPlayStream(AudioStream* stream)
{
    System& s = Sys();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.running || !stream || !s.streams.count(stream) || !stream->alive)
        return kAudioNoVoice;
    if (stream->voice >= 0)
        Retire(s, s.voices[static_cast<std::size_t>(stream->voice)]);
    if (!stream->pendingPath.empty())
    {
        const std::string path = std::move(stream->pendingPath);
        // A moved-from string has no guaranteed content, and an empty path is what marks the file
        // as no longer pending.
        stream->pendingPath.clear();
        OpenStreamFile(*stream, path); // a file that does not open stays closed: it never plays
    }
    if (!stream->file.Rewind())
        return kAudioNoVoice;
    stream->atEnd = false;
    const int index = AcquireVoice(s);
    if (index < 0)
        return kAudioNoVoice;
    Voice& v = s.voices[static_cast<std::size_t>(index)];
    PrepareVoice(s, v, stream->positional, stream->file.Rate());
    alSourcei(v.source, AL_LOOPING, AL_FALSE); // looping is done by seeking the file
    int queued = 0;
    // The queue is filled before playback starts. A 6000-frame file that does not loop puts 4096
    // frames in the first buffer and 1904 in the second, then stops with two queued.
    for (ALuint buffer : stream->buffers)
    {
        if (stream->atEnd || !FillBuffer(*stream, buffer))
            break;
        alSourceQueueBuffers(v.source, 1, &buffer);
        ++queued;
    }
    if (queued == 0)
    {
        // Retire is not needed: nothing is attached, the stream is not linked yet and no handle
        // has been given out.
        v.live = false;
        return kAudioNoVoice;
    }
    v.stream = stream;
    stream->voice = index;
    alSourcePlay(v.source);
    return MakeHandle(index, v.generation);
}

void AudioStopStream(AudioStream* stream)
{
    System& s = Sys();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!stream || !s.streams.count(stream))
        return;
    if (stream->voice >= 0)
        Retire(s, s.voices[static_cast<std::size_t>(stream->voice)]);
    stream->file.Rewind();
    stream->atEnd = false;
}

// The voice is retired before the buffers go, since its source may still have them queued. After
// AudioClose, alive is false and only the object is left to delete.
void AudioCloseStream(AudioStream* stream)
{
    System& s = Sys();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!stream || !s.streams.erase(stream))
        return;
    if (stream->voice >= 0)
        Retire(s, s.voices[static_cast<std::size_t>(stream->voice)]);
    if (stream->alive)
        alDeleteBuffers(kStreamBuffers, stream->buffers);
    delete stream;
}

void AudioSetVoice3D(AudioVoice voice, const AudioVector* position, const AudioVector* velocity)
{
    System& s = Sys();
    std::lock_guard<std::mutex> lock(s.mutex);
    Voice* v = Resolve(s, voice);
    // A 2D voice is placed relative to the listener, so moving it would put it off centre. A null
    // position or velocity leaves that value as it was.
    if (!v || !v->positional)
        return;
    ALfloat value[3];
    if (position)
    {
        ToAL(*position, value);
        alSourcefv(v->source, AL_POSITION, value);
    }
    if (velocity)
    {
        ToAL(*velocity, value);
        alSourcefv(v->source, AL_VELOCITY, value);
    }
}

void AudioSetListener(const AudioVector* position, const AudioVector* velocity, const AudioVector& forward,
                      const AudioVector& top)
{
    System& s = Sys();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.running)
        return;
    ALfloat value[3];
    if (position)
    {
        ToAL(*position, value);
        alListenerfv(AL_POSITION, value);
    }
    if (velocity)
    {
        ToAL(*velocity, value);
        alListenerfv(AL_VELOCITY, value);
    }
    // A degenerate basis (zero or parallel vectors) would turn the mix into NaNs: keep the last one.
    const float cx = forward.y * top.z - forward.z * top.y;
    const float cy = forward.z * top.x - forward.x * top.z;
    const float cz = forward.x * top.y - forward.y * top.x;
    // The squared length of the cross product of forward and top: 1 for (0,0,1) and (0,1,0), 0 for
    // parallel vectors. NaN input fails the comparison too.
    if (cx * cx + cy * cy + cz * cz > 1e-12f)
    {
        ALfloat orientation[6];
        ToAL(forward, orientation);
        // OpenAL takes six floats, forward first and then up.
        ToAL(top, orientation + 3);
        alListenerfv(AL_ORIENTATION, orientation);
    }
}

void AudioSetDistanceFactor(float factor)
{
    System& s = Sys();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.running || !(factor > 0.0f))
        return;
    // The speed of sound matters only for Doppler shift, not for loudness. At 100 units to the
    // metre it becomes 34330.
    alSpeedOfSound(kSpeedOfSound * factor);
}

void AudioSetMinMaxDistance(AudioVoice voice, float minDistance, float maxDistance)
{
    // Written as negated comparisons so that NaN is turned away as well.
    if (!(minDistance >= 0.0f) || !(maxDistance >= 0.0f))
        return;
    // A pair of 10 and 5 becomes 10 and 10.
    if (maxDistance < minDistance)
        maxDistance = minDistance;
    System& s = Sys();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.running)
        return;
    // Setting all voices also changes what later sounds start with; a single handle changes that
    // voice alone.
    if (voice == kAudioAllVoices)
    {
        s.minDistance = minDistance;
        s.maxDistance = maxDistance;
    }
    ForTargets(s, voice,
               [&](Voice& v)
               {
                   alSourcef(v.source, AL_REFERENCE_DISTANCE, minDistance);
                   alSourcef(v.source, AL_MAX_DISTANCE, maxDistance);
               });
}

void AudioSetRolloffFactor(float rolloff)
{
    if (!(rolloff >= 0.0f))
        return;
    System& s = Sys();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.running)
        return;
    s.rolloff = rolloff;
    // 2D voices keep the factor 0 from PrepareVoice, or they would begin to fade with distance.
    for (Voice& v : s.voices)
        if (v.live && v.positional)
            alSourcef(v.source, AL_ROLLOFF_FACTOR, rolloff);
}

} // namespace plat
