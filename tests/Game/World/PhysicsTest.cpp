// Bodies and the physics step: integration with its speed cap and resting speed, wind outdoors
// only, contacts found at the start of a step and bounced off obstacles and the area's edges,
// the height limit, the measured velocity and the save record.
#include "GridBodies.h"
#include "Game/Objects/ObjectsTestSupport.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{

using namespace worldtest;
using objtest::LogCapture;
using objtest::OpenFile;
using objtest::ReadBytes;
using objtest::TempFile;
using objtest::WriteBytes;

float Length(const Vector3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

class PhysicsTest : public GridBodiesTest
{
};

TEST_F(PhysicsTest, TheSpeedCapScalesOnlySpeedsAboveFive)
{
    const ObjectHandle wood = Put(kTypeWood, 8.0f, 8.0f);
    Physics& body = Body(wood);
    struct Case
    {
        Vector3 velocity;
        Vector3 expected;
    };
    const float k = 5.0f / std::sqrt(32.0f);
    const Case cases[] = {
        {{3.0f, 4.0f, 0.0f}, {3.0f, 4.0f, 0.0f}}, // exactly 5: untouched
        {{4.0f, 4.0f, 0.0f}, {4.0f * k, 4.0f * k, 0.0f}},
        {{0.0f, 0.0f, -9.0f}, {0.0f, 0.0f, -5.0f}},
        {{1e-11f, 2.0f, 0.0f}, {0.0f, 2.0f, 0.0f}}, // snapped
    };
    for (const Case& c : cases)
    {
        // StepTime equals the time passed to Integrate below, so no time elapses, and drag and
        // forces cannot blur the result.
        body.StepTime = 1.0f;
        body.StartVelocity = c.velocity;
        Vector3 p, v;
        // At the body's own step time nothing is integrated: only the impulse and the cap act.
        body.Integrate(*grid_, 1.0f, p, v);
        EXPECT_EQ(v.x, c.expected.x) << c.velocity.x << ", " << c.velocity.y;
        EXPECT_FLOAT_EQ(v.y, c.expected.y) << c.velocity.x << ", " << c.velocity.y;
        EXPECT_FLOAT_EQ(v.z, c.expected.z) << c.velocity.x << ", " << c.velocity.y;
    }
}

TEST_F(PhysicsTest, ABodyBelowTheRestingSpeedStopsAndAFasterOneSlowsByDrag)
{
    struct Case
    {
        float speed;
        bool rests;
    };
    // The drag over 0.1 is a factor of 1 - 0.0075 = 0.9925. The second speed is divided by it so
    // that the body still has 0.0101 after the drag, just above the resting speed, while 0.0099 is
    // below it from the start.
    const Case cases[] = {{0.0099f, true}, {0.0101f / (1.0f - 0.075f * 0.1f), false}};
    for (const Case& c : cases)
    {
        const ObjectHandle wood = Put(kTypeWood, 8.0f, 8.0f);
        Physics& body = Body(wood);
        body.Velocity = {c.speed, 0.0f, 0.0f};
        body.Advance(*grid_, wood, 0.1f);
        if (c.rests)
            EXPECT_EQ(body.Velocity.x, 0.0f) << c.speed;
        else
            EXPECT_NEAR(body.Velocity.x, c.speed * (1.0f - 0.075f * 0.1f), 1e-7f) << c.speed;
        // The resting body has moved too: its velocity is dropped only after it has carried the
        // body through this step.
        EXPECT_GT(wood->position.x, 8.0f) << c.speed;
        // The next case puts its body on the same spot, where this one would overlap it.
        grid_->RemoveObject(wood);
    }
}

// Steps of a huge time scale: the body moves as far as in the longest sub-step the world takes, and
// no number overflows into its position.
TEST_F(PhysicsTest, AStepOfAHugeTimeScaleMovesTheBodyNoFurtherThanTheLongestSubStep)
{
    const ObjectHandle wood = Put(kTypeWood, 8.0f, 8.0f);
    Physics& body = Body(wood);
    // With a step time of 0, the time passed to Integrate is the whole elapsed time.
    body.StepTime = 0.0f;
    body.StartVelocity = {1.0f, 0.5f, 0.0f};
    const float longest = ObjectMgr::kLongestWorldStep * ObjectMgr::kRestingStepScale;
    Vector3 expectedP, expectedV;
    body.Integrate(*grid_, longest, expectedP, expectedV);
    // StepTime and StartVelocity are not set again between rounds, so the loop relies on Integrate
    // writing its results to p and v alone. The times run from just twice the limit up to
    // infinity, and each must give exactly what the limit gives.
    for (const float t : {longest * 2.0f, 1e20f, 3.4e38f, std::numeric_limits<float>::infinity()})
    {
        Vector3 p, v;
        body.Integrate(*grid_, t, p, v);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(v.x) && std::isfinite(v.y)) << t;
        EXPECT_EQ(p.x, expectedP.x) << t;
        EXPECT_EQ(p.y, expectedP.y) << t;
        EXPECT_EQ(v.x, expectedV.x) << t;
    }
}

