/*
 * Checks the sound effect manager from its map file to the voices: how name rows and data rows
 * pair up, how the volume command and setting are clamped and stored, how Play scales what it is
 * given, and how missing files or a missing device are handled. A test writes its map, calls
 * Start, which loads it, and then compares handles, log lines and the state of the voices. The map
 * must be written first, since a manager that already exists picks up a new one only through
 * InitializeHandles.
 */
#include "Audio/SoundFXMgr.h"
#include "AudioFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using audiotest::Tone;
using ::testing::ElementsAre;
using zr::AudioResource;
using zr::AudioResourceHandle;
using zr::SoundFXMgr;

const char kLoadFailure[] = "SoundFXMgr::InitializeHandles - Could not load soundFX file: ";

class SoundFXMgrTest : public audiotest::AudioFixture
{
protected:
    void SetUp() override
    {
        AudioFixture::SetUp();
        WriteWav("Resources/Sounds/tone.wav", Tone(1.0));
        WriteWav("Resources/Sounds/other.wav", Tone(1.0, 0.0, 500.0));
    }
    void ReleaseAudioManagers() override
    {
        // Also copes with a test that has already released its manager, as the count is then 0.
        while (SoundFXMgr::UserCount() > 0)
            SoundFXMgr::Release();
    }

    // Data rows and name rows line by line, as the content files are written.
    void WriteMap(const std::string& rows) { WriteFile("Resources/Sounds/soundfxmap.mcr", rows); }
    // The tokens go in as they are, so the caller supplies the quotes around them. An empty string
    // gives a data row that is present but names no file.
    static std::string Row(const std::string& name, const std::string& tokens)
    {
        return "ENUM_TAG(" + name + ")\tDATA_TAG(" + tokens + ")\n";
    }

    // Can be called again within one test after the manager has been released; the new manager
    // then reads the map and the setting afresh.
    SoundFXMgr* Start()
    {
        zr::AudioMgr::Create();
        return SoundFXMgr::AddRef();
    }
};

TEST_F(SoundFXMgrTest, EachNameRowBindsTheDataRowOfTheSameOrdinal)
{
    // Name rows first, in another order than the effects' indexes; data rows after.
    WriteMap(
        "COMMENTS(names)\nENUM_TAG(SFX_FIRE_STRONG)\nENUM_TAG( SFX_WAVE_M_01 )\nENUM_TAG(SFX_NOT_AN_EFFECT)\n"
        "ENUM_TAG(SFX_WIND_WEAK)\nENUM_TAG(SFX_VOLUME)\n"
        "DATA_TAG(\"tone.wav\", \"3D\", \"LOOPING\")\nDATA_TAG(\"other.wav\", \"static\")\n"
        "DATA_TAG(\"tone.wav\", \"Streaming\", \"loud\")\nDATA_TAG(\"other.wav\", \"3d\", \"sTrEaMiNg\")\n"
        "DATA_TAG(\"missing.wav\")\n");
    SoundFXMgr* sfx = Start();
    ASSERT_NE(sfx, nullptr);

    struct Expect
    {
        int index;
        const char* file;
        int kind;
        int is3D;
        bool looping;
    };
    // The rows pair by position: the third name is no effect, yet it uses up the third data row,
    // and its index of 0 sends that sound to SFX_ANGRY_DIRECT_M_01. Tokens match in any case, the
    // unknown "loud" is ignored, and a row without a kind is static, as SFX_FIRE_STRONG shows.
    const Expect bound[] = {
        {SFX_FIRE_STRONG, "Resources\\Sounds\\tone.wav", AudioResource::kStatic, 1, true},
        {SFX_WAVE_M_01, "Resources\\Sounds\\other.wav", AudioResource::kStatic, 0, false},
        {SFX_ANGRY_DIRECT_M_01, "Resources\\Sounds\\tone.wav", AudioResource::kStream, 0,
         false}, // unknown name
        {SFX_WIND_WEAK, "Resources\\Sounds\\other.wav", AudioResource::kStream, 1, false},
    };
    for (const Expect& e : bound)
    {
        const AudioResourceHandle& h = sfx->GetHandle(e.index);
        ASSERT_FALSE(h.IsEmpty()) << e.index;
        EXPECT_EQ(h->fileName, e.file) << e.index;
        EXPECT_EQ(h->kind, e.kind) << e.index;
        EXPECT_EQ(h->is3D, e.is3D) << e.index;
        EXPECT_EQ(h->looping, e.looping) << e.index;
        EXPECT_EQ(h.category, AudioResourceHandle::kCategorySoundFX) << e.index;
        EXPECT_EQ(h.channel, AudioResourceHandle::kNoChannel) << "loading plays nothing";
    }
    // An unknown name is entered with index 0, the same value as the first effect, so the number
    // alone does not tell the two apart.
    EXPECT_EQ(sfx->GetNameTable().at("SFX_NOT_AN_EFFECT"), 0);
    EXPECT_EQ(sfx->GetNameTable().at("SFX_VOLUME"), 104);
    EXPECT_EQ(sfx->GetNameTable().at("SFX_VONDRI_KISS_M_01"), 24);
    EXPECT_STREQ(zr::GetSoundEffectName(SFX_FIRE_WEAK), "SFX_FIRE_WEAK");

    // The one missing file, and nothing about the rows the map does not have.
    EXPECT_THAT(LogLines("SoundFXMgr::"),
                ElementsAre(std::string(kLoadFailure) + "Resources\\Sounds\\missing.wav"));
    // Its name and data rows do pair up, as the fifth of each, but the file does not exist.
    EXPECT_FALSE(sfx->HasSound(SFX_VOLUME));
    int loaded = 0;
    for (int i = 0; i < SoundFXMgr::kEffectCount; ++i)
        loaded += sfx->HasSound(i) ? 1 : 0;
    // Five rows pair up and one file is missing. The count includes the effect at index 0, which
    // was loaded through the unknown name.
    EXPECT_EQ(loaded, 4);
}

