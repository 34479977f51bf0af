/*
 * Drives the Fire and Decay components by hand and checks their numbers: how they run down with
 * game time, what particles and sounds a fire gives, and what survives a save and load. The tests
 * mostly write the public fields, call Update or an emitter, then read the result back. Update
 * counts in game seconds, 192 of them to a visual second, while FlameEmit and SmokeEmit are given
 * visual seconds. Where visibility matters the order is Draw, Update, StepParticles: a fire not
 * drawn since the last step loses its particles at its next Update.
 */
#include "Game/Objects/RecordIO.h"
#include "Game/World/Decay.h"
#include "Game/World/Fire.h"
#include "Particles/ParticleCallbacks.h"
#include "Platform/System/File.h"
#include "Support/TempDir.h"
#include "WorldObjects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace worldtest
{
namespace
{

class FireTest : public WorldObjectsTest
{
protected:
    void SetUp() override
    {
        WorldObjectsTest::SetUp();
        village_ = MakeVillage("ab", {2006, 1, 1, 12, 0, 0.0f});
        igloo_ = MakeIgloo(village_, 0.5f);
        fireplace_ = FireplaceOf(igloo_);
    }

    Fire& TheFire() { return Part<Fire>(fireplace_, kDataFire); }

    ObjectHandle village_;
    ObjectHandle igloo_;
    ObjectHandle fireplace_;
};

// A fire loses 0.05 an hour, that is 1/72000 a game second: 14400 s take 0.5 down to 0.3. From
// 0.5, 30000 s would take 0.417 and leave 0.083, so the floor of 0.15 stops it; seventeen hours
// take 0.85, which brings a full fire exactly to the floor.
TEST_F(FireTest, BurnsDownToItsFloorWhileTimeFlows)
{
    struct BurnCase
    {
        float start;
        float seconds;
        float end;
    };
    const BurnCase cases[] = {
        {0.5f, 14400.0f, 0.3f},  // four game hours
        {0.5f, 30000.0f, 0.15f}, // no lower than the floor
        {1.0f, 61200.0f, 0.15f}, // seventeen hours from full
        {0.1f, 1.0f, 0.15f},     // a fire below the floor comes up to it
    };
    for (const BurnCase& c : cases)
    {
        TheFire().intensity = c.start;
        TheFire().Update(c.seconds);
        EXPECT_NEAR(TheFire().GetIntensity(), c.end, 1e-5f) << c.start << " for " << c.seconds;
    }
    // Four steps of an hour must end where the single step of four hours did, so the loss may not
    // depend on how the time is cut up.
    TheFire().intensity = 0.5f;
    for (int i = 0; i < 4; ++i)
        TheFire().Update(3600.0f);
    EXPECT_NEAR(TheFire().GetIntensity(), 0.3f, 1e-5f);
}

TEST_F(FireTest, KeepsItsStrengthThroughTheTutorialEvenWhileThePlayerSleeps)
{
    const StandInGame tutorial(5);
    const ObjectHandle player = MakeViewer(igloo_);
    Part<StandInController>(player, kDataController).stateIndex = kStateSleeping;
    // Without this check a stopped clock could pass the test too. With time shown to be running,
    // only the tutorial explains why four hours, which otherwise cost 0.2, cost nothing.
    ASSERT_TRUE(IsTimeFlowing(player.Get())); // the sleeper's own time runs
    TheFire().Update(14400.0f);
    EXPECT_FLOAT_EQ(TheFire().GetIntensity(), 0.5f);
}

TEST_F(FireTest, FuelRaisesTheFireAndLiftsTheSmokeUntilTheNextPuff)
{
    MakeViewer(igloo_);
    ObjectHandle wood = Make(kTypeWood);
    *wood->GetDataAs<float>(kDataFuelValue) = 0.6f;
    TheFire().intensity = 0.7f;
    // Each Update here follows a Draw, since a fire that is not drawn counts as out of sight. This
    // first pair lets lastIntensity settle at the strength before the fuel, so that the next
    // Update can see the rise.
    TheFire().Draw(0.0f, {}, {});
    TheFire().Update(1.0f); // comes into view; lastIntensity follows
    EXPECT_GT(TheFire().flameSystem->GetParticleCount(), 0);
    StepParticles();

    // 0.7 and 0.6 make 1.3, and the fire stops at 1.0.
    Fire::AddFuel(wood.Get(), TheFire());
    EXPECT_FLOAT_EQ(TheFire().GetIntensity(), 1.0f);
    TheFire().Draw(0.0f, {}, {});
    TheFire().Update(1.0f);
    StepParticles();
    EXPECT_NEAR(TheFire().smokeLift, 0.6f, 1e-4f);
    EXPECT_NEAR(TheFire().smokeGrow, 0.18f, 1e-4f);
    EXPECT_FLOAT_EQ(TheFire().smokePause, 0.0f);
    // It stays lifted while the gust lasts, then a new puff starts without it.
    bool puffed = false;
    // The lift must hold steady and then drop to exactly zero, with no fading. The fire itself
    // burns down by about 0.0027 in each of these steps (192 / 72000), far more than the 0.0001
    // allowed, so the lift cannot be following the current strength. The hundred steps only bound
    // the wait.
    for (int i = 0; i < 100 && !puffed; ++i)
    {
        TheFire().Draw(0.0f, {}, {});
        TheFire().Update(192.0f); // a visual second
        StepParticles();
        puffed = TheFire().smokeLift == 0.0f;
        if (!puffed)
        {
            EXPECT_NEAR(TheFire().smokeLift, 0.6f, 1e-4f);
        }
    }
    EXPECT_TRUE(puffed);

    ObjectHandle fish = Make(kTypeFish); // no fuel value: nothing changes
    // At 0.4 there is room to rise, so the cap at 1.0 cannot hide fuel added by mistake. A null
    // item has to be ignored just like one without a fuel value.
    TheFire().intensity = 0.4f;
    Fire::AddFuel(fish.Get(), TheFire());
    Fire::AddFuel(nullptr, TheFire());
    EXPECT_FLOAT_EQ(TheFire().GetIntensity(), 0.4f);
}

// Zero lies below the floor and is set directly, without an Update that would raise it. The
// emitters must cope with it: isfinite turns down infinities as well as NaN in the smoke's running
// values.
TEST_F(FireTest, AFireWithoutStrengthMakesNoSmokeAndNoNaN)
{
    Fire& fire = TheFire();
    fire.intensity = 0.0f;
    for (int i = 0; i < 100; ++i)
    {
        fire.SmokeEmit(0.1f);
        fire.FlameEmit(0.1f);
    }
    EXPECT_EQ(fire.smokeSystem->GetParticleCount(), 0);
    EXPECT_TRUE(std::isfinite(fire.smokeAccumulator));
    EXPECT_TRUE(std::isfinite(fire.smokeTimer));
    EXPECT_GT(fire.flameSystem->GetParticleCount(), 0); // the embers still flicker

    zr::ParticleMgr::Instance()->SetParticlesEnabled(false);
    fire.intensity = 0.5f;
    // A second at 0.5 would owe 85 flames. With particles off that debt must not build up, or it
    // would all burst out once they are on again.
    const float accumulator = fire.flameAccumulator;
    fire.FlameEmit(1.0f);
    fire.SmokeEmit(1.0f);
    EXPECT_FLOAT_EQ(fire.flameAccumulator, accumulator); // switched off: nothing made, nothing owed
}

// The weak sound stays at full volume. The strong one starts halfway between the floor and a full
// fire, (0.15 + 1) / 2 = 0.575, and grows by 600 per unit of intensity: 0.8 gives 0.225 × 600 =
// 135, and 1.0 gives 0.425 × 600 = 255.
TEST_F(FireTest, SoundsPlayForTheViewedVillagerNearbyTheStrongOneAboveHalfStrength)
{
    struct SoundCase
    {
        float intensity;
        int weak;
        int strong;
    };
    const SoundCase cases[] = {
        {0.15f, 255, 0}, {0.575f, 255, 0}, {0.6f, 255, 15}, {0.8f, 255, 135}, {1.0f, 255, 255},
    };
    const ObjectHandle viewer = MakeViewer(igloo_);
    for (const SoundCase& c : cases)
    {
        TheFire().intensity = c.intensity;
        // An Update of no seconds sets the volumes without burning anything down.
        TheFire().Update(0.0f);
        EXPECT_EQ(TheFire().weakVolume, c.weak) << c.intensity;
        EXPECT_EQ(TheFire().strongVolume, c.strong) << c.intensity;
    }

    struct HearingCase
    {
        const char* where;
        bool inIgloo;
        Vector3 at;
        bool heard;
    };
    const HearingCase places[] = {
        {"in the igloo, far from the hearth", true, {40.0f, 40.0f, 0.0f}, true},
        {"in the village", false, {10.0f, 12.0f, 0.0f}, false},
    };
    for (const HearingCase& c : places)
    {
        const ObjectHandle area = c.inIgloo ? igloo_ : village_;
        Part<GridLink>(ObjectHandle(viewer->container), kDataMovementGrid).RemoveObject(viewer);
        Part<GridLink>(area, kDataMovementGrid).PlaceObject(viewer, c.at, {});
        TheFire().Update(0.0f);
        EXPECT_EQ(TheFire().IsHeard(), c.heard) << c.where;
    }

    // A fireplace out in the village is heard within 25 of it.
    const ObjectHandle outdoor = Make(kTypeFirePlace);
    // This part relies on the loop above ending with the viewer in the village, the same area as
    // this fireplace. Moving the position alone is then enough, since IsHeard is asked directly.
    Part<GridLink>(village_, kDataMovementGrid).PlaceObject(outdoor, {0.0f, 0.0f, 0.0f}, {});
    Fire& open = Part<Fire>(outdoor, kDataFire);
    for (const auto& [x, heard] : {std::pair{24.9f, true}, std::pair{25.1f, false}})
    {
        viewer->position = {x, 0.0f, 0.0f};
        EXPECT_EQ(open.IsHeard(), heard) << x;
    }
}

// FlamePosition reads the level afresh at each call, so writing the table row is enough and no
// Update is needed. Levels 0 and 1 share a hearth, as do 2 and 3; level 4 burns higher, and 9 gets
// a height of zero.
TEST_F(FireTest, FlamesRiseFromTheHearthOfEachFireplaceLevel)
{
    struct LevelCase
    {
        std::uint32_t level;
        RenderVector at; // render space: x, height, ground y
    };
    const LevelCase cases[] = {
        {0, {0.0f, 0.135f, 2.0f}},  {1, {0.0f, 0.135f, 2.0f}}, {2, {-0.5f, 0.135f, 2.0f}},
        {3, {-0.5f, 0.135f, 2.0f}}, {4, {-0.3f, 0.8f, 1.9f}},  {9, {0.0f, 0.0f, 2.0f}},
    };
    for (const LevelCase& c : cases)
    {
        *fireplace_->GetDataAs<std::uint32_t>(kDataTableRow) = c.level;
        const RenderVector at = TheFire().FlamePosition();
        EXPECT_FLOAT_EQ(at.x, c.at.x) << c.level;
        EXPECT_FLOAT_EQ(at.y, c.at.y) << c.level;
        EXPECT_FLOAT_EQ(at.z, c.at.z) << c.level;
    }
}

const zr::BillboardImageParticle& Billboard(const zr::Particle* p)
{
    EXPECT_EQ(p->GetClass(), zr::ParticleClass::BillboardImage);
    return static_cast<const zr::BillboardImageParticle&>(*p);
}

// A weaker fire makes more flames, but smaller ones: 0.5 × 100 + 35 = 85 a second at half strength
// against 35 at full.
TEST_F(FireTest, FlamesRiseAtTheirRateFromTheHearthAndFlareOut)
{
    struct FlameCase
    {
        float intensity;
        float dt;
        int flames; // trunc(dt × ((1 − i) × 100 + 35))
    };
    // A step of a huge time scale owes no more than ten seconds' flames.
    const FlameCase cases[] = {{0.5f, 1.0f, 85}, {1.0f, 1.0f, 35}, {0.15f, 0.5f, 60}, {0.5f, 0.01f, 0},
                               {0.5f, 1e9f, 850}, {1.0f, 3e38f, 350}};
    Fire& fire = TheFire();
    zr::ParticleSystem& flames = *fire.flameSystem;
    for (const FlameCase& c : cases)
    {
        SCOPED_TRACE(c.intensity);
        // Each case starts with nothing owed. The 0.01 s case comes to 0.85 of a flame, which
        // rounds down to none, and such a remainder must not leak into the next count.
        flames.DropParticles();
        fire.flameAccumulator = 0.0f;
        fire.intensity = c.intensity;
        fire.FlameEmit(c.dt);
        ASSERT_EQ(flames.GetParticleCount(), c.flames);
        const RenderVector at = fire.FlamePosition();
        EXPECT_FLOAT_EQ(flames.position.x, at.x);
        EXPECT_FLOAT_EQ(flames.position.y, at.y);
        EXPECT_FLOAT_EQ(flames.position.z, at.z);
        const float i = c.intensity;
        for (const zr::Particle* p = flames.particles; p != nullptr; p = p->next)
        {
            const zr::BillboardImageParticle& flame = Billboard(p);
            EXPECT_LE(std::fabs(flame.position.x - at.x), 0.25f);
            EXPECT_FLOAT_EQ(flame.position.y, at.y);
            EXPECT_LE(std::fabs(flame.position.z - at.z), 0.25f);
            EXPECT_FLOAT_EQ(flame.velocity.y, 0.1f * i);
            EXPECT_LE(std::fabs(flame.velocity.x), 0.015f * i);
            // Width runs from 0.325 to 0.385 of the intensity, the small addend allowing for
            // rounding at the top. At 0.5 that is 0.1625 to 0.1925, with a height 1.375 times the
            // width.
            EXPECT_GE(flame.width, 0.325f * i);
            EXPECT_LT(flame.width, 0.385f * i + 1e-6f);
            EXPECT_FLOAT_EQ(flame.height, (0.75f * i + 1.0f) * flame.width);
            EXPECT_EQ(flame.colour, 0xFFFFFFFFu);
            EXPECT_EQ(flame.texture, (zr::TextureRect{0.0f, 0.0f, 0.25f, 1.0f}));
            EXPECT_EQ(flame.flags, 0xE8u);
            EXPECT_FLOAT_EQ(flame.size, 1.0f);
            EXPECT_FLOAT_EQ(flame.sizeAcceleration, -0.75f);
            EXPECT_FLOAT_EQ(flame.alpha, 0.0f);
            EXPECT_FLOAT_EQ(flame.alphaRate, 2.0f);
            EXPECT_FLOAT_EQ(flame.alphaAcceleration, -0.4f);
            EXPECT_EQ(flame.updateCallback, &zr::FlameParticleUpdate);
            ASSERT_EQ(flame.parameters.size(), 3u);
            EXPECT_FLOAT_EQ(flame.parameters[0], flame.parameters[1]);
            EXPECT_GE(flame.parameters[0], 0.08f);
            EXPECT_LT(flame.parameters[0], 0.1f);
            EXPECT_TRUE(flame.parameters[2] == 0.0f || flame.parameters[2] == 1.0f ||
                        flame.parameters[2] == 2.0f || flame.parameters[2] == 3.0f);
        }
    }
}

// Smoke grows with strength, unlike the number of flames: 0.8 × 0.25 × 50 = 10 puffs, while 0.2 ×
// 0.05 × 50 = 0.5 rounds down to none.
TEST_F(FireTest, SmokePuffsAtFiftyTimesItsStrengthDarkerFromAStrongFire)
{
    struct SmokeCase
    {
        float intensity;
        float dt;
        int puffs; // trunc(dt × i × 50) in the first step of a puff
        float lift;
    };
    // A step of a huge time scale owes no more than ten seconds' smoke.
    const SmokeCase cases[] = {{0.5f, 0.2f, 5, 0.0f},    {1.0f, 0.1f, 5, 0.0f},     {0.2f, 0.05f, 0, 0.0f},
                               {0.8f, 0.25f, 10, 0.0f}, {1.0f, 1e9f, 500, 0.0f}, {0.5f, 3e38f, 250, 0.0f}};
    Fire& fire = TheFire();
    zr::ParticleSystem& smoke = *fire.smokeSystem;
    for (const SmokeCase& c : cases)
    {
        SCOPED_TRACE(c.intensity);
        smoke.DropParticles();
        // lastIntensity is set along with intensity because a gap between them reads as new fuel
        // and would add lift. The zeroed timers below put SmokeEmit at the start of a puff, the
        // moment for which the table's counts are worked out.
        fire.intensity = fire.lastIntensity = c.intensity; // no fresh fuel
        fire.smokeAccumulator = fire.smokeTimer = fire.smokePause = 0.0f;
        fire.SmokeEmit(c.dt);
        ASSERT_EQ(smoke.GetParticleCount(), c.puffs);
        const RenderVector at = fire.FlamePosition();
        const float i = c.intensity;
        for (const zr::Particle* p = smoke.particles; p != nullptr; p = p->next)
        {
            const zr::BillboardImageParticle& puff = Billboard(p);
            EXPECT_LE(std::fabs(puff.position.x - at.x), 0.15f);
            EXPECT_FLOAT_EQ(puff.position.y, at.y - 0.4f * i);
            EXPECT_LE(std::fabs(puff.position.z - at.z), 0.15f);
            EXPECT_GE(puff.velocity.y, i + c.lift);
            EXPECT_LT(puff.velocity.y, 1.5f * i + c.lift);
            EXPECT_TRUE(puff.colour == 0xFF666666u || puff.colour == 0xFF222222u);
            EXPECT_FLOAT_EQ(puff.width, puff.height);
            EXPECT_GE(puff.width, 0.5f * i);
            EXPECT_EQ(puff.texture, (zr::TextureRect{0.25f, 0.0f, 0.5f, 0.25f}));
            EXPECT_EQ(puff.flags, 0x68u);
            EXPECT_FLOAT_EQ(puff.sizeRate, 0.4f);
            EXPECT_FLOAT_EQ(puff.alphaRate, 0.125f);
            EXPECT_EQ(puff.updateCallback, &zr::SmokeParticleUpdate);
            EXPECT_EQ(puff.parameters, (std::vector<float>{-0.375f * i, 0.4f * i, 0.0f}));
        }
    }
}

TEST_F(FireTest, AFireComesIntoViewAlreadyBurningOnceAndGoesDarkUnseen)
{
    MakeViewer(igloo_);
    Fire& fire = TheFire();
    const zr::ParticleSystem& flames = *fire.flameSystem;
    const zr::ParticleSystem& smoke = *fire.smokeSystem;
    fire.Draw(0.0f, {}, {});
    // No game time passes, yet the first sight of the fire runs 61 steps of 0.033 s, 2.013 s in
    // all; at 85 flames a second that is about 171, inside the range below.
    fire.Update(0.0f); // about two seconds of fire at 85 flames a second, advanced as they go
    const int prerun = flames.GetParticleCount();
    EXPECT_GE(prerun, 165);
    EXPECT_LE(prerun, 172);
    EXPECT_GT(smoke.GetParticleCount(), 0);
    // The first flame made (last in the list) has risen for the two seconds at 0.1 × i a second.
    const zr::Particle* oldest = flames.particles;
    while (oldest->next != nullptr)
        oldest = oldest->next;
    // The oldest flame has gone through all 61 steps at 0.1 × 0.5 = 0.05 a second, so it stands
    // about 0.1 above the hearth.
    EXPECT_NEAR(oldest->position.y - fire.FlamePosition().y, 0.05f * 61.0f * 0.033f, 1e-4f);
    StepParticles();
    EXPECT_TRUE(flames.stateBits & zr::kStateVisible);

    fire.Draw(0.0f, {}, {});
    fire.Update(0.0f); // visible already: no second pre-run
    EXPECT_EQ(flames.GetParticleCount(), prerun);
    StepParticles();

    // StepParticles has closed the frame in which the fire was drawn. With no new Draw, one Update
    // empties both systems at once instead of letting them die out.
    fire.Update(0.0f); // not drawn in the last frame
    EXPECT_EQ(flames.GetParticleCount(), 0);
    EXPECT_EQ(smoke.GetParticleCount(), 0);
}

TEST_F(FireTest, OwnersEndTheirSystemsWhenTheyGo)
{
    struct OwnerCase
    {
        int type;
        int systems;
    };
    const OwnerCase cases[] = {{kTypeFirePlace, 2}, {kTypeFish, 1}, {kTypeVillage, 1}};
    zr::ParticleMgr& particles = *zr::ParticleMgr::Instance();
    for (const OwnerCase& c : cases)
    {
        SCOPED_TRACE(ObjectTypeTable::TypeName(c.type));
        const std::size_t before = particles.GetActiveCount();
        ObjectHandle owner = Make(c.type);
        ASSERT_EQ(particles.GetActiveCount(), before + std::size_t(c.systems));
        // The copied handles keep the systems readable after their owner is gone, but must not
        // keep them in the manager.
        std::vector<zr::ParticleSystemHandle> held;
        if (c.type == kTypeFirePlace)
            held = {Part<Fire>(owner, kDataFire).flameSystem, Part<Fire>(owner, kDataFire).smokeSystem};
        else if (c.type == kTypeFish)
            held = {Part<Decay>(owner, kDataDecay).decaySystem};
        else
            held = {Part<OutdoorWeather>(owner, kDataOutdoorWeather).snowfallSystem};
        owner = ObjectHandle();
        for (const zr::ParticleSystemHandle& h : held)
            EXPECT_EQ(h->stateBits & (zr::kStateFinished | zr::kStateDrawn),
                      zr::kStateFinished | zr::kStateDrawn);
        StepParticles(); // ended, they leave the manager though we still hold them
        EXPECT_EQ(particles.GetActiveCount(), before);
    }
}

// Writes the floats as a record, loads it into the component and answers its fields.
template <typename T>
void LoadRecord(T& component, std::initializer_list<float> fields, bool expectLoaded = true)
{
    const test::TempDir folder("fire");
    const std::string path = (folder.Path() / "record.bin").string();
    {
        // The inner scope closes the file before it is opened again for reading. A failed ASSERT
        // here leaves only this helper, and the calling test goes on.
        auto file = plat::File::Open(path, "wb");
        ASSERT_NE(file, nullptr);
        for (float f : fields)
            ASSERT_TRUE(WriteF32(*file, f));
    }
    auto file = plat::File::Open(path, "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(component.Load(*file), expectLoaded);
}

TEST_F(FireTest, SavesItsIntensityAndLoadsOnlyAFireThatCanBe)
{
    const test::TempDir folder("fire-save");
    const std::string path = (folder.Path() / "fire.bin").string();
    TheFire().intensity = 0.8125f;
    {
        auto file = plat::File::Open(path, "wb");
        ASSERT_TRUE(TheFire().Save(*file));
    }
    std::string bytes;
    ASSERT_TRUE(plat::File::ReadAll(path, bytes, false));
    EXPECT_EQ(bytes.size(), 4u);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Loading clamps to the range 0 to 1, not to the burning floor: -1 loads as 0 rather than
    // 0.15. NaN ends up at 0 as well, so it cannot spread into later sums.
    const float cases[][2] = {{0.8125f, 0.8125f}, {2.0f, 1.0f}, {-1.0f, 0.0f}, {nan, 0.0f}};
    for (const auto& c : cases)
    {
        LoadRecord(TheFire(), {c[0]});
        EXPECT_FLOAT_EQ(TheFire().GetIntensity(), c[1]) << c[0];
    }
    LoadRecord(TheFire(), {}, false); // a record that ends early
}

class DecayTest : public WorldObjectsTest
{
protected:
    void SetUp() override
    {
        WorldObjectsTest::SetUp();
        village_ = MakeVillage("ab", {2006, 1, 1, 12, 0, 0.0f});
        igloo_ = MakeIgloo(village_, 0.5f);
    }

    ObjectHandle village_;
    ObjectHandle igloo_;
};

// A fish keeps for 1920 game seconds outdoors, so 96 steps of 10 s, 960 in all, bring it to 0.5.
// The next 2000 s go well past the end and must stop at 0, not below. In an igloo, in hands or on
// a shelf it stays at 1.
TEST_F(DecayTest, FoodSpoilsOnlyWhileItLiesOutInTheVillage)
{
    struct PlaceCase
    {
        const char* where;
        float freshness;
    };
    const ObjectHandle villager = MakeViewer(village_);
    const ObjectHandle shelf = Make(kTypeItemShelf);
    for (const PlaceCase& c : {PlaceCase{"village", 0.5f}, PlaceCase{"igloo", 1.0f}, PlaceCase{"hands", 1.0f},
                               PlaceCase{"shelf", 1.0f}})
    {
        SCOPED_TRACE(c.where);
        const ObjectHandle fish = Make(kTypeFish);
        const std::string where = c.where;
        if (where == "village")
            Part<GridLink>(village_, kDataMovementGrid).PlaceObject(fish, {3.0f, 3.0f, 0.0f}, {});
        else if (where == "igloo")
            Part<GridLink>(igloo_, kDataMovementGrid).PlaceObject(fish, {3.0f, 3.0f, 0.0f}, {});
        else
            fish->container = where == "hands" ? villager.Get() : shelf.Get();
        auto& decay = Part<Decay>(fish, kDataDecay);
        for (int i = 0; i < 96; ++i)
            decay.Update(10.0f);
        EXPECT_NEAR(decay.GetFreshness(), c.freshness, 1e-4f);
        for (int i = 0; i < 200; ++i)
            decay.Update(10.0f);
        EXPECT_GE(decay.GetFreshness(), 0.0f);
        if (where != "village")
            EXPECT_FLOAT_EQ(decay.GetFreshness(), 1.0f);
        else
            EXPECT_FLOAT_EQ(decay.GetFreshness(), 0.0f);
        fish->container = nullptr;
    }
}

TEST_F(DecayTest, RecordsKeepFreshnessAndLifetimeInTheirRanges)
{
    const ObjectHandle fish = Make(kTypeFish);
    // The fish lies in the village because elsewhere the one-second Update below would change
    // nothing.
    Part<GridLink>(village_, kDataMovementGrid).PlaceObject(fish, {3.0f, 3.0f, 0.0f}, {});
    auto& decay = Part<Decay>(fish, kDataDecay);

    const test::TempDir folder("decay");
    const std::string path = (folder.Path() / "decay.bin").string();
    decay.freshness = 0.75f;
    {
        auto file = plat::File::Open(path, "wb");
        ASSERT_TRUE(decay.Save(*file));
    }
    std::string bytes;
    ASSERT_TRUE(plat::File::ReadAll(path, bytes, false));
    EXPECT_EQ(bytes.size(), 8u);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct RecordCase
    {
        float freshness, lifetime;
        float loadedFreshness, loadedLifetime;
        float afterOneSecond; // outdoors
    };
    // One second costs 1/1920, about 0.00052. An infinite lifetime is brought down to the largest
    // float, which makes a second's loss too small to show; a negative or NaN one becomes 0, and
    // with no lifetime the food spoils at the first Update.
    const RecordCase cases[] = {
        {0.75f, 1920.0f, 0.75f, 1920.0f, 0.75f - 1.0f / 1920.0f},
        {0.5f, 0.0f, 0.5f, 0.0f, 0.0f}, // no lifetime: spoilt on the first update
        {1.5f, 1920.0f, 1.0f, 1920.0f, 1.0f - 1.0f / 1920.0f},
        {-0.5f, 1920.0f, 0.0f, 1920.0f, 0.0f},
        {nan, nan, 0.0f, 0.0f, 0.0f},
        {0.5f, -10.0f, 0.5f, 0.0f, 0.0f},
        {0.5f, inf, 0.5f, std::numeric_limits<float>::max(), 0.5f},
    };
    for (const RecordCase& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.freshness << " " << c.lifetime);
        // Each load replaces both fields, so the cases can share one component.
        LoadRecord(decay, {c.freshness, c.lifetime});
        EXPECT_FLOAT_EQ(decay.freshness, c.loadedFreshness);
        EXPECT_FLOAT_EQ(decay.lifetime, c.loadedLifetime);
        decay.Update(1.0f);
        EXPECT_NEAR(decay.GetFreshness(), c.afterOneSecond, 1e-6f);
    }
    LoadRecord(decay, {0.5f}, false); // a record that ends early
}

} // namespace
} // namespace worldtest
