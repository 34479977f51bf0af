/*
 * Checks music cues against a small map and generated tones: how they load, how fades move their
 * volume, how the volume command and setting act, and what shutdown writes. StartFade sets a fade
 * up on a handle, Update moves it by the time passed in, Render produces the sound, and the plat
 * calls read the state of the voice behind the handle. Tests write their files and choose the
 * output device before calling Start, because the managers read the maps when first referenced.
 * The effects manager runs alongside, since its fades, voices and log lines are checked here too.
 */
#include "Audio/MusicMgr.h"
#include "Audio/FModAudioMgr.h"
#include "Audio/SoundFXMgr.h"
#include "AudioFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace
{

using audiotest::Tone;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using zr::AudioResource;
using zr::AudioResourceHandle;
using zr::MusicMgr;
using zr::SoundFXMgr;

// Time handed to Update for one logic step. The steps render only 441 samples, 0.01 s of sound,
// which does not disturb the fades: they follow the time given to Update, not the sound rendered.
constexpr float kStep = 1.0f / 30.0f;
const char kLoadFailure[] = "MusicMgr::InitializeHandles - Could not load music file: ";

class MusicMgrTest : public audiotest::AudioFixture
{
protected:
    void SetUp() override
    {
        AudioFixture::SetUp();
        // Half a second of silence before the tone: a cue that restarted would be silent again.
        WriteWav("Resources/Music/night.wav", Tone(4.0, 0.5));
        // Two cues share this file, one as a static sound and one as a stream. The gone.ogg named
        // below is never written, which gives the tests a cue that fails to load.
        WriteWav("Resources/Music/day.wav", Tone(4.0));
        WriteWav("Resources/Sounds/fire.wav", Tone(1.0));
        WriteFile("Resources/Music/musicmap.mcr",
                  "ENUM_TAG(MUSIC_INDOOR)  DATA_TAG(\"day.wav\", \"static\", \"looping\")\n"
                  "ENUM_TAG(MUSIC_MORNING) DATA_TAG(\"day.wav\", \"looping\")\n"
                  "ENUM_TAG(MUSIC_EVENING) DATA_TAG(\"gone.ogg\")\n"
                  "ENUM_TAG(MUSIC_NIGHT)   DATA_TAG(\"night.wav\", \"LOOPING\")\n");
        // A test that needs other effects overwrites this map before it calls Start.
        WriteFile("Resources/Sounds/soundfxmap.mcr",
                  "ENUM_TAG(SFX_FIRE_STRONG) DATA_TAG(\"fire.wav\", \"looping\")\n");
    }
    void ReleaseAudioManagers() override
    {
        // Loops until no reference is left, because a test may end with any number of them,
        // including none after it has released the manager itself.
        while (MusicMgr::UserCount() > 0)
            MusicMgr::Release();
        while (SoundFXMgr::UserCount() > 0)
            SoundFXMgr::Release();
    }

    // Kept apart from SetUp so that a test can still replace a map, change a setting or take the
    // sound device away before anything is loaded.
    MusicMgr* Start()
    {
        zr::AudioMgr::Create();
        SoundFXMgr::AddRef();
        return MusicMgr::AddRef();
    }

    // Runs logic steps of kStep until the handle's fade is over; the number of steps taken.
    static int FadeToEnd(AudioResourceHandle& h, int limit = 1000)
    {
        int steps = 0;
        // The limit keeps a fade that never ends from hanging the test; the count of 1000 then
        // fails the caller's comparison. A fade that is already over gives 0.
        while (h.fadeActive && steps < limit)
        {
            MusicMgr::Instance()->Update(kStep);
            Render(441);
            ++steps;
        }
        return steps;
    }
};

TEST_F(MusicMgrTest, CuesLoadAsStreamsUnlessStaticAndNothingPlays)
{
    MusicMgr* music = Start();
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->GetVolume(), 12) << "the default 0.05 of 255, truncated";
    EXPECT_EQ(music->GetHandle(MUSIC_INDOOR)->kind, AudioResource::kStatic);
    EXPECT_TRUE(music->GetHandle(MUSIC_INDOOR)->looping);
    EXPECT_EQ(music->GetHandle(MUSIC_MORNING)->kind, AudioResource::kStream);
    EXPECT_EQ(music->GetHandle(MUSIC_NIGHT)->fileName, "Resources\\Music\\night.wav");
    EXPECT_TRUE(music->GetHandle(MUSIC_NIGHT)->looping);
    EXPECT_TRUE(music->GetHandle(MUSIC_EVENING).IsEmpty());
    // The loop includes MUSIC_EVENING, so a cue whose file failed to load must still carry its
    // category and hold no channel.
    for (int cue = 0; cue < MusicMgr::kCueCount; ++cue)
    {
        EXPECT_EQ(music->GetHandle(cue).category, AudioResourceHandle::kCategoryMusic);
        EXPECT_EQ(music->GetHandle(cue).channel, AudioResourceHandle::kNoChannel);
    }
    EXPECT_STREQ(zr::GetMusicCueName(MUSIC_EVENING), "MUSIC_EVENING");
    EXPECT_THAT(LogLines("MusicMgr::"),
                ElementsAre(std::string(kLoadFailure) + "Resources\\Music\\gone.ogg"));
    EXPECT_EQ(Render(4096), 0.0);
}

