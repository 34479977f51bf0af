// What social verbs do to feelings, how news is remembered, and the controller's save record.
#include "Game/Villagers/ActionInitiation.h"
#include "Game/Villagers/Relationships.h"
#include "MindsFixture.h"
#include "Platform/System/File.h"
#include "Support/TempDir.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace minds
{
namespace
{

// Exercises how one villager's acts change another's feelings, with Alpha in slot 0 and Beta in
// slot 1; each mind keeps its attraction and familiarity in arrays indexed by the other's slot. A
// test presets those fields, runs a verb, an outcome or a clock update, and reads back liking,
// familiarity, performs, notices and remembered news. The later fixture adds a scratch folder and
// sends a whole controller through a file and back, both intact and damaged.
class FeelingsTest : public MindsTest
{
protected:
    // The base fixture goes first, since the village and Alpha used here come from it. Home and
    // Beta follow in that order because Beta is made with the home as an argument. Alpha and Beta
    // end up 1 apart in x, within the range at which looks are noticed.
    void SetUp() override
    {
        MindsTest::SetUp();
        home2_ = Make(kTypeIgloo);
        Part<GridLink>(village_, kDataMovementGrid).PlaceObject(home2_, {40.0f, 10.0f, 0.0f}, {});
        beta_ = Villager(1, home2_, "Beta", false);
        PutOutside(alpha_, {20.0f, 20.0f, 0.0f});
        PutOutside(beta_, {21.0f, 20.0f, 0.0f});
    }

    // Undone in reverse: the handles added here are released before the base fixture's own
    // teardown runs.
    void TearDown() override
    {
        beta_.Reset();
        home2_.Reset();
        MindsTest::TearDown();
    }

    // Beta's opinion of Alpha (the other gender: looks and liking count half each).
    void SetBetaOpinionOfAlpha(float t) { Mind(beta_).attraction[0] = {t, t}; }

    ObjectHandle home2_;
    ObjectHandle beta_;
};

// One row of the verb table. The change is given unclamped, so it may reach past either end of the
// 0 to 1 scale; the test clamps the sum.
struct EffectCase
{
    int action;
    float opinion;
    float change; // of Beta's emotional attraction toward Alpha
    float familiarityCost;
    // When set, ApplyActionEffects must return false and leave Beta in the wait perform.
    bool rejected;
};

// Each row runs as a test of its own with a fresh SetUp, so feelings changed by one row never
// reach the next.
class SocialEffects : public FeelingsTest, public ::testing::WithParamInterface<EffectCase>
{
};

// The second wave starts at 0.25 + 0.3 × 0.5 = 0.4 and must end at 0.45. The rejected hug starts
// at 0.3 and loses 0.5, so it ends at 0. The last row is a verb that moves neither liking nor
// familiarity.
const EffectCase kEffects[] = {
    // Below the bell's start a liking falls: t = 0 gives -1 (clamped at 0 here).
    {kActionWave, 0.0f, -0.5f, 0.5f, false},
    {kActionWave, 0.25f + (0.55f - 0.25f) * 0.5f, 0.05f, 0.5f, false},
    {kActionWave, 0.85f, 0.0f, 0.5f, false}, // at b nothing but familiarity
    // Halfway up the bell's rise, and at its top.
    {kActionFlirt, 0.5375f, 0.1f, 0.5f, false},
    {kActionBlowKiss, 0.7375f, 0.1f, 0.6f, false},
    {kActionKiss, 0.8375f, 0.1f, 0.7f, false},
    {kActionVondriKiss, 0.95f, 0.3f, 0.9f, false},
    {kActionCompliment, 0.5f, 0.025f, 0.5f, false},
    {kActionInsult, 0.5f, -0.1f, 0.5f, false},
    {kActionShove, 0.5f, -0.1f, 0.5f, false},
    {kActionGossip, 0.5f, 0.01f, 0.5f, false},
    // A hug from someone not liked enough is rejected; the liking still falls.
    {kActionHug, 0.3f, -0.5f, 0.5f, true},
    {kActionHug, 0.675f, 0.2f, 0.5f, false},
    {kActionEnter, 0.5f, 0.0f, 0.0f, false},
};

TEST_P(SocialEffects, ChangeLikingAndFamiliarity)
{
    const EffectCase& c = GetParam();
    SetBetaOpinionOfAlpha(c.opinion);
    // Familiarity starts full so that the cost reads straight off: a kiss at 0.7 must leave 0.3.
    // It is the actor's familiarity with the target that pays, not the target's.
    Mind(alpha_).familiarity[1] = 1.0f;
    // Alpha's own liking is not set here, so its starting value is kept and only the difference is
    // judged.
    const float actorBefore = Mind(alpha_).attraction[1].emotional;
    const bool accepted = ApplyActionEffects(c.action, *alpha_.Get(), *beta_.Get());
    EXPECT_EQ(accepted, !c.rejected);
    const float expected = std::clamp(c.opinion + c.change, 0.0f, 1.0f);
    EXPECT_NEAR(Mind(beta_).attraction[0].emotional, expected, 1e-5f);
    EXPECT_NEAR(Mind(alpha_).familiarity[1], 1.0f - c.familiarityCost, 1e-6f);
    EXPECT_EQ(Mind(beta_).currentPerform, c.rejected ? int(kPerformIndexWait) : int(kPerformIndexNone));
    // A welcome gesture warms the actor too; an unwelcome one leaves its feelings alone.
    EXPECT_NEAR(Mind(alpha_).attraction[1].emotional, std::min(1.0f, actorBefore + std::max(0.0f, c.change)),
                1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Verbs, SocialEffects, ::testing::ValuesIn(kEffects));

// Half the bell's 0.09 is 0.045, and the gift's factor multiplies it: fish of quality 4 adds 0.09,
// food of the same quality 0.18, taking 0.525 to 0.705. The factor does not grow in proportion to
// quality: 2 gives 1.25 where 4 gives 2.
TEST_F(FeelingsTest, GiftsCountByQualityAndFoodTwice)
{
    struct Gift
    {
        int type;
        unsigned quality;
        float factor;
    };
    const Gift gifts[] = {
        {kTypeFish, 4, 2.0f}, {kTypeFood, 4, 4.0f}, {kTypeWood, 2, 1.25f}, {kTypeWater, 0, 2.0f}};
    for (const Gift& g : gifts)
    {
        const ObjectHandle item = Make(g.type);
        *item->GetDataAs<unsigned>(kDataTableRow) = g.quality;
        Inventory& hands = Part<Inventory>(alpha_, kDataVillagerInventory);
        hands.AddItem(item, {}, {});
        const float t = 0.525f; // the bell's first half: 0.09 × 0.5
        // Put back each round; otherwise the previous gift's gain would move the starting point
        // along the bell.
        SetBetaOpinionOfAlpha(t);
        ApplyActionEffects(kActionGiveItem, *alpha_.Get(), *beta_.Get());
        EXPECT_NEAR(Mind(beta_).attraction[0].emotional, t + 0.045f * g.factor, 1e-5f) << g.type;
        // Taken out again so that the next round finds only its own gift in Alpha's hands.
        hands.RemoveItem(item);
    }
}

TEST_F(FeelingsTest, AnAcceptedGiftChangesHandsARejectedOneStays)
{
    Inventory& mine = Part<Inventory>(alpha_, kDataVillagerInventory);
    Inventory& theirs = Part<Inventory>(beta_, kDataVillagerInventory);
    const ObjectHandle fish = Make(kTypeFish);
    mine.AddItem(fish, {}, {});
    SetBetaOpinionOfAlpha(0.1f);
    // A waiting request shows what happens to Beta's plans: the refused gift leaves it queued, the
    // accepted one clears the queue.
    Mind(beta_).RequestAction(kActionSit, beta_);
    // The receiver comes first and the giver last, the reverse of ApplyActionEffects.
    InitiateAction(beta_.Get(), kActionGiveItem, *alpha_.Get());
    EXPECT_EQ(fish->container, alpha_.Get());
    EXPECT_EQ(Mind(beta_).currentPerform, kPerformIndexWait);
    EXPECT_EQ(Mind(beta_).requestQueue.size(), 1u);

    // The refusal left Beta waiting; that is cleared so the second offer meets it unoccupied.
    Mind(beta_).SetPerform(kPerformIndexNone, {});
    SetBetaOpinionOfAlpha(0.6f);
    InitiateAction(beta_.Get(), kActionGiveItem, *alpha_.Get());
    EXPECT_EQ(fish->container, beta_.Get());
    EXPECT_EQ(theirs.GetCount(), 1u);
    EXPECT_TRUE(Mind(beta_).requestQueue.empty());
    EXPECT_EQ(Mind(alpha_).currentPerform, kPerformIndexWait);
}

TEST_F(FeelingsTest, ComplimentWarmsTheMindInsultDrainsIt)
{
    EnergySystem& target = Body(beta_);
    target.energy.mind = 0.5f;
    // Fixed because the exact sum below depends on the speaker as well: 0.5 + 0.025 + 0.01 =
    // 0.535.
    Body(alpha_).mindAttribute = 1.0f;
    InitiateAction(beta_.Get(), kActionCompliment, *alpha_.Get());
    EXPECT_FLOAT_EQ(target.energy.mind, 0.5f + 0.025f + 0.01f);
    EXPECT_EQ(Mind(alpha_).currentPerform, kPerformIndexWait);
    EXPECT_EQ(Mind(beta_).currentPerform, kPerformIndexWait);
    EXPECT_GE(Mind(alpha_).talkTimer, 192.0f);
    Mind(alpha_).SetPerform(kPerformIndexNone, {});
    InitiateAction(beta_.Get(), kActionInsult, *alpha_.Get());
    // Measured from 0.535, so the insult has to take away more than the compliment gave.
    EXPECT_LT(target.energy.mind, 0.5f);
    // Asleep, an insult costs nothing (the table refuses it before it gets this far).
    const float mind = target.energy.mind;
    Mind(beta_).SwitchState(kStateSleeping);
    InitiateAction(beta_.Get(), kActionInsult, *alpha_.Get());
    EXPECT_FLOAT_EQ(target.energy.mind, mind);
}

TEST_F(FeelingsTest, NoticesComeOnePerIntervalAndNotForThePlayer)
{
    // Both falls are queued although they are alike, while the rise of 0.05 is not, which leaves
    // two notices with the oldest in front.
    VondriController& b = Mind(beta_);
    b.DecreaseEmotionalAttraction(0, 0.2f, true, true);
    b.DecreaseEmotionalAttraction(0, 0.2f, true, true);
    b.IncreaseEmotionalAttraction(0, 0.05f, true, true); // too small to notice
    ASSERT_EQ(b.noticeQueue.size(), 2u);
    EXPECT_NEAR(b.noticeQueue.front().change, -0.2f, 1e-6f);
    // Quarter intervals show when a notice leaves: the first on the fourth update, the second on
    // the eighth, with nothing leaving between.
    const float step = VondriController::kNoticeInterval / 4.0f;
    std::vector<std::size_t> left;
    for (int k = 0; k < 8; ++k)
    {
        b.Update(step);
        left.push_back(b.noticeQueue.size());
    }
    EXPECT_EQ(left, (std::vector<std::size_t>{2, 2, 2, 1, 1, 1, 1, 0}));
    // The queue has just run empty, so anything found in it after this fall would have come from
    // the player's villager.
    objects_->SetHumanVondri(beta_);
    b.DecreaseEmotionalAttraction(0, 0.2f, true, true);
    EXPECT_TRUE(b.noticeQueue.empty());
}

TEST_F(FeelingsTest, FamiliarityRecoversAndLooksAreNoticedUpClose)
{
    VondriController& a = Mind(alpha_);
    a.familiarity[1] = 0.0f;
    a.attraction[1].visual = 0.5f;
    EnergySystem::Needs& needs = Body(beta_).needs; // well cared for: looks 1
    needs.food = needs.water = needs.shelter = 0.0f;
    // 20 game hours are 72000 seconds, so 72 of them bring back 72 / 72000 = 0.001. The same
    // update lifts the looks from 0.5 to 1 in a single step.
    a.Update(72.0f);
    EXPECT_NEAR(a.familiarity[1], 0.001f, 1e-6f); // all of it back in 20 game hours
    EXPECT_FLOAT_EQ(a.attraction[1].visual, 1.0f);
    ASSERT_FALSE(a.noticeQueue.empty());
    EXPECT_TRUE(a.noticeQueue.back().visual);
    // Five or more apart nothing is seen.
    PutOutside(beta_, {26.0f, 20.0f, 0.0f});
    // Beta now stands 26 − 20 = 6 away. The value is set back to 0.5 because the earlier look left
    // it at 1, where a second look would not show.
    a.attraction[1].visual = 0.5f;
    a.Update(1.0f);
    EXPECT_FLOAT_EQ(a.attraction[1].visual, 0.5f);
}

TEST_F(FeelingsTest, TheSameEventIsRememberedOnceWithEveryWitness)
{
    VondriController& r = Mind(beta_);
    const ActionOutcome kiss = MakeOutcome(alpha_.Get(), kOutcomeKiss, alpha_.Get());
    ApplyOutcome(r, kiss, 1);
    // The last argument is the slot the news came from. Each source sets its own bit, so slots 1
    // and 3 give 2 | 8 = 10 on the single item kept.
    ApplyOutcome(r, kiss, 3);
    ASSERT_EQ(r.gossip.size(), 1u);
    EXPECT_EQ(r.gossip[0].heardFrom, (1u << 1) | (1u << 3));
    // The same kiss again the next day is news again.
    SetHour(10, 2);
    // The outcome is made anew after the clock has moved, since it carries its own date; reusing
    // the first one would repeat the old event.
    ApplyOutcome(r, MakeOutcome(alpha_.Get(), kOutcomeKiss, alpha_.Get()), 1);
    EXPECT_EQ(r.gossip.size(), 2u);
}

TEST_F(FeelingsTest, MemoryKeepsTheTwentyThatMatterMost)
{
    VondriController& r = Mind(beta_);
    // Filled by hand from best to worst: scores run from 0.45 down to 0.26 and actor indices from
    // 100 to 119, so the index at the back tells which item was dropped.
    for (int k = 0; k < 20; ++k)
    {
        GossipItem item;
        item.score = 0.45f - 0.01f * float(k);
        item.outcome.actorIndex = 100 + k;
        r.gossip.push_back(item);
    }
    r.attraction[0].emotional = 0.0f; // Beta does not care for Alpha: the news scores nothing
    r.attraction[0].visual = 0.0f;
    // With the memory full, news that scores 0 does not get in and 119 stays last. The compliment
    // from a well-liked Alpha then goes to the front and pushes 119 out, leaving 118.
    ApplyOutcome(r, MakeOutcome(alpha_.Get(), kOutcomeWave, nullptr), 1);
    EXPECT_EQ(r.gossip.size(), 20u);
    EXPECT_EQ(r.gossip.back().outcome.actorIndex, 119);
    r.attraction[0] = {1.0f, 1.0f};
    ApplyOutcome(r, MakeOutcome(alpha_.Get(), kOutcomeCompliment, nullptr), 1);
    ASSERT_EQ(r.gossip.size(), 20u);
    EXPECT_EQ(r.gossip.front().outcome.kind, kOutcomeCompliment);
    EXPECT_EQ(r.gossip.back().outcome.actorIndex, 118);
}

TEST_F(FeelingsTest, AbsentParticipantsHaveNoIndexSoEventsCompareEqual)
{
    // Two outcomes made separately match only if the places of the missing target and third party
    // hold the same fixed values in both.
    const ActionOutcome a = MakeOutcome(alpha_.Get(), kOutcomeSleepingOutside, nullptr);
    EXPECT_EQ(a.targetType, kParticipantNone);
    EXPECT_EQ(a.targetIndex, kParticipantIndexNone);
    EXPECT_EQ(a.thirdIndex, kParticipantIndexNone);
    EXPECT_TRUE(a.SameEvent(MakeOutcome(alpha_.Get(), kOutcomeSleepingOutside, nullptr)));
}

TEST_F(FeelingsTest, HearingThatTheCrushKissedSomeoneElse)
{
    // Gamma (male, slot 2) loves Beta; Alpha kissed Beta.
    const ObjectHandle home3 = Make(kTypeIgloo);
    Part<GridLink>(village_, kDataMovementGrid).PlaceObject(home3, {60.0f, 10.0f, 0.0f}, {});
    const ObjectHandle gamma = Villager(2, home3, "Gamma", true);
    VondriController& g = Mind(gamma);
    g.attraction[1] = {0.9f, 0.9f};
    g.attraction[0].emotional = 0.9f;
    g.attraction[2].emotional = 1.0f; // its opinion of itself, the eyewitness's trust
    // Read beforehand, because ApplyOutcome changes the very attractions these opinions are drawn
    // from.
    const float opA = g.GetOpinion(0), opB = g.GetOpinion(1);
    // Gamma's own slot is the source, so its full opinion of itself lets the news count
    // undiminished. Alpha loses 0.8 times the opinion of Beta: at 0.9 that is 0.72, leaving 0.18.
    // Beta loses less the better Gamma thinks of Alpha.
    ApplyOutcome(g, MakeOutcome(alpha_.Get(), kOutcomeKiss, beta_.Get()), 2);
    EXPECT_NEAR(g.attraction[0].emotional, 0.9f - opB * 0.8f, 1e-5f);
    EXPECT_NEAR(g.attraction[1].emotional, 0.9f - (1.0f - opA) * 0.8f, 1e-5f);
}

// The result is a step on a scale, not a count of days: seen from 1 March, 28 February gives 1 but
// 27 February, two days back, gives 3.
TEST_F(FeelingsTest, NewsAgeByTheCalendar)
{
    struct Case
    {
        unsigned year, month, day;
        int age;
    };
    Time& clock = *village_->GetDataAs<Time>(kDataTime);
    clock.year = 2026;
    clock.month = 3;
    clock.day = 1;
    const Case cases[] = {{2026, 3, 1, 0}, {2026, 2, 28, 1},  {2026, 2, 27, 3},
                          {2026, 1, 5, 4}, {2025, 12, 31, 5}, {2024, 3, 1, 6}};
    for (const Case& c : cases)
    {
        ActionOutcome o;
        o.year = c.year;
        o.month = c.month;
        o.day = c.day;
        EXPECT_EQ(NewsAge(o), c.age) << c.year << "-" << c.month << "-" << c.day;
    }
    // The clock now reads 1 January 2026. The same 31 December that gave 5 from March must give 1,
    // so yesterday has to win over the change of year.
    clock.month = 1;
    ActionOutcome newYearsEve;
    newYearsEve.year = 2025;
    newYearsEve.month = 12;
    newYearsEve.day = 31;
    EXPECT_EQ(NewsAge(newYearsEve), 1);
}

class SaveRecordTest : public FeelingsTest
{
protected:
    void SetUp() override
    {
        FeelingsTest::SetUp();
        // Write and Read use a bare file name, so the folder must be entered before either is
        // called.
        folder_.emplace("minds", test::TempDir::kEnter);
    }
    void TearDown() override
    {
        folder_.reset();
        FeelingsTest::TearDown();
    }

    static std::string Write(VondriController& c)
    {
        {
            // The inner scope closes the file before it is read back; otherwise bytes still
            // buffered could be missing.
            auto file = plat::File::Open("mind.bin", "wb");
            EXPECT_TRUE(c.Save(*file));
        }
        std::string bytes;
        plat::File::ReadAll("mind.bin", bytes, false);
        return bytes;
    }
    // Puts the given bytes on disk, closes the file and loads from a new handle, so damaged or
    // shortened records take the same path as good ones. Returns what Load returned.
    static bool Read(VondriController& c, const std::string& bytes)
    {
        {
            auto file = plat::File::Open("mind.bin", "wb");
            file->Write(bytes.data(), bytes.size());
        }
        auto file = plat::File::Open("mind.bin", "rb");
        return c.Load(*file);
    }

    // Optional so that it can be created after the base SetUp and removed before the base
    // TearDown.
    std::optional<test::TempDir> folder_;
};

TEST_F(SaveRecordTest, FeelingsLoversAndNewsComeBackBitForBit)
{
    VondriController& c = Mind(alpha_);
    // Emptied first, so the size below is that of a record without lists: 169 bytes. Two lovers
    // then add 4 bytes each and one news item adds its record size.
    c.lovers.clear();
    c.gossip.clear();
    // 13 bytes, the standing and sleeping records (the sitting one is empty), then 108.
    EXPECT_EQ(Write(c).size(), 13u + 16u + 32u + 108u);

    c.lovers = {3, 1};
    for (int i = 0; i < 8; ++i)
    {
        c.attraction[i] = {0.1f * float(i), 0.05f * float(i) + 0.01f};
        c.familiarity[i] = 0.125f * float(i);
    }
    ApplyOutcome(c, MakeOutcome(beta_.Get(), kOutcomeHug, alpha_.Get()), 4);
    c.gossip[0].toldTo = 0x22;
    c.actionCooldown = 12.5f;
    c.SwitchState(kStateSleeping);
    c.sleeping.startHour = 22;
    const std::string bytes = Write(c);
    ASSERT_EQ(bytes.size(), 13u + 8u + 16u + 32u + 108u + 4u * 0u + std::size_t(GossipItem::kRecordSize));

    const ObjectHandle fresh = Make(kTypeVondri);
    VondriController& d = Mind(fresh);
    ASSERT_TRUE(Read(d, bytes));
    EXPECT_EQ(d.index, c.index);
    EXPECT_EQ(d.lovers, (std::vector<int>{3, 1}));
    EXPECT_EQ(d.stateIndex, kStateSleeping); // as saved, with no Enter of its own
    EXPECT_EQ(d.sleeping.startHour, 22u);
    EXPECT_EQ(d.currentTask, kTaskNone);
    EXPECT_EQ(d.currentPerform, kPerformIndexNone);
    // Saving the copy again also covers fields not checked one by one, such as the cooldown, the
    // familiarities and the told-to bits.
    EXPECT_EQ(Write(d), bytes);
}

TEST_F(SaveRecordTest, ARecordThatDoesNotHoldTogetherIsRefusedAndChangesNothing)
{
    VondriController& c = Mind(alpha_);
    const std::string good = Write(c);
    struct Corruption
    {
        const char* what;
        std::size_t offset; // of a 32-bit field
        std::uint32_t value;
    };
    // The offsets hold for a record without lovers, as each lover would move the later fields by
    // 4. The count at 9 ends the 13-byte head, the state sits at 61 and the news count at 165; 21
    // is one more than memory holds.
    const Corruption cases[] = {
        {"slot", 0, 9},
        {"lovers count", 9, 0x7FFFFFFF},
        {"state", 13 + 16 + 32, 7},
        {"gossip count", 13 + 16 + 32 + 8 + 96, 21},
    };
    for (const Corruption& k : cases)
    {
        std::string bad = good;
        // Copied bytewise because an offset such as 9 is not aligned for a 32-bit write.
        std::memcpy(&bad[k.offset], &k.value, 4);
        const ObjectHandle fresh = Make(kTypeVondri);
        VondriController& d = Mind(fresh);
        // A marker value: if Load stored anything here before finding the damage, 0.42 would be
        // gone.
        d.attraction[5].emotional = 0.42f;
        EXPECT_FALSE(Read(d, bad)) << k.what;
        EXPECT_FLOAT_EQ(d.attraction[5].emotional, 0.42f) << k.what;
    }
    // Short: every prefix fails.
    const ObjectHandle fresh = Make(kTypeVondri);
    // Three cuts are tried: an empty file, one ending inside the 13-byte head, and one lacking
    // just the last byte.
    for (std::size_t n : {std::size_t(0), std::size_t(5), good.size() - 1})
        EXPECT_FALSE(Read(Mind(fresh), good.substr(0, n))) << n;
}

} // namespace
} // namespace minds