// The world splits its steps so that no sub-step outlasts what the drag bears: over the longest
// of them, standing or resting, drag alone slows a walker without turning it round.
TEST_F(PhysicsTest, TheLongestSubStepsSlowABodyByDragWithoutTurningItBack)
{
    const ObjectHandle walker = Put(kTypeVondri, 8.0f, 8.0f);
    Physics& body = Body(walker);
    // Drag acts as a factor of 1 - drag x time, which would turn negative for too long a step and
    // send the body backwards. The velocity has one positive and one negative part, so the check
    // covers both directions.
    for (const float h : {ObjectMgr::kLongestWorldStep, ObjectMgr::kLongestRestingStep})
    {
        body.StepTime = 0.0f;
        body.StartVelocity = {2.0f, -1.0f, 0.0f};
        Vector3 p, v;
        body.Integrate(*grid_, h, p, v);
        EXPECT_GT(v.x, 0.0f) << h;
        EXPECT_LT(v.x, 2.0f) << h;
        EXPECT_LT(v.y, 0.0f) << h;
        EXPECT_GT(v.y, -1.0f) << h;
    }
}

TEST_F(PhysicsTest, WindMovesLightItemsOutdoorsButNotIndoorsNorVillagers)
{
    auto& weather = Part<StandInOutdoorWeather>(village_, kDataOutdoorWeather);
    weather.windSpeed = 10.0f;
    weather.windDirection = 3.1415927f / 2.0f; // toward +y
    // The igloo has a movement grid of its own, and a body on that grid counts as indoors.
    const ObjectHandle igloo = Put(kTypeIgloo, 2.0f, 2.0f, 0.5f);
    auto& floor = Part<MovementGrid>(igloo, kDataMovementGrid);
    floor.Allocate(2, 2, 16.0f);
    floor.SetAllHeights(0.0f);
    // The tree is built from the heights, so it comes after they are set.
    floor.BuildHeightTree();

    const ObjectHandle outdoors = Put(kTypeWood, 8.0f, 8.0f, 0.5f);
    // Same coordinates as the wood outdoors, but on the other grid, so the two cannot touch.
    const ObjectHandle indoors = Put(floor, kTypeWood, 8.0f, 8.0f, 0.5f);
    const ObjectHandle villager = Put(kTypeVondri, 12.0f, 12.0f, 0.5f, 2.0f, 20.0f);
    grid_->StepPhysics(kGameStep);
    // Each grid steps only its own bodies, so the floor needs a call of its own.
    floor.StepPhysics(kGameStep);

    // a = 0.0001 x 10 / mass 1, over a step from rest: a t^2 / 2.
    EXPECT_NEAR(outdoors->position.y - 8.0f, 0.001f * kGameStep * kGameStep / 2.0f, 1e-5f);
    // The cosine of the float nearest to pi / 2 is not quite 0, hence a tolerance here. The two
    // bodies the wind must not touch are compared exactly.
    EXPECT_NEAR(outdoors->position.x, 8.0f, 1e-6f);
    EXPECT_GT(Body(outdoors).MeasuredVelocity.y, 0.0f);
    EXPECT_EQ(indoors->position.y, 8.0f);
    EXPECT_EQ(villager->position.y, 12.0f);
}

