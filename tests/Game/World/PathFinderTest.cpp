// Steering: arrival, destinations kept inside the area and moved out of obstacles, the turning
// limit, edge following that starts only for obstacles before the target, the side taken round a
// villager and kept while something stays ahead, a walker that gets no nearer trying another way
// and then giving up, villagers nudging each other, and the save record.
#include "Game/Objects/ObjectsTestSupport.h"
#include "GridBodies.h"

#include <cmath>

namespace
{

using namespace worldtest;
using objtest::OpenFile;
using objtest::ReadBytes;
using objtest::TempFile;

class PathFinderTest : public GridBodiesTest
{
protected:
    // A villager with a footprint of side 1, facing +x (yaw pi/2 gives (1, 0)).
    ObjectHandle Walker(float x, float y)
    {
        const ObjectHandle v = Put(kTypeVondri, x, y, 1.0f, 2.0f, 20.0f);
        v->orientation = {0.0f, 0.0f, std::sin(3.1415927f / 4.0f), std::cos(3.1415927f / 4.0f)};
        return v;
    }
};

TEST_F(PathFinderTest, ArrivalIsAStrictSquareAroundTheTarget)
{
    const ObjectHandle v = Walker(8.0f, 8.0f);
    PathFinder& finder = Finder(v);
    struct Case
    {
        float dx, dy;
        bool arrived;
    };
    const Case cases[] = {
        {0.29f, 0.29f, true}, {0.31f, 0.0f, false}, {0.0f, -0.31f, false}, {-0.29f, 0.29f, true}};
    for (const Case& c : cases)
    {
        finder.SetDestination({8.0f + c.dx, 8.0f + c.dy, 0.0f});
        EXPECT_EQ(finder.HasArrived(), c.arrived) << c.dx << ", " << c.dy;
    }
    // Cleared by another walker, the finder counts as arrived.
    finder.SetDestination({12.0f, 8.0f, 0.0f});
    finder.active = false;
    EXPECT_TRUE(finder.HasArrived());
    EXPECT_EQ(finder.GetTargetOffset().x, 0.0f);
}

TEST_F(PathFinderTest, DestinationsAreClampedInsideAndMovedOutOfObstacles)
{
    const ObjectHandle rock = Put(kTypeRock, 8.0f, 8.0f, 2.0f); // 7..9
    const ObjectHandle v = Walker(3.0f, 3.0f);
    PathFinder& finder = Finder(v);
    struct Case
    {
        const char* name;
        Vector3 asked;
        float x, y;
    };
    // The walker's footprint enlarged by 1.1 is 1.1 wide: a half of 0.55.
    const Case cases[] = {
        {"beyond the right edge", {20.0f, 3.0f, 0.0f}, 15.5f, 3.0f},
        {"below the bottom", {3.0f, -4.0f, 0.0f}, 3.0f, 0.5f},
        {"inside the rock, near its right side", {8.6f, 8.0f, 0.0f}, 8.6f + (9.0f - (8.6f - 0.55f)), 8.0f},
        {"inside the rock, near its bottom", {8.0f, 7.3f, 0.0f}, 8.0f, 7.3f + (7.0f - (7.3f + 0.55f))},
    };
    for (const Case& c : cases)
    {
        finder.SetDestination(c.asked);
        EXPECT_FLOAT_EQ(finder.target.x, c.x) << c.name;
        EXPECT_FLOAT_EQ(finder.target.y, c.y) << c.name;
        EXPECT_EQ(finder.mode, PathFinder::kStraight) << c.name;
    }
}

TEST_F(PathFinderTest, AfterFiveShiftsTheTargetStaysEvenInsideAnObstacle)
{
    // A wall of small rocks, each shift landing in the next one.
    for (int k = 0; k < 8; ++k)
        Put(kTypeRock, 4.0f + 1.0f * float(k), 8.0f, 1.0f);
    const ObjectHandle v = Walker(2.0f, 2.0f);
    v->bounds = {{-0.5f, -4.0f, 0.0f}, {0.5f, 4.0f, 2.0f}}; // too tall to step above or below
    PathFinder& finder = Finder(v);
    finder.SetDestination({4.1f, 8.0f, 0.0f});
    EXPECT_TRUE(grid_->FindOverlappingObject(*v.Get(), {finder.target.x, finder.target.y, 0.0f}));
    EXPECT_GT(finder.target.x, 4.1f + 4.0f);
}

TEST_F(PathFinderTest, TheHeadingTurnsAtTheLimitAndSnapsOnceTheLimitCoversTheRest)
{
    const ObjectHandle v = Walker(4.0f, 4.0f);
    PathFinder& finder = Finder(v);
    finder.SetDestination({4.0f, 12.0f, 0.0f}); // a quarter turn to the left
    struct Case
    {
        float dt;
        float angle; // of the heading afterwards
    };
    const float quarter = 3.1415927f / 2.0f;
    const Case cases[] = {
        {1.0f, PathFinder::kMaxTurnRate},
        {quarter / PathFinder::kMaxTurnRate + 0.01f, quarter}, // snaps exactly
    };
    for (const Case& c : cases)
    {
        finder.Update(c.dt);
        EXPECT_NEAR(DirectionAngle(finder.heading), c.angle, 1e-6f) << c.dt;
    }
    EXPECT_EQ(finder.heading.x, 0.0f);
    EXPECT_EQ(finder.heading.y, 1.0f);
}

TEST_F(PathFinderTest, OnlyAnObstacleBeforeTheTargetStartsEdgeFollowing)
{
    Put(kTypeRock, 8.0f, 4.0f, 2.0f); // 7..9
    struct Case
    {
        const char* name;
        float walkerX, targetX;
        bool follows;
    };
    const Case cases[] = {
        {"target before the rock", 6.0f, 6.4f + 0.31f, false},
        {"rock before the target", 6.0f, 12.0f, true},
        {"open way", 10.0f, 14.0f, false},
    };
    for (const Case& c : cases)
    {
        const ObjectHandle v = Walker(c.walkerX, 4.0f);
        PathFinder& finder = Finder(v);
        finder.SetDestination({c.targetX, 4.0f, 0.0f});
        std::vector<Object*> met;
        const Vector2 d = finder.Steer(met);
        EXPECT_EQ(finder.mode != PathFinder::kStraight, c.follows) << c.name;
        if (c.follows)
        {
            // Along the rock's face, up or down it, not into it.
            EXPECT_NEAR(d.x, 0.0f, 1e-6f) << c.name;
            EXPECT_NEAR(std::fabs(d.y), 1.0f, 1e-6f) << c.name;
            EXPECT_EQ(met.size(), 1u) << c.name;
        }
        grid_->RemoveObject(v);
    }
}

TEST_F(PathFinderTest, TwoVillagersWalkingIntoEachOtherPushApartAndStopEachOther)
{
    const ObjectHandle a = Walker(6.0f, 8.0f);
    const ObjectHandle b = Walker(7.5f, 8.0f);
    b->orientation = {0.0f, 0.0f, -std::sin(3.1415927f / 4.0f), std::cos(3.1415927f / 4.0f)}; // facing -x
    Finder(a).SetDestination({12.0f, 8.0f, 0.0f});
    Finder(b).SetDestination({2.0f, 8.0f, 0.0f});
    Finder(a).Update(kGameStep);
    Finder(b).Update(kGameStep);
    // A force along the line between them: the body's own step makes it motion.
    EXPECT_FLOAT_EQ(Body(b).AppliedForce.x, PathFinder::kPush);
    EXPECT_FLOAT_EQ(Body(a).AppliedForce.x, 0.0f); // b was stopped before it could push
    EXPECT_FALSE(Finder(b).active);
    Finder(b).SetDestination({2.0f, 8.0f, 0.0f});
    Finder(b).Update(kGameStep);
    EXPECT_FLOAT_EQ(Body(a).AppliedForce.x, -PathFinder::kPush);
    EXPECT_FALSE(Finder(a).active);
    EXPECT_EQ(Body(a).AppliedForce.y, 0.0f);
}

TEST_F(PathFinderTest, AWalkerKeepsToTheRightOfOneComingAtItAndGoesRoundAStanderOnTheFreeSide)
{
    struct Case
    {
        const char* name;
        float dy;     // of the other villager, from the walker's line
        bool walking; // toward the walker
        bool right;   // the walker steps aside to its right (south)
    };
    const Case cases[] = {
        {"stander left of the line", 0.3f, false, true}, {"stander right of the line", -0.3f, false, false},
        {"walker left of the line", 0.3f, true, true},   {"walker right of the line", -0.3f, true, true},
        {"walker on the line", 0.0f, true, true},
    };
    for (const Case& c : cases)
    {
        const ObjectHandle a = Walker(6.0f, 8.0f);
        const ObjectHandle b = Walker(7.4f, 8.0f + c.dy);
        b->orientation = {0.0f, 0.0f, -std::sin(3.1415927f / 4.0f), std::cos(3.1415927f / 4.0f)}; // facing -x
        Finder(b).SyncHeading();
        Finder(b).SetDestination({c.walking ? 2.0f : 7.4f, 8.0f + c.dy, 0.0f});
        Finder(a).SetDestination({12.0f, 8.0f, 0.0f});
        std::vector<Object*> met;
        const Vector2 d = Finder(a).Steer(met);
        EXPECT_EQ(d.y < 0.0f, c.right) << c.name << ": " << d.x << ", " << d.y;
        EXPECT_NEAR(std::fabs(d.y), 1.0f, 1e-6f) << c.name;
        grid_->RemoveObject(a);
        grid_->RemoveObject(b);
    }
}

TEST_F(PathFinderTest, AWalkerKeepsTheSideItTookWhileSomethingStaysAheadAndChoosesAfreshOnceClear)
{
    const ObjectHandle a = Walker(6.0f, 8.0f);
    const auto step = [&]
    {
        Finder(a).SetDestination({12.0f, 8.0f, 0.0f}); // as a villager's errand does every step
        std::vector<Object*> met;
        return Finder(a).Steer(met);
    };
    // A rock left of the line sends it right (south); a stander right of the line, met next
    // with nothing clear between, would send it back north.
    const ObjectHandle rock = Put(kTypeRock, 8.0f, 8.3f, 2.0f);
    EXPECT_LT(step().y, 0.0f);
    grid_->RemoveObject(rock);
    ObjectHandle b = Walker(7.4f, 7.7f);
    EXPECT_LT(step().y, 0.0f);
    grid_->RemoveObject(b);
    EXPECT_EQ(step().y, 0.0f);
    EXPECT_EQ(Finder(a).mode, PathFinder::kStraight);
    b = Walker(7.4f, 7.7f);
    EXPECT_GT(step().y, 0.0f);
}

TEST_F(PathFinderTest, AWalkerThatGetsNoNearerTriesTheOtherSideThenBacksAwayThenGivesUp)
{
    struct Case
    {
        const char* name;
        float dx, dy; // the walker's own move each step, by hand (no physics runs here)
        bool givesUp;
    };
    const Case cases[] = {
        {"held on the spot", 0.0f, 0.0f, true},
        {"edging nearer", 0.02f, 0.0f, false},
        {"walking a long way round", 0.0f, -0.1f, false},
    };
    for (const Case& c : cases)
    {
        const ObjectHandle rock = Put(kTypeRock, 8.0f, 8.3f, 2.0f);
        const ObjectHandle a = Walker(6.0f, 8.0f);
        PathFinder& finder = Finder(a);
        const Vector3 goal{12.0f, 8.0f, 0.0f};
        std::vector<int> sides; // each side it took, in turn
        int step = 0;
        bool turnedBack = false;
        for (; step < 400 && !finder.HasGivenUp(); ++step)
        {
            finder.SetDestination(goal); // as a villager's errand does every step
            finder.Update(kGameStep);
            if (finder.mode != PathFinder::kStraight && (sides.empty() || sides.back() != finder.mode))
                sides.push_back(finder.mode);
            // The body turns the walker round; here the heading stays, so ask the way itself.
            std::vector<Object*> met;
            turnedBack = turnedBack || finder.Steer(met).x < -0.9f;
            if (c.dx != 0.0f || c.dy != 0.0f)
                grid_->PlaceObject(a, a->position + Vector3{c.dx, c.dy, 0.0f}, a->orientation);
        }
        EXPECT_EQ(finder.HasGivenUp(), c.givesUp) << c.name << " after " << step << " steps";
        if (c.givesUp)
        {
            // The right of the rock, then the left, then (backed away) the right again.
            EXPECT_EQ(sides, (std::vector<int>{PathFinder::kFollowRight, PathFinder::kFollowLeft,
                                               PathFinder::kFollowRight}))
                << c.name;
            EXPECT_TRUE(turnedBack) << c.name;
            EXPECT_TRUE(finder.HasArrived()) << c.name; // it stands still
            finder.SetDestination(goal);
            EXPECT_TRUE(finder.HasGivenUp()) << c.name << ": asked again for the same";
            finder.SetDestination({6.0f, 2.0f, 0.0f});
            EXPECT_FALSE(finder.HasGivenUp()) << c.name << ": sent elsewhere";
            EXPECT_FALSE(finder.HasArrived()) << c.name;
            finder.SetDestination(goal);
            finder.SetDestination(a->position);
            EXPECT_FALSE(finder.HasGivenUp()) << c.name << ": stopped";
        }
        grid_->RemoveObject(a);
        grid_->RemoveObject(rock);
    }
}

TEST_F(PathFinderTest, DirectionsStayNumbersAtTheirLimits)
{
    struct Case
    {
        Vector2 v;
        float angle;
    };
    const Case cases[] = {
        {{1.0000001f, 0.0f}, 0.0f}, {{-1.0000001f, -0.0f}, 3.1415927f}, {{0.0f, -1.0f}, -1.5707964f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(DirectionAngle(c.v), c.angle) << c.v.x << ", " << c.v.y;
    const Vector2 fallback{0.0f, 1.0f};
    for (const Vector2& v : {Vector2{0.0f, 0.0f}, Vector2{NAN, 1.0f}})
    {
        const Vector2 n = Normalised(v, fallback);
        EXPECT_EQ(n.x, 0.0f);
        EXPECT_EQ(n.y, 1.0f);
    }
    // A walker standing on its target but not yet arrived keeps a heading that is a number.
    const ObjectHandle v = Walker(4.0f, 4.0f);
    Finder(v).SetDestination({4.0f, 4.0f, 0.0f});
    v->position.x = 3.5f;
    Finder(v).Update(kGameStep);
    EXPECT_TRUE(std::isfinite(Finder(v).heading.x) && std::isfinite(Finder(v).heading.y));
}

TEST_F(PathFinderTest, TheRecordHoldsFiftyTwoBytesAndLoadsBack)
{
    const ObjectHandle v = Walker(4.0f, 4.0f);
    PathFinder& finder = Finder(v);
    finder.SetDestination({9.0f, 5.0f, 0.0f});
    finder.mode = PathFinder::kFollowRight;
    finder.leaveDirection = {0.0f, -1.0f};
    const std::string path = TempFile("finder.rec");
    {
        auto file = OpenFile(path, "wb");
        ASSERT_TRUE(finder.Save(*file));
    }
    EXPECT_EQ(ReadBytes(path).size(), std::size_t(PathFinder::kRecordSize));
    const ObjectHandle other = Make(kTypeVondri);
    PathFinder& back = Finder(other);
    {
        auto file = OpenFile(path, "rb");
        ASSERT_TRUE(back.Load(*file));
    }
    EXPECT_EQ(back.target.x, 9.0f);
    EXPECT_EQ(back.mode, PathFinder::kFollowRight);
    EXPECT_EQ(back.leaveDirection.y, -1.0f);
    EXPECT_TRUE(back.active);
}

} // namespace