TEST_F(SoundFXMgrTest, ShortOrBrokenMapsLeaveTheirHandlesEmpty)
{
    // A data row without a file name, a name row the data rows run out before, then no map at all.
    WriteMap(Row("SFX_HUG_M_01", "\"tone.wav\"") + Row("SFX_KISS_M_01", "") +
             Row("SFX_SHOVE_M_01", "\"other.wav\"") + "ENUM_TAG(SFX_EAT_M_01)\n");
    // There are four name rows but only three data rows, as the empty one of SFX_KISS_M_01 still
    // counts as a row. SFX_EAT_M_01 is therefore the one left without a partner.
    SoundFXMgr* sfx = Start();
    EXPECT_TRUE(sfx->HasSound(SFX_HUG_M_01));
    EXPECT_FALSE(sfx->HasSound(SFX_KISS_M_01));
    EXPECT_TRUE(sfx->HasSound(SFX_SHOVE_M_01)) << "rows after the broken one keep their pairing";
    EXPECT_FALSE(sfx->HasSound(SFX_EAT_M_01));
    // Only a file that fails to load writes a line; a row without a file name or without a partner
    // stays silent.
    EXPECT_TRUE(LogLines("SoundFXMgr::").empty());

    std::filesystem::remove(std::filesystem::path(dir_) / "Resources/Sounds/soundfxmap.mcr");
    // Two effects hold sounds from the first map at this point, so loading again must empty the
    // old handles even when there is no map to read.
    sfx->InitializeHandles();
    for (int i = 0; i < SoundFXMgr::kEffectCount; ++i)
        EXPECT_FALSE(sfx->HasSound(i)) << i;
    EXPECT_TRUE(LogLines("SoundFXMgr::").empty());
}