TEST_F(PhysicsTest, OverlappingBodiesMeetAtTimeZeroAndApproachingOnesLaterInTheStep)
{
    struct Case
    {
        const char* name;
        float secondX;
        float speed; // of the second, toward the first
        bool contact;
        bool atZero;
    };
    const Case cases[] = {
        {"overlapping at rest", 8.5f, 0.0f, true, true},
        {"closing in", 10.5f, -0.5f, true, false},
        {"apart and resting", 10.5f, 0.0f, false, false},
    };
    for (const Case& c : cases)
    {
        const ObjectHandle first = Put(kTypeWood, 8.0f, 8.0f);
        const ObjectHandle second = Put(kTypeWood, c.secondX, 8.0f);
        Body(second).Velocity = {c.speed, 0.0f, 0.0f};
        // Does by hand the part of a step that comes before the search for contacts. Both bodies
        // must have advanced first, because FindContacts judges their way from the start of the
        // step to its end.
        for (const ObjectHandle& o : {first, second})
        {
            Body(o).StepTime = 0.0f;
            Body(o).Advance(*grid_, o, kGameStep);
        }
        EXPECT_EQ(grid_->FindContacts(kGameStep), c.contact) << c.name;
        if (c.contact)
        {
            // A pair is reported once, not once for each of its bodies.
            ASSERT_EQ(grid_->GetContacts().size(), 1u) << c.name;
            const MovementGrid::Contact& contact = grid_->GetContacts().front();
            EXPECT_TRUE(contact.first) << c.name;
            if (c.atZero)
                EXPECT_EQ(contact.time, 0.0f) << c.name;
            else
            {
                EXPECT_GT(contact.time, 0.0f) << c.name;
                // Strictly inside the step: the two start apart and touch before it ends.
                EXPECT_LT(contact.time, kGameStep) << c.name;
            }
        }
        // The contacts belong to bodies that are about to be removed, and the next case counts its
        // own.
        grid_->GetContacts().clear();
        grid_->RemoveObject(first);
        grid_->RemoveObject(second);
    }
}

TEST_F(PhysicsTest, AVillagerInATreeIsPushedOutTheShorterWayUnlessTheEdgeLeavesNoRoom)
{
    struct Case
    {
        const char* name;
        float treeX, villagerX;
        bool pushedRight;
        float clearOf; // the tree's side the villager ends beyond
    };
    // In the open, the tree covers 7 to 9 and the villager 8.2 to 9.2, so the way out is 0.8 to
    // the right against 2.2 to the left. By the edge, 0.8 to the right would put the villager's
    // side at 16.5, outside the area of 16, so it has to take the 2.2 to the left and end at 13 or
    // less.
    const Case cases[] = {
        {"open ground", 8.0f, 8.7f, true, 9.0f + 0.5f},
        {"tree by the right edge", 14.5f, 15.2f, false, 13.5f - 0.5f},
    };
    for (const Case& c : cases)
    {
        const ObjectHandle tree = Put(kTypeTree, c.treeX, 8.0f, 2.0f, 4.0f);
        const ObjectHandle villager = Put(kTypeVondri, c.villagerX, 8.0f, 1.0f, 2.0f, 20.0f);
        grid_->StepPhysics(kGameStep);
        if (c.pushedRight)
            EXPECT_GE(villager->position.x, c.clearOf) << c.name;
        else
            EXPECT_LE(villager->position.x, c.clearOf) << c.name;
        EXPECT_NEAR(villager->position.y, 8.0f, 1e-6f) << c.name;
        // The tree must not give way, or the villager could come clear without being pushed far
        // enough.
        EXPECT_EQ(tree->position.x, c.treeX) << c.name;
        EXPECT_LE(villager->position.x + 0.5f, 16.0f) << c.name;
        grid_->RemoveObject(tree);
        grid_->RemoveObject(villager);
    }
}

