/*
 * Checks how sounds are loaded, shared, played and released through the audio manager, using the
 * loopback output. A test typically loads a descriptor into a handle, plays it with Control and
 * then asks the platform layer about the voice whose number Control left in the handle. Handles
 * with equal descriptors share one counted sound, while a voice belongs to the handle that started
 * it. The manager knows the live handles and can stop or empty them by kind, category or group.
 * The sound files must exist before a load, and the manager pointer held by the fixture is stale
 * once a test releases or replaces the manager.
 */
#include "Audio/FModAudioMgr.h"
#include "AudioFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using audiotest::Tone;
using zr::AudioResource;
using zr::AudioResourceHandle;

// Adds the sound files and a manager to the base fixture. There is no teardown here because the
// base one releases the manager until no user is left, which also covers tests that have already
// released it.
class AudioMgrTest : public audiotest::AudioFixture
{
protected:
    void SetUp() override
    {
        AudioFixture::SetUp();
        WriteWav("tone.wav", Tone(1.0));
        // This name differs from the first in one letter's case. On a case-sensitive file system
        // these are two files, which the descriptor test needs in order to load both.
        WriteWav("Tone.wav", Tone(1.0));
        mgr_ = zr::AudioMgr::Create();
        ASSERT_NE(mgr_, nullptr);
    }

    // The unchecked cast is valid because Create makes this class for every back-end name, as the
    // first test confirms with a dynamic_cast.
    zr::FModAudioMgr& Fmod() { return *static_cast<zr::FModAudioMgr*>(mgr_); }
    // A looping sound does not run out by itself, so when its voice is found stopped, something
    // must have stopped it.
    static AudioResource Loop(int kind = AudioResource::kStatic)
    {
        return AudioResource("tone.wav", kind, 0, true);
    }

    zr::AudioMgr* mgr_ = nullptr;
};

TEST_F(AudioMgrTest, EveryBackEndNameMakesTheOneBackEndAndExitRestoresTheName)
{
    for (const char* name : {"fMod", "OpenAL", "DirectMusic", "Windows Sound", ""})
    {
        zr::ConfigurationMgr::Instance()->DerivedImplementation().SetValue(name);
        // The first pass already destroys the manager made by the fixture, so the test works with
        // this local pointer and leaves the member alone.
        zr::AudioMgr* mgr = zr::AudioMgr::Create();
        ASSERT_NE(dynamic_cast<zr::FModAudioMgr*>(mgr), nullptr) << name;
        EXPECT_EQ(zr::AudioMgr::Instance(), mgr);
        EXPECT_EQ(zr::AudioMgr::UserCount(), 1) << "Create replaces the instance it finds";
        EXPECT_EQ(mgr->GetName(), "fMod 3.70 API Wrapper");
        EXPECT_EQ(mgr->GetDescription(), "This wraps the fMod 3.70 API to create a custom audio engine.");
    }
    // One release is enough, since the count stayed at 1 through all the replacements. It also
    // writes the default name back into the configuration.
    zr::AudioMgr::Release();
    EXPECT_EQ(zr::AudioMgr::Instance(), nullptr);
    EXPECT_STREQ(zr::ConfigurationMgr::Instance()->DerivedImplementation().GetValue(), "fMod");
}

