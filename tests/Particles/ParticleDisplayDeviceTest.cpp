// The particle manager made on a display, on the headless device: its batches own device buffers
// with 32-bit indices, draw through the render manager only with an effect for their key, keep
// their buffers when a remake fails, come back after a device reset, and the camera-facing
// particles look at the render manager's eye.
#include "Display/DisplayTestFixture.h"
#include "Display/FixedScene.h"
#include "Particles/TestEffectSource.h"

#include "Display/IBResourceMgr.h"
#include "Particles/ParticleCallbacks.h"
#include "Particles/ParticleLinks.h"
#include "Particles/ParticleMgr.h"
#include "Support/TempDir.h"

#include <gmock/gmock.h>

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace zr
{
namespace
{

class ParticleDisplayDeviceTest : public test::DisplayTest
{
protected:
    void SetUp() override
    {
        // The game's compiled effects, in a folder of the test's own.
        folder_.emplace("particles", ::test::TempDir::kEnter);
        test::CopyEffects(GLIMRA_GAME_DIR);
        test::DisplayTest::SetUp();
        IBResourceMgr::AddRef();
        test::StartRenderManagers();
        mgr_ = ParticleMgr::AddRef();
    }
    void TearDown() override
    {
        SetParticleEffectSource(nullptr);
        effects_.reset();
        ParticleMgr::Release();
        test::StopRenderManagers();
        IBResourceMgr::Release();
        test::DisplayTest::TearDown();
        folder_.reset();
    }

    void InstallEffects()
    {
        effects_ = std::make_unique<test::TestEffectSource>();
        ASSERT_TRUE(effects_->AllLoaded());
        SetParticleEffectSource(effects_.get());
    }

    // A billboard system of `count` quads in front of the origin, drawn and stepped once.
    ParticleSystemHandle Billboards(int count)
    {
        ParticleSystemHandle h = CreateBillboardParticles();
        for (int i = 0; i < count; ++i)
        {
            auto* q = test::EmitTestParticle<BillboardImageParticle>(*h);
            q->position = {float(i % 10), 0.0f, 5.0f};
            q->width = q->height = 1.0f;
            q->colour = 0xFFFFFFFFu;
            q->texture = {0.0f, 0.0f, 0.25f, 0.25f};
        }
        h->stateBits |= kStateDrawn;
        mgr_->UpdateAll(0.0f);
        return h;
    }

    // The particles drawn in a frame as the game manager draws them: onto the composed scene.
    void Frame()
    {
        RenderMgr* render = RenderMgr::Instance();
        render->BeginScene();
        render->ComposeScene();
        mgr_->DrawAll(0.0f);
        render->EndFrame();
    }

    std::size_t Draws() const { return record_->CountCalls("DrawIndexedPrimitive"); }

    std::optional<::test::TempDir> folder_;
    ParticleMgr* mgr_ = nullptr;
    std::unique_ptr<test::TestEffectSource> effects_;
};

TEST_F(ParticleDisplayDeviceTest, OnADisplayBatchesDrawThroughTheirKeysEffect)
{
    EXPECT_EQ(&mgr_->GetBatchSet().GetDevice(), &mgr_->GetDisplay());
    ParticleSystemHandle h = Billboards(3);

    // No source, no effect: the geometry is taken in but nothing reaches the device.
    Frame();
    EXPECT_EQ(Draws(), 0u);
    ASSERT_EQ(mgr_->GetBatchSet().GetBatchCount(), 1u);
    EXPECT_EQ(mgr_->GetDisplay().GetBufferCount(), 1u);

    InstallEffects();
    RenderMgr::Instance()->SetWorld(plat::TranslationMatrix(1.0f, 2.0f, 3.0f));
    h->stateBits |= kStateDrawn;
    mgr_->UpdateAll(0.0f);
    Frame();
    EXPECT_EQ(Draws(), 1u);
    EXPECT_EQ(mgr_->GetDisplay().GetDrawCount(), 1u);
    const plat::Matrix identity;
    EXPECT_EQ(std::memcmp(&RenderMgr::Instance()->GetWorld(), &identity, sizeof identity), 0)
        << "particles are written in world space";
    // One 32-bit index buffer was made for the quads, none for anything else.
    EXPECT_EQ(record_->CountCalls("CreateIndexBuffer"), 1u);
    for (const plat::NullDeviceCall& call : record_->calls)
        if (call.name == "CreateIndexBuffer")
        {
            ASSERT_GE(call.args.size(), 3u);
            EXPECT_EQ(call.args[0], 4u * ParticleBatch::kInitialIndices);
        }
    EXPECT_TRUE(record_->violations.empty()) << record_->DescribeViolations();
}

TEST_F(ParticleDisplayDeviceTest, AFailedRemakeKeepsTheBufferAndTheNextFrameDraws)
{
    InstallEffects();
    ParticleSystemHandle h = Billboards(10);
    Frame();
    ASSERT_EQ(Draws(), 1u);

    // 400 quads need 1600 vertices: the vertex buffer must be made again, and it cannot be (its
    // hardware buffer and its software copy both fail).
    device_->FailNextCreate(plat::NullCreateKind::VertexBuffer, 2);
    h->stateBits |= kStateDrawn;
    ParticleSystemHandle big = Billboards(400);
    Frame();
    EXPECT_EQ(CountLines("Dynamic Vertex Buffer failed to initialize"), 1u);
    const ParticleBatch& batch = mgr_->GetBatchSet().GetBatch(0);
    EXPECT_EQ(batch.GetVertexBufferCount(), ParticleBatch::kInitialVertices);
    EXPECT_EQ(mgr_->GetDisplay().GetBufferCount(), 1u);
    const std::size_t before = Draws();
    EXPECT_GE(before, 2u) << "the small system still draws";

    // Once the device makes buffers again, the big system grows its batch and draws.
    big->stateBits |= kStateDrawn;
    h->stateBits |= kStateDrawn;
    mgr_->UpdateAll(0.0f);
    Frame();
    EXPECT_GE(mgr_->GetBatchSet().GetBatch(0).GetVertexBufferCount(), 1600);
    EXPECT_GT(Draws(), before);
    EXPECT_TRUE(record_->violations.empty()) << record_->DescribeViolations();
}

TEST_F(ParticleDisplayDeviceTest, BuffersComeBackAfterADeviceReset)
{
    InstallEffects();
    // Without the frame's composition, whose input textures the effects hold through a reset.
    auto drawn = [&]
    {
        device_->BeginScene();
        mgr_->DrawAll(0.0f);
        device_->EndScene();
        return Draws();
    };
    ParticleSystemHandle h = Billboards(5);
    ASSERT_EQ(drawn(), 1u);
    // In the display manager's order.
    ASSERT_EQ(plat::kOk, LoseAndReset(TextureResourceMgr::Instance(), FXResourceMgr::Instance(),
                                      VBResourceMgr::Instance(), IBResourceMgr::Instance(),
                                      SurfaceResourceMgr::Instance(), RenderMgr::Instance()));
    h->stateBits |= kStateDrawn;
    mgr_->UpdateAll(0.0f);
    EXPECT_EQ(drawn(), 2u);
    EXPECT_TRUE(record_->violations.empty()) << record_->DescribeViolations();
}

// A batch's buffers are far larger than what a frame's ranges hold: only that reaches the device.
TEST_F(ParticleDisplayDeviceTest, ADrawWritesOnlyWhatItsRangesHold)
{
    InstallEffects();
    ParticleSystemHandle h = Billboards(3);
    const std::size_t mark = record_->calls.size();
    Frame();
    ASSERT_EQ(Draws(), 1u);
    std::vector<std::uint64_t> vertexBytes, indexBytes;
    for (std::size_t i = mark; i < record_->calls.size(); ++i)
    {
        const plat::NullDeviceCall& call = record_->calls[i];
        if (call.name == "VertexBuffer::Lock")
            vertexBytes.push_back(call.args.at(2));
        else if (call.name == "IndexBuffer::Lock")
            indexBytes.push_back(call.args.at(2));
    }
    EXPECT_THAT(vertexBytes, ::testing::Contains(3u * 4u * sizeof(QuadVertex)));
    EXPECT_THAT(vertexBytes,
                ::testing::Not(::testing::Contains(ParticleBatch::kInitialVertices * sizeof(QuadVertex))));
    EXPECT_THAT(indexBytes, ::testing::ElementsAre(3u * 6u * sizeof(std::uint32_t)));
    EXPECT_TRUE(record_->violations.empty()) << record_->DescribeViolations();
}

TEST_F(ParticleDisplayDeviceTest, BillboardsFaceTheRenderManagersCamera)
{
    Camera camera;
    camera.SetPosition({0.0f, 2.0f, -10.0f});
    camera.SetLookAt({0.0f, 0.0f, 0.0f});
    camera.Update();
    RenderMgr::Instance()->SetCamera(camera);
    const plat::Vec3 eye = GetParticleLink().GetEyePosition();
    EXPECT_EQ(eye.x, 0.0f);
    EXPECT_EQ(eye.y, 2.0f);
    EXPECT_EQ(eye.z, -10.0f);

    ParticleSystemHandle h = Billboards(1);
    h->particles->position = {0.0f, 2.0f, 0.0f};
    Frame();
    const auto* v = reinterpret_cast<const QuadVertex*>(mgr_->GetBatchSet().GetBatch(0).GetVertexData());
    // Level with the eye and straight ahead of it: the quad stands across the line of sight.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(v[i].z, 0.0f, 1e-5f) << i;
}

} // namespace
} // namespace zr