TEST_F(PhysicsTest, TheMoverStopsAndTheBodyItHitsTakesPartOfItsVelocity)
{
    const ObjectHandle still = Put(kTypeWood, 8.0f, 8.0f, 1.0f, 1.0f, 3.0f);
    // Slow enough to end the step inside the other: a body that passes right through in one
    // step makes no contact.
    const ObjectHandle mover = Put(kTypeWood, 6.0f, 8.0f, 1.0f, 1.0f, 1.0f);
    // The facing sides are 1 apart, from 6.5 to 7.5, so the step has to be long enough to cover
    // that at 0.3.
    Body(mover).Velocity = {0.3f, 0.0f, 0.0f};
    grid_->StepPhysics(kGameStep);
    // The bodies may touch but not overlap; the small allowance is for rounding.
    EXPECT_LT(mover->position.x + 0.5f, still->position.x - 0.5f + 1e-4f);
    EXPECT_GT(still->position.x, 8.0f);
    // Without the contact the mover could get as far as this, so ending short of it shows that it
    // was stopped.
    EXPECT_LT(mover->position.x, 6.0f + 0.3f * kGameStep);
    // The step uses up its contacts and leaves none for the next one.
    EXPECT_TRUE(grid_->GetContacts().empty());
    // Both stay finite whatever the masses, even two bodies nobody gave a mass.
    const ObjectHandle a = Put(kTypeFish, 3.0f, 3.0f, 1.0f, 1.0f, 0.0f);
    // At 0.2 apart the two overlap from the start, so a contact between them must be resolved.
    // Dividing by the sum of their masses as given would be a division by 0.
    const ObjectHandle b = Put(kTypeFish, 3.2f, 3.0f, 1.0f, 1.0f, 0.0f);
    grid_->StepPhysics(kGameStep);
    for (const ObjectHandle& o : {a, b})
        EXPECT_TRUE(std::isfinite(Length(o->position)) && std::isfinite(Length(Body(o).Velocity)));
}

TEST_F(PhysicsTest, ABodyOnGroundAboveTheHeightLimitIsBouncedTowardTheMiddle)
{
    // Raises the whole ground to 10, so the body is over the limit wherever it goes.
    Flat(16.0f, 10.0f);
    const ObjectHandle wood = Put(kTypeWood, 3.0f, 8.0f, 1.0f, 1.0f, 1.0f);
    grid_->StepPhysics(kGameStep);
    // Every pass finds it over the limit at once; each adds a push toward the middle.
    EXPECT_GT(wood->position.x, 3.0f);
    // The body starts on the middle line in y, so the push toward the middle has no part along y.
    EXPECT_NEAR(wood->position.y, 8.0f, 1e-5f);
    EXPECT_FLOAT_EQ(wood->position.z, 10.0f);
    EXPECT_EQ(Body(wood).Impulse.x, 0.0f); // consumed by the step
}

TEST_F(PhysicsTest, TheLastPhaseSetsBodiesOnTheGroundInsideTheArea)
{
    Flat(16.0f, 1.5f);
    // With a side of 1 the body reaches to 16.4, past the edge at 16, so its centre has to come
    // back to 15.5.
    const ObjectHandle wood = Put(kTypeWood, 15.9f, 8.0f, 1.0f, 1.0f, 1.0f);
    grid_->StepPhysics(kGameStep);
    EXPECT_FLOAT_EQ(wood->position.x, 15.5f);
    EXPECT_FLOAT_EQ(wood->position.z, 1.5f);
}

TEST_F(PhysicsTest, MeasuredVelocityIgnoresMovesMadeBetweenSteps)
{
    const ObjectHandle wood = Put(kTypeWood, 4.0f, 4.0f);
    // Gives the body a finished step at its old place. Measuring from there would count the jump
    // of 5 along each axis as speed.
    grid_->StepPhysics(kGameStep);
    // A perform sets the position itself.
    grid_->RemoveFootprint(wood);
    // The footprint is taken out at the old position and put back at the new one, so the grid's
    // record follows the move.
    wood->position = {9.0f, 9.0f, 0.0f};
    grid_->AddFootprint(wood);
    grid_->StepPhysics(kGameStep);
    EXPECT_EQ(Body(wood).MeasuredVelocity.x, 0.0f);
    EXPECT_EQ(Body(wood).MeasuredVelocity.y, 0.0f);

    // A body pushed along measures what it made over the step.
    Body(wood).AddVelocity({1.0f, 0.0f, 0.0f});
    // Over a step of 1 the velocity and the distance covered are the same number, so the position
    // can be checked against it directly. Drag takes a little off the speed of 1, hence the bound
    // of 0.9.
    grid_->StepPhysics(1.0f);
    EXPECT_NEAR(Body(wood).MeasuredVelocity.x, wood->position.x - 9.0f, 1e-6f);
    EXPECT_GT(Body(wood).MeasuredVelocity.x, 0.9f);
}