TEST_F(AudioMgrTest, OneDescriptorIsOpenedOnceAndFreedWithItsLastHandle)
{
    {
        AudioResourceHandle first = mgr_->LoadResource(Loop());
        ASSERT_FALSE(first.IsEmpty());
        EXPECT_EQ(first->GetRefCount(), 1);
        {
            // The descriptor is built afresh, so finding the same sound means that the fields were
            // compared and not the address of the descriptor.
            AudioResourceHandle second = mgr_->LoadResource(Loop());
            EXPECT_EQ(second.Get(), first.Get());
            EXPECT_EQ(first->GetRefCount(), 2);
            EXPECT_EQ(Fmod().GetCachedCount(AudioResource::kStatic), 1u);
        }
        EXPECT_EQ(first->GetRefCount(), 1);
        EXPECT_TRUE(mgr_->IsLoaded(Loop()));
    }
    EXPECT_FALSE(mgr_->IsLoaded(Loop()));
    EXPECT_EQ(Fmod().GetCachedCount(AudioResource::kStatic), 0u);

    // Any field of the descriptor tells entries apart, the file name's letter case included.
    const AudioResource variants[] = {
        {"tone.wav", AudioResource::kStatic, 0, false}, {"tone.wav", AudioResource::kStatic, 1, false},
        {"tone.wav", AudioResource::kStatic, 0, true},  {"tone.wav", AudioResource::kStream, 0, false},
        {"Tone.wav", AudioResource::kStatic, 0, false},
    };
    // The handles must stay alive together. If one were dropped before the next load, its sound
    // would be freed, the counts would be wrong and a new sound could even reuse the old address.
    std::vector<AudioResourceHandle> held;
    for (const AudioResource& d : variants)
        held.push_back(mgr_->LoadResource(d));
    for (std::size_t i = 0; i < held.size(); ++i)
        for (std::size_t j = i + 1; j < held.size(); ++j)
            EXPECT_NE(held[i].Get(), held[j].Get()) << i << " " << j;
    // Four of the five descriptors are static and one is a stream. The two kinds are counted
    // separately.
    EXPECT_EQ(Fmod().GetCachedCount(AudioResource::kStatic), 4u);
    EXPECT_EQ(Fmod().GetCachedCount(AudioResource::kStream), 1u);
}

TEST_F(AudioMgrTest, KindsWithoutALoaderAndMissingFilesGiveEmptyHandles)
{
    // The file exists, so the kind alone is the reason for the refusal. The values include numbers
    // outside the named kinds, which must be turned away and not used as an index.
    for (int kind : {AudioResource::kReserved, AudioResource::kAnyKind, -1, 7})
    {
        const AudioResource d("tone.wav", kind, 0, false);
        EXPECT_TRUE(mgr_->LoadResource(d).IsEmpty()) << kind;
        EXPECT_FALSE(mgr_->IsLoaded(d)) << kind;
    }
    // Both loaders meet a missing file here. A failed load must leave no cache entry behind, or a
    // later query would report the sound as loaded.
    for (int kind : {AudioResource::kStatic, AudioResource::kStream})
    {
        const AudioResource d("nothere.wav", kind, 0, false);
        EXPECT_TRUE(mgr_->LoadResource(d).IsEmpty());
        EXPECT_FALSE(mgr_->IsLoaded(d));
    }
}

TEST_F(AudioMgrTest, PlayResumesAPausedVoiceAndOtherwiseStartsANewOne)
{
    AudioResourceHandle h = mgr_->LoadResource(Loop());
    mgr_->Control(h, kAudioPlay);
    const int first = h.channel;
    ASSERT_NE(first, AudioResourceHandle::kNoChannel);
    mgr_->Control(h, kAudioPause);
    EXPECT_TRUE(plat::AudioGetPaused(first));
    mgr_->Control(h, kAudioPlay);
    EXPECT_EQ(h.channel, first);
    EXPECT_FALSE(plat::AudioGetPaused(first));

    // Not paused: a second voice; the first keeps sounding, the handle knows only the second.
    mgr_->Control(h, kAudioPlay);
    const int second = h.channel;
    EXPECT_NE(second, first);
    EXPECT_TRUE(plat::AudioIsPlaying(first));
    // Stop acts on the voice the handle knows, which is the second one. The first has no handle
    // left that could reach it, so the test ends it by its number.
    mgr_->Control(h, kAudioStop);
    EXPECT_FALSE(plat::AudioIsPlaying(second));
    EXPECT_TRUE(plat::AudioIsPlaying(first));
    EXPECT_EQ(h.channel, second) << "stop keeps the channel";
    plat::AudioStopVoice(first);
}

