#pragma once
// Sound output: static samples and streamed files played on a fixed set of voices, positioned in
// 3D around one listener. Back end: OpenAL Soft, files decoded by libsndfile.
//
// Frame: the game's left-handed one (x right, y up, z forward). Distance law, per voice: full
// gain inside the minimum distance, then min / (min + rolloff * (d - min)), constant beyond the
// maximum distance. Volumes and priorities are 0..255 (clamped).
//
// Everything here may be called before AudioInit or after a failed one: loads then return null,
// plays return kAudioNoVoice and the rest does nothing.
#include <cstdint>
#include <string_view>

namespace plat
{

// One play of a sound. The handle carries a generation: once that play has ended (finished,
// stopped, stolen for another sound, or its sound freed) the handle is stale and every call on it
// does nothing, and reads as not playing and not paused.
using AudioVoice = int;
constexpr AudioVoice kAudioNoVoice = -1;
constexpr AudioVoice kAudioAllVoices = -3; // every live voice, where a call accepts it

struct AudioVector
{
    float x, y, z;
};

class AudioSample; // a decoded sound held by the mixer
class AudioStream; // a file fed to the mixer a few buffers at a time

// Load flags.
constexpr unsigned kAudioLoop = 1u; // loops: samples natively, streams seek back to the start
constexpr unsigned kAudio3D = 2u;   // positioned around the listener (mixed down to mono)

enum class AudioOutput
{
    FromEnvironment, // GLIMRA_AUDIO: "null" -> Null, anything else -> Device
    Device,          // the system's default output
    Null,            // mixed in real time by our own clock, played nowhere. Nobody
                     // hears it, so a sample is decoded and a stream's file opened at its first
                     // play: a load checks only the sample's header, or that the stream's file is
                     // there, and a sound that then turns out broken plays on no voice.
    Loopback,        // no clock of its own: the caller renders frames (AudioRenderLoopback)
    Unavailable,     // AudioInit fails, as on a machine without sound
};

// Which output the next AudioInit opens; FromEnvironment unless a test sets another.
void SetAudioOutput(AudioOutput output);

// Opens the output at the mixing rate with this many voices; false when it cannot start. A
// running system is closed first.
bool AudioInit(int mixRate, int voices);
// Stops every voice and releases the mixer's copies of all samples and streams. The handles stay
// valid for AudioFreeSample / AudioCloseStream, which still have to be called.
void AudioClose();
bool AudioIsRunning();
int AudioVoiceCount(); // 0 when not running

// Once per logic step: retires voices that have finished and tops up the streams.
void AudioUpdate();

// Loopback output only: mixes the next frames as interleaved stereo floats and returns the number
// of frames written (0 with any other output). Streams are topped up while rendering.
int AudioRenderLoopback(float* stereo, int frames);

// Voices. kAudioAllVoices is accepted by the setters of volume, priority, frequency, pause and
// minimum / maximum distance.
void AudioSetVolume(AudioVoice voice, int volume);
int AudioGetVolume(AudioVoice voice); // 0 for a stale voice
void AudioSetPriority(AudioVoice voice, int priority);
int AudioGetPriority(AudioVoice voice);           // 0 for a stale voice
void AudioSetFrequency(AudioVoice voice, int hz); // playback rate; hz <= 0 is ignored
int AudioGetFrequency(AudioVoice voice);          // 0 for a stale voice
void AudioSetPaused(AudioVoice voice, bool paused);
bool AudioGetPaused(AudioVoice voice);
bool AudioIsPlaying(AudioVoice voice); // live, paused or not
void AudioStopVoice(AudioVoice voice);

// Samples. A path is a game path (resolved as Platform/System/Path.h says).
AudioSample* AudioLoadSample(std::string_view path, unsigned flags);
// Stops every voice playing the sample first. Null is ignored.
void AudioFreeSample(AudioSample* sample);
// Starts the sample on a free voice at volume 255, priority 128 and the sample's own rate; with no
// voice free, the one of lowest priority (the oldest among equals) is taken.
AudioVoice AudioPlaySample(AudioSample* sample);

// Streams. One stream plays on at most one voice.
AudioStream* AudioOpenStream(std::string_view path, unsigned flags);
// Plays from the start (a stream already playing is restarted).
AudioVoice AudioPlayStream(AudioStream* stream);
void AudioStopStream(AudioStream* stream);  // and rewinds it
void AudioCloseStream(AudioStream* stream); // stops it first; null is ignored

// 3D. Null pointers leave the value unchanged; calls on 2D voices are ignored.
void AudioSetVoice3D(AudioVoice voice, const AudioVector* position, const AudioVector* velocity);
void AudioSetListener(const AudioVector* position, const AudioVector* velocity, const AudioVector& forward,
                      const AudioVector& top);
// Game units per metre, for the Doppler shift (speed of sound = 343.3 m/s × factor).
void AudioSetDistanceFactor(float factor);
// kAudioAllVoices also sets the distances of voices started later (default 1 and 1e9).
void AudioSetMinMaxDistance(AudioVoice voice, float minDistance, float maxDistance);
void AudioSetRolloffFactor(float rolloff); // every 3D voice, now and later (default 1)

} // namespace plat
