#pragma once
// Models on the GL device as the game draws them: the render managers and the model manager on a
// GL window, the compiled effects and the generated models of the game folder reachable under
// "Resources\\", and one frame that submits model instances to the scene queue and composes it.
#include "DisplayGL/RenderDeviceTest.h"
#include "Support/Picture.h"

#include "Support/TestLog.h"
#include "Models/ModelGeometry.h"
#include "Models/ModelMgr.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include <optional>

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

class ModelSceneTest : public zr::test::RenderDeviceTest
{
protected:
    std::optional<::test::TestLog> log_;
    static constexpr unsigned kWidth = 320;
    static constexpr unsigned kHeight = 240;

    void SetUp() override
    {
        log_.emplace();
        zr::test::RenderDeviceTest::SetUp();
        // The models and their textures are read where the build made them.
        std::filesystem::create_directory_symlink(std::filesystem::path(GLIMRA_GAME_DIR) / "Resources/Models",
                                                  "Resources/Models");
        ModelMgr::AddRef();
    }
    void TearDown() override
    {
        zr::test::RenderDeviceTest::TearDown();
        log_.reset();
    }
    void ReleaseDrawables() override
    {
        ReleaseModels();
        if (ModelMgr::Instance() != nullptr)
            ModelMgr::Release();
    }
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

    // The sun from the front left and above; fog from 2 to 12 units.
    void SetLighting()
    {
        zr::test::SetSceneLight({{0.5f, -0.7f, 0.6f},
                                 {0.85f, 0.82f, 0.75f, 1},
                                 {0.35f, 0.37f, 0.42f, 1},
                                 0.45f,
                                 2.0f,
                                 12.0f,
                                 0.6f,
                                 {0.85f, 0.88f, 0.95f, 1}});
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
};

} // namespace zr::modeltest