TEST_F(AudioMgrTest, StoppingAStreamStopsItForEveryHandleThatSharesIt)
{
    AudioResourceHandle a = mgr_->LoadResource(Loop(AudioResource::kStream));
    AudioResourceHandle b = mgr_->LoadResource(Loop(AudioResource::kStream));
    mgr_->Control(a, kAudioPlay);
    ASSERT_TRUE(plat::AudioIsPlaying(a.channel));
    // The second handle has never played and has no voice of its own. The stop still works because
    // it goes through the shared stream, unlike a static sound, where it ends just the voice of
    // that handle.
    mgr_->Control(b, kAudioStop);
    EXPECT_FALSE(plat::AudioIsPlaying(a.channel));
}

TEST_F(AudioMgrTest, CopiesTakeTheFieldsButNeverTheVoice)
{
    AudioResourceHandle h = mgr_->LoadResource(Loop());
    h.category = AudioResourceHandle::kCategorySoundFX;
    h.groupKey1 = 5;
    h.groupKey2 = 6;
    h.StartFade(AudioResourceHandle::kFadeOut, 2.0f);
    // The remaining time is set apart from the duration of 2.0, so a copy that restarted the fade
    // instead of taking over its progress would be noticed.
    h.fadeRemaining = 1.5f;
    mgr_->Control(h, kAudioPlay);
    ASSERT_NE(h.channel, AudioResourceHandle::kNoChannel);

    AudioResourceHandle copied(h);
    // Copy construction and assignment are separate functions, so both are checked against the
    // same source. Neither may take the channel: two handles owning one voice could each stop it
    // under the other.
    AudioResourceHandle assigned;
    assigned = h;
    for (const AudioResourceHandle* c : {&copied, &assigned})
    {
        EXPECT_EQ(c->Get(), h.Get());
        EXPECT_EQ(c->channel, AudioResourceHandle::kNoChannel);
        EXPECT_EQ(c->category, h.category);
        EXPECT_EQ(c->groupKey1, 5);
        EXPECT_EQ(c->groupKey2, 6);
        EXPECT_EQ(c->fadeMode, AudioResourceHandle::kFadeOut);
        EXPECT_EQ(c->fadeDuration, 2.0f);
        EXPECT_EQ(c->fadeRemaining, 1.5f);
        EXPECT_TRUE(c->fadeActive);
        EXPECT_TRUE(c->startPending);
    }
    // The count covers the source and its two copies. When both copies are emptied below it falls
    // back to 1.
    EXPECT_EQ(h->GetRefCount(), 3);

    // An empty source empties the target; its last reference frees the sound.
    copied = AudioResourceHandle();
    assigned = AudioResourceHandle();
    EXPECT_TRUE(copied.IsEmpty());
    EXPECT_EQ(h->GetRefCount(), 1);
}

TEST_F(AudioMgrTest, TheGenericHandleAssignMovesOnlyTheSoundAndStillCounts)
{
    AudioResourceHandle source = mgr_->LoadResource(Loop());
    source.category = AudioResourceHandle::kCategorySoundFX;
    AudioResourceHandle target;
    target.category = AudioResourceHandle::kCategoryMusic;
    target.groupKey1 = 7;
    // Through the base reference only the sound is exchanged, because category and group keys
    // belong to the derived handle. The reference count has to be right along this route as well.
    zr::Handle<AudioResource>& asHandle = target;
    asHandle.Assign(source);
    EXPECT_EQ(target.Get(), source.Get());
    EXPECT_EQ(target.category, AudioResourceHandle::kCategoryMusic);
    EXPECT_EQ(target.groupKey1, 7);
    EXPECT_EQ(source->GetRefCount(), 2);

    // The last reference let go through the base still gives the sound back to the manager.
    source = AudioResourceHandle();
    // The source has been emptied already, so this takes the count from 1 to 0. The manager must
    // learn of it even through the base, or the sound would stay in the cache with no owner.
    asHandle.Assign(AudioResourceHandle());
    EXPECT_TRUE(target.IsEmpty());
    EXPECT_FALSE(mgr_->IsLoaded(Loop()));
}

