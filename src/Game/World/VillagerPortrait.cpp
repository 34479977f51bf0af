#include "Game/World/VillagerPortrait.h"

#include "Display/Camera.h"
#include "Display/DisplayDevice.h"
#include "Display/DisplayMgr.h"
#include "Display/RenderMgr.h"
#include "Display/TextMgr.h"
#include "Foundation/String.h"
#include "Game/Objects/AppearanceMgr.h"
#include "Game/Objects/ModelComponents.h"
#include "Models/ModelGeometry.h"
#include "Platform/Image/TextureLoader.h"
#include "Platform/Math/Matrix.h"
#include "Platform/Math/Vector.h"

#include <cmath>

namespace zr
{
namespace
{

constexpr int kPortraitInset = 3;
constexpr int kCellSize = 64;
constexpr int kFirstPortraitRow = 4;
constexpr int kRowsPerColumn = 4;
constexpr std::uint32_t kMaleNameColour = 0xFF1665E7u;
constexpr std::uint32_t kFemaleNameColour = 0xFFE684E4u;
// The faces of appearance 2 are male, of appearance 1 female.
constexpr int kMaleFace = 2;
constexpr int kFemaleFace = 1;
constexpr int kBodyAppearance = 1;
// Quad draw flags, what the portrait has always drawn its models with.
constexpr int kPortraitPassFlags = 2;
// The name is centred across the portrait.
constexpr std::uint32_t kCentred = 1;

// The screen the render and text managers work with stays 800 x 600 while the portrait draws.
class FixedScreen
{
public:
    explicit FixedScreen(DisplayMgr* display) : display_(display)
    {
        if (display_ != nullptr)
            display_->SetFixed800x600(true);
    }
    ~FixedScreen()
    {
        if (display_ != nullptr)
            display_->SetFixed800x600(false);
    }
    FixedScreen(const FixedScreen&) = delete;
    FixedScreen& operator=(const FixedScreen&) = delete;

private:
    DisplayMgr* display_;
};

// The light and fog every portrait is drawn in; the next frame's weather sets its own again.
void SetPortraitLight(RenderMgr& render)
{
    const auto set = [&render](int index, const void* value, int bytes)
    { render.SetSharedParameter(index, EffectParameter(kSharedParameterNames[index], value, bytes)); };
    const float grey[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float noFog = 0.0f;
    const plat::Vec3 light = plat::Normalize(plat::Vec3{0.0f, 1.0f, -1.0f});
    set(kSharedAmbientLightColor, grey, sizeof grey);
    set(kSharedLightColor, grey, sizeof grey);
    set(kSharedFogDensity, &noFog, sizeof noFog);
    set(kSharedFogColor, white, sizeof white);
    set(kSharedLightDirection, &light, sizeof light);
}

Camera PortraitCamera()
{
    Camera camera;
    camera.SetPosition({0.0f, 0.9f, -3.2f});
    camera.SetDirection({0.0f, 0.0f, 1.0f});
    camera.projection = plat::OrthoLH(0.8f, 0.8f, 1.0f, 16.0f);
    camera.secondProjection = camera.projection;
    camera.Update();
    return camera;
}

// Every pass of every effect of the list, the geometry at that world.
void DrawWithEffects(RenderMgr& render, RenderableGeometry& geometry, const plat::Matrix& world,
                     const VQ::AppearanceMgr::EffectList& effects)
{
    for (const FXHandle& effect : effects)
    {
        render.SetWorld(world);
        render.SetEffect(effect);
        const bool software = render.BeginEffect(nullptr, true);
        while (render.NextPass())
        {
            geometry.Bind(software, kPortraitPassFlags);
            geometry.Draw(0.0f, kPortraitPassFlags);
            geometry.Unbind();
        }
        render.EndEffect();
    }
}

// The surface the scene is drawn on: the scene buffer, or the back buffer where the card has no
// buffers. Holds a reference.
plat::Surface* SceneSurface(plat::GraphicsDevice& device, const RenderMgr& render)
{
    plat::Surface* surface = nullptr;
    const TextureRenderTargetResource* buffer = render.GetRenderBuffer(kBufferSurface).Get();
    if (buffer != nullptr && buffer->GetTexture2D() != nullptr)
    {
        if (plat::Failed(buffer->GetTexture2D()->GetSurfaceLevel(0, &surface)))
            return nullptr;
        return surface;
    }
    if (plat::Failed(device.GetBackBuffer(0, &surface)))
        return nullptr;
    return surface;
}

// The scene's top-left cell, shrunk into the slot's place on level 0 of the sheet. A render
// target cannot be read in part, so it comes to system memory whole first.
void CopyIntoSheet(plat::GraphicsDevice& device, plat::Surface& scene, plat::Texture& sheet, int slot)
{
    const plat::SurfaceDesc desc = scene.GetDesc();
    plat::Surface* copy = nullptr;
    if (plat::Failed(device.CreateOffscreenPlainSurface(desc.width, desc.height, desc.format,
                                                        plat::Pool::SystemMem, &copy)))
        return;
    plat::Surface* target = nullptr;
    if (plat::Succeeded(device.GetRenderTargetData(&scene, copy)) &&
        plat::Succeeded(sheet.GetSurfaceLevel(0, &target)))
    {
        const PortraitOrigin at = PortraitCellOrigin(slot);
        const plat::Rect from{0, 0, kCellSize, kCellSize};
        const plat::Rect to{at.x, at.y, at.x + kPortraitSize, at.y + kPortraitSize};
        plat::LoadSurfaceFromSurface(&device, target, &to, copy, &from, plat::kImageDefault, 0);
    }
    if (target != nullptr)
        target->Release();
    copy->Release();
}

} // namespace

PortraitOrigin PortraitCellOrigin(int slot)
{
    return {kPortraitInset + kCellSize * (slot / kRowsPerColumn),
            kPortraitInset + kCellSize * (kFirstPortraitRow + slot % kRowsPerColumn)};
}

bool WaitForUsableDevice()
{
    DisplayMgr* display = DisplayMgr::Instance();
    if (display == nullptr || !display->HasDevice())
    {
        // A device of a tool's own: nobody could reset it, so waiting would never end.
        DeviceRef device;
        return device && device->TestCooperativeLevel() == plat::kOk;
    }
    while (!display->TestDevice())
    {
        // No time limit: generation blocks until the device is back.
    }
    return true;
}

void RenderVillagerPortrait(int slot, const VQ::OBJ::ObjectHandle& villager, const TextureFileHandle& sheet)
{
    using namespace VQ::OBJ;
    Object* owner = villager.Get();
    auto* body = FindComponent<VQ::OBJ::AnimatedModel>(owner, kDataBodyModel);
    auto* face = FindComponent<VQ::OBJ::MorphModel>(owner, kDataFaceModel);
    RenderMgr* render = RenderMgr::Instance();
    const VQ::AppearanceMgr* looks = VQ::AppearanceMgr::Instance();
    plat::Texture* icons = sheet.Get() != nullptr ? sheet->GetTexture2D() : nullptr;
    // Only eight cells are the portraits'; past them lie the other icons.
    if (slot < 0 || slot >= kPortraitSlotCount || body == nullptr || render == nullptr || looks == nullptr ||
        icons == nullptr)
        return;

    const FixedScreen fixed(DisplayMgr::Instance());
    // A smile with open eyes.
    if (face != nullptr)
    {
        std::vector<float>& weights = face->GetModel().Morph().weights;
        for (std::size_t target : {3u, 5u})
            if (target < weights.size())
                weights[target] = 0.5f;
    }
    if (!WaitForUsableDevice())
        return;
    DeviceRef device;
    if (!device)
        return;

    SetPortraitLight(*render);
    render->clearColor = 0x00FFFFFFu;
    render->BeginScene();
    const plat::Viewport saved = render->GetViewport();
    render->SetViewport({kPortraitInset, kPortraitInset, kPortraitSize, kPortraitSize, 0.0f, 1.0f});
    const plat::Matrix scaling = plat::ScalingMatrix(kModelScale, kModelScale, kModelScale);
    render->SetWorld(scaling);
    render->SetCamera(PortraitCamera());

    zr::AnimatedModel& bodyModel = body->GetModel();
    AnimationCommandBuffer& skeleton = bodyModel.Animation();
    // The body is its own skeleton's owner, never a follower.
    skeleton.Update(0.1f);
    const plat::Matrix head = plat::Transpose(skeleton.GetFrameMatrix("Vondri_Head"));
    ModelGeometry bodyGeometry(&bodyModel);
    DrawWithEffects(*render, bodyGeometry, scaling, looks->GetAnimatedEffects(kBodyAppearance));

    const auto* controller = FindComponent<ControllerLink>(owner, kDataController);
    const bool male = controller != nullptr && controller->IsMale();
    if (face != nullptr)
    {
        ModelGeometry faceGeometry(&face->GetModel());
        DrawWithEffects(*render, faceGeometry, head * scaling,
                        looks->GetMorphEffects(male ? kMaleFace : kFemaleFace));
    }

    TextMgr* texts = TextMgr::Instance();
    if (texts != nullptr)
    {
        const QF::String* name = owner->GetDataAs<QF::String>(kDataName);
        Text label(0, 1.0f, 1.0f, name != nullptr ? name->CStr() : "", 10,
                   male ? kMaleNameColour : kFemaleNameColour, 0.0f, 0.775f, 0, 1, kCentred,
                   Text::DefaultLayer());
        label.Submit();
    }
    plat::Surface* scene = SceneSurface(*device.Get(), *render);
    if (scene != nullptr)
    {
        const plat::Rect band{kPortraitInset, 47, kPortraitInset + kPortraitSize,
                              kPortraitInset + kPortraitSize};
        device->ColorFill(scene, &band, 0xFFFFFFFFu);
    }
    if (texts != nullptr)
        texts->DrawAllLayers();
    render->ComposeScene();
    device->EndScene();
    if (scene != nullptr)
    {
        CopyIntoSheet(*device.Get(), *scene, *icons, slot);
        scene->Release();
    }
    render->SetViewport(saved);
    plat::FilterTexture(icons, 0, plat::kImageDefault);
}

} // namespace zr
