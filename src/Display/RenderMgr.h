#pragma once
// Every 3D draw of a frame goes through here. The render manager owns the frame: three
// off-screen buffers (main, surface, reflection) that share one depth-stencil surface, the
// render-target stack, the composition effects that put the buffers on the screen, the optional
// full-screen filter, Present and the pending screenshot. It also binds effects, chooses their
// technique by the pixel-shader level, walks their passes (temporary targets, clears, full-screen
// passes, input textures), switches target and blend state by the technique's render-buffer
// class, and keeps the transforms and the shared effect parameters current.
//
// Drawing through an effect:
//     render->SetEffect(effect);
//     bool software = render->BeginEffect(nullptr, true);
//     while (render->NextPass()) { SetWorld; geometry Bind; SetEffectParameters; Draw; Unbind; }
//     render->EndEffect();
#include "Display/Camera.h"
#include "Display/DepthStencilSurfaceResource.h"
#include "Display/FXResource.h"
#include "Display/RenderableGeometry.h"
#include "Display/TextureResource.h"
#include "Display/VBResource.h"
#include "Foundation/Memory.h"
#include "Foundation/Singleton.h"
#include "Foundation/String.h"
#include "Platform/Graphics/GraphicsDevice.h"
#include "Platform/Image/ImageData.h"
#include "Platform/Math/Matrix.h"

#include <array>
#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <vector>

namespace zr
{

enum RenderBufferClass : RenderBufferId
{
    kBufferFixedFunction = 0,
    kBufferMain = 1,
    kBufferSurface = 2,
    kBufferSurfaceDecal = 3,
    kBufferSpecular = 4,
    kBufferShadow = 5,
    kBufferDiffuse = 6,
    kBufferAmbient = 7,
    kBufferAmbientDecal = 8,
    kBufferFog = 9,
    kBufferLerp = 10,
    kBufferReflection = 11,
    kBufferCount = 12,
};

// Bits of the render-pass flags handed to geometry Bind and Draw.
inline constexpr int kPassFlagShadow = 0x10;
inline constexpr int kPassFlagReflection = 0x20;
inline constexpr int kPassFlagFog = 0x40;
inline constexpr int kPassFlagQuad = 0x2;

// The shared parameters, looked up in the Standard effect.
enum SharedParameter
{
    kSharedEyePos,
    kSharedWorld,
    kSharedView,
    kSharedWorldView,
    kSharedWorldViewProjection,
    kSharedViewProjection,
    kSharedLightDirection,
    kSharedLightColor,
    kSharedAmbientLightColor,
    kSharedShadowAmount,
    kSharedFogDensity,
    kSharedFogStart,
    kSharedFogEnd,
    kSharedFogColor,
    kSharedSnowAmount,
    kSharedSnowDirection,
    kSharedMaterialAmbient,
    kSharedMaterialDiffuse,
    kSharedMaterialSpecular,
    kSharedMaterialEmissive,
    kSharedMaterialPower,
    kSharedScreenEdge,
    kSharedHalfAPixel,
    kSharedTime,
    kSharedFogShown,
    kSharedParameterCount,
};
extern const char* const kSharedParameterNames[kSharedParameterCount];

struct Material
{
    float ambient[4] = {0, 0, 0, 0};
    float diffuse[4] = {0, 0, 0, 0};
    float specular[4] = {0, 0, 0, 0};
    float emissive[4] = {0, 0, 0, 0};
    float power = 0.0f;
};

// The unit square with texture coordinates over the screen's part of a render buffer; the
// composition effects' vertex programs place it on the screen.
class ScreenAlignedQuad : public RenderableGeometry
{
public:
    static constexpr std::uint32_t kFvf = 0x102; // position and one texture coordinate
    static constexpr unsigned kStride = 20;

    void Build(unsigned screenWidth, unsigned screenHeight, unsigned targetWidth, unsigned targetHeight);
    void FillVertices(unsigned screenWidth, unsigned screenHeight, unsigned targetWidth,
                      unsigned targetHeight);
    void Release() { vertexBuffer_ = VBHandle(); }
    bool IsBuilt() const { return vertexBuffer_.Get() != nullptr; }