TEST_F(AudioMgrTest, AssigningAHandleToItselfKeepsItsSoundAndVoice)
{
    AudioResourceHandle h = mgr_->LoadResource(Loop());
    mgr_->Control(h, kAudioPlay);
    const int voice = h.channel;
    AudioResourceHandle& alias = h;
    // The handle holds the one reference. An assignment that let go of the old sound before taking
    // the new one would bring the count to 0 and free the very sound it is about to keep.
    h = alias;
    ASSERT_FALSE(h.IsEmpty());
    EXPECT_EQ(h->GetRefCount(), 1);
    EXPECT_TRUE(mgr_->IsLoaded(Loop()));
    EXPECT_EQ(h.channel, voice);
    EXPECT_TRUE(plat::AudioIsPlaying(voice));
}

TEST_F(AudioMgrTest, ALoopingVoiceStopsWithTheHandleThatPlayedIt)
{
    AudioResourceHandle owner = mgr_->LoadResource(Loop());
    int loopVoice = AudioResourceHandle::kNoChannel;
    int shotVoice = AudioResourceHandle::kNoChannel;
    {
        // The copy starts without a voice and plays its own. Its number is saved outside the block
        // because the handle that knows it dies there.
        AudioResourceHandle copy = owner;
        mgr_->Control(copy, kAudioPlay);
        loopVoice = copy.channel;
        ASSERT_TRUE(plat::AudioIsPlaying(loopVoice));
    }
    EXPECT_FALSE(plat::AudioIsPlaying(loopVoice)) << "nobody could stop it any more";
    EXPECT_TRUE(mgr_->IsLoaded(Loop())) << "the sound itself stays with its other handle";

    // Reassigning forgets the voice as well; a one-shot sound may play out.
    AudioResourceHandle shot =
        mgr_->LoadResource(AudioResource("tone.wav", AudioResource::kStatic, 0, false));
    AudioResourceHandle copy = owner;
    mgr_->Control(copy, kAudioPlay);
    loopVoice = copy.channel;
    // The old sound survives through its other handle, so the loop ends because the voice was
    // dropped, not because the sound was freed.
    copy = shot;
    EXPECT_FALSE(plat::AudioIsPlaying(loopVoice));
    mgr_->Control(copy, kAudioPlay);
    shotVoice = copy.channel;
    // The sound is still held by the other handle, so the one-shot voice has something to play
    // after this handle has let go of it.
    copy = AudioResourceHandle();
    EXPECT_TRUE(plat::AudioIsPlaying(shotVoice));
}

TEST_F(AudioMgrTest, GroupOperationsTouchOnlyTheMatchingHandles)
{
    AudioResourceHandle effect = mgr_->LoadResource(Loop());
    AudioResourceHandle music = mgr_->LoadResource(Loop(AudioResource::kStream));
    // This handle matches the music category but holds no sound, so the group operations have to
    // pass over it.
    AudioResourceHandle empty;
    effect.category = AudioResourceHandle::kCategorySoundFX;
    music.category = AudioResourceHandle::kCategoryMusic;
    empty.category = AudioResourceHandle::kCategoryMusic;
    mgr_->Control(effect, kAudioPlay);
    mgr_->Control(music, kAudioPlay);
    // The two volumes differ, so a call that should change nothing cannot hide by writing one
    // value to both voices.
    mgr_->SetVolume(effect, 90);
    mgr_->SetVolume(music, 91);

    // A volume or priority of -1 means leave it as it is, and kAudioNoCommand leaves the playing
    // state alone, so this call reaches both handles and changes neither.
    mgr_->ControlByKind(AudioResource::kAnyKind, kAudioNoCommand, -1, -1);
    EXPECT_EQ(plat::AudioGetVolume(effect.channel), 90);
    EXPECT_EQ(plat::AudioGetVolume(music.channel), 91);
    EXPECT_FALSE(plat::AudioGetPaused(effect.channel));

    mgr_->ControlByCategory(AudioResourceHandle::kCategoryMusic, kAudioNoCommand, 40, -1);
    EXPECT_EQ(plat::AudioGetVolume(effect.channel), 90);
    EXPECT_EQ(plat::AudioGetVolume(music.channel), 40);
    EXPECT_FALSE(plat::AudioGetPaused(music.channel));

    mgr_->ControlByKind(AudioResource::kStatic, kAudioPause, -1, 17);
    EXPECT_TRUE(plat::AudioGetPaused(effect.channel));
    EXPECT_EQ(plat::AudioGetPriority(effect.channel), 17);
    EXPECT_FALSE(plat::AudioGetPaused(music.channel));

    // Neither handle was given a first group key, and 0 matches both. The volume of 300 becomes
    // 300 & 0xFF, which is 44, while the priority stays as it was.
    mgr_->ControlByGroup1(0, kAudioResume, 300, -1); // the volume goes through as its low byte
    EXPECT_FALSE(plat::AudioGetPaused(effect.channel));
    EXPECT_EQ(plat::AudioGetVolume(effect.channel), 300 & 0xFF);
    EXPECT_EQ(plat::AudioGetVolume(music.channel), 300 & 0xFF);
}

