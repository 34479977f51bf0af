// Particles on the GL device through the render manager's frame: a fire's flames and smoke after
// two seconds, the noon snowfall, each against its stored picture, and a batch past 16-bit
// indices drawing its last quads where they belong.
#include "DisplayGL/RenderDeviceTest.h"
#include "Support/Picture.h"

#include "Display/DisplayDevice.h"
#include "Particles/ParticleCallbacks.h"
#include "Particles/ParticleMgr.h"
#include "Particles/ParticlePresets.h"
#include "Particles/TestEffectSource.h"
#include "Support/Golden.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>

namespace zr
{
namespace
{

using namespace gltest;
constexpr unsigned kWidth = 320;
constexpr unsigned kHeight = 240;
constexpr float kStep = 1.0f / 30.0f;
constexpr int kTolerance = 6;
const std::filesystem::path kGolden = std::filesystem::path(GLIMRA_TEST_SOURCE_DIR) / "golden";

using TestEffects = zr::test::TestEffectSource;
using zr::test::EmitTestParticle;

// The game's standard library generator, so every run emits the same particles.
struct Random
{
    std::uint32_t state = 12345;
    float Next()
    {
        state = state * 214013u + 2531011u;
        return float((state >> 16) & 0x7FFF) / 32768.0f;
    }
};

class ParticleGlTest : public zr::test::RenderDeviceTest
{
protected:
    void SetUp() override
    {
        RenderDeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        CopyGameTextures({"Particles.dds", "Flame.dds", "PointSprite.dds", "gossip_icons.tga"});
        effects_ = std::make_unique<TestEffects>();
        SetParticleEffectSource(effects_.get());
        mgr_ = ParticleMgr::AddRef();
    }
    void ReleaseDrawables() override
    {
        if (mgr_ != nullptr)
            ParticleMgr::Release();
        SetParticleEffectSource(nullptr);
        effects_.reset();
    }

    void LookFrom(const plat::Vec3& eye, const plat::Vec3& at)
    {
        camera_.SetPosition(eye);
        camera_.SetLookAt(at);
        camera_.Update();
        RenderMgr::Instance()->SetCamera(camera_);
    }

    // One frame of the particles over the clear colour (and what the scene queue holds), as the
    // screenshot writes it.
    ::test::Picture Frame(std::uint32_t clear, const std::string& name)
    {
        RenderMgr* render = RenderMgr::Instance();
        render->SetShadows(false);
        render->SetReflections(false);
        render->SetUntimedFilter(FXHandle());
        render->clearColor = clear;
        const plat::Viewport screen{0, 0, kWidth, kHeight, 0.0f, 1.0f};
        render->SetViewport(screen);
        render->SetCamera(camera_);
        render->BeginScene();
        SceneMgr::Instance()->Render(0.0f);
        SceneMgr::Instance()->Clear();
        render->SetViewport(screen);
        render->ComposeScene();
        // As the game manager draws them: onto the composed picture.
        mgr_->DrawAll(0.0f);
        render->RequestScreenShot(name);
        render->EndFrame();
        return ::test::DecodePicture(name);
    }

    // The largest channel difference from the stored picture (renewed first when asked).
    void ExpectGolden(const ::test::Picture& frame, const std::string& name)
    {
        ASSERT_TRUE(frame.ok) << name;
        ASSERT_EQ(frame.width, kWidth);
        ASSERT_EQ(frame.height, kHeight);
        EXPECT_TRUE(::test::MatchesGolden(frame, kGolden / name, {kTolerance}));
    }

    // Pixels that differ from the clear colour by more than the tolerance.
    static std::size_t Touched(const ::test::Picture& frame, std::uint32_t clear)
    {
        return std::size_t(std::count_if(frame.argb.begin(), frame.argb.end(),
                                         [&](std::uint32_t p)
                                         { return ::test::ChannelDifference(p, clear) > kTolerance; }));
    }