    void Bind(bool softwareProcessing, int passFlags) override;
    void Draw(float sinceLastStep, int passFlags) override;
    void Unbind() override {}

private:
    VBHandle vertexBuffer_;
};

// Saved render targets; the viewport and depth surface slots hold one value each, so nested
// pushes restore the targets level by level but the depth surface only once.
class RenderTargetStack
{
public:
    RenderTargetStack() = default;
    ~RenderTargetStack();
    RenderTargetStack(const RenderTargetStack&) = delete;
    RenderTargetStack& operator=(const RenderTargetStack&) = delete;

    plat::Result Push(const TextureRenderTargetHandle& target, const DepthStencilHandle* depth,
                      const plat::Viewport* viewport);
    // Any colour surface (the back buffer); without a viewport the whole surface.
    plat::Result Push(plat::Surface* surface, const DepthStencilHandle* depth,
                      const plat::Viewport* viewport);
    plat::Result Pop();
    std::size_t GetDepth() const { return saved_.size(); }
    void ReleaseAll();

private:
    std::vector<plat::Surface*> saved_;
    plat::Viewport savedViewport_;
    plat::Surface* savedDepth_ = nullptr;
    bool pushed_ = false;
};

// The level the device itself offers: the display manager's reading of the card, else (tools and
// tests without one) the effects' or the caps'.
int DeviceShaderLevel();

class RenderMgr : public QF::Singleton<RenderMgr>, public QF::PoolObject
{
public:
    static constexpr const char* kStandardFx = "Resources\\FX Files\\Standard.fxo";
    static constexpr const char* kStandardFilterFx = "Resources\\FX Files\\StandardFilter.fxo";
    static constexpr const char* kBlendFx = "Resources\\FX Files\\BlendSceneAndReflection.fxo";
    static constexpr const char* kShadowColorFx = "Resources\\FX Files\\DrawShadowColor.fxo";
    static constexpr const char* kFilterFolder = "Resources\\FX Files\\";

    RenderMgr();
    ~RenderMgr() override;
    RenderMgr(const RenderMgr&) = delete;
    RenderMgr& operator=(const RenderMgr&) = delete;

    std::uint32_t GetFrameCounter() const { return frameCounter_; }
    void SetFrameCounter(std::uint32_t frame) { frameCounter_ = frame; }

    // ---- the frame ----
    void CreateRenderTargets();
    // The frame's scene: cleared, then drawn by the passes and put on the target by
    // ComposeScene. Onto the screen, the scene draws straight onto the target current now where
    // the surface buffer's copy would be texel for texel (that target is the back buffer, no
    // filter runs and the depth surface covers it); a caller that reads the surface buffer
    // afterwards (the portraits) keeps the buffer.
    void BeginScene(bool ontoScreen = false);
    void BeginReflection();
    void EndReflection();
    // Where on the screen (pixels) the reflection can show, for the next reflection pass: the
    // pass clears and draws only the part of its buffer the blend reads there, and the blend
    // covers only that. An empty area leaves the blend out. Without one (ClearReflectionArea)
    // the whole screen is taken.
    void SetReflectionArea(const plat::Rect& area) { reflectionArea_ = area; }
    void ClearReflectionArea() { reflectionArea_.reset(); }
    const std::optional<plat::Rect>& GetReflectionArea() const { return reflectionArea_; }
    void ComposeScene();
    void EndFrame();
    void DrawFullScreen(const FXHandle& effect, const std::vector<EffectParameter>& parameters);
    void SetViewport(const plat::Viewport& viewport) { viewport_ = viewport; }
    const plat::Viewport& GetViewport() const { return viewport_; }
    void SetFilter(const FXHandle& effect, float seconds);
    void SetUntimedFilter(const FXHandle& effect);
    void AdvanceTime(float seconds);
    void RequestScreenShot(const std::string& fileName);
    // The display manager's reset broadcast, after every other manager.
    void OnLostDevice();
    void OnResetDevice();