TEST_F(SoundFXMgrTest, TheVolumeCommandClampsLogsStoresAndSoundsTheVolumeSample)
{
    WriteMap(Row("SFX_VOLUME", "\"tone.wav\""));
    SoundFXMgr* sfx = Start();
    struct Case
    {
        const char* argument;
        int volume;
    };
    // Digits at the front count and the rest is dropped, so "77abc" gives 77, while "loud" gives
    // 0. Numbers too large for 32 bits end at the nearer limit. The 255 has to stay last, because
    // the checks after the loop expect that volume to be left standing.
    const Case cases[] = {{"300", 255},         {"-5", 0},           {"200", 200}, {"loud", 0}, {"77abc", 77},
                          {"99999999999", 255}, {"-99999999999", 0}, {"0", 0},     {"255", 255}};
    for (const Case& c : cases)
    {
        // Emptying the history this way leaves only the lines of the coming command to be
        // compared.
        LogMgr::Instance()->SetHistorySize(0);
        LogMgr::Instance()->SetHistorySize(64);
        Command((std::string("Snd_SetEffectsVolume ") + c.argument).c_str());
        EXPECT_EQ(sfx->GetVolume(), c.volume) << c.argument;
        EXPECT_EQ(zr::ConfigurationMgr::Instance()->SFXVolume().value, float(c.volume) * (1.0f / 255.0f))
            << c.argument;
        EXPECT_THAT(LogLines("Setting sound effect volume to "),
                    ElementsAre("Setting sound effect volume to " + std::to_string(c.volume)))
            << c.argument;
        const AudioResourceHandle& sample = sfx->GetHandle(SFX_VOLUME);
        // The sample is started at volume 0 as well, so its voice can be checked in every case.
        EXPECT_TRUE(plat::AudioIsPlaying(sample.channel)) << c.argument;
        EXPECT_EQ(plat::AudioGetVolume(sample.channel), c.volume) << c.argument;
    }

    // Any other count of arguments does nothing at all.
    for (const char* line : {"Snd_SetEffectsVolume", "Snd_SetEffectsVolume 10 20"})
    {
        LogMgr::Instance()->SetHistorySize(0);
        LogMgr::Instance()->SetHistorySize(64);
        Command(line);
        EXPECT_EQ(sfx->GetVolume(), 255) << line;
        EXPECT_TRUE(LogLines("Setting").empty()) << line;
    }
}

TEST_F(SoundFXMgrTest, TheSettingGivesTheStartingVolume)
{
    // An empty map is enough here, since only the volume is looked at.
    WriteMap("");
    struct Case
    {
        float setting;
        int volume;
    };
    // The product with 255 is truncated, so 0.5 gives 127 from 127.5, and settings outside 0 to 1
    // end at the nearer limit.
    for (const Case& c : {Case{1.0f, 255}, Case{0.5f, 127}, Case{0.0f, 0}, Case{2.0f, 255}, Case{-0.5f, 0}})
    {
        zr::ConfigurationMgr::Instance()->SFXVolume().value = c.setting;
        EXPECT_EQ(Start()->GetVolume(), c.volume) << c.setting;
        // Drops the only reference, so that the next Start creates a manager that reads the next
        // setting.
        SoundFXMgr::Release();
    }
}

TEST_F(SoundFXMgrTest, PlayScalesVolumeAndPriorityByTheManagersOwn)
{
    WriteMap(Row("SFX_FIRE_STRONG", "\"tone.wav\", \"3D\", \"looping\"") +
             Row("SFX_WAVE_M_01", "\"missing.wav\""));
    SoundFXMgr* sfx = Start();
    sfx->SetEffectsVolume(200);
    struct Case
    {
        short volume;
        short priority;
        int expectVolume;
        int expectPriority;
    };
    // The volume is scaled by the manager's 200 of 255: 51 x 200 / 255 = 40. A volume or priority
    // of -1 stands for the full 255, so that volume becomes 200. The priorities come out as given,
    // 128 as 128.
    const Case cases[] = {{255, 255, 200, 255}, {51, 128, 40, 128}, {-1, -1, 200, 255}, {0, 0, 0, 0}};
    const zr::AudioMgr::Vector at{1, 2, 3};
    for (const Case& c : cases)
    {
        sfx->Play(SFX_FIRE_STRONG, kAudioPlay, &at, nullptr, c.volume, c.priority);
        // Read again after each Play, as every play may get a different voice.
        const int voice = sfx->GetHandle(SFX_FIRE_STRONG).channel;
        EXPECT_EQ(plat::AudioGetVolume(voice), c.expectVolume) << c.volume;
        EXPECT_EQ(plat::AudioGetPriority(voice), c.expectPriority) << c.priority;
        zr::AudioMgr::Instance()->Control(sfx->GetHandle(SFX_FIRE_STRONG), kAudioStop);
    }

    // Effects without a sound: Play is silent, the checked form says why.
    LogMgr::Instance()->SetHistorySize(0);
    LogMgr::Instance()->SetHistorySize(64);
    sfx->Play(SFX_WAVE_M_01, kAudioPlay, nullptr, nullptr, -1, -1);
    // -1 and kEffectCount lie just outside the valid indexes on either side; both must be ignored
    // without a log line.
    sfx->Play(-1, kAudioPlay, nullptr, nullptr, -1, -1);
    sfx->Play(SoundFXMgr::kEffectCount, kAudioPlay, nullptr, nullptr, -1, -1);
    EXPECT_TRUE(LogLines().empty());
    sfx->PlayChecked(SFX_WAVE_M_01, -1, -1);
    sfx->PlayChecked(SFX_FIRE_STRONG, 255, -1);
    // One line for two checked plays: the effect that has a sound adds none.
    EXPECT_THAT(LogLines(), ElementsAre("Tried to play a sound with an invalid handle."));
    EXPECT_TRUE(plat::AudioIsPlaying(sfx->GetHandle(SFX_FIRE_STRONG).channel));
}

