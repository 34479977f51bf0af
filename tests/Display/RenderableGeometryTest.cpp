/*
 * Checks geometry objects against a headless device that records the calls made on it. The fixture
 * brings up the buffer and texture managers and opens a scene; a test then creates geometry
 * through them, runs it through Bind, Draw and Unbind, and compares the recorded calls and the
 * device's bound state with what it expects. Call positions are taken as marks into the shared
 * record, so the order of statements inside a test matters. Ownership is checked by counting
 * device objects and texture references before and after a geometry's life.
 */
#include "Display/IBResourceMgr.h"
#include "Display/IndexedRenderableGeometry.h"
#include "Display/TextureResourceMgr.h"
#include "Display/VBRenderableGeometry.h"
#include "Display/VBResourceMgr.h"
#include "DisplayTestFixture.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace zr
{
namespace
{

using plat::NullDeviceCall;
using plat::PrimitiveType;
using test::DisplayTest;

// Five floats make a vertex: 12 bytes of position and 8 of uv, hence the stride of 20 passed along
// with it.
constexpr std::uint32_t kFvfXyzTex1 = 0x102; // the lake surface's layout: position and one uv pair

// Holds one reference on each of the three managers for the length of a test. A test that releases
// a manager itself has to add it again before it ends, or the releases in TearDown no longer
// match.
class GeometryTest : public DisplayTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first because the managers and BeginScene below work on its
        // device.
        DisplayTest::SetUp();
        IBResourceMgr::AddRef();
        VBResourceMgr::AddRef();
        textures_ = TextureResourceMgr::AddRef();
        ASSERT_EQ(device_->BeginScene(), plat::kOk);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the scene is closed while the device is still there, and the
        // managers go before the base fixture.
        device_->EndScene();
        TextureResourceMgr::Release();
        VBResourceMgr::Release();
        IBResourceMgr::Release();
        DisplayTest::TearDown();
    }

    // The calls made since `mark`, with their names.
    std::vector<NullDeviceCall> CallsSince(std::size_t mark) const
    {
        // Copies the tail of the record, so later calls don't disturb the result. The mark is the
        // record's size taken earlier and must not exceed its present size.
        return {record_->calls.begin() + static_cast<std::ptrdiff_t>(mark), record_->calls.end()};
    }
    static std::vector<std::string> Names(const std::vector<NullDeviceCall>& calls)
    {
        std::vector<std::string> names;
        for (const NullDeviceCall& c : calls)
            names.push_back(c.name);
        return names;
    }
    // Searches backwards, so repeated calls of one name give the newest. It yields nullopt when
    // there is none, and the tests dereference the result directly: the call must have been
    // recorded by then.
    std::optional<NullDeviceCall> LastCall(const std::string& name) const
    {
        for (auto it = record_->calls.rbegin(); it != record_->calls.rend(); ++it)
            if (it->name == name)
                return *it;
        return std::nullopt;
    }
    TextureRenderTargetHandle Target()
    {
        return textures_->CreateRenderTarget(16, 16, plat::Format::A8R8G8B8, false);
    }

    TextureResourceMgr* textures_ = nullptr;
};

// The software flag picks the buffer that is bound, the shadow copy when true and the hardware
// copy when false; declaration, offset, stride and draw arguments stay the same in both modes.
TEST_F(GeometryTest, VertexBufferGeometryBindsTheBufferForTheProcessingModeAndDraws)
{
    VBRenderableGeometry lake;
    lake.CreateVertexBuffer(PrimitiveType::TriangleList, 6, 20, kFvfXyzTex1);
    VBResource* vb = lake.GetVertexBuffer().Get();
    ASSERT_NE(vb, nullptr);
    EXPECT_EQ(vb->GetVertexCount(), 6u);
    EXPECT_EQ(vb->GetStride(), 20u);
    EXPECT_EQ(vb->GetFVF(), kFvfXyzTex1);
    EXPECT_FALSE(vb->IsPoints());
    ASSERT_NE(lake.GetVertexDeclaration(), nullptr);

    for (bool software : {false, true})
    {
        SCOPED_TRACE(software);
        const std::size_t mark = record_->calls.size();
        lake.Bind(software, 2);
        EXPECT_EQ(device_->GetBoundStream(0), software ? vb->GetShadowBuffer() : vb->GetHardwareBuffer());
        EXPECT_EQ(device_->GetBoundDeclaration(), lake.GetVertexDeclaration());
        lake.Draw(0.25f, 2);
        lake.Unbind();
        // The exact list also shows that Unbind makes no device call here, since no texture was
        // added.
        EXPECT_EQ(Names(CallsSince(mark)),
                  (std::vector<std::string>{"SetStreamSource", "SetVertexDeclaration", "DrawPrimitive"}));
        const NullDeviceCall draw = *LastCall("DrawPrimitive");
        EXPECT_EQ(draw.result, plat::kOk);
        // Primitive type 4 (triangle list), start vertex 0, and 6 vertices / 3 = 2 triangles.
        EXPECT_EQ(draw.args, (std::vector<std::uint64_t>{4, 0, 2}));
        EXPECT_EQ(LastCall("SetStreamSource")->args[2], 0u);  // offset
        EXPECT_EQ(LastCall("SetStreamSource")->args[3], 20u); // stride
    }
    // Two triangles in each of the two passes of the loop.
    EXPECT_EQ(record_->primitivesDrawn, 4u);

    // Remade with another layout: the old buffer and declaration go, the new ones bind.
    const std::size_t before = device_->CountHeldObjects();
    lake.CreateVertexBuffer(PrimitiveType::TriangleStrip, 4, 12, plat::kFvfXyz);
    EXPECT_EQ(device_->CountHeldObjects(), before);
    lake.Bind(false, 2);
    lake.Draw(0.0f, 2);
    // Type 5 is a triangle strip, where 4 vertices make 4 - 2 = 2 triangles.
    EXPECT_EQ(LastCall("DrawPrimitive")->args, (std::vector<std::uint64_t>{5, 0, 2}));
    EXPECT_EQ(LastCall("DrawPrimitive")->result, plat::kOk);
}

