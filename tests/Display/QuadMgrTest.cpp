// Screen quads on the headless device: the buffers' capacity, how a layer is packed into batches,
// which layers a change rewrites, the pixel grid of a nine-slice quad, and what a wrong layer or a
// failed lock leaves behind.
#include "Display/QuadMgr.h"
#include "Display/DisplayTestFixture.h"
#include "Display/QuadSupport.h"
#include "Support/TempDir.h"

#include <cstring>

namespace zr
{
namespace
{

// Valid layers are 0 to 3, which makes kLayers itself the first number out of range.
constexpr int kLayers = 4;

class QuadMgrTest : public test::DisplayTest
{
protected:
    void SetUp() override
    {
        // The device is created from these parameters in the base SetUp, so the size has to be set
        // before it. The pixel positions expected below follow from 800 x 600.
        params_.backBufferWidth = 800;
        params_.backBufferHeight = 600;
        test::DisplayTest::SetUp();
        test::CopyEffects(GLIMRA_GAME_DIR);
        // The layer file must exist before the overlay managers start, since they are given its
        // name; the quad manager can be fetched only after that.
        test::WriteLayerFile("layers.txt", kLayers);
        test::StartOverlayManagers("layers.txt");
        quads_ = QuadMgr::Instance();
    }
    void TearDown() override
    {
        // These handles are members and outlive the test body, so they are dropped here while the
        // texture manager still exists.
        t1_ = t2_ = TextureFileHandle();
        test::StopOverlayManagers();
        test::DisplayTest::TearDown();
    }

    TextureFileHandle Texture(const std::string& name, std::uint32_t argb)
    {
        // EXPECT is used because a gtest ASSERT cannot return from a function with a result; a
        // failure is reported and the test goes on.
        EXPECT_TRUE(test::WriteSolidPng(name, argb));
        TextureFileHandle t = TextureResourceMgr::Instance()->LoadTexture(name);
        EXPECT_NE(t.Get(), nullptr) << name;
        return t;
    }

    // The 16-bit indices the buffer holds from `first`.
    std::vector<std::uint16_t> Indices(unsigned first, unsigned count) const
    {
        // Reads the device buffer's contents directly, without a lock, so the lock counts and
        // flags the tests check stay untouched. Both arguments count indices of 2 bytes, and the
        // range must lie inside the buffer.
        const std::vector<std::uint8_t> bytes =
            plat::NullDevice::ReadBytes(quads_->GetIndexBuffer()->GetBuffer());
        std::vector<std::uint16_t> out(count);
        std::memcpy(out.data(), bytes.data() + first * 2, count * 2);
        return out;
    }
    ScreenQuadVertex Vertex(unsigned index) const
    {
        // The index counts from the start of the whole buffer, not from a layer, so a test has to
        // add the layer's first vertex itself.
        const std::vector<std::uint8_t> bytes =
            plat::NullDevice::ReadBytes(quads_->GetVertexBuffer()->GetHardwareBuffer());
        ScreenQuadVertex v;
        std::memcpy(&v, bytes.data() + index * sizeof v, sizeof v);
        return v;
    }