    // ---- effects and passes ----
    void SetEffect(FXHandle effect);
    bool BeginEffect(unsigned* passCount, bool setRenderMode);
    bool NextPass();
    void EndEffect();
    void SetRenderMode(RenderBufferId mode);
    void SetCamera(const Camera& camera);
    void SetWorld(const plat::Matrix& world);
    void SetMaterial(const Material& material);
    void SetEffectParameters(const std::vector<EffectParameter>& parameters);
    void SetSharedParameter(int index, const EffectParameter& parameter);
    void LookUpSharedParameters();
    void SetScreenEdge();
    void SendTransformParameters();
    // Techniques are chosen for this level; one above what the device offers is refused, so 0
    // (fixed function) is always taken.
    void SetPixelShaderLevel(int level);

    // ---- settings (the console commands change them) ----
    bool GetShadows() const { return shadows_; }
    bool GetReflections() const { return reflections_; }
    bool GetFog() const { return fog_; }
    void SetShadows(bool on) { shadows_ = on; }
    void SetReflections(bool on) { reflections_ = on; }
    // The fog class is left out while the fog is off; passes that draw their fog themselves
    // read the setting from the shared parameters.
    void SetFog(bool on);
    int GetPixelShaderLevel() const { return pixelShaderLevel_; }

    // ---- state readers ----
    bool IsReflectionPass() const { return reflectionPass_; }
    bool IsReflectionTarget() const { return reflectionTarget_; }
    RenderBufferId GetRenderMode() const { return renderMode_; }
    int GetRenderPassFlags() const { return passFlags_; }
    const TextureRenderTargetHandle& GetRenderBuffer(RenderBufferId id) const { return buffers_[id]; }
    const TextureRenderTargetHandle& GetTempTarget(int index) const { return tempTargets_[index]; }
    const DepthStencilHandle& GetDepthSurface() const { return depth_; }
    const FXHandle& GetStandardEffect() const { return standard_; }
    const FXHandle& GetFilter() const { return filter_; }
    bool IsFilterTimed() const { return filterTimed_; }
    float GetFilterDuration() const { return filterDuration_; }
    float GetTimeAccumulator() const { return timeAccumulator_; }
    // The pulse the filter gets at the end of this frame: 1 untimed, else up and down once.
    float GetTimePulse() const;
    bool IsScreenShotPending() const { return screenShotPending_; }
    const std::string& GetScreenShotName() const { return screenShotName_; }
    // The eye of the camera last set.
    const plat::Vec3& GetEyePosition() const { return eye_; }
    const plat::Matrix& GetView() const { return view_; }
    const plat::Matrix& GetWorld() const { return world_; }
    const plat::Matrix& GetWorldView() const { return worldView_; }
    const plat::Matrix& GetViewProjection() const { return viewProjection_; }
    const plat::Matrix& GetWorldViewProjection() const { return worldViewProjection_; }
    RenderTargetStack& GetTargetStack() { return stack_; }
    const ScreenAlignedQuad& GetQuad() const { return quad_; }
    std::uint32_t clearColor = 0xFFFFFFFFu; // the game sets it; the scene clears with it
    plat::Vec3 sceneLightDirection;         // for the shadow bounds of the debug drawing

    // The screen size the buffers follow: 800 x 600 while the display is fixed at that size,
    // else the back buffer's.
    static void GetScreenSize(unsigned* width, unsigned* height);

    // ---- console commands ----
    static void CmdSetFilter(const std::list<QF::String>& args);
    static void CmdSetShadows(const std::list<QF::String>& args);
    static void CmdSetSpecular(const std::list<QF::String>& args);
    static void CmdSetReflections(const std::list<QF::String>& args);
    static void CmdSaveScreenShot(const std::list<QF::String>& args);
    static void CmdSetFog(const std::list<QF::String>& args);