// The primitive count is derived from the vertex count alone, and a count of zero has to suppress
// the draw call instead of sending it with nothing to draw.
TEST_F(GeometryTest, PrimitiveCountFollowsTheTypeAndTooFewVerticesDrawNothing)
{
    struct Case
    {
        std::uint32_t type;
        unsigned n;
        std::uint32_t count; // 0: no draw call
    };
    // Points (1) count n, line lists (2) n / 2, line strips (3) n - 1, triangle lists (4) n / 3,
    // strips (5) and fans (6) n - 2, with remainders dropped: 7 vertices as a triangle list give
    // 2. Types 9 and 0 are no primitive types and give 0.
    const Case cases[] = {
        {1, 5, 5}, {2, 5, 2}, {3, 5, 4}, {4, 7, 2}, {4, 2, 0}, {5, 2, 0},
        {5, 5, 3}, {6, 5, 3}, {3, 1, 0}, {2, 1, 0}, {9, 6, 0}, {0, 6, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.type << ", " << c.n << " vertices");
        VBRenderableGeometry g;
        g.CreateVertexBuffer(static_cast<PrimitiveType>(c.type), c.n, 12, plat::kFvfXyz);
        // The buffer is made even for an unknown type or too few vertices, so a missing draw below
        // comes from the count and not from a missing buffer.
        ASSERT_NE(g.GetVertexBuffer().Get(), nullptr);
        const std::size_t draws = record_->CountCalls("DrawPrimitive");
        g.Bind(false, 2);
        g.Draw(0.0f, 2);
        g.Unbind();
        if (c.count == 0)
        {
            EXPECT_EQ(record_->CountCalls("DrawPrimitive"), draws);
            continue;
        }
        ASSERT_EQ(record_->CountCalls("DrawPrimitive"), draws + 1);
        EXPECT_EQ(LastCall("DrawPrimitive")->args, (std::vector<std::uint64_t>{c.type, 0, c.count}));
        EXPECT_EQ(LastCall("DrawPrimitive")->result, plat::kOk);
    }
}