    ::test::TempDir dir_{"quads", ::test::TempDir::kEnter};
    QuadMgr* quads_ = nullptr;
    TextureFileHandle t1_, t2_;
};

TEST_F(QuadMgrTest, SixtyFourNineSliceQuadsFillBothBuffersAndTheNextOneIsRefused)
{
    // A nine-slice quad is a 4 x 4 grid: 16 vertices, and 9 cells of 6 indices make 54. Sixty-four
    // of them need 64 x 16 = 1024 vertices and 64 x 54 = 3456 indices.
    EXPECT_EQ(quads_->GetVertexBuffer()->GetVertexCount(), 1024u);
    EXPECT_EQ(quads_->GetIndexBuffer()->GetIndexCount(), 3456u);
    std::vector<QuadHandle> held;
    for (int i = 0; i < QuadMgr::MAX_QUADS; ++i)
    {
        // Sixteen quads land on each layer. Both border modes are used, as they need the same
        // room.
        held.push_back(
            quads_->CreateQuad(i % kLayers, i % 2 == 0 ? Quad::kBorderInside : Quad::kBorderOutside));
        ASSERT_NE(held.back().Get(), nullptr) << i;
    }
    EXPECT_EQ(quads_->GetTotalVertexCount(), 1024u);
    EXPECT_EQ(quads_->GetTotalIndexCount(), 3456u);
    quads_->Rebuild();
    EXPECT_FALSE(quads_->IsRebuildRequested());
    EXPECT_EQ(CountLines("Could not lock Vertex Buffer in QuadMgr"), 0u);
    EXPECT_EQ(CountLines("Could not lock Index Buffer in QuadMgr"), 0u);
    // The layers follow one another without gaps, up to the buffers' ends.
    const QuadLayer* last = quads_->GetLayer(kLayers - 1);
    // Layers 0 to 2 hold 48 quads, so the last layer starts at vertex 768 and index 2592; its own
    // 256 vertices and 864 indices end exactly at the buffers' ends.
    EXPECT_EQ(last->firstVertex + last->vertexCount, 1024u);
    EXPECT_EQ(last->firstIndex + last->indexCount, 3456u);

    // Not even a plain quad of four vertices is accepted now, and each refused attempt logs its
    // own line.
    for (int mode : {Quad::kPlain, Quad::kBorderInside})
        EXPECT_EQ(quads_->CreateQuad(0, mode).Get(), nullptr);
    EXPECT_EQ(CountLines("Increase MAX_QUADS in the QuadMgr", QF::kLogError), 2u);
    // Dropping the only handle destroys the quad, and its place can be taken at once without a
    // rebuild in between.
    held.pop_back();
    EXPECT_EQ(quads_->GetQuadCount(), QuadMgr::MAX_QUADS - 1);
    EXPECT_NE(quads_->CreateQuad(0, Quad::kPlain).Get(), nullptr);
}

TEST_F(QuadMgrTest, NeighboursSharingATextureShareABatch)
{
    t1_ = Texture("t1.png", 0xFFFF0000u);
    t2_ = Texture("t2.png", 0xFF00FF00u);
    struct Case
    {
        const char* name;
        std::vector<int> textures; // 1 or 2
        std::vector<int> modes;
        std::vector<unsigned> batchIndices;
    };
    // Only neighbours in creation order are joined. T1 T2 T1 stays at three batches, because
    // moving the last quad forward would change what is drawn over what. The mode does not
    // separate batches: a nine-slice and a plain quad with one texture give 54 + 6 = 60 indices.
    const Case cases[] = {
        {"T1 T1 T2", {1, 1, 2}, {0, 0, 0}, {12, 6}},
        {"T1 T2 T1", {1, 2, 1}, {0, 0, 0}, {6, 6, 6}},
        {"nine-slice T1, plain T1, plain T2", {1, 1, 2}, {1, 0, 0}, {60, 6}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Declared inside the loop so that the quads of one case are gone before the next one
        // fills the layer.
        std::vector<QuadHandle> held;
        for (std::size_t i = 0; i < c.textures.size(); ++i)
        {
            held.push_back(quads_->CreateQuad(1, c.modes[i]));
            held.back()->SetTexture(c.textures[i] == 1 ? t1_ : t2_);
        }
        quads_->Rebuild();
        const QuadLayer* layer = quads_->GetLayer(1);
        ASSERT_EQ(layer->batches.size(), c.batchIndices.size());
        // No other layer holds a quad, so the running offsets can start at 0; each batch must
        // begin where the one before it ended.
        unsigned index = 0, vertex = 0;
        for (std::size_t b = 0; b < layer->batches.size(); ++b)
        {
            EXPECT_EQ(layer->batches[b].firstIndex, index);
            EXPECT_EQ(layer->batches[b].indexCount, c.batchIndices[b]);
            EXPECT_EQ(layer->batches[b].firstVertex, vertex);
            index += layer->batches[b].indexCount;
            vertex += layer->batches[b].vertexCount;
        }
        EXPECT_EQ(layer->indexCount, index);
    }
}

TEST_F(QuadMgrTest, IndicesFollowThePlainAndTheNineSlicePatterns)
{
    // This quad takes 4 vertices and 6 indices in front of layer 2, so that the offsets there are
    // not zero. The empty layer 1 takes no room.
    const QuadHandle under = quads_->CreateQuad(0, Quad::kPlain);
    const QuadHandle panel = quads_->CreateQuad(2, Quad::kBorderInside);
    const QuadHandle plain = quads_->CreateQuad(2, Quad::kPlain);
    quads_->Rebuild();
    // Corners are numbered row by row, and the two triangles share the edge between 1 and 2.
    EXPECT_EQ(Indices(0, 6), (std::vector<std::uint16_t>{0, 1, 2, 2, 1, 3}));
    const QuadLayer* layer = quads_->GetLayer(2);
    EXPECT_EQ(layer->firstVertex, 4u);
    EXPECT_EQ(layer->firstIndex, 6u);
    const std::vector<std::uint16_t> grid = Indices(6, 54);
    // Cell (0, 0), then the last cell (2, 2), from the layer's first vertex 4.
    EXPECT_EQ(std::vector<std::uint16_t>(grid.begin(), grid.begin() + 6),
              (std::vector<std::uint16_t>{4, 5, 8, 8, 5, 9}));
    // Cell (2, 2) starts at grid vertex 2 x 4 + 2 = 10, which is 14 after adding the layer's first
    // vertex; the vertices of the row below are 4 further on.
    EXPECT_EQ(std::vector<std::uint16_t>(grid.end() - 6, grid.end()),
              (std::vector<std::uint16_t>{14, 15, 18, 18, 15, 19}));
    // The plain quad follows the grid: vertex 4 + 16 = 20 and index 6 + 54 = 60.
    EXPECT_EQ(Indices(60, 6), (std::vector<std::uint16_t>{20, 21, 22, 22, 21, 23}));
    // An untouched quad is opaque white with rhw 1, and its last corner reaches the texture's
    // right edge.
    EXPECT_EQ(Vertex(20).colour, 0xFFFFFFFFu);
    EXPECT_EQ(Vertex(20).rhw, 1.0f);
    EXPECT_EQ(Vertex(23).u, 1.0f);
}

TEST_F(QuadMgrTest, AChangeRewritesOnlyItsLayerAndANewQuadEverything)
{
    std::vector<QuadHandle> held;
    // Two quads per layer, so held[2] and held[3] are those of layer 1.
    for (int layer = 0; layer < 3; ++layer)
        for (int i = 0; i < 2; ++i)
            held.push_back(quads_->CreateQuad(layer, Quad::kPlain));
    EXPECT_TRUE(quads_->IsRebuildRequested());
    quads_->Rebuild();

    // Setters that change nothing leave every layer clean.
    held[0]->SetColor(0xFFFFFFFFu);
    // The colour and the empty texture equal the quad's current values; the setters must compare
    // before marking a layer dirty.
    held[0]->SetTexture(TextureFileHandle());
    EXPECT_EQ(quads_->GetDirtyLayerCount(), 0);

    held[3]->SetColor(0x80FF0000u);
    held[3]->SetTextureCoords({0.5f, 0.5f}, {1, 1});
    held.erase(held.begin() + 2); // the other quad of layer 1
    // Two setters and a removal touch the same layer and count once. Removing a quad only shrinks
    // its layer, so no full rebuild is asked for.
    EXPECT_EQ(quads_->GetDirtyLayerCount(), 1);
    EXPECT_FALSE(quads_->IsRebuildRequested());
    EXPECT_TRUE(quads_->GetLayer(1)->dirty);
    EXPECT_FALSE(quads_->GetLayer(0)->dirty);

    const std::size_t before = record_->calls.size();
    quads_->UpdateDirtyLayers();
    EXPECT_EQ(quads_->GetDirtyLayerCount(), 0);
    EXPECT_FALSE(quads_->GetLayer(1)->dirty);
    // Two plain quads of layer 0 come first, hence vertex 8 and index 12. The remaining quad moves
    // up to the start of its layer, where the removed one was, and leaves the space behind it
    // unused.
    EXPECT_EQ(quads_->GetLayer(1)->firstVertex, 8u) << "the layer keeps its place";
    EXPECT_EQ(quads_->GetLayer(1)->vertexCount, 4u);
    // The other layers' data in the same buffer is still needed, so the partial lock must not
    // discard it.
    EXPECT_EQ(quads_->GetVertexBuffer()->GetLastLockFlags(), plat::kLockNoOverwrite);
    EXPECT_EQ(quads_->GetVertexBuffer()->GetLockCount(), 0);
    EXPECT_EQ(quads_->GetIndexBuffer()->GetLockCount(), 0);
    EXPECT_EQ(Vertex(8).colour, 0x80FF0000u);
    EXPECT_EQ(Vertex(8).u, 0.5f);
    EXPECT_EQ(Indices(12, 6), (std::vector<std::uint16_t>{8, 9, 10, 10, 9, 11}));
    std::size_t locks = 0;
    // The search for ::Lock does not match ::Unlock, so only the locking calls are counted.
    for (std::size_t i = before; i < record_->calls.size(); ++i)
        locks += record_->calls[i].name.find("::Lock") != std::string::npos;
    EXPECT_EQ(locks, 2u) << "one vertex and one index range";

    held.push_back(quads_->CreateQuad(0, Quad::kPlain));
    EXPECT_TRUE(quads_->IsRebuildRequested());
    quads_->Rebuild();
    // Layer 0 now has three quads of four vertices, which pushes layer 1 from 8 to 12. This is why
    // a new quad needs every layer written again, and why the whole buffer can be discarded.
    EXPECT_EQ(quads_->GetLayer(1)->firstVertex, 12u);
    EXPECT_EQ(quads_->GetVertexBuffer()->GetLastLockFlags(), plat::kLockDiscard);
}

TEST_F(QuadMgrTest, TheNineSliceGridKeepsItsBorderInPixels)
{
    const QuadHandle inside = quads_->CreateQuad(0, Quad::kBorderInside);
    const QuadHandle outside = quads_->CreateQuad(0, Quad::kBorderOutside);
    const QuadHandle narrow = quads_->CreateQuad(0, Quad::kBorderInside);
    const QuadHandle plain = quads_->CreateQuad(0, Quad::kPlain);
    // The border is a fraction of the screen width on both axes: 0.05 x 800 = 40 pixels for
    // columns and rows alike. Taken from the height it would be 30 and the corners would not be
    // square.
    inside->SetRect({0.25f, 0.25f}, {0.75f, 0.75f}, 0.05f);
    outside->SetRect({0.25f, 0.25f}, {0.75f, 0.75f}, 0.05f);
    narrow->SetRect({0.5f, 0.1f}, {0.55f, 0.9f}, 0.05f);
    plain->SetRect({0.25f, 0.5f}, {0.5f, 1.0f}, 0.05f);
    auto near = [](float a, float b) { return std::abs(a - b) < 1e-3f; };
    const auto& v = inside->GetVertices();
    // Positions are the fraction times the screen size, less half a pixel so that texels fall on
    // pixel centres: 0.25 x 800 - 0.5 = 199.5, and 40 further on the inner column at 239.5.
    const float columns[4] = {199.5f, 239.5f, 559.5f, 599.5f};
    const float rows[4] = {149.5f, 189.5f, 409.5f, 449.5f};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            EXPECT_TRUE(near(v[4 * r + c].x, columns[c])) << r << "," << c << ": " << v[4 * r + c].x;
            EXPECT_TRUE(near(v[4 * r + c].y, rows[r])) << r << "," << c << ": " << v[4 * r + c].y;
        }
    // With an outside border the given rectangle is the inner part. Grid vertex 5 sits on its
    // corner at 199.5, vertex 0 lies 40 pixels further out, and the bottom edge moves from 449.5
    // to 489.5.
    EXPECT_TRUE(near(outside->GetVertices()[0].x, 159.5f));
    EXPECT_TRUE(near(outside->GetVertices()[5].x, 199.5f));
    EXPECT_TRUE(near(outside->GetVertices()[15].y, 489.5f));
    // 40 pixels wide against 40-pixel borders: the inner columns fold to the middle, the rows
    // (480 pixels tall) keep theirs.
    const auto& n = narrow->GetVertices();
    EXPECT_TRUE(near(n[1].x, 419.5f));
    EXPECT_TRUE(near(n[2].x, 419.5f));
    EXPECT_TRUE(near(n[4].y, 99.5f));
    // A plain quad ignores the border argument: 0.5 x 800 - 0.5 = 399.5.
    EXPECT_TRUE(near(plain->GetVertices()[3].x, 399.5f));
    EXPECT_TRUE(near(plain->GetVertices()[3].y, 599.5f));
    // Texture coordinates in equal thirds.
    EXPECT_EQ(v[1].u, 0.33333334f);
    // Vertex 8 starts the third row, so v is two thirds however many pixels the border takes.
    EXPECT_EQ(v[8].v, 0.6666667f);
    EXPECT_EQ(v[15].u, 1.0f);
}

TEST_F(QuadMgrTest, AResetFollowsTheNewScreenSize)
{
    const QuadHandle panel = quads_->CreateQuad(1, Quad::kBorderInside);
    panel->SetRect({0.25f, 0.25f}, {0.75f, 0.75f}, 0.05f);
    quads_->Rebuild();
    // The reset takes its size from these parameters, so they are changed before the device is
    // lost.
    params_.backBufferWidth = 1024;
    params_.backBufferHeight = 768;
    ASSERT_EQ(LoseAndReset(TextureResourceMgr::Instance(), SurfaceResourceMgr::Instance(),
                           VBResourceMgr::Instance(), IBResourceMgr::Instance(), FXResourceMgr::Instance(),
                           TextMgr::Instance(), RenderMgr::Instance()),
              plat::kOk);
    // The quad manager is not among those passed to LoseAndReset, so it is told by hand, once the
    // new screen size and the other managers' resources are in place.
    quads_->OnResetDevice();
    EXPECT_TRUE(quads_->IsRebuildRequested());
    // Recomputed from the stored fractions: 0.25 x 1024 - 0.5 = 255.5, with a border of 0.05 x
    // 1024 = 51.2 on both axes. The fractions themselves must not change.
    EXPECT_FLOAT_EQ(panel->GetVertices()[0].x, 255.5f);
    EXPECT_FLOAT_EQ(panel->GetVertices()[5].x, 255.5f + 51.2f);
    EXPECT_FLOAT_EQ(panel->GetVertices()[5].y, 191.5f + 51.2f);
    EXPECT_FLOAT_EQ(panel->GetTopLeft().x, 0.25f);
    quads_->Rebuild();
    EXPECT_FALSE(quads_->IsRebuildRequested());
    // Vertex 15 is the grid's last corner, 0.75 x 1024 - 0.5; reading it from the buffer shows
    // that the rebuild wrote the new positions.
    EXPECT_FLOAT_EQ(Vertex(15).x, 767.5f);
}

TEST_F(QuadMgrTest, AQuadOffTheLayersIsDroppedWithOneLinePerLayer)
{
    // Layers 4 and -1 are tried twice to show that a repeated bad layer is refused again but
    // logged only the first time.
    for (int layer : {-1, kLayers, kLayers, -1, 99})
        EXPECT_EQ(quads_->CreateQuad(layer, Quad::kPlain).Get(), nullptr) << layer;
    for (const char* line :
         {"Quad on layer -1 dropped: there are 4 2D layers", "Quad on layer 4 dropped: there are 4 2D layers",
          "Quad on layer 99 dropped: there are 4 2D layers"})
        EXPECT_EQ(CountLines(line, QF::kLogError), 1u) << line;
    EXPECT_EQ(quads_->GetQuadCount(), 0);
    EXPECT_EQ(quads_->GetLayer(kLayers), nullptr);
    // A refused quad must not reserve any room in the buffers either.
    EXPECT_EQ(quads_->GetTotalVertexCount(), 0u);
}

TEST_F(QuadMgrTest, AFailedLockLeavesNoBufferLockedAndIsTriedAgain)
{
    std::vector<QuadHandle> held{quads_->CreateQuad(0, Quad::kPlain), quads_->CreateQuad(0, Quad::kPlain),
                                 quads_->CreateQuad(1, Quad::kBorderInside)};
    // Only the index buffer is gone, as a loss would take it before the vertex buffer.
    IBResourceMgr::Instance()->OnLostDevice();
    quads_->Rebuild();
    EXPECT_EQ(CountLines("Could not lock Index Buffer in QuadMgr", QF::kLogError), 1u);
    EXPECT_EQ(CountLines("Could not lock Vertex Buffer in QuadMgr"), 0u);
    EXPECT_EQ(quads_->GetVertexBuffer()->GetLockCount(), 0);
    // The request has to stay set after a failed lock, because it is what makes a later Rebuild
    // try again.
    EXPECT_TRUE(quads_->IsRebuildRequested());

    IBResourceMgr::Instance()->OnResetDevice();
    quads_->Rebuild();
    ASSERT_FALSE(quads_->IsRebuildRequested());

    // A layer's rewrite with one buffer gone: the granted lock goes back, the layer waits.
    held[2]->SetColor(0xFF102030u);
    IBResourceMgr::Instance()->OnLostDevice();
    quads_->UpdateDirtyLayers();
    EXPECT_EQ(quads_->GetVertexBuffer()->GetLockCount(), 0);
    // A failed layer rewrite turns into a request for a full rebuild. The dirty count is already 0
    // here, so a caller looking only at that would miss the pending work.
    EXPECT_EQ(quads_->GetDirtyLayerCount(), 0);
    EXPECT_TRUE(quads_->IsRebuildRequested());
    IBResourceMgr::Instance()->OnResetDevice();
    quads_->Rebuild();
    EXPECT_FALSE(quads_->GetLayer(1)->dirty);
    // Two plain quads on layer 0 put the panel's first vertex at 8. The colour set before the
    // failure arrives with the rebuild, so the change was not lost.
    EXPECT_EQ(Vertex(8).colour, 0xFF102030u);
}

TEST_F(QuadMgrTest, ALayerDrawsOneIndexedDrawPerBatch)
{
    t1_ = Texture("t1.png", 0xFFFF0000u);
    t2_ = Texture("t2.png", 0xFF00FF00u);
    // Puts 4 vertices and 6 indices in front of layer 3, so that the draws have to use real
    // offsets.
    const QuadHandle under = quads_->CreateQuad(0, Quad::kPlain);
    const QuadHandle a = quads_->CreateQuad(3, Quad::kBorderOutside);
    const QuadHandle b = quads_->CreateQuad(3, Quad::kPlain);
    const QuadHandle c = quads_->CreateQuad(3, Quad::kPlain);
    a->SetTexture(t1_);
    b->SetTexture(t1_);
    quads_->Rebuild();
    // Draw calls are valid only between BeginScene and EndScene.
    ASSERT_EQ(device_->BeginScene(), plat::kOk);
    const std::size_t before = record_->calls.size();
    quads_->DrawLayer(3);
    quads_->DrawLayer(2); // no record: nothing
    device_->EndScene();
    // a and b share a texture and form one draw: 16 + 4 = 20 vertices from vertex 4, and 54 + 6 =
    // 60 indices from index 6, which is 20 triangles. c has no texture and follows at vertex 24
    // and index 66 with 2 triangles.
    std::vector<std::vector<std::uint64_t>> draws;
    std::vector<std::uint64_t> textures;
    for (std::size_t i = before; i < record_->calls.size(); ++i)
    {
        if (record_->calls[i].name == "DrawIndexedPrimitive")
            draws.push_back(record_->calls[i].args);
        // Only stage 0 matters here; the first argument is the stage and the second the texture,
        // with 0 for none.
        if (record_->calls[i].name == "SetTexture" && record_->calls[i].args[0] == 0)
            textures.push_back(record_->calls[i].args[1]);
    }
    // Type, base vertex, minimum index = first vertex, vertex count, start index, primitives.
    EXPECT_EQ(draws, (std::vector<std::vector<std::uint64_t>>{{4, 0, 4, 20, 6, 20}, {4, 0, 24, 4, 66, 2}}));
    // Only the last two entries are compared, since stage 0 may also be set before the first
    // batch.
    ASSERT_GE(textures.size(), 2u);
    EXPECT_NE(textures[textures.size() - 2], 0u);
    // The empty texture has to be set explicitly, or c would be drawn with the one left over from
    // the batch before.
    EXPECT_EQ(textures.back(), 0u) << "the last batch has no texture";
}

} // namespace
} // namespace zr
