// Two villagers (boxes for bodies) in the snow: one says something nice, and the Vondri Kiss's
// hearts rise between them, drawn by the particle manager onto the composed scene.
#include "DisplayGL/RenderDeviceTest.h"
#include "Support/Picture.h"

#include "Support/TestLog.h"
#include "Game/Objects/NewVillage.h"
#include "Game/Objects/ObjectMgr.h"
#include "Support/StandInPathFinder.h"
#include "Support/StandIns.h"
#include "Game/Villagers/VondriController.h"
#include "Game/World/WorldParticles.h"
#include "Particles/ParticleMgr.h"
#include "Particles/TestEffectSource.h"

#include <algorithm>
#include <filesystem>
#include <optional>

namespace zr
{
namespace
{

using namespace VQ::OBJ;

constexpr unsigned kWidth = 320;
constexpr unsigned kHeight = 240;
constexpr std::uint32_t kSky = 0xFF9DB4CCu;
constexpr int kTolerance = 12;

// Builds a village of two villagers with the particle manager running. The particle code holds
// link_ and effects_ by plain pointer, so ReleaseDrawables lets the objects and the manager go
// first and clears those pointers last.
class EmotesGlTest : public zr::test::RenderDeviceTest
{
protected:
    // Optional so that the log can start and end at chosen moments: it opens just before the
    // object manager is taken and closes just after it is released.
    std::optional<::test::TestLog> log_;
    void SetUp() override
    {
        RenderDeviceTest::SetUp();
        // A fatal assertion in the base SetUp leaves only that function, so it has to be asked for
        // here; objects_ and particles_ then stay null, which ReleaseDrawables allows for.
        if (HasFatalFailure())
            return;
        CopyGameTextures({"Particles.dds", "gossip_icons.tga"});
        effects_ = std::make_unique<zr::test::TestEffectSource>();
        SetParticleEffectSource(effects_.get());
        particles_ = ParticleMgr::AddRef();
        // The village's random table spreads the hearts round their circle, as in the game.
        SetParticleLink(&link_);
        log_.emplace();
        objects_ = ObjectMgr::AddRef();
        InstallVillagerComponents();
        InstallStandInPathFinder();
        InstallStandIns();
        village_ = ObjectHandle(Object::Create(kTypeVillage));
        objects_->SetVillage(village_);
        alpha_ = Villager(0, {0.0f, 0.0f, 0.0f}, "Alpha", true);
        beta_ = Villager(1, {1.0f, 0.0f, 0.0f}, "Beta", false);
        objects_->SetViewVondri(alpha_);
        objects_->SetVillageTimeScale(192.0f);
    }

    void ReleaseDrawables() override
    {
        if (objects_ != nullptr)
        {
            // Every handle the fixture holds, igloos included, is dropped after the village is
            // destroyed and before the manager is released, so none outlives it.
            objects_->DestroyVillage();
            alpha_.Reset();
            beta_.Reset();
            village_.Reset();
            igloos_.clear();
            ObjectMgr::Release();
            log_.reset();
        }
        if (particles_ != nullptr)
            ParticleMgr::Release();
        // Both were handed over as plain pointers. They are withdrawn before effects_ is
        // destroyed, or the particle code would be left holding a dead source.
        SetParticleLink(nullptr);
        SetParticleEffectSource(nullptr);
        effects_.reset();
    }

    ObjectHandle Villager(int slot, const Vector3& at, const char* name, bool male)
    {
        igloos_.emplace_back(Object::Create(kTypeIgloo));
        ObjectHandle v;
        CreateNewVillageObjects(v, igloos_.back(), slot, QF::String(name), male, 0.5f, nullptr);
        objects_->SetVillager(slot, v);
        // Creation leaves the villager in a container that has a grid of its own. It is taken out
        // of that grid first, so that two grids never both hold it.
        FindComponent<GridLink>(v->container, kDataMovementGrid)->RemoveObject(v);
        FindComponent<GridLink>(village_.Get(), kDataMovementGrid)->PlaceObject(v, at, {});
        return v;
    }

    static VondriController& Mind(const ObjectHandle& v)
    {
        return *FindComponent<VondriController>(v.Get(), kDataController);
    }