TEST_F(PhysicsTest, TheRecordRoundTripsAndRefusesMassesThatWouldDivideByZero)
{
    const ObjectHandle wood = Put(kTypeWood, 4.0f, 4.0f, 1.0f, 1.0f, 2.0f);
    Physics& body = Body(wood);
    body.StepTime = 1.5f;
    body.Velocity = {0.5f, -0.25f, 0.0f};
    body.Impulse = {0.0f, 1.0f, 2.0f};
    const std::string path = TempFile("body.rec");
    {
        auto file = OpenFile(path, "wb");
        ASSERT_TRUE(body.Save(*file));
    }
    const std::string bytes = ReadBytes(path);
    ASSERT_EQ(bytes.size(), std::size_t(Physics::kRecordSize));

    const auto f32 = [](float v)
    {
        std::string s(4, '\0');
        std::memcpy(s.data(), &v, 4);
        return s;
    };
    // The mass and its inverse are the two floats after the first 76 bytes, at 76 and 80. Keeping
    // the head lets the cases swap just these two.
    const std::string head = bytes.substr(0, 76);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        std::string bytes;
        bool loads;
        float mass, inverse;
    };
    // An unusable mass or inverse makes Load keep both of the body's own values, so that they stay
    // a matching pair; the rest of the record still loads. In two cases the mass of 3 would do by
    // itself, but it is dropped along with its inverse. The last record ends after the mass, at 80
    // bytes, and fails.
    const Case cases[] = {
        {"as saved", bytes, true, 2.0f, 0.5f},
        {"mass 0", head + f32(0.0f) + f32(0.0f), true, 7.0f, 1.0f / 7.0f},
        {"inverse infinite", head + f32(3.0f) + f32(inf), true, 7.0f, 1.0f / 7.0f},
        {"inverse no number", head + f32(3.0f) + f32(nan), true, 7.0f, 1.0f / 7.0f},
        {"cut short", bytes.substr(0, 80), false, 7.0f, 1.0f / 7.0f},
    };
    for (const Case& c : cases)
    {
        const ObjectHandle copy = Make(kTypeWood);
        Physics& back = Body(copy);
        // 7 appears in none of the records, so finding it afterwards means that Load left the mass
        // alone.
        back.SetMass(7.0f);
        // Cleared so that an active body afterwards must be the work of Load.
        back.Active = 0;
        WriteBytes(path, c.bytes);
        // Has to exist before Load runs, in order to catch its messages.
        LogCapture log;
        auto file = OpenFile(path, "rb");
        EXPECT_EQ(back.Load(*file), c.loads) << c.name;
        EXPECT_FLOAT_EQ(back.Mass, c.mass) << c.name;
        EXPECT_FLOAT_EQ(back.InverseMass, c.inverse) << c.name;
        if (c.loads)
        {
            EXPECT_TRUE(back.IsActive()) << c.name;
            EXPECT_FLOAT_EQ(back.StepTime, 1.5f) << c.name;
            EXPECT_FLOAT_EQ(back.Impulse.z, 2.0f) << c.name;
        }
        // Only the intact record loads in silence: a replaced mass is reported even though Load
        // succeeds.
        EXPECT_EQ(log.lines().empty(), c.name == std::string("as saved")) << c.name;
    }
}

TEST_F(PhysicsTest, UpdateAndDrawOnlyWarn)
{
    const ObjectHandle wood = Put(kTypeWood, 4.0f, 4.0f);
    LogCapture log;
    Body(wood).Update(1.0f);
    Body(wood).Draw(0.0f, {}, {});
    // Asserted, not merely expected, because the lines below index into the list.
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0].text, "VQ::OBJ::Physics::Update should never get called.");
    EXPECT_EQ(log.lines()[1].text, "VQ::OBJ::Physics::Draw should never get called.");
}

} // namespace