TEST_F(AudioMgrTest, StopOperationsVisitEachHandleOnceAndEmptyTheMatches)
{
    // All four are copies of one handle, which is gone after this line, so they hold four
    // references to one sound. Copies carry no voice, so each one is played below to get its own.
    std::vector<AudioResourceHandle> handles(4, mgr_->LoadResource(Loop()));
    handles[1].groupKey2 = 3;
    handles[3].groupKey2 = 3;
    std::vector<int> voices;
    for (AudioResourceHandle& h : handles)
    {
        mgr_->Control(h, kAudioPlay);
        voices.push_back(h.channel);
    }
    // Matching handles are emptied while the manager goes through them. The second and fourth
    // match with others in between, so a skipped or wrongly hit neighbour would show. Two of the
    // four references remain.
    mgr_->StopByGroup2(3);
    for (std::size_t i = 0; i < handles.size(); ++i)
    {
        const bool matched = handles[i].groupKey2 == 3;
        EXPECT_EQ(handles[i].IsEmpty(), matched) << i;
        EXPECT_EQ(plat::AudioIsPlaying(voices[i]), !matched) << i;
    }
    EXPECT_EQ(handles[0]->GetRefCount(), 2);

    mgr_->StopByKind(AudioResource::kStream);
    EXPECT_FALSE(handles[0].IsEmpty());
    mgr_->StopByKind(AudioResource::kAnyKind);
    EXPECT_TRUE(handles[0].IsEmpty());
    EXPECT_TRUE(handles[2].IsEmpty());
    EXPECT_FALSE(mgr_->IsLoaded(Loop()));
}

TEST_F(AudioMgrTest, PurgeEmptiesTheHandlesOfOneSound)
{
    AudioResourceHandle a = mgr_->LoadResource(Loop());
    AudioResourceHandle b = a;
    AudioResourceHandle other = mgr_->LoadResource(Loop(AudioResource::kStream));
    mgr_->Control(a, kAudioPlay);
    const int voice = a.channel;
    // Purging works on the sound and not on one handle, so the copy that never played is emptied
    // too, while the stream made from the same file is left alone.
    mgr_->PurgeResource(*a.Get());
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_FALSE(plat::AudioIsPlaying(voice));
    EXPECT_FALSE(mgr_->IsLoaded(Loop()));
    EXPECT_FALSE(other.IsEmpty());

    // A release while handles still hold the sound would leave them dangling: it is refused.
    mgr_->ReleaseResource(*other.Get());
    EXPECT_TRUE(mgr_->IsLoaded(Loop(AudioResource::kStream)));
}