TEST_F(MusicMgrTest, AFadeOutEndsPausedAndTheNextFadeInResumesThere)
{
    MusicMgr* music = Start();
    music->SetMusicVolume(200);
    AudioResourceHandle& night = music->GetHandle(MUSIC_NIGHT);

    // 3 s at 30 steps per second: 90 steps, the volume rising to the music volume on the last.
    night.StartFade(AudioResourceHandle::kFadeIn, 3.0f);
    // Starts below 0 so that a first step still at volume 0 passes the comparison.
    int last = -1;
    for (int step = 1; step <= 89; ++step)
    {
        music->Update(kStep);
        Render(441);
        const int volume = plat::AudioGetVolume(night.channel);
        EXPECT_GE(volume, last) << step;
        last = volume;
    }
    // After 89 of 90 steps an even rise has reached about 197 of 200, so the fade must still be
    // running and need exactly one more step.
    EXPECT_TRUE(night.fadeActive);
    EXPECT_LT(last, 200);
    EXPECT_EQ(FadeToEnd(night), 1);
    const int voice = night.channel;
    EXPECT_EQ(plat::AudioGetVolume(voice), 200);
    EXPECT_FALSE(night.startPending);
    // The 90 steps rendered 90 x 441 = 39690 samples, 0.9 s, which is past the half second of
    // silence at the start of the file.
    EXPECT_GT(Render(4410), 0.05) << "well into the tone";

    night.StartFade(AudioResourceHandle::kFadeOut, 3.0f);
    EXPECT_EQ(FadeToEnd(night), 90);
    // The voice is paused and not stopped, which is what lets the next fade-in carry on from the
    // same place in the file.
    EXPECT_TRUE(plat::AudioGetPaused(voice));
    EXPECT_EQ(plat::AudioGetVolume(voice), 0);
    EXPECT_EQ(Render(4410), 0.0);

    // One long step: the fade-in ends at once, on the same voice, where the tone left off.
    night.StartFade(AudioResourceHandle::kFadeIn, 3.0f);
    // The step is longer than the fade, so the volume has to stop at 200 and not run on in
    // proportion to 5 s out of 3 s.
    music->Update(5.0f);
    EXPECT_FALSE(night.fadeActive);
    EXPECT_EQ(night.channel, voice);
    EXPECT_FALSE(plat::AudioGetPaused(voice));
    EXPECT_EQ(plat::AudioGetVolume(voice), 200);
    // These 0.1 s would lie wholly inside the silent opening if the cue had started over.
    EXPECT_GT(Render(4410), 0.05);
}

