#pragma once
// Models on the GL device as the game draws them: the render managers and the model manager on a
// GL window, the compiled effects and the generated models of the game folder reachable under
// "Resources\\", and one frame that submits model instances to the scene queue and composes it.
#include "Display/FixedScene.h"
#include "Platform/GraphicsGL/GlTestSupport.h"
#include "Support/Picture.h"
#include "Support/TempDir.h"

#include "Display/DisplayDevice.h"
#include "Foundation/LogMgr.h"
#include "Models/ModelGeometry.h"
#include "Models/ModelMgr.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace zr::modeltest
{

// Models are authored at 84 units to the game's unit; the game scales them down when it draws.
inline constexpr float kModelScale = 1.0f / 84.0f;

// One model in a frame: what to draw, where (the world matrix itself) and with which effects.
struct SceneItem
{
    RenderableGeometry* geometry = nullptr;
    plat::Matrix world;
    std::vector<FXHandle> effects;
    const std::vector<EffectParameter>* parameters = nullptr;
};

// A camera that frames a model from the front, a little from the right and above (models face
// -z): its bounding box, over the first `containers` lists of its baked positions, seen from
// `distanceFactor` times its radius.
inline Camera FramingCamera(const ModelResource& model, float distanceFactor, float aspect,
                            std::size_t containers = ~std::size_t{0})
{
    plat::Vec3 low{1e30f, 1e30f, 1e30f}, high{-1e30f, -1e30f, -1e30f};
    const std::vector<std::vector<plat::Vec3>>& positions = model.GetPositions();
    for (std::size_t c = 0; c < positions.size() && c < containers; ++c)
        for (const plat::Vec3& p : positions[c])
        {
            low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
            high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
        }
    const plat::Vec3 centre = (low + high) * (0.5f * kModelScale);
    const float distance = plat::Length(high - low) * 0.5f * kModelScale * distanceFactor;
    Camera camera;
    camera.aspect = aspect;
    camera.nearPlane = distance * 0.05f;
    camera.farPlane = distance * 10.0f;
    camera.projection = plat::PerspectiveFovLH(camera.fieldOfView, aspect, camera.nearPlane, camera.farPlane);
    camera.secondProjection = camera.projection;
    camera.SetPosition(centre + plat::Normalize(plat::Vec3{0.55f, 0.5f, -1.0f}) * distance);
    camera.SetLookAt(centre);
    camera.Update();
    return camera;
}

class ModelSceneTest : public ::test::TempDirTest
{
protected:
    static constexpr unsigned kWidth = 320;
    static constexpr unsigned kHeight = 240;

    void SetUp() override
    {
        ::test::TempDirTest::SetUp();
        namespace fs = std::filesystem;
        const fs::path game = GLIMRA_GAME_DIR;
        fs::create_directories("Resources/FX Files");
        for (const auto& entry : fs::directory_iterator(game / "Resources/FX Files"))
            fs::copy_file(entry.path(), "Resources/FX Files" / entry.path().filename());
        // The models and their textures are read where the build made them.
        fs::create_directory_symlink(game / "Resources/Models", "Resources/Models");
        LogMgr::AddRef(nullptr, LogMgr::kDefaultColours, 11u, LogMgr::kDefaultStyles, 6u);
        LogMgr::Instance()->SetHistorySize(256);
        ASSERT_NO_FATAL_FAILURE(gltest::OpenGlDevice(Width(), Height(), &window_, &system_, &device_));
        SetDisplayDevice(device_);
        zr::test::StartRenderManagers();
        ModelMgr::AddRef();
        RenderMgr::Instance()->screenShotWindow = window_;
    }
    void TearDown() override
    {
        ReleaseModels();
        if (ModelMgr::Instance() != nullptr)
            ModelMgr::Release();
        if (SceneMgr::Instance() != nullptr)
            zr::test::StopRenderManagers();
        SetDisplayDevice(nullptr);
        if (device_ != nullptr)
        {
            EXPECT_EQ(device_->Release(), 0u) << "objects still held when the device went";
        }
        system_.reset();
        gltest::CloseGlWindow();
        if (LogMgr::Instance() != nullptr)
            LogMgr::Release();
        ::test::TempDirTest::TearDown();
    }

    // Back-buffer size; a test may want a larger one.
    virtual unsigned Width() const { return kWidth; }
    virtual unsigned Height() const { return kHeight; }
    // Instances the test made go before the managers do.
    virtual void ReleaseModels() {}

    // Plays the named animation from clock 0 and poses it at `seconds`.
    void PoseAt(AnimationCommandBuffer& buffer, const std::string& animation, float seconds)
    {
        const std::vector<SkeletonAnimation>& all = buffer.GetAnimations();
        int id = -1;
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i].name == animation)
                id = static_cast<int>(i);
        ASSERT_GE(id, 0) << animation;
        AnimationCommand command;
        command.flush = true;
        buffer.Queue(command, id);
        RenderMgr::Instance()->SetFrameCounter(++frame_);
        buffer.Update(0.0f);
        RenderMgr::Instance()->SetFrameCounter(++frame_);
        buffer.Update(seconds);
        ASSERT_EQ(buffer.GetCurrentAnimation(), id);
    }

    FXHandle Effect(const std::string& name)
    {
        return FXResourceMgr::Instance()->LoadFX("Resources\\FX Files\\" + name);
    }

    // The sun from the front left and above, a sky-blue clear colour; no fog unless asked.
    void SetLighting()
    {
        RenderMgr* render = RenderMgr::Instance();
        const plat::Vec3 light = plat::Normalize(plat::Vec3{0.5f, -0.7f, 0.6f});
        const float lightColour[4] = {0.85f, 0.82f, 0.75f, 1};
        const float ambient[4] = {0.35f, 0.37f, 0.42f, 1};
        const float start = 2.0f, end = 12.0f, density = 0.6f, shadow = 0.45f;
        const float fogColour[4] = {0.85f, 0.88f, 0.95f, 1};
        render->SetSharedParameter(kSharedLightDirection, EffectParameter("", &light, 12));
        render->SetSharedParameter(kSharedLightColor, EffectParameter("", lightColour, 16));
        render->SetSharedParameter(kSharedAmbientLightColor, EffectParameter("", ambient, 16));
        render->SetSharedParameter(kSharedShadowAmount, EffectParameter("", &shadow, 4));
        render->SetSharedParameter(kSharedFogStart, EffectParameter("", &start, 4));
        render->SetSharedParameter(kSharedFogEnd, EffectParameter("", &end, 4));
        render->SetSharedParameter(kSharedFogDensity, EffectParameter("", &density, 4));
        render->SetSharedParameter(kSharedFogColor, EffectParameter("", fogColour, 16));
    }

    // One frame of the items seen by the camera, as the screenshot writes it. Overlays are drawn
    // over the composed scene, as debug shapes are, outside the scene queue.
    ::test::Picture Frame(const Camera& camera, const std::vector<SceneItem>& items, bool shadows = false,
                          const std::vector<SceneItem>& overlays = {})
    {
        const std::string name = "frame.png";
        RenderMgr* render = RenderMgr::Instance();
        SceneMgr* scene = SceneMgr::Instance();
        render->SetShadows(shadows);
        render->SetReflections(false);
        render->SetFog(true);
        render->SetUntimedFilter(FXHandle());
        render->clearColor = 0xFF9DB4CCu;
        render->SetFrameCounter(++frame_);
        SetLighting();
        const plat::Viewport screen{0, 0, Width(), Height(), 0.0f, 1.0f};
        render->RequestScreenShot(name);
        render->SetCamera(camera);
        render->SetViewport(screen);
        render->BeginScene();
        for (const SceneItem& item : items)
            scene->Submit(item.geometry, plat::Transpose(item.world), item.effects, item.parameters);
        scene->Render(0.0f);
        scene->Clear();
        render->SetViewport(screen);
        render->ComposeScene();
        for (const SceneItem& item : overlays)
            for (const FXHandle& effect : item.effects)
            {
                render->SetWorld(item.world);
                render->SetEffect(effect);
                const bool software = render->BeginEffect(nullptr, true);
                while (render->NextPass())
                {
                    item.geometry->Bind(software, 0);
                    item.geometry->Draw(0.0f, 0);
                    item.geometry->Unbind();
                }
                render->EndEffect();
            }
        render->EndFrame();
        return ::test::DecodePicture(name);
    }

    std::uint32_t frame_ = 0;
    gltest::WindowHandle window_ = gltest::WindowHandle::None;
    std::unique_ptr<gltest::GraphicsSystem> system_;
    gltest::GraphicsDevice* device_ = nullptr;
};

} // namespace zr::modeltest