    std::unique_ptr<TestEffects> effects_;
    ParticleMgr* mgr_ = nullptr;
    Camera camera_;
    Random random_;
};

// The hearth's flames and smoke at full strength, as the fire emits them each step.
void EmitFire(ParticleSystem& flames, ParticleSystem& smoke, Random& random, float* flameDue, float* smokeDue)
{
    const auto draw = [&random]
    {
        std::array<float, 7> t;
        for (float& v : t)
            v = random.Next();
        return t;
    };
    *flameDue += kStep * 35.0f;
    for (; *flameDue >= 1.0f; *flameDue -= 1.0f)
    {
        const std::array<float, 7> t = draw();
        auto* flame = EmitTestParticle<BillboardImageParticle>(flames);
        flame->position = {(t[2] - 0.5f) * 0.2f, 0.0f, (t[1] - 0.5f) * 0.13f};
        ShapeFlame(*flame, t, 1.0f, float(int(t[0] * 4.0f) & 3));
    }
    *smokeDue += kStep * 50.0f;
    for (; *smokeDue >= 1.0f; *smokeDue -= 1.0f)
        ShapeSmoke(*EmitTestParticle<BillboardImageParticle>(smoke), draw(), {0.0f, 0.0f, 0.0f}, 1.0f, 0.0f,
                   0.0f);
}

TEST_F(ParticleGlTest, AFireAfterTwoSecondsMatchesItsPicture)
{
    ASSERT_TRUE(effects_->AllLoaded());
    LookFrom({0.0f, 1.2f, -3.5f}, {0.0f, 0.9f, 0.0f});
    ParticleSystemHandle flames = CreateFireParticles();
    ParticleSystemHandle smoke = CreateBillboardParticles();
    float flameDue = 0.0f, smokeDue = 0.0f;
    // Sixty steps of the fire, its systems drawn before each as a watched fire is.
    for (int step = 0; step < 60; ++step)
    {
        flames->stateBits |= kStateDrawn;
        smoke->stateBits |= kStateDrawn;
        EmitFire(*flames, *smoke, random_, &flameDue, &smokeDue);
        mgr_->UpdateAll(kStep);
    }
    ASSERT_GT(flames->particleCount, 0);
    ASSERT_GT(smoke->particleCount, 0);
    constexpr std::uint32_t kNight = 0xFF1A2230u;
    const ::test::Picture frame = Frame(kNight, "fire.png");
    ExpectGolden(frame, "Fire.png");
    EXPECT_GT(Touched(frame, kNight), 500u);
    // Flames and smoke share one quad batch in two ranges.
    EXPECT_EQ(mgr_->GetDisplay().GetDrawCount(), 2u);
}

TEST_F(ParticleGlTest, NoonSnowfallMatchesItsPicture)
{
    ASSERT_TRUE(effects_->AllLoaded());
    LookFrom({0.0f, 2.0f, -8.0f}, {0.0f, 1.0f, 0.0f});
    ParticleSystemHandle snow = CreateSnowfallParticles();
    // A brisk wind across the view under the noon sun: five flakes for each one of a dull sky,
    // tinted by the day's light.
    const float wind = 10.0f;
    const plat::Vec3 velocity{wind * 0.6f, 0.0f, 0.0f};
    const plat::Vec3 axis{1.0f, 0.0f, 0.0f};
    const std::uint32_t colour = 0xFFE4E2DFu;
    float due = 0.0f;
    for (int step = 0; step < 90; ++step)
    {
        snow->stateBits |= kStateDrawn;
        due += kStep * wind * 2.7f * 5.0f;
        for (; due >= 1.0f; due -= 1.0f)
        {
            float r[5];
            for (float& v : r)
                v = random_.Next();
            auto* flake = EmitTestParticle<AxialBillboardImageParticle>(*snow);
            flake->position = {(r[0] - 0.5f) * 30.0f - 2.0f * velocity.x, 0.75f, (r[1] - 0.5f) * 30.0f};
            flake->velocity = velocity;
            flake->axis = axis;
            flake->flags = kParticleMoves | kParticleAlphaAtRender;
            flake->colour = colour;
            flake->width = flake->height = 0.0f;
            flake->texture = {0.25f, 0.25f, 0.5f, 0.5f};
            flake->parameters.assign(
                {2.5f, 2.5f, r[2] * 3.0f + 1.4f, (r[3] + 1.0f) * 6.0f, r[4] * 0.06f + 0.07f});
        }
        mgr_->UpdateAll(kStep);
    }
    ASSERT_GT(snow->particleCount, 300);
    constexpr std::uint32_t kNoonSky = 0xFF7E9CBFu;
    const ::test::Picture frame = Frame(kNoonSky, "snow.png");
    ExpectGolden(frame, "Snowfall.png");
    EXPECT_GT(Touched(frame, kNoonSky), 1000u);
}

// 17,000 quads are 68,000 vertices in one range: with 16-bit indices the last quad's corners
// would be taken from vertex 2,464 on. Every quad but the last lies behind the eye.
TEST_F(ParticleGlTest, QuadsPastSixteenBitIndicesDrawWhereTheyBelong)
{
    LookFrom({0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, 0.0f});
    ParticleSystemHandle quads = CreateBillboardParticles();
    const int count = 17000;
    for (int i = 0; i < count; ++i)
    {
        auto* q = EmitTestParticle<BillboardImageParticle>(*quads);
        // Pushed on the front: the first made is drawn last.
        q->position = i == 0 ? plat::Vec3{0.0f, 0.0f, 0.0f} : plat::Vec3{0.0f, 0.0f, -20.0f};
        q->width = q->height = 1.0f;
        q->colour = 0xFFFF2020u;
        q->texture = {0.745f, 0.745f, 0.755f, 0.755f}; // the menu flake's opaque white heart
    }
    quads->stateBits |= kStateDrawn;
    mgr_->UpdateAll(0.0f);
    constexpr std::uint32_t kBlack = 0xFF000000u;
    const ::test::Picture frame = Frame(kBlack, "wrap.png");
    ASSERT_TRUE(frame.ok);
    const std::uint32_t centre = frame.argb[std::size_t(kHeight / 2) * kWidth + kWidth / 2];
    EXPECT_GT((centre >> 16) & 0xFF, 0xC0u) << std::hex << centre;
    EXPECT_LT(centre & 0xFF, 0x60u) << std::hex << centre;
}

// A wall over the left half of the view, between the eye and a quad that fills it: the quad shows
// only right of the wall, as the scene's depth hides it.
TEST_F(ParticleGlTest, TheSceneHidesParticlesBehindIt)
{
    LookFrom({0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, 0.0f});
    const zr::test::Box wall{{-20.0f, -20.0f, -1.0f}, {0.0f, 20.0f, -0.5f}, {0.1f, 0.9f, 0.1f, 1.0f}};
    zr::test::SceneMesh mesh(wall.Mesh());
    const std::vector<EffectParameter> green{EffectParameter("materialDiffuse", wall.colour, 16)};
    const float white[4] = {1, 1, 1, 1};
    RenderMgr::Instance()->SetSharedParameter(kSharedAmbientLightColor, EffectParameter("", white, 16));
    SceneMgr::Instance()->Submit(&mesh, plat::Matrix(), {RenderMgr::Instance()->GetStandardEffect()}, &green);

    ParticleSystemHandle quads = CreateBillboardParticles();
    auto* q = EmitTestParticle<BillboardImageParticle>(*quads);
    q->position = {0.0f, 0.0f, 2.0f};
    q->width = q->height = 40.0f;
    q->colour = 0xFFFF2020u;
    q->texture = {0.745f, 0.745f, 0.755f, 0.755f};
    quads->stateBits |= kStateDrawn;
    mgr_->UpdateAll(0.0f);
    const ::test::Picture frame = Frame(0xFF000000u, "hidden.png");
    ASSERT_TRUE(frame.ok);
    const std::uint32_t left = frame.argb[std::size_t(kHeight / 2) * kWidth + kWidth / 4];
    const std::uint32_t right = frame.argb[std::size_t(kHeight / 2) * kWidth + 3 * kWidth / 4];
    EXPECT_GT((left >> 8) & 0xFF, 0xA0u) << std::hex << left;
    EXPECT_LT((left >> 16) & 0xFF, 0x60u) << std::hex << left;
    EXPECT_GT((right >> 16) & 0xFF, 0xC0u) << std::hex << right;
    EXPECT_LT((right >> 8) & 0xFF, 0x60u) << std::hex << right;
}

// A point sprite one unit tall five units away: a soft white dot about as tall on the screen as
// its world size at that distance, from the sprite's own buffer in system memory.
TEST_F(ParticleGlTest, PointSpritesAreSoftDotsOfTheirWorldSize)
{
    LookFrom({0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, 0.0f});
    ParticleSystemHandle dots = CreateTerrainPointSpriteParticles();
    dots->updateCallback = nullptr;
    auto* dot = EmitTestParticle<PointSpriteParticle>(*dots);
    dot->position = {0.0f, 0.0f, 0.0f};
    dot->pointScale = 1.0f;
    dot->colour = 0xFFFFFFFFu;
    dots->stateBits |= kStateDrawn;
    mgr_->UpdateAll(0.0f);
    constexpr std::uint32_t kBlack = 0xFF000000u;
    const ::test::Picture frame = Frame(kBlack, "dot.png");
    ASSERT_TRUE(frame.ok);
    auto at = [&](unsigned x, unsigned y) { return frame.argb[std::size_t(y) * kWidth + x]; };
    EXPECT_GT(at(kWidth / 2, kHeight / 2) & 0xFF, 0xE0u);
    // The projected height of one unit at five units: 240 / (10 tan(half the field of view)).
    const float tall = float(kHeight) / (10.0f * std::tan(kCameraFieldOfView * 0.5f));
    unsigned lit = 0;
    for (unsigned y = 0; y < kHeight; ++y)
        lit += ::test::ChannelDifference(at(kWidth / 2, y), kBlack) > kTolerance;
    EXPECT_GT(float(lit), 0.4f * tall);
    EXPECT_LT(float(lit), 1.05f * tall);
    // Soft: its rim is darker than its heart.
    const std::uint32_t rim = at(kWidth / 2, kHeight / 2 + unsigned(0.4f * tall));
    EXPECT_LT(rim & 0xFF, 0xC0u) << std::hex << rim;
}

} // namespace
} // namespace zr