// A villager stepping out of the door and straight back in turns both cues' fades round before
// they end: each goes on from the level it had reached, and the cue that was fading out keeps
// playing where it was instead of starting again from its silent opening.
TEST_F(MusicMgrTest, AFadeTurnedBackGoesOnFromItsLevelWithoutRestartingTheCue)
{
    MusicMgr* music = Start();
    music->SetMusicVolume(200);
    AudioResourceHandle& night = music->GetHandle(MUSIC_NIGHT);
    night.StartFade(AudioResourceHandle::kFadeIn, 0.0f);
    music->Update(kStep);
    Render(44100); // past the opening silence
    const int voice = night.channel;

    // One fade and the fade that turns it back before it has ended.
    struct Turn
    {
        const char* what;
        int first, then;
    };
    const Turn turns[] = {
        {"out, then in again", AudioResourceHandle::kFadeOut, AudioResourceHandle::kFadeIn},
        {"in, then out again", AudioResourceHandle::kFadeIn, AudioResourceHandle::kFadeOut},
    };
    for (const Turn& t : turns)
    {
        SCOPED_TRACE(t.what);
        // A fade-in needs a cue that is already down, but the turn before this one ended at full
        // volume. The fade-out case needs no preparation, as the cue is at full volume when the
        // loop begins.
        if (t.first == AudioResourceHandle::kFadeIn)
        {
            night.StartFade(AudioResourceHandle::kFadeOut, 0.0f); // paused, as a cue left
            music->Update(kStep);
        }
        night.StartFade(t.first, 3.0f);
        int level = -1;
        // 30 steps are 1 s, a third of the fade: going out from 200 leaves about 133, coming in
        // from 0 gives about 67. Both are well away from the ends, so a jump to either end would
        // be noticed.
        for (int step = 0; step < 30; ++step)
        {
            music->Update(kStep);
            Render(441);
            level = plat::AudioGetVolume(night.channel);
        }
        ASSERT_GT(level, 20);
        ASSERT_LT(level, 180);
        night.StartFade(t.then, 3.0f);
        music->Update(kStep);
        EXPECT_EQ(night.channel, voice) << "a new voice";
        // One step of a 3 s fade moves the volume by about 2 (200 / 90), so a tolerance of 5
        // allows for the step just taken but not for a restart from 0 or 200.
        EXPECT_NEAR(plat::AudioGetVolume(night.channel), level, 5) << "from " << level;
        // The threshold shrinks with the volume reached: at level 100 it is 0.005.
        EXPECT_GT(Render(4410), 0.01 * level / 200.0) << "back at the silent opening";
        FadeToEnd(night);
    }
}

// More effects at once than there are voices: the oldest effect gives its voice up, never the
// music that started before them all.
TEST_F(MusicMgrTest, EffectsBeyondTheVoicesTakeAnEffectsVoiceNotTheMusics)
{
    // Both files must be in place before Start, which reads the map.
    WriteWav("Resources/Sounds/step.wav", Tone(1.0));
    WriteFile("Resources/Sounds/soundfxmap.mcr", "ENUM_TAG(SFX_FOOTSTEP_SNOW_01) DATA_TAG(\"step.wav\")\n");
    MusicMgr* music = Start();
    music->SetMusicVolume(200);
    AudioResourceHandle& night = music->GetHandle(MUSIC_NIGHT);
    night.StartFade(AudioResourceHandle::kFadeIn, 0.0f);
    music->Update(kStep);
    Render(44100);
    const int voice = night.channel;
    ASSERT_TRUE(plat::AudioIsPlaying(voice));

    SoundFXMgr* sfx = SoundFXMgr::Instance();
    sfx->SetEffectsVolume(0); // the music alone is heard
    // The channel is read straight after the first play, because the later plays go through the
    // same handle and can give it another voice.
    const int first = [&]
    {
        sfx->PlayChecked(SFX_FOOTSTEP_SNOW_01, 255, -1);
        return sfx->GetHandle(SFX_FOOTSTEP_SNOW_01).channel;
    }();
    // With the first play this makes twice as many effects as there are voices, and the music
    // holds one of those. Nothing is rendered in between, so no effect can end by itself and free
    // its voice.
    for (int i = 1; i < 2 * zr::FModAudioMgr::kVoices; ++i)
        sfx->PlayChecked(SFX_FOOTSTEP_SNOW_01, 255, -1);
    // Shows that a voice really was taken. Without this the check on the music could pass with
    // voices to spare.
    EXPECT_FALSE(plat::AudioIsPlaying(first)) << "the pool never ran out";
    EXPECT_TRUE(plat::AudioIsPlaying(voice)) << "the music lost its voice";
    EXPECT_GT(Render(4410), 0.05);
}

TEST_F(MusicMgrTest, AFadeOfNoLengthEndsAtOnce)
{
    MusicMgr* music = Start();
    music->SetMusicVolume(100);
    AudioResourceHandle& morning = music->GetHandle(MUSIC_MORNING);
    morning.StartFade(AudioResourceHandle::kFadeIn, 0.0f);
    // Fade length and elapsed time are both 0, so the end cannot be found by dividing one by the
    // other; the fade must simply count as finished.
    music->Update(0.0f);
    EXPECT_FALSE(morning.fadeActive);
    EXPECT_EQ(plat::AudioGetVolume(morning.channel), 100);
    morning.StartFade(AudioResourceHandle::kFadeOut, 0.0f);
    music->Update(kStep);
    EXPECT_TRUE(plat::AudioGetPaused(morning.channel));
    EXPECT_EQ(plat::AudioGetVolume(morning.channel), 0);
}