// Here the index count, not the vertex count, decides how many primitives are drawn; the vertex
// count is only passed on as the range the indices may reach.
TEST_F(GeometryTest, IndexedGeometryBindsBothBuffersAndDrawsByIndexCount)
{
    IndexedRenderableGeometry section;
    // The argument order differs from VBRenderableGeometry: count, stride and layout come first
    // and the primitive type last.
    section.CreateVertexBuffer(9, 12, plat::kFvfXyz, PrimitiveType::TriangleList);
    // Format number 102 selects 32-bit indices, the 4 bytes checked below. Seven is no multiple of
    // three on purpose: the leftover index must be dropped.
    section.CreateIndexBuffer(7, 102);
    VBResource* vb = section.GetVertexBuffer().Get();
    IBResource* ib = section.GetIndexBuffer().Get();
    ASSERT_NE(vb, nullptr);
    ASSERT_NE(ib, nullptr);
    EXPECT_EQ(ib->GetIndexSize(), 4u);
    EXPECT_EQ(ib->GetIndexCount(), 7u);

    for (bool software : {false, true})
    {
        SCOPED_TRACE(software);
        const std::size_t mark = record_->calls.size();
        section.Bind(software, 2);
        EXPECT_EQ(device_->GetBoundStream(0), software ? vb->GetShadowBuffer() : vb->GetHardwareBuffer());
        // The index buffer follows the same flag as the vertex buffer, so both come from the same
        // side, shadow or hardware.
        EXPECT_EQ(device_->GetBoundIndices(), software ? ib->GetShadowBuffer() : ib->GetHardwareBuffer());
        EXPECT_EQ(device_->GetBoundDeclaration(), section.GetVertexDeclaration());
        section.Draw(0.0f, 2);
        section.Unbind();
        EXPECT_EQ(Names(CallsSince(mark)),
                  (std::vector<std::string>{"SetStreamSource", "SetVertexDeclaration", "SetIndices",
                                            "DrawIndexedPrimitive"}));
        // 7 indices make 2 triangles over all 9 vertices.
        EXPECT_EQ(LastCall("DrawIndexedPrimitive")->args, (std::vector<std::uint64_t>{4, 0, 0, 9, 0, 2}));
        EXPECT_EQ(LastCall("DrawIndexedPrimitive")->result, plat::kOk);
    }

    // 16-bit indices for any other format number.
    section.CreateIndexBuffer(3, 101);
    EXPECT_EQ(section.GetIndexBuffer()->GetIndexSize(), 2u);
    section.CreateIndexBuffer(3, 0);
    EXPECT_EQ(section.GetIndexBuffer()->GetIndexSize(), 2u);
}

// Covers each way a geometry can be incomplete: a failed vertex buffer, only one of the two
// buffers, and managers that were absent at creation. All of them must leave the device untouched.
TEST_F(GeometryTest, GeometryWithoutItsBuffersBindsAndDrawsNothing)
{
    // A failed vertex buffer: logged by the buffer, the declaration still made.
    device_->FailNextCreate(plat::NullCreateKind::VertexBuffer);
    VBRenderableGeometry failed;
    failed.CreateVertexBuffer(PrimitiveType::TriangleList, 6, 20, kFvfXyzTex1);
    EXPECT_EQ(failed.GetVertexBuffer().Get(), nullptr);
    EXPECT_NE(failed.GetVertexDeclaration(), nullptr);
    EXPECT_EQ(CountLines("Vertex Buffer Failed to initialize", 1), 1u);

    // Each of these two has one buffer and lacks the other; having just one must not lead to a
    // partial bind.
    IndexedRenderableGeometry noIndices;
    noIndices.CreateVertexBuffer(3, 12, plat::kFvfXyz, PrimitiveType::TriangleList);
    IndexedRenderableGeometry noVertices;
    noVertices.CreateIndexBuffer(3, 101);

    // Without the vertex-buffer manager no buffer is made at all.
    VBResourceMgr::Release();
    VBRenderableGeometry early;
    early.CreateVertexBuffer(PrimitiveType::TriangleList, 3, 12, plat::kFvfXyz);
    IndexedRenderableGeometry earlyIndexed;
    earlyIndexed.CreateVertexBuffer(3, 12, plat::kFvfXyz, PrimitiveType::TriangleList);
    IBResourceMgr::Release();
    earlyIndexed.CreateIndexBuffer(3, 101);
    EXPECT_EQ(early.GetVertexBuffer().Get(), nullptr);
    EXPECT_EQ(earlyIndexed.GetVertexBuffer().Get(), nullptr);
    EXPECT_EQ(earlyIndexed.GetIndexBuffer().Get(), nullptr);
    // Still the one line from the failed creation above: without a manager nothing is attempted,
    // so nothing more is logged.
    EXPECT_EQ(CountLines("Vertex Buffer Failed to initialize"), 1u);
    // Puts back the references the fixture expects to release in TearDown.
    IBResourceMgr::AddRef();
    VBResourceMgr::AddRef();

    // Taken after all the creating, so that only Bind and Draw are measured. Even the declaration
    // that the failed geometry does own must not be set.
    const std::size_t mark = record_->calls.size();
    for (RenderableGeometry* g :
         std::initializer_list<RenderableGeometry*>{&failed, &noIndices, &noVertices, &early, &earlyIndexed})
    {
        g->Bind(false, 2);
        g->Draw(0.0f, 2);
        g->Bind(true, 2);
        g->Draw(0.0f, 2);
    }
    // The message is built only when the check fails, and then at least one call lies past the
    // mark, so front() has an element.
    EXPECT_EQ(record_->calls.size(), mark) << Names(CallsSince(mark)).front();
}

