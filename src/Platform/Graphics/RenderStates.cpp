/*
 * Supplies the starting value of each device state and converts between floats and the 32-bit
 * words that carry them. The three default functions depend on their arguments alone and share no
 * data, so they can be called in any order. Float-valued defaults go through FloatBits, and
 * BitsFloat is its inverse.
 */
#include "Platform/Graphics/RenderStates.h"

#include <cstring>

namespace plat
{

// Copies the bits instead of converting the number, so 1.0f becomes 0x3F800000 and not 1. Using
// memcpy avoids reading a float through an integer pointer.
std::uint32_t FloatBits(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float BitsFloat(std::uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::uint32_t DefaultRenderState(RenderState state, bool autoDepthStencil)
{
    switch (state)
    {
    case RenderState::ZEnable:
        // This is the one default that depends on autoDepthStencil.
        return autoDepthStencil ? kZBufferTrue : kZBufferFalse;
    case RenderState::FillMode:
        return kFillSolid;
    case RenderState::ShadeMode:
        return kShadeGouraud;
    case RenderState::ZWriteEnable:
    case RenderState::LastPixel:
    case RenderState::Clipping:
    case RenderState::Lighting:
    case RenderState::ColorVertex:
    case RenderState::LocalViewer:
    case RenderState::MultiSampleAntialias:
        return 1;
    // One and zero together make blending yield the source colour unchanged until other factors
    // are set.
    case RenderState::SrcBlend:
    case RenderState::SrcBlendAlpha:
        return kBlendOne;
    case RenderState::DestBlend:
    case RenderState::DestBlendAlpha:
        return kBlendZero;
    case RenderState::CullMode:
        return kCullCcw;
    case RenderState::ZFunc:
        return kCmpLessEqual;
    case RenderState::AlphaFunc:
    case RenderState::StencilFunc:
    case RenderState::CcwStencilFunc:
        return kCmpAlways;
    // These must return float bits; a plain 1 would be read back as a number next to zero.
    case RenderState::FogEnd:
    case RenderState::FogDensity:
    case RenderState::PointSize:
    case RenderState::PointSizeMin:
    case RenderState::PointScaleA:
        return FloatBits(1.0f);
    case RenderState::PointSizeMax:
        return FloatBits(64.0f);
    case RenderState::StencilFail:
    case RenderState::StencilZFail:
    case RenderState::StencilPass:
    case RenderState::CcwStencilFail:
    case RenderState::CcwStencilZFail:
    case RenderState::CcwStencilPass:
        return kStencilOpKeep;
    // All bits set lets masks pass every bit and makes the colour-valued states opaque white.
    case RenderState::StencilMask:
    case RenderState::StencilWriteMask:
    case RenderState::TextureFactor:
    case RenderState::MultiSampleMask:
    case RenderState::BlendFactor:
        return 0xFFFFFFFFu;
    case RenderState::DiffuseMaterialSource:
        return kMaterialSourceColor1;
    case RenderState::SpecularMaterialSource:
        return kMaterialSourceColor2;
    case RenderState::ColorWriteEnable:
        return 0xF;
    case RenderState::BlendOp:
    case RenderState::BlendOpAlpha:
        return kBlendOpAdd;
    // Zero also serves float states such as FogStart and DepthBias, since its bit pattern is 0.0f.
    default:
        return 0;
    }
}

std::uint32_t DefaultSamplerState(SamplerState state)
{
    switch (state)
    {
    case SamplerState::AddressU:
    case SamplerState::AddressV:
    case SamplerState::AddressW:
        return kAddressWrap;
    case SamplerState::MagFilter:
    case SamplerState::MinFilter:
        return kFilterPoint;
    case SamplerState::MaxAnisotropy:
        return 1;
    // For MipFilter this 0 equals kFilterNone.
    default:
        return 0;
    }
}

std::uint32_t DefaultTextureStageState(std::uint32_t stage, TextureStageState state)
{
    switch (state)
    {
    case TextureStageState::ColorOp:
        return stage == 0 ? kTextureOpModulate : kTextureOpDisable;
    case TextureStageState::AlphaOp:
        return stage == 0 ? kTextureOpSelectArg1 : kTextureOpDisable;
    case TextureStageState::ColorArg1:
    case TextureStageState::AlphaArg1:
        return kTextureArgTexture;
    case TextureStageState::ColorArg2:
    case TextureStageState::AlphaArg2:
        return kTextureArgCurrent;
    }
    // Reached only by numbers outside the enumeration, since each enumerator returns above.
    return 0;
}

} // namespace plat