TEST_F(MusicMgrTest, AVolumeChangeDuringAFadeActsAtOnceAndTheFadeFollowsIt)
{
    MusicMgr* music = Start();
    music->SetMusicVolume(200);
    AudioResourceHandle& morning = music->GetHandle(MUSIC_MORNING);
    morning.StartFade(AudioResourceHandle::kFadeIn, 1.0f);
    // Half of the 1 s fade has passed, so the voice stands at half of 200.
    music->Update(0.5f);
    EXPECT_EQ(plat::AudioGetVolume(morning.channel), 100);
    music->SetMusicVolume(80);
    // The change puts the voice at the full new volume for the moment, not at half of 80.
    EXPECT_EQ(plat::AudioGetVolume(morning.channel), 80);
    music->Update(0.25f);
    // The fade is now at 0.75 s, and 0.75 x 80 = 60. Had it kept its old target, the voice would
    // be at 150.
    EXPECT_EQ(plat::AudioGetVolume(morning.channel), 60);
}

TEST_F(MusicMgrTest, EffectFadesStopAndFollowTheEffectsVolume)
{
    Start();
    SoundFXMgr* sfx = SoundFXMgr::Instance();
    sfx->SetEffectsVolume(120);
    AudioResourceHandle& fire = sfx->GetHandle(SFX_FIRE_STRONG);
    fire.StartFade(AudioResourceHandle::kFadeIn, 1.0f);
    sfx->UpdateFades(0.5f);
    EXPECT_EQ(plat::AudioGetVolume(fire.channel), 60);
    sfx->UpdateFades(0.5f);
    EXPECT_EQ(plat::AudioGetVolume(fire.channel), 120);
    // Noted before the fade-out so that the last check does not depend on what the handle's
    // channel holds once the effect has stopped.
    const int voice = fire.channel;
    fire.StartFade(AudioResourceHandle::kFadeOut, 1.0f);
    sfx->UpdateFades(1.0f);
    EXPECT_FALSE(plat::AudioIsPlaying(voice)) << "stopped, not paused";
}

TEST_F(MusicMgrTest, TheVolumeCommandClampsLogsAndStores)
{
    MusicMgr* music = Start();
    // 4294967297 is 2^32 + 1: cut down to 32 bits it would become 1, so the 255 shows that large
    // numbers are clamped and do not wrap. Text without a number counts as 0.
    for (auto [argument, volume] : {std::pair{"256", 255}, std::pair{"-1", 0}, std::pair{"64", 64},
                                    std::pair{"x", 0}, std::pair{"4294967297", 255}})
    {
        // Shrinking the history to 0 and growing it again empties it, so only the line of this
        // command is found below.
        LogMgr::Instance()->SetHistorySize(0);
        LogMgr::Instance()->SetHistorySize(64);
        Command((std::string("Snd_SetMusicVolume ") + argument).c_str());
        EXPECT_EQ(music->GetVolume(), volume) << argument;
        // The setting holds a fraction of 255, so 64 is stored as about 0.251. Both sides use the
        // same float arithmetic, which is why an exact comparison works.
        EXPECT_EQ(zr::ConfigurationMgr::Instance()->MusicVolume().value, float(volume) * (1.0f / 255.0f));
        EXPECT_THAT(LogLines("Setting music volume to "),
                    ElementsAre("Setting music volume to " + std::to_string(volume)));
    }
    EXPECT_EQ(music->GetHandle(MUSIC_NIGHT).channel, AudioResourceHandle::kNoChannel)
        << "no sample is played";
    Command("Snd_SetMusicVolume");
    Command("Snd_SetMusicVolume 1 2");
    EXPECT_EQ(music->GetVolume(), 255) << "the last value stays";

    struct Case
    {
        float setting;
        int volume;
    };
    for (const Case& c : {Case{0.05f, 12}, Case{1.0f, 255}, Case{3.0f, 255}, Case{-1.0f, 0}})
    {
        // The setting is read when the manager is created, so its only reference has to go first;
        // with one still held, AddRef would return the old manager and its old volume.
        MusicMgr::Release();
        zr::ConfigurationMgr::Instance()->MusicVolume().value = c.setting;
        EXPECT_EQ(MusicMgr::AddRef()->GetVolume(), c.volume) << c.setting;
    }
}

