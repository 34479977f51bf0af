#pragma once
// A small fixed scene driven through the whole frame the way the game manager drives it: a
// translucent ground, three boxes with their shadow volumes, one sun, fog, the reflection pass.
// The render managers must exist and the effects be reachable under "Resources\\FX Files\\".
#include "Display/Camera.h"
#include "Display/FXResourceMgr.h"
#include "Display/IBResourceMgr.h"
#include "Display/RenderMgr.h"
#include "Display/SceneMgr.h"
#include "Display/SurfaceResourceMgr.h"
#include "Display/TextureResourceMgr.h"
#include "Display/VBRenderableGeometry.h"
#include "Display/VBResourceMgr.h"
#include "Platform/Graphics/VertexFormat.h"
#include "Platform/Math/Vector.h"

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace zr::test
{

struct SceneVertex
{
    plat::Vec3 position;
    plat::Vec3 normal;
};

// The managers a frame needs, on the published device, in the order the game makes them.
inline void StartRenderManagers()
{
    IBResourceMgr::AddRef();
    TextureResourceMgr::AddRef();
    SurfaceResourceMgr::AddRef();
    VBResourceMgr::AddRef();
    FXResourceMgr::AddRef();
    RenderMgr::AddRef();
    SceneMgr::AddRef();
}

inline void StopRenderManagers()
{
    SceneMgr::Release();
    RenderMgr::Release();
    FXResourceMgr::Release();
    VBResourceMgr::Release();
    SurfaceResourceMgr::Release();
    TextureResourceMgr::Release();
    IBResourceMgr::Release();
}

// The game folder's compiled effects under "Resources/FX Files" of the working folder.
inline void CopyEffects(const std::string& gameDir)
{
    std::filesystem::create_directories("Resources/FX Files");
    for (const auto& entry : std::filesystem::directory_iterator(gameDir + "/Resources/FX Files"))
        std::filesystem::copy_file(entry.path(), "Resources/FX Files" / entry.path().filename(),
                                   std::filesystem::copy_options::overwrite_existing);
}

// One draw as the frame made it: which mesh, in which render mode and pass, onto which target.
struct DrawRecord
{
    int mesh;
    int passFlags;
    RenderBufferId mode;
    bool reflection;   // the reflection pass
    std::size_t depth; // pushed render targets
    bool operator==(const DrawRecord&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const DrawRecord& r)
{
    return out << "{mesh " << r.mesh << " flags " << std::hex << r.passFlags << std::dec << " mode "
               << static_cast<int>(r.mode) << (r.reflection ? " reflected" : "") << " depth " << r.depth
               << "}";
}

class SceneMesh : public VBRenderableGeometry
{
public:
    void Draw(float sinceLastStep, int passFlags) override
    {
        VBRenderableGeometry::Draw(sinceLastStep, passFlags);
        if (log != nullptr)
        {
            RenderMgr* render = RenderMgr::Instance();
            log->push_back({id, passFlags, render->GetRenderMode(), render->IsReflectionPass(),
                            render->GetTargetStack().GetDepth()});
        }
    }
    int id = 0;
    std::vector<DrawRecord>* log = nullptr;

    explicit SceneMesh(const std::vector<SceneVertex>& vertices)
    {
        CreateVertexBuffer(plat::PrimitiveType::TriangleList, static_cast<unsigned>(vertices.size()),
                           sizeof(SceneVertex), plat::kFvfXyz | plat::kFvfNormal);
        if (VBResource* vb = vertexBuffer_.Get())
        {
            std::memcpy(vb->Lock(0, -1, 0), vertices.data(), vertices.size() * sizeof(SceneVertex));
            vb->Unlock();
        }
    }
};

// Front faces turn clockwise on the screen: the cross product of a triangle's edges points out.
inline void AddTriangle(std::vector<SceneVertex>* out, plat::Vec3 a, plat::Vec3 b, plat::Vec3 c,
                        plat::Vec3 outward)
{
    const plat::Vec3 n = plat::Cross(b - a, c - a);
    if (plat::Dot(n, outward) < 0.0f)
        std::swap(b, c);
    const plat::Vec3 unit = plat::Normalize(outward);
    out->insert(out->end(), {{a, unit}, {b, unit}, {c, unit}});
}

inline void AddQuad(std::vector<SceneVertex>* out, plat::Vec3 a, plat::Vec3 b, plat::Vec3 c, plat::Vec3 d,
                    plat::Vec3 outward)
{
    AddTriangle(out, a, b, c, outward);
    AddTriangle(out, a, c, d, outward);
}

struct Box
{
    plat::Vec3 min, max;
    float colour[4];

    // Corner i: bit 0 x, bit 1 y, bit 2 z.
    plat::Vec3 Corner(int i) const
    {
        return {(i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z};
    }
    // Faces as four corners in order around the face, with their normals.
    static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                         {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
    static plat::Vec3 FaceNormal(int f)
    {
        static const plat::Vec3 n[6] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
        return n[f];
    }

    std::vector<SceneVertex> Mesh() const
    {
        std::vector<SceneVertex> v;
        for (int f = 0; f < 6; ++f)
            AddQuad(&v, Corner(kFaces[f][0]), Corner(kFaces[f][1]), Corner(kFaces[f][2]),
                    Corner(kFaces[f][3]), FaceNormal(f));
        return v;
    }

    // The volume the box shades under a sun shining along `light`: the sides swept from its
    // silhouette edges and the far cap. The near cap would lie on the box itself; the count
    // along a ray does not need it while the eye is outside the volume.
    std::vector<SceneVertex> ShadowVolume(plat::Vec3 light, float length) const
    {
        std::vector<SceneVertex> v;
        const plat::Vec3 sweep = plat::Normalize(light) * length;
        const plat::Vec3 centre = (min + max) * 0.5f;
        bool lit[6];
        for (int f = 0; f < 6; ++f)
            lit[f] = plat::Dot(FaceNormal(f), light) < 0.0f;
        for (int f = 0; f < 6; ++f)
        {
            if (lit[f])
                continue;
            AddQuad(&v, Corner(kFaces[f][0]) + sweep, Corner(kFaces[f][1]) + sweep,
                    Corner(kFaces[f][2]) + sweep, Corner(kFaces[f][3]) + sweep, FaceNormal(f));
            for (int e = 0; e < 4; ++e)
            {
                const int a = kFaces[f][e], b = kFaces[f][(e + 1) % 4];
                // The face on the other side of this edge.
                for (int g = 0; g < 6; ++g)
                {
                    if (g == f || !lit[g])
                        continue;
                    int shared = 0;
                    for (int k = 0; k < 4; ++k)
                        shared += kFaces[g][k] == a || kFaces[g][k] == b;
                    if (shared != 2)
                        continue;
                    const plat::Vec3 p = Corner(a), q = Corner(b);
                    const plat::Vec3 mid = (p + q) * 0.5f + sweep * 0.5f;
                    AddQuad(&v, p, q, q + sweep, p + sweep, mid - centre - sweep * 0.5f);
                }
            }
        }
        // Swept already: with no normal the effect stretches no vertex of it any further.
        for (SceneVertex& corner : v)
            corner.normal = {0.0f, 0.0f, 0.0f};
        return v;
    }
};

// The weather's shared values for a frame.
struct SceneLight
{
    plat::Vec3 direction; // normalised when set
    float colour[4];
    float ambient[4];
    float shadow;
    float fogStart, fogEnd, fogDensity;
    float fogColour[4];
};

inline void SetSceneLight(const SceneLight& l)
{
    RenderMgr* render = RenderMgr::Instance();
    const plat::Vec3 light = plat::Normalize(l.direction);
    render->SetSharedParameter(kSharedLightDirection, EffectParameter("", &light, 12));
    render->SetSharedParameter(kSharedLightColor, EffectParameter("", l.colour, 16));
    render->SetSharedParameter(kSharedAmbientLightColor, EffectParameter("", l.ambient, 16));
    render->SetSharedParameter(kSharedShadowAmount, EffectParameter("", &l.shadow, 4));
    render->SetSharedParameter(kSharedFogStart, EffectParameter("", &l.fogStart, 4));
    render->SetSharedParameter(kSharedFogEnd, EffectParameter("", &l.fogEnd, 4));
    render->SetSharedParameter(kSharedFogDensity, EffectParameter("", &l.fogDensity, 4));
    render->SetSharedParameter(kSharedFogColor, EffectParameter("", l.fogColour, 16));
}

// Which parts of the composition run.
struct SceneFeatures
{
    bool shadows = true;
    bool reflections = true;
    bool fog = true;
    bool filter = true;
    bool ontoScreen = false; // the scene straight onto the screen, as the game draws it
};

class FixedScene
{
public:
    static constexpr const char* kFog = "Resources\\FX Files\\Fog.fxo";
    static constexpr const char* kShadowVolume = "Resources\\FX Files\\ShadowVolume.fxo";
    static constexpr const char* kCircle = "Resources\\FX Files\\CircleTransition.fxo";

    FixedScene() : FixedScene(3) {}
    // `boxes` boxes in rows; the first three are the fixed scene's.
    explicit FixedScene(int boxes)
    {
        FXResourceMgr* effects = FXResourceMgr::Instance();
        standard_ = RenderMgr::Instance()->GetStandardEffect();
        fog_ = effects->LoadFX(kFog);
        shadow_ = effects->LoadFX(kShadowVolume);
        circle_ = effects->LoadFX(kCircle);
        const std::vector<SceneVertex> ground = []
        {
            std::vector<SceneVertex> v;
            AddQuad(&v, {-20, 0, -20}, {20, 0, -20}, {20, 0, 30}, {-20, 0, 30}, {0, 1, 0});
            return v;
        }();
        ground_ = std::make_unique<SceneMesh>(ground);
        const Box fixed[3] = {{{-4.5f, 0, 1}, {-2.5f, 2.5f, 3}, {0.9f, 0.2f, 0.2f, 1}},
                              {{-0.75f, 0, 4}, {0.75f, 4, 5.5f}, {0.2f, 0.8f, 0.3f, 1}},
                              {{2.5f, 0, 0}, {4.5f, 1.5f, 2}, {0.25f, 0.35f, 0.95f, 1}}};
        for (int i = 0; i < boxes; ++i)
        {
            Box b = fixed[i % 3];
            if (i >= 3)
            {
                const float dx = static_cast<float>((i / 3) % 20) * 0.4f - 4.0f;
                const float dz = static_cast<float>((i / 3) / 20) * 0.4f;
                b.min = b.min + plat::Vec3{dx, 0, dz};
                b.max = b.max + plat::Vec3{dx, 0, dz};
            }
            boxes_.push_back(b);
        }
        for (const Box& b : boxes_)
        {
            boxMeshes_.push_back(std::make_unique<SceneMesh>(b.Mesh()));
            volumes_.push_back(std::make_unique<SceneMesh>(b.ShadowVolume(kLight, 30.0f)));
        }
        for (const Box& b : boxes_)
            boxParameters_.push_back({EffectParameter("materialDiffuse", b.colour, 16)});
        groundParameters_ = {EffectParameter("materialDiffuse", kGroundColour, 16)};
        camera_.SetPosition({0, 7, -11});
        camera_.SetLookAt({0, 0.5f, 3});
        camera_.Update();
    }

    // Every later draw of the scene's meshes is added to *log; the ground is mesh 0, box i mesh
    // 1 + 2i and its shadow volume 2 + 2i.
    void Record(std::vector<DrawRecord>* log)
    {
        ground_->log = log;
        for (std::size_t i = 0; i < boxes_.size(); ++i)
        {
            boxMeshes_[i]->id = static_cast<int>(1 + 2 * i);
            volumes_[i]->id = static_cast<int>(2 + 2 * i);
            boxMeshes_[i]->log = log;
            volumes_[i]->log = log;
        }
    }

    // One frame in the game manager's order, screen size w x h; the 2D overlay, when given, is
    // drawn over the composed scene before the frame ends.
    void Frame(unsigned w, unsigned h, const SceneFeatures& features,
               const std::function<void()>& overlay = {})
    {
        RenderMgr* render = RenderMgr::Instance();
        SceneMgr* scene = SceneMgr::Instance();
        render->SetShadows(features.shadows);
        render->SetReflections(features.reflections);
        render->SetFog(features.fog);
        render->SetUntimedFilter(features.filter ? circle_ : FXHandle());
        render->clearColor = 0xFF9DB4CCu;
        SetLighting();
        const plat::Viewport screen{0, 0, w, h, 0.0f, 1.0f};
        const plat::Matrix identity;
        render->SetCamera(camera_);
        render->BeginScene(features.ontoScreen);
        if (features.reflections)
        {
            render->SetViewport({0, 0, w / 2, h / 2, 0.0f, 1.0f});
            camera_.UpdateReflected({0, 0, 0}, {0, 1, 0});
            render->BeginReflection();
            render->SetCamera(camera_);
            render->BeginScene();
            for (std::size_t i = 0; i < boxes_.size(); ++i)
                scene->Submit(boxMeshes_[i].get(), identity, {standard_}, &boxParameters_[i]);
            scene->Render(0.0f);
            scene->Clear();
            render->SetViewport(screen);
            render->ComposeScene();
            render->EndReflection();
        }
        camera_.Update();
        render->SetCamera(camera_);
        render->SetViewport(screen);
        scene->Submit(ground_.get(), identity, {standard_, fog_}, &groundParameters_);
        for (std::size_t i = 0; i < boxes_.size(); ++i)
        {
            scene->Submit(boxMeshes_[i].get(), identity, {standard_, fog_}, &boxParameters_[i]);
            scene->Submit(volumes_[i].get(), identity, {shadow_}, nullptr);
        }
        scene->Render(0.0f);
        scene->Clear();
        render->SetViewport(screen);
        render->ComposeScene();
        if (overlay)
            overlay();
        render->EndFrame();
    }

    static constexpr plat::Vec3 kLight{-0.6f, -1.0f, 0.45f};
    static constexpr float kGroundColour[4] = {0.92f, 0.94f, 0.98f, 0.7f};

private:
    void SetLighting()
    {
        SetSceneLight({kLight,
                       {0.8f, 0.8f, 0.75f, 1},
                       {0.35f, 0.35f, 0.4f, 1},
                       0.45f,
                       6.0f,
                       26.0f,
                       1.0f,
                       {0.85f, 0.88f, 0.95f, 1}});
    }

    Camera camera_;
    FXHandle standard_, fog_, shadow_, circle_;
    std::unique_ptr<SceneMesh> ground_;
    std::vector<Box> boxes_;
    std::vector<std::unique_ptr<SceneMesh>> boxMeshes_;
    std::vector<std::unique_ptr<SceneMesh>> volumes_;
    std::vector<std::vector<EffectParameter>> boxParameters_;
    std::vector<EffectParameter> groundParameters_;
};

} // namespace zr::test
