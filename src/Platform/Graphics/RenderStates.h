/*
 * Defines the numbers by which states and their values travel as plain 32-bit words, together with
 * the limits and counts that bound them. A state number picks what is set, and one of the value
 * constants, a mask, a colour or a float's bits says to what. The default functions declared at
 * the end tie the two together by mapping a state number to its starting value. Nothing in the
 * type system links a state to its group of values, so the caller has to pick the matching one.
 */
#pragma once
// Render, sampler and texture stage state numbers with their values, and the defaults a device starts with
// and returns to after every reset. Float-valued states carry the float's bit pattern.
#include <cstdint>

namespace plat
{

// The numbers are explicit and have gaps, so inserting a name does not shift the others. A state
// without its own case in DefaultRenderState starts at 0.
enum class RenderState : std::uint32_t
{
    // Takes a kZBuffer value, not just on or off.
    ZEnable = 7,
    FillMode = 8,
    ShadeMode = 9,
    ZWriteEnable = 14,
    AlphaTestEnable = 15,
    LastPixel = 16,
    SrcBlend = 19,
    DestBlend = 20,
    CullMode = 22,
    ZFunc = 23,
    AlphaRef = 24,
    AlphaFunc = 25,
    DitherEnable = 26,
    AlphaBlendEnable = 27,
    FogEnable = 28,
    SpecularEnable = 29,
    FogColor = 34,
    FogTableMode = 35,
    FogStart = 36,
    // Carries float bits: its default is FloatBits(1.0f), while FogStart begins at 0.
    FogEnd = 37,
    FogDensity = 38,
    RangeFogEnable = 48,
    StencilEnable = 52,
    StencilFail = 53,
    StencilZFail = 54,
    StencilPass = 55,
    StencilFunc = 56,
    StencilRef = 57,
    // Both stencil masks start with all bits set, so they hide nothing.
    StencilMask = 58,
    StencilWriteMask = 59,
    TextureFactor = 60,
    Wrap0 = 128,
    Clipping = 136,
    Lighting = 137,
    Ambient = 139,
    FogVertexMode = 140,
    ColorVertex = 141,
    LocalViewer = 142,
    NormalizeNormals = 143,
    // The four material sources start differently: diffuse at colour 1, specular at colour 2,
    // ambient and emissive at the material.
    DiffuseMaterialSource = 145,
    SpecularMaterialSource = 146,
    AmbientMaterialSource = 147,
    EmissiveMaterialSource = 148,
    VertexBlend = 151,
    ClipPlaneEnable = 152,
    PointSize = 154,
    PointSizeMin = 155,
    PointSpriteEnable = 156,
    PointScaleEnable = 157,
    PointScaleA = 158,
    PointScaleB = 159,
    PointScaleC = 160,
    MultiSampleAntialias = 161,
    MultiSampleMask = 162,
    // Starts at 64.0f, whereas PointSize and PointSizeMin start at 1.0f.
    PointSizeMax = 166,
    IndexedVertexBlendEnable = 167,
    // A bit mask rather than a switch; it starts at 0xF, with its four low bits set.
    ColorWriteEnable = 168,
    TweenFactor = 170,
    BlendOp = 171,
    ScissorTestEnable = 174,
    SlopeScaleDepthBias = 175,
    AntialiasedLineEnable = 176,
    TwoSidedStencilMode = 185,
    // The four Ccw states start with the same values as their plain counterparts: keep for the
    // operations and always for the comparison.
    CcwStencilFail = 186,
    CcwStencilZFail = 187,
    CcwStencilPass = 188,
    CcwStencilFunc = 189,
    BlendFactor = 193,
    SrgbWriteEnable = 194,
    DepthBias = 195,
    SeparateAlphaBlendEnable = 206,
    SrcBlendAlpha = 207,
    DestBlendAlpha = 208,
    BlendOpAlpha = 209,
};
// The highest number above is 209, so an array of this length can be indexed by any of them
// directly.
inline constexpr std::uint32_t kRenderStateLimit = 256; // state numbers are below this

// Numbering starts at 1, so slot 0 of an array indexed by these numbers belongs to no state.
enum class SamplerState : std::uint32_t
{
    AddressU = 1,
    AddressV = 2,
    AddressW = 3,
    BorderColor = 4,
    MagFilter = 5,
    MinFilter = 6,
    // Starts at 0, which is kFilterNone, while MagFilter and MinFilter start at kFilterPoint.
    MipFilter = 7,
    MipMapLodBias = 8,
    MaxMipLevel = 9,
    MaxAnisotropy = 10,
    SrgbTexture = 11,
};
// An exclusive bound. Numbers 12 and 13 lie below it without a name here, and DefaultSamplerState
// gives 0 for them.
inline constexpr std::uint32_t kSamplerStateLimit = 14;
inline constexpr std::uint32_t kSamplerCount = 16;

// How a texture stage combines its arguments into the colour and alpha it hands on.
enum class TextureStageState : std::uint32_t
{
    ColorOp = 1,
    ColorArg1 = 2,
    ColorArg2 = 3,
    AlphaOp = 4,
    AlphaArg1 = 5,
    AlphaArg2 = 6,
};
// One more than the highest number, 6, because index 0 is left unused.
inline constexpr std::uint32_t kTextureStageStateLimit = 7;
// Stages run from 0 to 7, and only stage 0 starts with operations that are not disabled.
inline constexpr std::uint32_t kTextureStageCount = 8;

// State values.
inline constexpr std::uint32_t kFillPoint = 1;
inline constexpr std::uint32_t kFillWireframe = 2;
inline constexpr std::uint32_t kFillSolid = 3;
inline constexpr std::uint32_t kShadeFlat = 1;
inline constexpr std::uint32_t kShadeGouraud = 2;
// Fill, shade and cull values start at 1, so a zeroed state word is none of them and their
// defaults need explicit cases.
inline constexpr std::uint32_t kCullNone = 1;
inline constexpr std::uint32_t kCullCw = 2;
inline constexpr std::uint32_t kCullCcw = 3;
// Here 0 is a real value: depth testing off.
inline constexpr std::uint32_t kZBufferFalse = 0;
inline constexpr std::uint32_t kZBufferTrue = 1;
inline constexpr std::uint32_t kZBufferW = 2;

// Blend factors start at 1 and skip 12 and 13, so a range check alone does not prove a factor
// valid.
inline constexpr std::uint32_t kBlendZero = 1;
inline constexpr std::uint32_t kBlendOne = 2;
inline constexpr std::uint32_t kBlendSrcColor = 3;
inline constexpr std::uint32_t kBlendInvSrcColor = 4;
inline constexpr std::uint32_t kBlendSrcAlpha = 5;
inline constexpr std::uint32_t kBlendInvSrcAlpha = 6;
inline constexpr std::uint32_t kBlendDestAlpha = 7;
inline constexpr std::uint32_t kBlendInvDestAlpha = 8;
inline constexpr std::uint32_t kBlendDestColor = 9;
inline constexpr std::uint32_t kBlendInvDestColor = 10;
inline constexpr std::uint32_t kBlendSrcAlphaSat = 11;
inline constexpr std::uint32_t kBlendBlendFactor = 14;
inline constexpr std::uint32_t kBlendInvBlendFactor = 15;

inline constexpr std::uint32_t kBlendOpAdd = 1;
inline constexpr std::uint32_t kBlendOpSubtract = 2;
inline constexpr std::uint32_t kBlendOpRevSubtract = 3;
inline constexpr std::uint32_t kBlendOpMin = 4;
inline constexpr std::uint32_t kBlendOpMax = 5;

// Each value less one is a set of bits: 1 for less, 2 for equal, 4 for greater. LessEqual is 4,
// and 4 - 1 = 3 = 1 + 2; NotEqual is 6, and 6 - 1 = 5 = 1 + 4.
inline constexpr std::uint32_t kCmpNever = 1;
inline constexpr std::uint32_t kCmpLess = 2;
inline constexpr std::uint32_t kCmpEqual = 3;
inline constexpr std::uint32_t kCmpLessEqual = 4;
inline constexpr std::uint32_t kCmpGreater = 5;
inline constexpr std::uint32_t kCmpNotEqual = 6;
inline constexpr std::uint32_t kCmpGreaterEqual = 7;
inline constexpr std::uint32_t kCmpAlways = 8;

inline constexpr std::uint32_t kStencilOpKeep = 1;
inline constexpr std::uint32_t kStencilOpZero = 2;
inline constexpr std::uint32_t kStencilOpReplace = 3;
inline constexpr std::uint32_t kStencilOpIncrSat = 4;
inline constexpr std::uint32_t kStencilOpDecrSat = 5;
inline constexpr std::uint32_t kStencilOpInvert = 6;
inline constexpr std::uint32_t kStencilOpIncr = 7;
inline constexpr std::uint32_t kStencilOpDecr = 8;

// Being 0, this is what both fog mode states start with.
inline constexpr std::uint32_t kFogNone = 0;
inline constexpr std::uint32_t kFogExp = 1;
inline constexpr std::uint32_t kFogExp2 = 2;
inline constexpr std::uint32_t kFogLinear = 3;

// As 0, this is the default for the ambient and emissive sources, which have no case of their own.
inline constexpr std::uint32_t kMaterialSourceMaterial = 0;
inline constexpr std::uint32_t kMaterialSourceColor1 = 1;
inline constexpr std::uint32_t kMaterialSourceColor2 = 2;

// Address modes start at 1, so DefaultSamplerState names wrap explicitly instead of relying on 0.
inline constexpr std::uint32_t kAddressWrap = 1;
inline constexpr std::uint32_t kAddressMirror = 2;
inline constexpr std::uint32_t kAddressClamp = 3;
inline constexpr std::uint32_t kAddressBorder = 4;
inline constexpr std::uint32_t kAddressMirrorOnce = 5;

inline constexpr std::uint32_t kFilterNone = 0;
inline constexpr std::uint32_t kFilterPoint = 1;
inline constexpr std::uint32_t kFilterLinear = 2;
inline constexpr std::uint32_t kFilterAnisotropic = 3;

// Texture stage operations and the arguments they read. At stage 0 the current colour is the
// diffuse one.
inline constexpr std::uint32_t kTextureOpDisable = 1;
inline constexpr std::uint32_t kTextureOpSelectArg1 = 2;
inline constexpr std::uint32_t kTextureOpSelectArg2 = 3;
inline constexpr std::uint32_t kTextureOpModulate = 4;
// Arguments count from 0 but operations from 1, so a zero word is a valid argument and not a valid
// operation.
inline constexpr std::uint32_t kTextureArgDiffuse = 0;
inline constexpr std::uint32_t kTextureArgCurrent = 1;
inline constexpr std::uint32_t kTextureArgTexture = 2;

// The two are inverses bit for bit; use them for float-valued states, since a cast would convert
// the number.
std::uint32_t FloatBits(float value);
float BitsFloat(std::uint32_t bits);

// The value a state has on a new device and after a reset. The depth test starts enabled only
// when the device was given an automatic depth-stencil surface. Unknown numbers give 0.
std::uint32_t DefaultRenderState(RenderState state, bool autoDepthStencil);
std::uint32_t DefaultSamplerState(SamplerState state);
// Stage 0 modulates the texture's colour by the diffuse one and takes the texture's alpha; the
// other stages start disabled.
std::uint32_t DefaultTextureStageState(std::uint32_t stage, TextureStageState state);

} // namespace plat