TEST_F(AudioMgrTest, FrequencyScaleSetsEveryVoice)
{
    AudioResourceHandle a = mgr_->LoadResource(Loop());
    AudioResourceHandle b = mgr_->LoadResource(Loop(AudioResource::kStream));
    mgr_->Control(a, kAudioPlay);
    mgr_->Control(b, kAudioPlay);
    mgr_->SetFrequencyScale(0.5f);
    // The scale applies to the sound's own rate: 44100 times 0.5 is 22050, for the static sound
    // and the stream alike.
    EXPECT_EQ(plat::AudioGetFrequency(a.channel), 22050);
    EXPECT_EQ(plat::AudioGetFrequency(b.channel), 22050);
}

TEST_F(AudioMgrTest, TheListenerAndThe3DFlagDecideWhatIsHeard)
{
    // Only a 3D value of 1 positions a sound: value 2 stays 2D and ignores the distance.
    const zr::AudioMgr::Vector far{0, 0, 400};
    const zr::AudioMgr::Vector forward{0, 0, 1};
    const zr::AudioMgr::Vector top{0, 1, 0};
    const zr::AudioMgr::Vector origin{0, 0, 0};
    mgr_->Update(&origin, nullptr, forward, top);
    mgr_->SetRolloffFactor(1.0f);
    double levels[2] = {};
    const int flags3D[2] = {1, 2};
    for (int i = 0; i < 2; ++i)
    {
        AudioResourceHandle h =
            mgr_->LoadResource(AudioResource("tone.wav", AudioResource::kStatic, flags3D[i], true));
        mgr_->Control(h, kAudioPlay);
        mgr_->Set3DAttributes(h, &far, nullptr);
        // The position is set before this update, so the render below already hears the sound from
        // where it was placed.
        mgr_->Update(&origin, nullptr, forward, top);
        // The first block is thrown away, so the start of the voice does not count in the measured
        // level.
        Render(4096);
        levels[i] = Render(8192);
        mgr_->Control(h, kAudioStop);
    }
    // A sine of amplitude 0.5 has an RMS of about 0.35, so 0.1 leaves plenty of room and mainly
    // rules out silence. The positioned sound must then stay below a tenth of the level heard
    // without distance.
    EXPECT_GT(levels[1], 0.1);
    EXPECT_LT(levels[0], levels[1] * 0.1);
}

TEST_F(AudioMgrTest, TheManagerEmptiesEveryHandleWhenItGoes)
{
    AudioResourceHandle outlives = mgr_->LoadResource(Loop());
    mgr_->Control(outlives, kAudioPlay);
    // The handle is destroyed after the manager. Emptying it here means that its destructor later
    // has no sound or voice to give back to a manager that no longer exists.
    zr::AudioMgr::Release();
    EXPECT_TRUE(outlives.IsEmpty());
    EXPECT_EQ(outlives.channel, AudioResourceHandle::kNoChannel);
    EXPECT_FALSE(plat::AudioIsRunning());
}

TEST_F(AudioMgrTest, WithoutASoundDeviceEverythingIsHarmless)
{
    zr::AudioMgr::Release();
    // The output is chosen between the release and the new Create, so the new manager starts
    // without a device.
    plat::SetAudioOutput(plat::AudioOutput::Unavailable);
    zr::AudioMgr* mgr = zr::AudioMgr::Create();
    ASSERT_NE(mgr, nullptr);
    AudioResourceHandle h = mgr->LoadResource(Loop());
    // Loading fails with an empty handle, and the calls that follow pass it on along with null
    // vectors. There is nothing to compare afterwards; the test passes if they all return.
    EXPECT_TRUE(h.IsEmpty());
    mgr->Control(h, kAudioPlay);
    mgr->SetVolume(h, 10);
    mgr->Set3DAttributes(h, nullptr, nullptr);
    const zr::AudioMgr::Vector v{0, 0, 1};
    mgr->Update(nullptr, nullptr, v, v);
    mgr->SetFrequencyScale(2.0f);
    mgr->ControlByKind(AudioResource::kAnyKind, kAudioPlay, 1, 1);
    mgr->StopByKind(AudioResource::kAnyKind);
}

} // namespace
