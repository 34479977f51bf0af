/*
 * Drawing first writes an instance's pose, under the render manager's world matrix, into the frame
 * tree that instances of one file share, then has the containers draw before another instance
 * poses that tree. A container works subset by subset: bind material and textures, send effect
 * parameters, draw, clear the texture stages. Skinned containers also rebuild a bone palette for
 * each subset, while a morphing model blends its vertices first and draws just its first
 * container. The caller must have an effect pass open, except for the debug box, which runs its
 * own effect.
 */
#include "Models/ModelDraw.h"

#include "Display/DisplayDevice.h"
#include "Display/FXResourceMgr.h"
#include "Display/RenderMgr.h"
#include "Models/ModelSkeleton.h"
#include "Models/MorphModel.h"
#include "Platform/Graphics/VertexFormat.h"

#include <cstring>

namespace zr
{

namespace
{

// The destination keeps its colours as arrays, so each is copied as raw bytes, as many as the
// array holds; both sides must store the components in the same order and format.
Material ToRenderMaterial(const plat::Material& m)
{
    Material out;
    std::memcpy(out.ambient, &m.ambient, sizeof out.ambient);
    std::memcpy(out.diffuse, &m.diffuse, sizeof out.diffuse);
    std::memcpy(out.specular, &m.specular, sizeof out.specular);
    std::memcpy(out.emissive, &m.emissive, sizeof out.emissive);
    out.power = m.power;
    return out;
}

// Material and textures of one material slot, before its subset draws.
void BindMaterial(const MeshContainer& c, const ModelDrawArgs& args, std::uint32_t material, int passFlags,
                  plat::GraphicsDevice* device)
{
    if (material >= c.materials.size())
        return;
    if ((passFlags & kPassKeepMaterial) == 0)
    {
        if (RenderMgr* render = RenderMgr::Instance())
            render->SetMaterial(ToRenderMaterial(c.materials[material].material));
        // Override textures form one list for the whole model, while material counts within this
        // container. With containers of 3 and 2 materials, textureBase is 3 for the second, whose
        // material 1 therefore reads slot 4. A missing or empty override falls back to the texture
        // named in the file.
        const std::size_t slot = args.textureBase + material;
        plat::BaseTexture* texture = nullptr;
        if (args.textures != nullptr && slot < args.textures->size() &&
            (*args.textures)[slot].Get() != nullptr)
            texture = (*args.textures)[slot]->GetTexture();
        else if (material < c.firstTextures.size() && c.firstTextures[material].Get() != nullptr)
            texture = c.firstTextures[material]->GetTexture();
        if (texture != nullptr && device != nullptr)
            device->SetTexture(0, texture);
    }
    if ((passFlags & kPassKeepSecondTexture) == 0 && material < c.secondTextures.size() &&
        c.secondTextures[material].Get() != nullptr && device != nullptr)
        device->SetTexture(1, c.secondTextures[material]->GetTexture());
}

// BindMaterial sets a stage only when it has a texture for it, so without this step a subset
// lacking one would draw with its predecessor's. Stages that belong to the pass stay bound, by the
// same flags BindMaterial tests.
void ClearStages(int passFlags, plat::GraphicsDevice* device)
{
    if (device == nullptr)
        return;
    if ((passFlags & kPassKeepMaterial) == 0)
        device->SetTexture(0, nullptr);
    if ((passFlags & kPassKeepSecondTexture) == 0)
        device->SetTexture(1, nullptr);
}

// By name to the current effect, which skips the names it lacks; the render manager commits
// when anything changed (material and world changes commit on their own).
void Send(const std::vector<EffectParameter>& parameters)
{
    if (RenderMgr* render = RenderMgr::Instance())
        render->SetEffectParameters(parameters);
}

} // namespace

void HierarchicalMeshContainer::Render(const ModelDrawArgs& args, int passFlags)
{
    DeviceRef device;
    plat::Mesh* drawn =
        args.morph != nullptr && args.morph->GetOutputMesh() ? args.morph->GetOutputMesh().get() : mesh.get();
    if (drawn == nullptr)
        return;
    // Named once: the names outgrow a string's own room, and models draw by the hundred a frame.
    static std::vector<EffectParameter> parameters = {EffectParameter("g_slopedScaleDepthBias", nullptr, -1)};
    // The static list serves one container after another and holds only an address, so it must
    // point at this container's value before Send.
    parameters[0].value = &depthBias;
    for (std::uint32_t i = 0; i < materials.size(); ++i)
    {
        BindMaterial(*this, args, i, passFlags, device.Get());
        Send(parameters);
        drawn->DrawSubset(i);
        ClearStages(passFlags, device.Get());
    }
}

void SkinnedMeshContainer::Render(const ModelDrawArgs& args, int passFlags)
{
    DeviceRef device;
    if (!mesh)
        return;
    const int influences = static_cast<int>(maxInfluences) - 1;
    for (std::uint32_t g = 0; g < boneCombinations.size(); ++g)
    {
        // Groups share one palette buffer, and the same slot can mean a different bone in each, so
        // the palette has to be rebuilt before Send.
        ComputePalette(g);
        static std::vector<EffectParameter> parameters = {
            EffectParameter("worldMatrixArray", nullptr, 0), EffectParameter("CurNumBones", nullptr, -1),
            EffectParameter("g_slopedScaleDepthBias", nullptr, -1)};
        parameters[0].value = palette.data();
        // Only the slots a group can use are sent: a skin of 60 bones has 60 palette entries but
        // sends 26, a skin of 10 sends 10.
        parameters[0].byteCount =
            static_cast<int>(std::min<std::size_t>(paletteSize, palette.size()) * sizeof(plat::Matrix));
        parameters[1].value = &influences;
        parameters[2].value = &depthBias;
        // Subsets of the blended mesh are numbered by bone group, not by material: g picks the
        // subset and attribId the material, which several groups may share.
        BindMaterial(*this, args, boneCombinations[g].attribId, passFlags, device.Get());
        Send(parameters);
        mesh->DrawSubset(g);
        ClearStages(passFlags, device.Get());
    }
}

// On return textureBase has moved past the materials of the containers drawn, so args can't be
// reused for another draw without setting it back.
void DrawModel(ModelDrawArgs& args, ModelResource& resource, int passFlags)
{
    if (args.morph != nullptr)
    {
        DrawMorphModel(args, resource, passFlags);
        return;
    }
    if (resource.GetRoot() == nullptr)
        return;
    RenderMgr* render = RenderMgr::Instance();
    const plat::Matrix world = render != nullptr ? render->GetWorld() : plat::Matrix();
    // A skeleton with a tree of its own lends its pose to the shared tree; otherwise the file's
    // own transformations are combined. This is repeated for each draw because the previous
    // instance left its pose there.
    if (args.skeleton != nullptr && args.skeleton->GetOwnRoot() != nullptr)
        ModelSkeleton::CopyPoseTo(args.skeleton->GetOwnRoot(), resource.GetRoot(), world);
    else
        UpdateFrameMatrices(resource.GetRoot(), &world);
    for (MeshContainer* c : resource.GetContainers())
    {
        c->Render(args, passFlags);
        args.textureBase += static_cast<unsigned>(c->materials.size());
    }
}

void DrawMorphModel(ModelDrawArgs& args, ModelResource& resource, int passFlags)
{
    if (resource.GetRoot() == nullptr || resource.GetContainers().empty())
        return;
    RenderMgr* render = RenderMgr::Instance();
    const plat::Matrix world = render != nullptr ? render->GetWorld() : plat::Matrix();
    UpdateFrameMatrices(resource.GetRoot(), &world);
    // Blending has to precede Render, which picks the morph's output mesh over the container's
    // own.
    if (args.morph != nullptr)
        args.morph->Blend(resource.GetPositions(), resource.GetNormals());
    resource.GetContainers().front()->Render(args, passFlags);
}

void DrawDebugBox(float width, float height, float depth)
{
    struct LineVertex
    {
        float x, y, z;
        std::uint32_t colour;
    };
    static constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
    static constexpr float h = 0.5f;
    // The bottom face, one upright, the top face, the other three uprights.
    static constexpr LineVertex kLines[24] = {
        {-h, -h, -h, kWhite}, {h, -h, -h, kWhite}, {h, -h, -h, kWhite}, {h, -h, h, kWhite},
        {h, -h, h, kWhite},   {-h, -h, h, kWhite}, {-h, -h, h, kWhite}, {-h, -h, -h, kWhite},
        {-h, -h, -h, kWhite}, {-h, h, -h, kWhite}, {-h, h, -h, kWhite}, {h, h, -h, kWhite},
        {h, h, -h, kWhite},   {h, h, h, kWhite},   {h, h, h, kWhite},   {-h, h, h, kWhite},
        {-h, h, h, kWhite},   {-h, h, -h, kWhite}, {h, -h, -h, kWhite}, {h, h, -h, kWhite},
        {h, -h, h, kWhite},   {h, h, h, kWhite},   {-h, -h, h, kWhite}, {-h, h, h, kWhite}};
    RenderMgr* render = RenderMgr::Instance();
    FXResourceMgr* effects = FXResourceMgr::Instance();
    DeviceRef device;
    if (render == nullptr || effects == nullptr || !device)
        return;
    const plat::Matrix world = render->GetWorld();
    // The unit box is scaled before the world matrix places it: a width of 4 turns x = -0.5 and
    // 0.5 into -2 and 2. The saved world is put back at the end, or later draws would inherit the
    // scale.
    render->SetWorld(plat::ScalingMatrix(width, height, depth) * world);
    render->SetEffect(effects->LoadFX("Resources\\FX Files\\SimpleNoLightFFP.fxo"));
    render->BeginEffect(nullptr, true);
    while (render->NextPass())
    {
        device->SetFVF(plat::kFvfXyz | plat::kFvfDiffuse);
        // Twelve lines of two vertices each use exactly the 24 entries, which are passed straight
        // from the array.
        device->DrawPrimitiveUP(plat::PrimitiveType::LineList, 12, kLines, sizeof(LineVertex));
    }
    // Ending the effect also switches software vertex processing back off when it was on.
    render->EndEffect();
    render->SetWorld(world);
}

} // namespace zr