TEST_F(MusicMgrTest, WithoutASoundDeviceCuesFailWithTheirLinesAndFadesDoNothing)
{
    plat::SetAudioOutput(plat::AudioOutput::Unavailable);
    MusicMgr* music = Start();
    ASSERT_NE(music, nullptr);
    // One line for each cue that fails, not for each file, so day.wav appears twice.
    EXPECT_THAT(LogLines("MusicMgr::"),
                ElementsAre(std::string(kLoadFailure) + "Resources\\Music\\day.wav",
                            std::string(kLoadFailure) + "Resources\\Music\\day.wav",
                            std::string(kLoadFailure) + "Resources\\Music\\gone.ogg",
                            std::string(kLoadFailure) + "Resources\\Music\\night.wav"));
    EXPECT_THAT(LogLines("SoundFXMgr::"), ElementsAre(HasSubstr("fire.wav")));
    for (int cue = 0; cue < MusicMgr::kCueCount; ++cue)
        music->GetHandle(cue).StartFade(
            cue % 2 == 0 ? AudioResourceHandle::kFadeIn : AudioResourceHandle::kFadeOut, 3.0f);
    // 100 steps are about 3.3 s, enough to pass the point where the 3 s fades would end, so both
    // the running and the ending of a fade meet empty handles.
    for (int step = 0; step < 100; ++step)
        music->Update(kStep);
    Command("Snd_SetMusicVolume 30");
    EXPECT_EQ(music->GetVolume(), 30);
}

TEST_F(MusicMgrTest, EachAudioLineGoesToItsChannelAtItsLevel)
{
    // The file silent.wav is never written, so the volume sample has an empty handle and the
    // effects command below produces the invalid handle line.
    WriteFile("Resources/Sounds/soundfxmap.mcr", "ENUM_TAG(SFX_VOLUME) DATA_TAG(\"silent.wav\")\n");
    Start();
    Command("Snd_SetEffectsVolume 10"); // also tries the volume sample, which did not load
    Command("Snd_SetMusicVolume 5");
    struct Case
    {
        const char* line;
        int channel;
        int level;
    };
    const Case cases[] = {
        {"SoundFXMgr::InitializeHandles - Could not load soundFX file: Resources\\Sounds\\silent.wav",
         QF::kLogApplication, QF::kLogWarning},
        {"MusicMgr::InitializeHandles - Could not load music file: Resources\\Music\\gone.ogg",
         QF::kLogApplication, QF::kLogWarning},
        {"Setting sound effect volume to 10", QF::kLogSound, QF::kLogInfo},
        {"Tried to play a sound with an invalid handle.", QF::kLogSound, QF::kLogWarning},
        {"Setting music volume to 5", QF::kLogSound, QF::kLogInfo},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LogPlace(c.line), std::make_pair(c.channel, c.level)) << c.line;
}

TEST_F(MusicMgrTest, ShutdownInOrderWritesTheAudioSettings)
{
    // The profile read below must name fMod, so this value may not survive until the file is
    // written.
    zr::ConfigurationMgr::Instance()->DerivedImplementation().SetValue("OpenAL");
    Start();
    // 51 / 255 = 0.2 and 102 / 255 = 0.4, the fractions looked for in the profile.
    Command("Snd_SetEffectsVolume 51");
    Command("Snd_SetMusicVolume 102");
    MusicMgr::Release();
    SoundFXMgr::Release();
    zr::AudioMgr::Release();
    zr::CommandMgr::Release();
    // The configuration goes last, after the managers whose volumes it holds, and the file is read
    // only once it has been released.
    zr::ConfigurationMgr::Release();

    std::ifstream in(std::filesystem::path(dir_) / "Config" / "Default.ini");
    const std::string profile((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_THAT(profile, HasSubstr("DerivedImplementation=fMod"));
    EXPECT_THAT(profile, HasSubstr("SFX Volume=0.2"));
    EXPECT_THAT(profile, HasSubstr("Music Volume=0.4"));

    // The fixture's teardown releases these again.
    zr::ConfigurationMgr::AddRef();
    zr::CommandMgr::AddRef();
}

} // namespace