TEST_F(GeometryTest, TexturesBindFileStagesFirstAndAllUnbind)
{
    plat::Surface* surface = nullptr;
    ASSERT_EQ(
        device_->CreateOffscreenPlainSurface(8, 8, plat::Format::A8R8G8B8, plat::Pool::SystemMem, &surface),
        plat::kOk);
    TextureFileHandle file = textures_->CloneTexture(surface);
    // Gives back the test's own reference to the surface once the clone is made.
    surface->Release();
    TextureRenderTargetHandle target = Target();
    ASSERT_NE(file.Get(), nullptr);
    ASSERT_NE(target.Get(), nullptr);

    {
        VBRenderableGeometry g;
        g.CreateVertexBuffer(PrimitiveType::TriangleList, 3, 12, plat::kFvfXyz);
        // The target is added first and the file after it, so the recorded stage order 1, 3 can't
        // be just the order of adding.
        g.AddTexture(3, target);
        g.AddTexture(1, file);
        g.AddTexture(2, TextureFileHandle()); // nothing to bind: skipped, still unbound
        // One reference is the test's handle, the other the geometry's.
        EXPECT_EQ(file->GetRefCount(), 2);
        EXPECT_EQ(target->GetRefCount(), 2);

        g.Bind(false, 2);
        EXPECT_EQ(device_->GetBoundTexture(1), file->GetTexture());
        EXPECT_EQ(device_->GetBoundTexture(3), target->GetTexture());
        EXPECT_EQ(device_->GetBoundTexture(2), nullptr);
        // Goes through the whole record and not from a mark: no SetTexture call may have come
        // before this Bind.
        std::vector<std::uint64_t> stages;
        for (const NullDeviceCall& c : record_->calls)
            if (c.name == "SetTexture")
                stages.push_back(c.args[0]);
        EXPECT_EQ(stages, (std::vector<std::uint64_t>{1, 3}));
        EXPECT_EQ(file->GetRefCount(), 2); // the reference held while binding is given back

        g.Draw(0.0f, 2);
        const std::size_t mark = record_->calls.size();
        g.Unbind();
        std::vector<std::vector<std::uint64_t>> unbinds;
        for (const NullDeviceCall& c : CallsSince(mark))
            unbinds.push_back(c.args);
        // Each pair is a stage and a null texture. Stage 2 is cleared although nothing was bound
        // there, and as every call since the mark is collected, Unbind may do nothing else.
        EXPECT_EQ(unbinds, (std::vector<std::vector<std::uint64_t>>{{1, 0}, {2, 0}, {3, 0}}));
        EXPECT_EQ(device_->GetBoundTexture(1), nullptr);
        EXPECT_EQ(device_->GetBoundTexture(3), nullptr);
    }
    // The geometry gave its references back and nothing of its own is left on the device.
    EXPECT_EQ(file->GetRefCount(), 1);
    EXPECT_EQ(target->GetRefCount(), 1);
}

// Compares the count of device objects before and after the geometries' scope, including a buffer
// replaced halfway and geometry destroyed while still bound.
TEST_F(GeometryTest, DestroyingGeometryReleasesEverythingItMade)
{
    const std::size_t before = device_->CountHeldObjects();
    {
        IndexedRenderableGeometry section;
        section.CreateVertexBuffer(4, 12, plat::kFvfXyz, PrimitiveType::TriangleStrip);
        section.CreateIndexBuffer(4, 101);
        section.CreateVertexBuffer(4, 12, plat::kFvfXyz, PrimitiveType::TriangleStrip); // replaces
        VBRenderableGeometry lake;
        lake.CreateVertexBuffer(PrimitiveType::TriangleList, 6, 20, kFvfXyzTex1);
        // Vertices written through the buffer reach both copies.
        auto* v = static_cast<float*>(lake.GetVertexBuffer()->Lock(0, -1, 0));
        ASSERT_NE(v, nullptr);
        v[0] = 1.5f;
        // The two copies are compared only after Unlock, when the write is complete.
        lake.GetVertexBuffer()->Unlock();
        EXPECT_EQ(plat::NullDevice::ReadBytes(lake.GetVertexBuffer()->GetHardwareBuffer()),
                  plat::NullDevice::ReadBytes(lake.GetVertexBuffer()->GetShadowBuffer()));
        // Two buffers per static resource and one declaration per geometry.
        EXPECT_EQ(device_->CountHeldObjects(), before + 8);
        // Neither is unbound before the scope ends, one bound from its hardware buffers and the
        // other from its shadow buffer, so the final count also covers destruction without Unbind.
        section.Bind(false, 2);
        lake.Bind(true, 2);
    }
    EXPECT_EQ(device_->CountHeldObjects(), before);
}

} // namespace
} // namespace zr
