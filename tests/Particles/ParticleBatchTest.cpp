/*
 * Checks how particle geometry is packed into shared batches and when it reaches the device. The
 * tests ask the manager's batch set for room with Reserve, which fills in the request's base
 * vertex and write pointers, and then look at the batch's key ranges or at the calls kept by the
 * recording device. A new batch is due after its first reservation, so the next Reserve draws it
 * and places geometry from vertex 0 again. Flush draws what is still waiting.
 */
#include "ParticleFixture.h"

namespace zr::test
{
namespace
{

class ParticleBatchTest : public ParticleTest
{
protected:
    ParticleBatchSet& Set() { return mgr_->GetBatchSet(); }
};

TEST_F(ParticleBatchTest, AFirstPointSpriteMakesASmallBatchWhoseRangeGrows)
{
    ParticleBatchRequest one = PointRequest({1, 5});
    ASSERT_TRUE(Set().Reserve(one));
    ASSERT_EQ(Set().GetBatchCount(), 1u);
    const ParticleBatch& batch = Set().GetBatch(0);
    EXPECT_EQ(batch.GetVertexBufferCount(), 1200);
    EXPECT_EQ(batch.GetIndexBufferCount(), 1);
    EXPECT_EQ(batch.GetRanges().at({1, 5}).vertexCapacity, 4);
    EXPECT_EQ(batch.GetRanges().at({1, 5}).indexCapacity, 0);
    // The new batch was due, so it is drawn first and the range starts over.
    ParticleBatchRequest more = PointRequest({1, 5}, 10);
    // Drawing the new batch raises its threshold to 1000 vertices, so the 10 points reserved here
    // stay queued and the next 3 go behind them: base vertex 10, capacity 10 + 3 = 13.
    ASSERT_TRUE(Set().Reserve(more));
    EXPECT_EQ(more.baseVertex, 0);
    EXPECT_EQ(batch.GetRanges().at({1, 5}).vertexCapacity, 10);
    ParticleBatchRequest again = PointRequest({1, 5}, 3);
    ASSERT_TRUE(Set().Reserve(again));
    EXPECT_EQ(again.baseVertex, 10);
    EXPECT_EQ(batch.GetRanges().at({1, 5}).vertexCapacity, 13);
}

TEST_F(ParticleBatchTest, KeysShareAQuadBatchInKeyOrder)
{
    ParticleBatchRequest fire = QuadRequest({1, 8});
    ASSERT_TRUE(Set().Reserve(fire));
    ParticleBatchRequest image = QuadRequest({1, 1});
    ASSERT_TRUE(Set().Reserve(image));
    ASSERT_EQ(Set().GetBatchCount(), 1u);
    const auto& ranges = Set().GetBatch(0).GetRanges();
    // The new key sorts first, so the (1, 8) range moved behind it.
    EXPECT_EQ(ranges.at({1, 1}).vertexStart, 0);
    EXPECT_EQ(ranges.at({1, 8}).vertexStart, 4);
    EXPECT_EQ(image.baseVertex, 0);
    ParticleBatchRequest fire2 = QuadRequest({1, 8});
    ASSERT_TRUE(Set().Reserve(fire2));
    EXPECT_EQ(fire2.baseVertex, 4);
    Set().Flush();
    // Reserving (1, 1) already drew the due (1, 8) range once, so the recorder holds an older
    // entry and only the last two belong to this Flush.
    ASSERT_GE(device_.ranges.size(), 2u);
    EXPECT_EQ(device_.ranges[device_.ranges.size() - 2], (BatchKey{1, 1}));
    EXPECT_EQ(device_.ranges.back(), (BatchKey{1, 8}));
}

TEST_F(ParticleBatchTest, TheDrawThresholdFollowsWhatWasDrawn)
{
    struct Case
    {
        int vertices;
        unsigned threshold;
    };
    // The results fit the drawn vertex count held between 1000 and 2000: 500 is raised to 1000,
    // 1500 stays, 5000 is cut to 2000.
    const Case cases[] = {{500, 1000}, {1500, 1500}, {5000, 2000}};
    for (const Case& c : cases)
    {
        // Gives each case a new batch with threshold 0; a batch kept from the case before would
        // carry its old threshold.
        Set().Clear();
        ParticleBatchRequest r = PointRequest({1, 5}, c.vertices);
        ASSERT_TRUE(Set().Reserve(r));
        EXPECT_EQ(Set().GetBatch(0).GetDrawThreshold(), 0u);
        EXPECT_EQ(Set().GetDueCount(), 1u) << "a new batch is due after its first reservation";
        Set().Flush();
        EXPECT_EQ(Set().GetBatch(0).GetDrawThreshold(), c.threshold);
    }
}

TEST_F(ParticleBatchTest, ADueBatchIsDrawnBeforeTheNextReservation)
{
    ParticleBatchRequest first = QuadRequest({1, 1});
    ASSERT_TRUE(Set().Reserve(first));
    ParticleBatchRequest second = QuadRequest({1, 1});
    ASSERT_TRUE(Set().Reserve(second));
    ASSERT_EQ(device_.calls.size(), 1u);
    EXPECT_EQ(device_.calls[0].call.count, 2);
    EXPECT_EQ(second.baseVertex, 0);
}

TEST_F(ParticleBatchTest, LimitsAndBadKeysAreRefusedWithTheirLines)
{
    struct Case
    {
        ParticleBatchRequest request;
        const char* line;
    };
    // The first number of a key limits the second: (1, 10) is refused while (2, 97) below is
    // accepted, and (4, 3) passes the type check but fails on its effect index. 30,001 quads would
    // need 120,004 vertices.
    const Case cases[] = {
        {QuadRequest({1, 1}, 30001), "Particle system has attempted to lock too large a vertex buffer."},
        {PointRequest({0, 1}), "Invalid Particle Appearance Type."},
        {PointRequest({5, 1}), "Invalid Particle Appearance Type."},
        {QuadRequest({1, 10}), "Invalid Particle Effect Index."},
        {QuadRequest({1, 0}), "Invalid Particle Effect Index."},
        {QuadRequest({4, 3}), "Invalid Particle Effect Index."},
    };
    for (const Case& c : cases)
    {
        BatchLog().clear();
        // Reserve writes into the request, so each case works on a copy of its const entry.
        ParticleBatchRequest r = c.request;
        EXPECT_FALSE(Set().Reserve(r)) << c.line;
        EXPECT_EQ(r.vertices, nullptr);
        EXPECT_EQ(LogCount(c.line), 1u) << c.line;
    }
    ParticleBatchRequest fits = QuadRequest({2, 97});
    EXPECT_TRUE(Set().Reserve(fits));
}

TEST_F(ParticleBatchTest, AFailedResizeKeepsTheOldBufferAndRefuses)
{
    device_.refuseVerticesAbove = 1200;
    ParticleBatchRequest small = QuadRequest({1, 1}, 10);
    ASSERT_TRUE(Set().Reserve(small));
    // 400 quads need 1600 vertices, over the 1200 the device will make. The ranges must not keep
    // the refused size, or they would reach past the buffer that stays.
    ParticleBatchRequest big = QuadRequest({1, 1}, 400);
    EXPECT_FALSE(Set().Reserve(big));
    EXPECT_EQ(LogCount("Hardware cannot support vertex buffer count required by particle system."), 1u);
    const ParticleBatch& batch = Set().GetBatch(0);
    EXPECT_EQ(batch.GetVertexBufferCount(), 1200);
    for (const auto& [key, range] : batch.GetRanges())
        EXPECT_LE(range.vertexStart + range.vertexCapacity, batch.GetVertexBufferCount());
    // What fits still goes.
    ParticleBatchRequest fits = QuadRequest({1, 1}, 100);
    EXPECT_TRUE(Set().Reserve(fits));
}

TEST_F(ParticleBatchTest, IndicesPastSixteenBitsStayExact)
{
    // 20,000 quads in one range: vertices up to 80,000, beyond what 16 bits can count.
    ParticleBatchRequest r = QuadRequest({1, 1}, 20000);
    ASSERT_TRUE(Set().Reserve(r));
    for (int q = 0; q < 20000; ++q)
        WriteQuad(static_cast<QuadVertex*>(r.vertices) + 4 * q, r.indices + 6 * q, r.baseVertex + 4 * q, {},
                  {1, 0, 0}, {0, 1, 0}, 1.0f, 1.0f, 0xffffffffu, {0, 0, 1, 1});
    // The last quad starts at vertex 4 * 19,999 = 79,996 and its last index names its fourth
    // vertex, 79,999. Cut to 16 bits that would wrap to 14,463.
    EXPECT_EQ(r.indices[6 * 19999 + 5], 79999u);
}

TEST_F(ParticleBatchTest, DrawCallsSplitAtTheDeviceLimit)
{
    device_.maxPrimitives = 4;
    ParticleBatchRequest r = QuadRequest({1, 1}, 5); // 10 triangles
    ASSERT_TRUE(Set().Reserve(r));
    Set().Flush();
    ASSERT_EQ(device_.calls.size(), 3u);
    // Four triangles are two quads, so each full call moves on by 12 indices and 8 vertices; the
    // last call takes the remaining quad, 2 triangles over 4 vertices.
    const int counts[] = {4, 4, 2};
    const int firsts[] = {0, 12, 24};
    const int minVertices[] = {0, 8, 16};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(device_.calls[i].call.count, counts[i]);
        EXPECT_EQ(device_.calls[i].call.first, firsts[i]);
        EXPECT_EQ(device_.calls[i].call.minVertex, minVertices[i]);
        EXPECT_EQ(device_.calls[i].call.vertexSpan, counts[i] * 2);
    }
    device_.calls.clear();
    Set().Flush();
    EXPECT_TRUE(device_.calls.empty()) << "a batch is never drawn twice without a reservation";
}

TEST_F(ParticleBatchTest, AFullBatchSendsNewKeysToANewBatch)
{
    ParticleBatchRequest huge = QuadRequest({1, 1}, 26300); // 105,200 vertices
    ASSERT_TRUE(Set().Reserve(huge));
    ParticleBatchRequest other = QuadRequest({1, 3});
    ASSERT_TRUE(Set().Reserve(other));
    EXPECT_EQ(Set().GetBatchCount(), 2u);
    EXPECT_EQ(other.baseVertex, 0);
}

} // namespace
} // namespace zr::test