TEST_F(SoundFXMgrTest, AVolumeChangeReachesEveryCopyAtOnce)
{
    WriteMap(Row("SFX_FIRE_STRONG", "\"tone.wav\", \"looping\"") +
             Row("SFX_WIND_STRONG", "\"other.wav\", \"looping\""));
    SoundFXMgr* sfx = Start();
    zr::AudioMgr* audio = zr::AudioMgr::Instance();
    // These are copies and not references, so the manager's own handles do not know the voices
    // started through them. The new volume has to reach a voice by its category.
    AudioResourceHandle fire = sfx->GetHandle(SFX_FIRE_STRONG);
    AudioResourceHandle other = sfx->GetHandle(SFX_WIND_STRONG);
    other.category = AudioResourceHandle::kCategoryMusic; // not the effects' business
    audio->Control(fire, kAudioPlay);
    audio->Control(other, kAudioPlay);
    // A volume of its own, so that the check below can tell an untouched voice from one set to 60.
    audio->SetVolume(other, 99);
    sfx->SetEffectsVolume(60);
    EXPECT_EQ(plat::AudioGetVolume(fire.channel), 60);
    EXPECT_EQ(plat::AudioGetVolume(other.channel), 99);
}

TEST_F(SoundFXMgrTest, WithoutASoundDeviceEveryLoadFailsWithItsLineAndNothingBreaks)
{
    // Must come before Start, as the loading done there is what has to fail.
    plat::SetAudioOutput(plat::AudioOutput::Unavailable);
    WriteMap(Row("SFX_FIRE_STRONG", "\"tone.wav\"") + Row("SFX_WAVE_M_01", "\"other.wav\", \"streaming\"") +
             Row("SFX_VOLUME", "\"tone.wav\", \"3D\""));
    SoundFXMgr* sfx = Start();
    ASSERT_NE(sfx, nullptr);
    // Static and streaming sounds fail alike, with one line for each row, so tone.wav is named
    // twice.
    EXPECT_THAT(LogLines("SoundFXMgr::"),
                ElementsAre(std::string(kLoadFailure) + "Resources\\Sounds\\tone.wav",
                            std::string(kLoadFailure) + "Resources\\Sounds\\other.wav",
                            std::string(kLoadFailure) + "Resources\\Sounds\\tone.wav"));
    Command("Snd_SetEffectsVolume 100");
    // The volume is taken over although the sample that goes with the command cannot be played.
    EXPECT_EQ(sfx->GetVolume(), 100);
    sfx->Play(SFX_FIRE_STRONG, kAudioPlay, nullptr, nullptr, -1, -1);
    sfx->PlayChecked(SFX_FIRE_STRONG, -1, -1);
    sfx->GetHandle(SFX_FIRE_STRONG).StartFade(AudioResourceHandle::kFadeOut, 1.0f);
    // 2 s is more than the length of the fade, so no fade may be left active on the empty handle.
    sfx->UpdateFades(2.0f);
    EXPECT_FALSE(sfx->GetHandle(SFX_FIRE_STRONG).fadeActive);
}

} // namespace
