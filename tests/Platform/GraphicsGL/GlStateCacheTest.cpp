// The GL device tells GL only what changed since its last draw: the same draw again sends no
// state, whatever clears, presents and unchanged states came between, and what it keeps of GL's
// state stays true across clears and target changes.
#include "GlTestSupport.h"

#include "Platform/Graphics/GlSystem.h"

#include <functional>

using namespace gltest;
using namespace plat;

namespace
{

struct PlainVertex
{
    float x, y, z, rhw;
    std::uint32_t color;
};
constexpr std::uint32_t kPlainFvf = kFvfXyzRhw | kFvfDiffuse;

class GlStateCacheTest : public GlDeviceTest
{
protected:
    // A vertex buffer holding a quad over the whole back buffer in one colour.
    GraphicsRef<VertexBuffer> Quad(Color color)
    {
        const float e = static_cast<float>(kSize) - 0.5f;
        const PlainVertex v[4] = {{-0.5f, -0.5f, 0.5f, 1, color},
                                  {e, -0.5f, 0.5f, 1, color},
                                  {-0.5f, e, 0.5f, 1, color},
                                  {e, e, 0.5f, 1, color}};
        GraphicsRef<VertexBuffer> buffer;
        EXPECT_EQ(
            device_->CreateVertexBuffer(sizeof v, kUsageWriteOnly, kPlainFvf, Pool::Managed, buffer.Out()),
            kOk);
        void* bytes = nullptr;
        if (buffer && Succeeded(buffer->Lock(0, 0, &bytes, 0)))
        {
            std::memcpy(bytes, v, sizeof v);
            buffer->Unlock();
        }
        return buffer;
    }

    void Draw(VertexBuffer* buffer)
    {
        ASSERT_EQ(device_->SetFVF(kPlainFvf), kOk);
        ASSERT_EQ(device_->SetStreamSource(0, buffer, 0, sizeof(PlainVertex)), kOk);
        ASSERT_EQ(device_->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2), kOk);
    }
};

TEST_F(GlStateCacheTest, TheSameDrawAgainSendsNoState)
{
    GraphicsRef<VertexBuffer> quad = Quad(0xFF336699u);
    GraphicsRef<Texture> texture = MakeTexture(2, 2, {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu});
    device_->SetRenderState(RenderState::AlphaBlendEnable, 1);
    device_->SetRenderState(RenderState::CullMode, kCullNone);
    device_->SetSamplerState(0, SamplerState::MinFilter, kFilterLinear);
    device_->SetTexture(0, texture.Get());
    Draw(quad.Get());

    struct Case
    {
        const char* between;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"nothing", [] {}},
        {"a clear of all three buffers",
         [&] { device_->Clear(kClearTarget | kClearZBuffer | kClearStencil, 0xFF000000u, 1.0f, 0); }},
        {"a present",
         [&]
         {
             device_->EndScene();
             device_->Present();
             device_->BeginScene();
         }},
        {"a colour fill of another surface",
         [&]
         {
             GraphicsRef<Surface> level;
             ASSERT_EQ(texture->GetSurfaceLevel(0, level.Out()), kOk);
             device_->ColorFill(level.Get(), nullptr, 0xFFFFFFFFu);
         }},
        {"sampler states set as they are",
         [&]
         {
             device_->SetSamplerState(0, SamplerState::MinFilter, kFilterLinear);
             device_->SetSamplerState(0, SamplerState::AddressU, kAddressWrap);
         }},
        {"render states set as they are", [&] { device_->SetRenderState(RenderState::AlphaBlendEnable, 1); }},
    };
    for (const Case& c : cases)
    {
        c.act();
        const GlCallCounts before = GlCalls();
        Draw(quad.Get());
        const GlCallCounts after = GlCalls();
        EXPECT_EQ(after.draws - before.draws, 1u) << c.between;
        EXPECT_EQ(after.stateCalls - before.stateCalls, 0u) << "after " << c.between;
    }
    device_->SetTexture(0, nullptr);
}

TEST_F(GlStateCacheTest, WhatTheDeviceKeepsOfGlStaysTrue)
{
    device_->SetRenderState(RenderState::ZEnable, kZBufferFalse);
    device_->Clear(kClearTarget | kClearZBuffer, 0xFF000000u, 1.0f, 0);
    // A clear opens every write mask; the next draw writes only the channels the states allow.
    GraphicsRef<VertexBuffer> white = Quad(0xFFFFFFFFu);
    Draw(white.Get());
    device_->SetRenderState(RenderState::ColorWriteEnable, 1); // red only
    device_->SetRenderState(RenderState::ZWriteEnable, 0);
    Draw(white.Get());
    device_->Clear(kClearTarget | kClearZBuffer, 0xFF0000FFu, 1.0f, 0);
    Draw(white.Get());
    EXPECT_EQ(At(ReadBack(), 5, 5), 0xFFFF00FFu) << "red written over the cleared blue, and only red";
    device_->SetRenderState(RenderState::ColorWriteEnable, 0xF);

    // A target without a depth buffer draws without the depth test, and the back buffer's
    // depth buffer tests again once it is back.
    GraphicsRef<Texture> target;
    ASSERT_EQ(device_->CreateTexture(kSize, kSize, 1, kUsageRenderTarget, Format::A8R8G8B8, Pool::Default,
                                     target.Out()),
              kOk);
    GraphicsRef<Surface> surface;
    ASSERT_EQ(target->GetSurfaceLevel(0, surface.Out()), kOk);
    device_->SetRenderState(RenderState::ZEnable, kZBufferTrue);
    device_->Clear(kClearTarget | kClearZBuffer, 0xFF000000u, 0.25f, 0); // nearer than the quads
    GraphicsRef<Surface> autoDepth;
    ASSERT_EQ(device_->GetDepthStencilSurface(autoDepth.Out()), kOk);
    ASSERT_EQ(device_->SetDepthStencilSurface(nullptr), kOk);
    ASSERT_EQ(device_->SetRenderTarget(0, surface.Get()), kOk);
    Draw(white.Get());
    EXPECT_EQ(At(Read(surface.Get()), 5, 5), 0xFFFFFFFFu) << "drawn with no depth buffer to test";
    ASSERT_EQ(device_->SetRenderTarget(0, back_.Get()), kOk);
    ASSERT_EQ(device_->SetDepthStencilSurface(autoDepth.Get()), kOk);
    Draw(white.Get());
    EXPECT_EQ(At(ReadBack(), 5, 5), 0xFF000000u) << "the back buffer's depth buffer tests again";
}

} // namespace