    ::test::Picture Frame(const std::string& name)
    {
        RenderMgr* render = RenderMgr::Instance();
        // With these extras off and the clear colour set to kSky, an empty part of the picture
        // should stay sky, which is what the pixel counts compare with.
        render->SetShadows(false);
        render->SetReflections(false);
        render->SetUntimedFilter(FXHandle());
        render->clearColor = kSky;
        // The camera stands at x 0.5, halfway between Alpha at 0 and Beta at 1, so Alpha falls in
        // the left half of the frame.
        Camera camera;
        camera.SetPosition({0.5f, 1.7f, -3.5f});
        camera.SetLookAt({0.5f, 1.4f, 0.0f});
        camera.Update();
        const plat::Viewport screen{0, 0, kWidth, kHeight, 0.0f, 1.0f};
        render->SetViewport(screen);
        render->SetCamera(camera);
        render->BeginScene();
        // The two bodies, in render axes (x, height, ground y), under a plain light.
        const float white[4] = {1, 1, 1, 1};
        render->SetSharedParameter(kSharedAmbientLightColor, EffectParameter("", white, 16));
        std::vector<std::unique_ptr<zr::test::SceneMesh>> meshes;
        const zr::test::Box bodies[] = {
            {{-0.2f, 0.0f, -0.2f}, {0.2f, 1.5f, 0.2f}, {0.1f, 0.35f, 0.8f, 1.0f}},
            {{0.8f, 0.0f, -0.2f}, {1.2f, 1.4f, 0.2f}, {0.85f, 0.4f, 0.75f, 1.0f}}};
        // Submit gets the address of each colour list, so the lists are all built before the first
        // submission: a later push_back could move them.
        std::vector<std::vector<EffectParameter>> colours;
        for (const zr::test::Box& b : bodies)
        {
            meshes.push_back(std::make_unique<zr::test::SceneMesh>(b.Mesh()));
            colours.push_back({EffectParameter("materialDiffuse", b.colour, 16)});
        }
        for (std::size_t i = 0; i < meshes.size(); ++i)
            SceneMgr::Instance()->Submit(meshes[i].get(), plat::Matrix(), {render->GetStandardEffect()},
                                         &colours[i]);
        SceneMgr::Instance()->Render(0.0f);
        SceneMgr::Instance()->Clear();
        render->SetViewport(screen);
        render->ComposeScene();
        particles_->DrawAll(0.0f);
        render->RequestScreenShot(name);
        render->EndFrame();
        return ::test::DecodePicture(name);
    }

    unsigned Width() const override { return kWidth; }
    unsigned Height() const override { return kHeight; }

    std::unique_ptr<zr::test::TestEffectSource> effects_;
    WorldParticleLink link_;
    ParticleMgr* particles_ = nullptr;
    ObjectMgr* objects_ = nullptr;
    ObjectHandle village_;
    std::vector<ObjectHandle> igloos_;
    ObjectHandle alpha_;
    ObjectHandle beta_;
};

// Pixels in the rectangle that differ from the sky and from both bodies: bubbles and hearts.
std::size_t Marked(const ::test::Picture& p, unsigned x0, unsigned y0, unsigned x1, unsigned y1,
                   bool (*test)(std::uint32_t))
{
    // The rectangle is half open, so x1 and y1 themselves are left out, and it must fit the
    // picture, as nothing clips it. What counts is up to the predicate alone: with notSky, a
    // body's pixels count too.
    std::size_t n = 0;
    for (unsigned y = y0; y < y1; ++y)
        for (unsigned x = x0; x < x1; ++x)
            n += test(p.argb[std::size_t(y) * p.width + x]) ? 1 : 0;
    return n;
}

TEST_F(EmotesGlTest, ASpeechBubbleFloatsAboveTheSpeakerAndHeartsRiseBetweenTheTwo)
{
    ASSERT_TRUE(effects_->AllLoaded());
    VondriController& alpha = Mind(alpha_);
    alpha.emotes.ShowSpeechBubble(kOutcomeCompliment);
    alpha.emotes.StartKissHearts({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
    // Watched, the villager's systems run with the particle manager's steps.
    for (int step = 0; step < 20; ++step)
    {
        // Draw comes before each particle step. Twenty steps of 1/30 s make two thirds of a
        // second.
        alpha.Draw(0.0f, {}, {});
        particles_->UpdateAll(1.0f / 30.0f);
    }
    // Looking at the systems first tells hearts or icons that were never made from ones that were
    // made but not drawn.
    ASSERT_GT(alpha.emotes.GetSystem(VondriEmotes::kKissHearts)->particleCount, 0);
    ASSERT_FALSE(alpha.emotes.GetSystem(VondriEmotes::kEmoteIcons)->parameters.empty());
    const ::test::Picture frame = Frame("emotes.png");
    ASSERT_TRUE(frame.ok);
    ASSERT_EQ(frame.width, kWidth);
    // Above Alpha's box (left of the middle, the upper third), something that is not sky.
    const auto notSky = [](std::uint32_t p) { return ::test::ChannelDifference(p, kSky) > kTolerance; };
    // Columns 60 to 159 and rows 0 to 79 hold 8000 pixels, of which more than 300 must differ from
    // the sky.
    EXPECT_GT(Marked(frame, 60, 0, 160, 80, notSky), 300u);
    // Red hearts between the two, low down.
    const auto red = [](std::uint32_t p)
    { return ((p >> 16) & 0xFF) > 0xA0u && ((p >> 8) & 0xFF) < 0x80u && (p & 0xFF) < 0x80u; };
    // The whole frame can be searched because the rest is not red in this sense: the sky's red is
    // 0x9D, short of the 0xA0 limit, Alpha's is far lower, and Beta's pink at full light has a
    // blue of about 191, over the limit of 128.
    EXPECT_GT(Marked(frame, 0, 0, kWidth, kHeight, red), 20u);
}

} // namespace
} // namespace zr