    // Writes the pending screenshot now (EndFrame calls it after Present). False when nothing
    // was written.
    bool SaveScreenShot();
    // The file format of a screenshot name: by its last three letters, DDS for anything else.
    static plat::ImageFileFormat ScreenShotFormat(const std::string& name);
    // "VQScreen<n>.jpg" for the first n from *counter on whose file does not exist yet; the
    // counter moves past it, so the screenshot key never writes over an earlier picture.
    static std::string NextScreenShotName(int* counter);
    // The window whose client area a windowed screenshot crops to, when there is no display
    // manager to ask (tools and tests).
    plat::WindowHandle screenShotWindow = plat::WindowHandle::None;

private:
    plat::Effect* CurrentEffect() const;
    FXTechnique* TechniqueFor(const FXResource* effect, int level) const;
    plat::Result PushTarget(const TextureRenderTargetHandle& target);
    // Where the scene's surface passes draw: the surface buffer, or the screen when the scene
    // draws straight onto it.
    plat::Result PushSceneTarget();
    bool CanDrawOntoScreen(plat::Surface* target) const;
    void ReleaseScreenTarget();
    TextureRenderTargetHandle MakeTarget() const;
    void EnsureTempTarget(int index);
    void ClearTarget(const TextureRenderTargetHandle& target, std::uint32_t color);
    void SendShared(int index, const void* value, std::uint32_t bytes);
    void SendMatrix(int index, const plat::Matrix& m) { SendShared(index, &m, sizeof m); }
    void UseSecondProjection(bool on);
    const plat::Matrix& ProjectionInUse() const { return secondInUse_ ? secondProjection_ : projection_; }
    void CommitIfInPass();
    void SendFogShown();

    std::string screenShotName_;
    // The reflection buffer's texels the blend reads over the reflection area: the area halved,
    // with one more texel around for the filter.
    plat::Rect ReflectionTexels() const;
    void KeepToReflectionArea();

    std::optional<plat::Rect> reflectionArea_;
    bool screenShotPending_ = false;

    FXHandle effect_;    // current effect
    FXHandle interface_; // the effect whose interface is held
    FXTechnique* technique_ = nullptr;
    unsigned passCount_ = 0;
    unsigned passIndex_ = 0;
    bool passOpen_ = false;
    RenderBufferId renderMode_ = kRenderBufferNone;
    bool tempPushed_ = false;
    bool software_ = false;
    int passFlags_ = 0;

    bool shadows_ = true;
    bool reflections_ = true;
    bool fog_ = true;

    ScreenAlignedQuad quad_;
    std::array<TextureRenderTargetHandle, kBufferCount> buffers_;
    std::array<TextureRenderTargetHandle, 2> tempTargets_;
    DepthStencilHandle depth_;
    RenderTargetStack stack_;

    FXHandle standard_;
    FXHandle standardFilter_;
    FXHandle blendReflection_;
    FXHandle shadowColor_;
    FXHandle filter_;

    plat::Viewport viewport_;
    plat::Surface* screenTarget_ = nullptr; // held while the scene draws straight onto it
    bool composing_ = false;                // from BeginScene to ComposeScene
    bool reflectionPass_ = false;
    bool reflectionTarget_ = false;
    int pixelShaderLevel_ = 0;

    float filterElapsed_ = 0.0f;
    float filterDuration_ = 0.0f;
    bool filterTimed_ = false;
    float timeAccumulator_ = 0.0f;

    plat::Matrix projection_;
    plat::Matrix secondProjection_;
    plat::Matrix view_;
    plat::Matrix world_;
    plat::Matrix worldView_;
    plat::Matrix worldViewProjection_;
    plat::Matrix viewProjection_;
    bool secondInUse_ = false;
    plat::Vec3 eye_;
    plat::Vec3 viewDirection_;
    std::array<int, kSharedParameterCount> shared_{};
    Material material_;
    bool materialSent_ = false;
    std::uint32_t frameCounter_ = 0;
};

} // namespace zr
