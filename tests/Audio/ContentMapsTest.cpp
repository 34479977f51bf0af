// The game's own sound-effect and music maps, with the sounds the build generates for them: every
// effect and cue must load, bind its own file and actually sound.
#include "Audio/MusicMgr.h"
#include "Audio/SoundFXMgr.h"
#include "AudioFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{

using ::testing::IsEmpty;
using zr::AudioResource;
using zr::AudioResourceHandle;
using zr::MusicMgr;
using zr::SoundFXMgr;

// Quotes the names of the effect list in list order, so that kEffectNames[i] can be held against
// handle i.
#define GLIMRA_SFX_NAME(name) #name,
const char* const kEffectNames[] = {GLIMRA_SOUND_EFFECTS(GLIMRA_SFX_NAME)};
#undef GLIMRA_SFX_NAME

class ContentMapsTest : public audiotest::AudioFixture
{
protected:
    void SetUp() override
    {
        AudioFixture::SetUp();
        // A copy of the staged folders, so the test never touches the game folder itself.
        namespace fs = std::filesystem;
        const fs::path game(GLIMRA_GAME_DIR);
        for (const char* sub : {"Resources/Sounds", "Resources/Music"})
        {
            ASSERT_TRUE(fs::is_directory(game / sub)) << game / sub;
            fs::create_directories(fs::path(dir_) / sub);
            fs::copy(game / sub, fs::path(dir_) / sub, fs::copy_options::recursive);
        }
        // The maps are read when each sound manager gets its first reference, so the copy above
        // must be complete by now.
        zr::AudioMgr::Create();
        sfx_ = SoundFXMgr::AddRef();
        music_ = MusicMgr::AddRef();
        ASSERT_NE(sfx_, nullptr);
        ASSERT_NE(music_, nullptr);
    }
    void ReleaseAudioManagers() override
    {
        // The count may already be 0 here: a SetUp that failed before the AddRef calls leaves
        // nothing to release.
        while (MusicMgr::UserCount() > 0)
            MusicMgr::Release();
        while (SoundFXMgr::UserCount() > 0)
            SoundFXMgr::Release();
    }

    SoundFXMgr* sfx_ = nullptr;
    MusicMgr* music_ = nullptr;
};

TEST_F(ContentMapsTest, EveryEffectLoadsItsOwnFileWithItsFlags)
{
    EXPECT_THAT(LogLines("SoundFXMgr::InitializeHandles"), IsEmpty());
    // A name that is no effect still gets an entry in this table, so a misspelt row adds to the
    // size instead of vanishing.
    ASSERT_EQ(sfx_->GetNameTable().size(), 105u) << "a name row outside the effect table";
    for (int i = 0; i < SoundFXMgr::kEffectCount; ++i)
    {
        const std::string name = kEffectNames[i];
        const AudioResourceHandle& h = sfx_->GetHandle(i);
        ASSERT_FALSE(h.IsEmpty()) << name;
        // The expected file is named after the effect, so a data row lost or added in the map
        // shows up here as a neighbour's file, at the first index it shifts.
        EXPECT_EQ(h->fileName, "Resources\\Sounds\\" + name + ".wav") << "rows out of step at " << i;
        EXPECT_EQ(h->kind, AudioResource::kStatic) << name;
        EXPECT_EQ(h.category, AudioResourceHandle::kCategorySoundFX) << name;

        // The fires and the wind loop; the wind and the volume sample play without a position.
        const bool loops = name.rfind("SFX_FIRE_", 0) == 0 || name.rfind("SFX_WIND_", 0) == 0;
        // Together with the line above: a fire loops in 3D, a wind loops flat, and SFX_VOLUME is
        // flat but plays once.
        const bool flat = name.rfind("SFX_WIND_", 0) == 0 || name == "SFX_VOLUME";
        EXPECT_EQ(h->looping, loops) << name;
        EXPECT_EQ(h->is3D, flat ? 0 : 1) << name;
    }
}

TEST_F(ContentMapsTest, EveryEffectSounds)
{
    for (int i = 0; i < SoundFXMgr::kEffectCount; ++i)
    {
        sfx_->PlayChecked(i, 255, -1);
        EXPECT_GT(Render(2205), 0.01) << kEffectNames[i];
        // Without this stop the effect could still sound while the next one is measured, and a
        // silent file would pass.
        zr::AudioMgr::Instance()->Control(sfx_->GetHandle(i), kAudioStop);
        EXPECT_EQ(Render(256), 0.0) << kEffectNames[i];
    }
    EXPECT_THAT(LogLines("Tried to play"), IsEmpty());
}

TEST_F(ContentMapsTest, EveryCueStreamsAndKeepsPlayingPastItsEnd)
{
    EXPECT_THAT(LogLines("MusicMgr::InitializeHandles"), IsEmpty());
    music_->SetMusicVolume(255);
    for (int cue = 0; cue < MusicMgr::kCueCount; ++cue)
    {
        const char* name = zr::GetMusicCueName(cue);
        AudioResourceHandle& h = music_->GetHandle(cue);
        ASSERT_FALSE(h.IsEmpty()) << name;
        EXPECT_EQ(h->fileName, std::string("Resources\\Music\\") + name + ".ogg");
        EXPECT_EQ(h->kind, AudioResource::kStream) << name;
        EXPECT_TRUE(h->looping) << name;
        EXPECT_EQ(h.category, AudioResourceHandle::kCategoryMusic) << name;

        // Fade in at once, play to the cue's end, and it goes on from its start.
        SF_INFO info{};
        // Opened only to learn how long the cue is.
        SNDFILE* file = sf_open((std::string(GLIMRA_GAME_DIR) + "/Resources/Music/" + name + ".ogg").c_str(),
                                SFM_READ, &info);
        ASSERT_NE(file, nullptr) << name;
        sf_close(file);
        // The rate is the divisor below, so a header without one must end the test here.
        ASSERT_GT(info.samplerate, 0) << name;
        const double seconds = static_cast<double>(info.frames) / info.samplerate;
        h.StartFade(AudioResourceHandle::kFadeIn, 0.0f);
        music_->Update(1.0f / 30.0f);
        EXPECT_GT(Render(4410), 0.01) << name;
        // The 4410 samples above were the first 0.1 s. A cue of 2.5 s gets three more seconds here
        // (0.1, 1.1 and 2.1 are below 2.5), so the check that follows listens past the end, where
        // a cue that does not loop would be silent.
        for (double played = 0.1; played < seconds; played += 1.0)
            Render(44100);
        EXPECT_GT(Render(44100), 0.01) << name << " stopped instead of looping";

        // A fade-out of no length silences the cue within one Update, so the next cue is heard
        // alone.
        h.StartFade(AudioResourceHandle::kFadeOut, 0.0f);
        music_->Update(1.0f / 30.0f);
        EXPECT_EQ(Render(256), 0.0) << name;
    }
}

} // namespace
