// The GL device's states: the shared ones (DeviceBase) reach GL here, resent before a draw when
// they changed, and the vertex layout becomes the draw's attributes.
#include "Platform/Graphics/GlDevice.h"

#include <algorithm>
#include <array>
#include <utility>

namespace plat
{

using namespace gl;

namespace
{

// A value without a case of its own falls to GL_ALWAYS, so an unknown comparison lets everything
// pass instead of hiding the draw. The depth test and both stencil faces go through this mapping.
GLenum CompareFunc(std::uint32_t value)
{
    switch (value)
    {
    case kCmpNever:
        return GL_NEVER;
    case kCmpLess:
        return GL_LESS;
    case kCmpEqual:
        return GL_EQUAL;
    case kCmpLessEqual:
        return GL_LEQUAL;
    case kCmpGreater:
        return GL_GREATER;
    case kCmpNotEqual:
        return GL_NOTEQUAL;
    case kCmpGreaterEqual:
        return GL_GEQUAL;
    default:
        return GL_ALWAYS;
    }
}

// Values without a case become GL_ONE. BlendPair has to take out its two paired factors before
// calling this, since one return value cannot describe both sides.
GLenum BlendFactorOf(std::uint32_t value)
{
    switch (value)
    {
    case kBlendZero:
        return GL_ZERO;
    case kBlendSrcColor:
        return GL_SRC_COLOR;
    case kBlendInvSrcColor:
        return GL_ONE_MINUS_SRC_COLOR;
    case kBlendSrcAlpha:
        return GL_SRC_ALPHA;
    case kBlendInvSrcAlpha:
        return GL_ONE_MINUS_SRC_ALPHA;
    case kBlendDestAlpha:
        return GL_DST_ALPHA;
    case kBlendInvDestAlpha:
        return GL_ONE_MINUS_DST_ALPHA;
    case kBlendDestColor:
        return GL_DST_COLOR;
    case kBlendInvDestColor:
        return GL_ONE_MINUS_DST_COLOR;
    case kBlendSrcAlphaSat:
        return GL_SRC_ALPHA_SATURATE;
    case kBlendBlendFactor:
        return GL_CONSTANT_COLOR;
    case kBlendInvBlendFactor:
        return GL_ONE_MINUS_CONSTANT_COLOR;
    default:
        return GL_ONE;
    }
}

// The two old factors that set both sides at once.
constexpr std::uint32_t kBlendBothSrcAlpha = 12;
constexpr std::uint32_t kBlendBothInvSrcAlpha = 13;

// Only the source factor is looked at for the paired values, and then the given destination is
// ignored: src 12 yields GL_SRC_ALPHA with GL_ONE_MINUS_SRC_ALPHA whatever dst holds. In the other
// cases each side is mapped by itself.
void BlendPair(std::uint32_t src, std::uint32_t dst, GLenum* glSrc, GLenum* glDst)
{
    if (src == kBlendBothSrcAlpha)
    {
        *glSrc = GL_SRC_ALPHA;
        *glDst = GL_ONE_MINUS_SRC_ALPHA;
        return;
    }
    if (src == kBlendBothInvSrcAlpha)
    {
        *glSrc = GL_ONE_MINUS_SRC_ALPHA;
        *glDst = GL_SRC_ALPHA;
        return;
    }
    *glSrc = BlendFactorOf(src);
    *glDst = BlendFactorOf(dst);
}

// Addition is the fallback, so an unset or unknown operation blends in the ordinary way.
GLenum BlendOpOf(std::uint32_t value)
{
    switch (value)
    {
    case kBlendOpSubtract:
        return GL_FUNC_SUBTRACT;
    case kBlendOpRevSubtract:
        return GL_FUNC_REVERSE_SUBTRACT;
    case kBlendOpMin:
        return GL_MIN;
    case kBlendOpMax:
        return GL_MAX;
    default:
        return GL_FUNC_ADD;
    }
}

// The saturating operations map to GL's plain names and the plain ones to GL's wrapping names,
// which is easy to mix up. With 8 stencil bits at 255, kStencilOpIncrSat stays at 255 while
// kStencilOpIncr goes round to 0.
GLenum StencilOpOf(std::uint32_t value)
{
    switch (value)
    {
    case kStencilOpZero:
        return GL_ZERO;
    case kStencilOpReplace:
        return GL_REPLACE;
    case kStencilOpIncrSat:
        return GL_INCR;
    case kStencilOpDecrSat:
        return GL_DECR;
    case kStencilOpInvert:
        return GL_INVERT;
    case kStencilOpIncr:
        return GL_INCR_WRAP;
    case kStencilOpDecr:
        return GL_DECR_WRAP;
    default:
        return GL_KEEP;
    }
}

// Serves all three texture directions. A value without a case repeats the texture.
GLenum AddressOf(std::uint32_t value)
{
    switch (value)
    {
    case kAddressMirror:
        return GL_MIRRORED_REPEAT;
    case kAddressClamp:
        return GL_CLAMP_TO_EDGE;
    case kAddressBorder:
        return GL_CLAMP_TO_BORDER;
    case kAddressMirrorOnce:
        return GL_MIRROR_CLAMP_TO_EDGE;
    default:
        return GL_REPEAT;
    }
}

// The attribute location of a vertex element; -1 for usages programs cannot read.
int AttributeLocation(const VertexElement& e)
{
    // The index limits keep the ranges apart: colours 0 and 1 take locations 5 and 6, texture
    // coordinates 0 to 6 take 7 to 13, and tangent and binormal follow at 14 and 15. An eighth
    // texture coordinate would land on the tangent, so it gets -1. Position and PositionT share
    // location 0, and PrepareDraw tells them apart by looking for PositionT.
    switch (e.usage)
    {
    case DeclUsage::Position:
    case DeclUsage::PositionT:
        return e.usageIndex == 0 ? 0 : -1;
    case DeclUsage::BlendWeight:
        return e.usageIndex == 0 ? 1 : -1;
    case DeclUsage::BlendIndices:
        return e.usageIndex == 0 ? 2 : -1;
    case DeclUsage::Normal:
        return e.usageIndex == 0 ? 3 : -1;
    case DeclUsage::PointSize:
        return e.usageIndex == 0 ? 4 : -1;
    case DeclUsage::Color:
        return e.usageIndex < 2 ? 5 + e.usageIndex : -1;
    case DeclUsage::TexCoord:
        return e.usageIndex < 7 ? 7 + e.usageIndex : -1;
    case DeclUsage::Tangent:
        return e.usageIndex == 0 ? 14 : -1;
    case DeclUsage::Binormal:
        return e.usageIndex == 0 ? 15 : -1;
    default:
        return -1;
    }
}

// A size of 0 means there is no GL format for the element, and PrepareDraw then leaves the element
// out.
struct AttributeFormat
{
    GLint size = 0; // GL_BGRA for colours
    GLenum type = 0;
    GLboolean normalized = GL_FALSE;
};

// Normalized types reach the program scaled to 0..1 or -1..1; the others arrive as the plain
// number converted to float. An unsigned byte of 255 reads as 255.0 from UByte4 and as 1.0 from
// UByte4N.
AttributeFormat AttributeFormatOf(DeclType type)
{
    switch (type)
    {
    case DeclType::Float1:
        return {1, GL_FLOAT, GL_FALSE};
    case DeclType::Float2:
        return {2, GL_FLOAT, GL_FALSE};
    case DeclType::Float3:
        return {3, GL_FLOAT, GL_FALSE};
    case DeclType::Float4:
        return {4, GL_FLOAT, GL_FALSE};
    case DeclType::Color:
        // Blue, green, red, alpha bytes: GL reorders them to red, green, blue, alpha.
        return {GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE};
    case DeclType::UByte4:
        return {4, GL_UNSIGNED_BYTE, GL_FALSE};
    case DeclType::Short2:
        return {2, GL_SHORT, GL_FALSE};
    case DeclType::Short4:
        return {4, GL_SHORT, GL_FALSE};
    case DeclType::UByte4N:
        return {4, GL_UNSIGNED_BYTE, GL_TRUE};
    case DeclType::Short2N:
        return {2, GL_SHORT, GL_TRUE};
    case DeclType::Short4N:
        return {4, GL_SHORT, GL_TRUE};
    case DeclType::UShort2N:
        return {2, GL_UNSIGNED_SHORT, GL_TRUE};
    case DeclType::UShort4N:
        return {4, GL_UNSIGNED_SHORT, GL_TRUE};
    // GL accepts the packed 2_10_10_10 types only with four components, so the size is 4 although
    // three values matter; the two top bits arrive in w.
    case DeclType::UDec3:
        return {4, GL_UNSIGNED_INT_2_10_10_10_REV, GL_FALSE};
    case DeclType::Dec3N:
        return {4, GL_INT_2_10_10_10_REV, GL_TRUE};
    case DeclType::Float16x2:
        return {2, GL_HALF_FLOAT, GL_FALSE};
    case DeclType::Float16x4:
        return {4, GL_HALF_FLOAT, GL_FALSE};
    case DeclType::Unused:
        break;
    }
    // Reached for Unused: the default format has size 0, which makes PrepareDraw skip the element.
    return {};
}

bool HasElement(const std::vector<VertexElement>& elements, DeclUsage usage, std::uint8_t index)
{
    return std::any_of(elements.begin(), elements.end(),
                       [&](const VertexElement& e) { return e.usage == usage && e.usageIndex == index; });
}

// The cast yields null both for an empty slot and for a texture that is no GlTextureBase, so
// callers treat the two alike, as nothing bound.
GlTextureBase* TextureBaseOf(BaseTexture* texture)
{
    return dynamic_cast<GlTextureBase*>(texture);
}

// The capabilities the device turns on and off, as bits of DeviceState::capabilitiesOn.
std::uint32_t CapabilityBit(GLenum capability)
{
    switch (capability)
    {
    case GL_SCISSOR_TEST:
        return 1u << 0;
    case GL_DEPTH_TEST:
        return 1u << 1;
    case GL_CULL_FACE:
        return 1u << 2;
    case GL_BLEND:
        return 1u << 3;
    case GL_STENCIL_TEST:
        return 1u << 4;
    case GL_DITHER:
        return 1u << 5;
    case GL_MULTISAMPLE:
        return 1u << 6;
    case GL_SAMPLE_MASK:
        return 1u << 7;
    case GL_POLYGON_OFFSET_FILL:
        return 1u << 8;
    case GL_POLYGON_OFFSET_LINE:
        return 1u << 9;
    case GL_POLYGON_OFFSET_POINT:
        return 1u << 10;
    // Zero means the capability is not tracked. DeviceState::Enable then calls GL each time,
    // because it has no bit to compare with.
    default:
        return 0;
    }
}

} // namespace

// Filters out calls that would change nothing. capabilitiesKnown tells which bits of
// capabilitiesOn reflect a call already made, so the first request for a capability goes to GL
// even when it asks for off. Code that switches a tracked capability directly in GL would leave
// these bits stale, and later requests could be dropped.
void DeviceState::Enable(GLenum capability, bool on)
{
    const std::uint32_t bit = CapabilityBit(capability);
    // With the GL_BLEND bit (8) set in both masks, asking for on returns here, while asking for
    // off goes on to glDisable.
    if (bit != 0 && (capabilitiesKnown & bit) != 0 && ((capabilitiesOn & bit) != 0) == on)
        return;
    capabilitiesKnown |= bit;
    if (on)
    {
        capabilitiesOn |= bit;
        glEnable(capability);
    }
    else
    {
        capabilitiesOn &= ~bit;
        glDisable(capability);
    }
}

// Sends the colour, depth and stencil write masks again from the render states, for when GL's
// masks no longer match them. The same states are read as in ApplyStates, so the two must stay in
// step.
void GlDevice::RestoreWriteMasks()
{
    DeviceState& s = *state_;
    // Not yet sent: the next draw sends them with the rest.
    if (s.statesDirty)
        return;
    auto rs = [&](RenderState state) { return s.renderStates[static_cast<std::uint32_t>(state)]; };
    // Bits 1, 2, 4 and 8 stand for red, green, blue and alpha: a value of 7 writes colour and
    // keeps the target's alpha.
    std::uint32_t write = rs(RenderState::ColorWriteEnable);
    glColorMask((write & 1) != 0, (write & 2) != 0, (write & 4) != 0, (write & 8) != 0);
    glDepthMask(rs(RenderState::ZWriteEnable) != 0 ? GL_TRUE : GL_FALSE);
    // ApplyStates sends the stencil mask only while stencil is enabled, and this follows the same
    // rule.
    if (rs(RenderState::StencilEnable) != 0)
        glStencilMask(rs(RenderState::StencilWriteMask));
}

// Only notes what has changed; GL is not called until PrepareDraw runs the Apply methods, so
// several changes between two draws cost one update. The index matters for Sampler alone, where it
// picks the bit, and must be a valid sampler number for the shift to hold.
void GlDevice::Changed(Change change, std::uint32_t index)
{
    DeviceState& s = *state_;
    switch (change)
    {
    case Change::RenderStates:
        s.statesDirty = true;
        break;
    case Change::Sampler:
        s.samplersDirty |= 1u << index;
        break;
    case Change::Framebuffer:
        s.framebufferDirty = true;
        break;
    case Change::Everything:
        s.framebufferDirty = true;
        s.statesDirty = true;
        // One bit for each of samplers 0 to 15. ApplySamplers still compares each value with the
        // one sent last, so marking them all costs comparisons more than GL calls.
        s.samplersDirty = 0xFFFF;
        break;
    }
}

// Attaches the current colour target and depth surface to the one drawing framebuffer. It also
// works out depthBound, which ApplyStates reads, so it has to run before that method in a draw.
void GlDevice::ApplyFramebuffer()
{
    DeviceState& s = *state_;
    // Whatever binds another framebuffer binds this one back before it returns.
    if (!s.framebufferDirty)
        return;
    s.framebufferDirty = false;
    glBindFramebuffer(GL_FRAMEBUFFER, s.drawFbo);
    // A missing target or depth surface gives an empty Attachment, whose renderbuffer of 0
    // detaches whatever was there.
    Attachment color =
        s.renderTargets[0] != nullptr ? AsSurface(s.renderTargets[0])->GetAttachment() : Attachment{};
    Attachment depth = s.depth != nullptr ? AsSurface(s.depth)->GetAttachment() : Attachment{};
    AttachColor(GL_FRAMEBUFFER, color);
    // GL draws nothing at all into a target whose depth buffer has other samples than it (the
    // multisampled automatic one behind a render-target texture): the target is drawn without.
    s.depthBound = depth.renderbuffer != 0 && depth.samples == color.samples;
    // Clears the depth and stencil points together first. Without this, going from a depth-stencil
    // buffer to a depth-only one would replace the depth part and leave the old buffer attached as
    // stencil.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER,
                              depth.hasStencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                              GL_RENDERBUFFER, s.depthBound ? depth.renderbuffer : 0);
}

// The depth range belongs to the viewport here, so a change of minZ or maxZ alone sends both GL
// calls again.
void GlDevice::ApplyViewport()
{
    DeviceState& s = *state_;
    const Viewport& v = s.viewport;
    // The exchange sets glViewportKnown and hands Changes its earlier value, which tells a first
    // send from a comparison with a viewport GL already has.
    if (!Changes(s.glViewport, v, std::exchange(s.glViewportKnown, true)))
        return;
    glViewport(static_cast<GLint>(v.x), static_cast<GLint>(v.y), static_cast<GLsizei>(v.width),
               static_cast<GLsizei>(v.height));
    glDepthRange(v.minZ, v.maxZ);
}

// Runs on each draw without a dirty flag and relies on comparing with what was sent last.
void GlDevice::ApplyScissor()
{
    DeviceState& s = *state_;
    const bool on = s.renderStates[static_cast<std::uint32_t>(RenderState::ScissorTestEnable)] != 0;
    s.Enable(GL_SCISSOR_TEST, on);
    // While the test is off the rectangle is not sent, and glScissor keeps describing what GL
    // holds. The comparison below is therefore still right when the test comes back on.
    if (!on)
        return;
    const Rect& r = s.scissor;
    if (s.glScissorKnown && s.glScissor.left == r.left && s.glScissor.top == r.top &&
        s.glScissor.right == r.right && s.glScissor.bottom == r.bottom)
        return;
    s.glScissor = r;
    s.glScissorKnown = true;
    // The rectangle holds edges and GL wants an extent: top 20 and bottom 120 give a height of
    // 100. The top goes in as GL's y unflipped, which fits an image drawn with y turned over.
    glScissor(r.left, r.top, r.Width(), r.bottom - r.top);
}

void GlDevice::ApplyStates()
{
    DeviceState& s = *state_;
    auto rs = [&](RenderState state) { return s.renderStates[static_cast<std::uint32_t>(state)]; };
    // The depth test depends on whether the target has a depth buffer too.
    s.Enable(GL_DEPTH_TEST, rs(RenderState::ZEnable) != kZBufferFalse && s.depthBound);
    // The depth test above is decided on each draw because a new framebuffer can change depthBound
    // without marking the states dirty. The rest depends on render states alone and can wait for
    // the flag.
    if (!s.statesDirty)
        return;
    s.statesDirty = false;
    glDepthFunc(CompareFunc(rs(RenderState::ZFunc)));
    // GL writes no depth while the depth test is off, so this mask takes effect only together with
    // GL_DEPTH_TEST.
    glDepthMask(rs(RenderState::ZWriteEnable) != 0 ? GL_TRUE : GL_FALSE);

    // Front faces run clockwise on the screen, as the device's do; with y turned over GL sees them
    // counter-clockwise. Clockwise culling removes front faces.
    glFrontFace(GL_CCW);
    switch (rs(RenderState::CullMode))
    {
    case kCullCw:
        s.Enable(GL_CULL_FACE, true);
        glCullFace(GL_FRONT);
        break;
    case kCullCcw:
        s.Enable(GL_CULL_FACE, true);
        glCullFace(GL_BACK);
        break;
    default:
        s.Enable(GL_CULL_FACE, false);
        break;
    }
    // Any mode other than point or wireframe fills the triangles.
    switch (rs(RenderState::FillMode))
    {
    case kFillPoint:
        glPolygonMode(GL_FRONT_AND_BACK, GL_POINT);
        break;
    case kFillWireframe:
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        break;
    default:
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        break;
    }

    if (rs(RenderState::AlphaBlendEnable) != 0)
    {
        s.Enable(GL_BLEND, true);
        GLenum src = GL_ONE, dst = GL_ZERO, srcA = GL_ONE, dstA = GL_ZERO;
        BlendPair(rs(RenderState::SrcBlend), rs(RenderState::DestBlend), &src, &dst);
        GLenum op = BlendOpOf(rs(RenderState::BlendOp)), opA = op;
        // Without separate alpha, the alpha channel takes the colour's factors, and opA already
        // holds the colour's operation. With it, the alpha pair goes through BlendPair too, so the
        // paired factors work there as well.
        if (rs(RenderState::SeparateAlphaBlendEnable) != 0)
        {
            BlendPair(rs(RenderState::SrcBlendAlpha), rs(RenderState::DestBlendAlpha), &srcA, &dstA);
            opA = BlendOpOf(rs(RenderState::BlendOpAlpha));
        }
        else
        {
            srcA = src;
            dstA = dst;
        }
        glBlendFuncSeparate(src, dst, srcA, dstA);
        glBlendEquationSeparate(op, opA);
        // This constant is what kBlendBlendFactor and kBlendInvBlendFactor multiply by; the other
        // factors ignore it.
        float factor[4];
        ColorOf(rs(RenderState::BlendFactor), factor);
        glBlendColor(factor[0], factor[1], factor[2], factor[3]);
    }
    else
    {
        // Factors and operations are not sent while blending is off. The pass that turns it on
        // sends them all, so nothing older can show through.
        s.Enable(GL_BLEND, false);
    }

    if (rs(RenderState::StencilEnable) != 0)
    {
        s.Enable(GL_STENCIL_TEST, true);
        auto ref = static_cast<GLint>(rs(RenderState::StencilRef));
        GLuint mask = rs(RenderState::StencilMask);
        bool twoSided = rs(RenderState::TwoSidedStencilMode) != 0;
        // Clockwise triangles (front faces) take the plain stencil states; counter-clockwise ones
        // the counter-clockwise set when two-sided stencil is on.
        glStencilFuncSeparate(GL_FRONT, CompareFunc(rs(RenderState::StencilFunc)), ref, mask);
        glStencilOpSeparate(GL_FRONT, StencilOpOf(rs(RenderState::StencilFail)),
                            StencilOpOf(rs(RenderState::StencilZFail)),
                            StencilOpOf(rs(RenderState::StencilPass)));
        // With two-sided stencil off, back faces get the same function and operations as front
        // faces, because GL keeps the two sets apart and would otherwise go on using an earlier
        // counter-clockwise set. The reference and the masks are shared by both faces in either
        // mode.
        RenderState func = twoSided ? RenderState::CcwStencilFunc : RenderState::StencilFunc;
        RenderState fail = twoSided ? RenderState::CcwStencilFail : RenderState::StencilFail;
        RenderState zFail = twoSided ? RenderState::CcwStencilZFail : RenderState::StencilZFail;
        RenderState pass = twoSided ? RenderState::CcwStencilPass : RenderState::StencilPass;
        glStencilFuncSeparate(GL_BACK, CompareFunc(rs(func)), ref, mask);
        glStencilOpSeparate(GL_BACK, StencilOpOf(rs(fail)), StencilOpOf(rs(zFail)), StencilOpOf(rs(pass)));
        glStencilMask(rs(RenderState::StencilWriteMask));
    }
    else
    {
        s.Enable(GL_STENCIL_TEST, false);
    }

    // GL dithers unless told not to; the device only when asked, which a 16-bit target shows.
    s.Enable(GL_DITHER, rs(RenderState::DitherEnable) != 0);
    s.Enable(GL_MULTISAMPLE, rs(RenderState::MultiSampleAntialias) != 0);
    // A mask with all bits set excludes no sample, so the test is turned on only for other values:
    // 0xFFFFFFFE leaves out sample 0. Mask word 0 covers the first 32 samples.
    std::uint32_t sampleMask = rs(RenderState::MultiSampleMask);
    s.Enable(GL_SAMPLE_MASK, sampleMask != 0xFFFFFFFFu);
    glSampleMaski(0, sampleMask);

    std::uint32_t write = rs(RenderState::ColorWriteEnable);
    glColorMask((write & 1) != 0, (write & 2) != 0, (write & 4) != 0, (write & 8) != 0);

    // Render states are 32-bit integers, and these two carry the bit pattern of a float, so they
    // are reinterpreted and not converted. A depth bias of 0.0001 becomes about 1678 units below
    // (0.0001 * 16777215).
    float bias = BitsFloat(rs(RenderState::DepthBias));
    float slope = BitsFloat(rs(RenderState::SlopeScaleDepthBias));
    const bool offset = bias != 0.0f || slope != 0.0f;
    // GL has a separate switch for filled, line and point polygons. Setting all three keeps the
    // bias working whatever FillMode is.
    for (GLenum capability : {GL_POLYGON_OFFSET_FILL, GL_POLYGON_OFFSET_LINE, GL_POLYGON_OFFSET_POINT})
        s.Enable(capability, offset);
    // The device's bias is in depth units; GL's in steps of a 24-bit buffer.
    if (offset)
        glPolygonOffset(slope, bias * 16777215.0f);
}

// Brings the sampler objects marked in samplersDirty up to date. Two filters apply: the dirty bit
// skips whole samplers, and the values in samplerParameters skip single parameters.
void GlDevice::ApplySamplers()
{
    DeviceState& s = *state_;
    for (std::uint32_t i = 0; i < kSamplerCount; ++i)
    {
        if ((s.samplersDirty & (1u << i)) == 0)
            continue;
        const auto& ss = s.samplerStates[i];
        auto get = [&](SamplerState state) { return ss[static_cast<std::uint32_t>(state)]; };
        GLuint sampler = s.samplers[i];
        // Only what differs from what GL has: effects set every state of a sampler at each pass,
        // and most of them as they were.
        DeviceState::SamplerParameters& sent = s.samplerParameters[i];
        // Marks the record as known from now on, while the lambdas below use the earlier flag. On
        // the first pass the kept values do not yet describe GL and must not suppress a call.
        const bool known = std::exchange(sent.known, true);
        auto parameter = [&](GLint& kept, GLenum name, GLint value)
        {
            if (Changes(kept, value, known))
                glSamplerParameteri(sampler, name, value);
        };
        auto parameterf = [&](float& kept, GLenum name, float value)
        {
            if (Changes(kept, value, known))
                glSamplerParameterf(sampler, name, value);
        };
        parameter(sent.wrap[0], GL_TEXTURE_WRAP_S,
                  static_cast<GLint>(AddressOf(get(SamplerState::AddressU))));
        parameter(sent.wrap[1], GL_TEXTURE_WRAP_T,
                  static_cast<GLint>(AddressOf(get(SamplerState::AddressV))));
        parameter(sent.wrap[2], GL_TEXTURE_WRAP_R,
                  static_cast<GLint>(AddressOf(get(SamplerState::AddressW))));
        // Filter values from kFilterLinear upwards all count as linear. GL folds the mip filter
        // into the minification filter, so the two are combined here: linear min with point mip
        // gives GL_LINEAR_MIPMAP_NEAREST. A mip value that is neither point nor linear and above
        // keeps the plain filter, which reads the base level only.
        std::uint32_t mag = get(SamplerState::MagFilter), min = get(SamplerState::MinFilter);
        std::uint32_t mip = get(SamplerState::MipFilter);
        parameter(sent.mag, GL_TEXTURE_MAG_FILTER, mag >= kFilterLinear ? GL_LINEAR : GL_NEAREST);
        bool linear = min >= kFilterLinear;
        GLenum minFilter = linear ? GL_LINEAR : GL_NEAREST;
        if (mip == kFilterPoint)
            minFilter = linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        else if (mip >= kFilterLinear)
            minFilter = linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        parameter(sent.min, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
        std::array<float, 4> border;
        ColorOf(get(SamplerState::BorderColor), border.data());
        if (Changes(sent.border, border, known))
            glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border.data());
        parameterf(sent.lodBias, GL_TEXTURE_LOD_BIAS, BitsFloat(get(SamplerState::MipMapLodBias)));
        // MaxMipLevel names the most detailed level allowed, and level 0 is the largest image, so
        // it becomes GL's minimum: a value of 2 keeps levels 0 and 1 from being used.
        parameterf(sent.minLod, GL_TEXTURE_MIN_LOD, static_cast<float>(get(SamplerState::MaxMipLevel)));
        // The parameter comes from an extension, and GL would report an error for it where that is
        // absent.
        if (s.anisotropy)
        {
            // GL rejects an anisotropy below 1, so a state of 0 is raised to 1. When neither
            // filter asks for anisotropy, 1.0 switches it off again after an earlier use.
            float anisotropy = min == kFilterAnisotropic || mag == kFilterAnisotropic
                                   ? static_cast<float>(std::max(1u, get(SamplerState::MaxAnisotropy)))
                                   : 1.0f;
            parameterf(sent.anisotropy, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy);
        }
    }
    s.samplersDirty = 0;
}

// Brings GL in line with the device for one draw: framebuffer, states, textures, program, then
// vertex attributes. A nonzero upBuffer supplies the vertices in place of the streams, with
// upStride between them. A false result means an element has no usable source; the draw must then
// be skipped, though the other state has been sent by that time.
bool GlDevice::PrepareDraw(PrimitiveType type, GLuint upBuffer, std::uint32_t upStride)
{
    DeviceState& s = *state_;
    // The context comes first, since all that follows calls GL. ApplyFramebuffer has to precede
    // ApplyStates, which reads depthBound.
    s.MakeCurrent();
    ApplyFramebuffer();
    ApplyViewport();
    ApplyStates();
    ApplyScissor();
    ApplySamplers();
    auto rs = [&](RenderState state) { return s.renderStates[static_cast<std::uint32_t>(state)]; };

    for (std::uint32_t i = 0; i < kSamplerCount; ++i)
    {
        DeviceState::BoundTexture& bound = s.boundTextures[i];
        // The same texture object as last time: its name is bound still (a name that goes away
        // is forgotten first).
        if (bound.known && bound.object == s.textures[i])
            continue;
        GlTextureBase* texture = TextureBaseOf(s.textures[i]);
        DeviceState::BoundTexture wanted;
        wanted.known = true;
        wanted.object = s.textures[i];
        if (texture != nullptr)
        {
            wanted.target = texture->Target();
            wanted.name = texture->Name();
        }
        // A different object can still stand for the same GL name and target. Only the remembered
        // object is updated then, so the quick check above succeeds next time.
        if (bound.known && bound.target == wanted.target && bound.name == wanted.name)
        {
            bound.object = wanted.object;
            continue;
        }
        bound = wanted;
        glActiveTexture(GL_TEXTURE0 + i);
        if (texture != nullptr)
        {
            glBindTexture(wanted.target, wanted.name);
        }
        else
        {
            // An empty slot has no target of its own, so all three kinds are unbound, and a
            // texture of an earlier draw cannot be sampled by mistake.
            glBindTexture(GL_TEXTURE_2D, 0);
            glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
            glBindTexture(GL_TEXTURE_3D, 0);
        }
        // Leaves the spare unit active, so that a later glBindTexture does not replace a binding
        // that boundTextures still counts on.
        glActiveTexture(kSpareTextureUnit);
    }

    bool pretransformed = HasElement(s.elements, DeclUsage::PositionT, 0);
    const Viewport& v = s.viewport;
    DrawUniforms u;
    // Half a pixel right and down, in clip space after y is turned over.
    u.pixelShift[0] = 1.0f / static_cast<float>(std::max(1u, v.width));
    // Clip space is 2 units across the viewport, so 1/height is half a pixel: at a height of 600 a
    // pixel is 2/600 and the shift 1/600. The max keeps an empty viewport from dividing by zero.
    u.pixelShift[1] = 1.0f / static_cast<float>(std::max(1u, v.height));
    u.pointSize = BitsFloat(rs(RenderState::PointSize));
    // A disabled alpha test is sent as a comparison that passes, so no separate switch is needed.
    // The reference below keeps the low byte and stays on the 0..255 scale: 0x180 becomes 128.
    u.alphaFunc = rs(RenderState::AlphaTestEnable) != 0 ? rs(RenderState::AlphaFunc) : kCmpAlways;
    u.alphaRef = static_cast<float>(rs(RenderState::AlphaRef) & 0xFF);
    u.pointSprite = type == PrimitiveType::PointList && rs(RenderState::PointSpriteEnable) != 0;

    // A program set on the device takes the draw; otherwise the built-in fixed-function program
    // does, with its inputs gathered afresh from the states.
    if (s.set != nullptr)
    {
        static_cast<GlProgram*>(s.set)->Use(u);
    }
    else
    {
        FixedFunctionInputs in;
        // World stands on the left because the vertex shader multiplies a row vector from the
        // left, so the world transform applies first.
        in.worldView = s.GetTransform(TransformState::World) * s.GetTransform(TransformState::View);
        in.projection = s.GetTransform(TransformState::Projection);
        in.pretransformed = pretransformed;
        in.viewport[0] = static_cast<float>(v.x);
        in.viewport[1] = static_cast<float>(v.y);
        in.viewport[2] = static_cast<float>(std::max(1u, v.width));
        in.viewport[3] = static_cast<float>(std::max(1u, v.height));
        in.depthRange[0] = v.minZ;
        in.depthRange[1] = v.maxZ;
        in.lighting = rs(RenderState::Lighting) != 0;
        ColorOf(rs(RenderState::Ambient), in.ambient);
        bool colorVertex = rs(RenderState::ColorVertex) != 0;
        // With ColorVertex off the source is 0, which the shader's Source function answers with
        // black, the same as a vertex colour that is absent.
        auto source = [&](RenderState st) { return colorVertex ? static_cast<int>(rs(st)) : 0; };
        in.diffuseSource = source(RenderState::DiffuseMaterialSource);
        in.ambientSource = source(RenderState::AmbientMaterialSource);
        in.emissiveSource = source(RenderState::EmissiveMaterialSource);
        in.hasColor[0] = HasElement(s.elements, DeclUsage::Color, 0);
        in.hasColor[1] = HasElement(s.elements, DeclUsage::Color, 1);
        in.specular = rs(RenderState::SpecularEnable) != 0;
        GlTextureBase* stage0 = TextureBaseOf(s.textures[0]);
        // The fixed-function shader samples a sampler2D, so a cube or volume texture in stage 0
        // counts as untextured.
        in.textured = stage0 != nullptr && stage0->Target() == GL_TEXTURE_2D;
        // Copies six states in a row starting at ColorOp. It relies on their enum order matching
        // ff_stage: colour operation and its two arguments, then alpha operation and its two.
        for (std::uint32_t i = 0; i < 6; ++i)
            in.stage[i] = s.stageStates[0][i + static_cast<std::uint32_t>(TextureStageState::ColorOp)];
        in.vertexPointSize = HasElement(s.elements, DeclUsage::PointSize, 0);
        in.pointScale = rs(RenderState::PointScaleEnable) != 0;
        in.pointScaleAbc[0] = BitsFloat(rs(RenderState::PointScaleA));
        in.pointScaleAbc[1] = BitsFloat(rs(RenderState::PointScaleB));
        in.pointScaleAbc[2] = BitsFloat(rs(RenderState::PointScaleC));
        in.pointSizeRange[0] = BitsFloat(rs(RenderState::PointSizeMin));
        in.pointSizeRange[1] =
            std::min(BitsFloat(rs(RenderState::PointSizeMax)), s.adapter.caps.maxPointSize);
        in.pointSize = u.pointSize;
        s.fixedFunction->Program().Use(u);
        s.fixedFunction->Send(in);
    }

    // The one vertex array stays bound; an attribute is pointed again only when its source moved.
    std::uint32_t enabled = 0;
    // Each usable element is compared with the source last given to its location. Elements without
    // a location, format or valid stream are passed over and do not fail the draw.
    for (const VertexElement& e : s.elements)
    {
        int location = AttributeLocation(e);
        AttributeFormat f = AttributeFormatOf(e.type);
        if (location < 0 || f.size == 0 || e.stream >= s.streams.size())
            continue;
        DeviceState::AttributeSource wanted{
            upBuffer, f.size, f.type, f.normalized, static_cast<GLsizei>(upStride), e.offset};
        if (upBuffer == 0)
        {
            const StreamBinding& stream = s.streams[e.stream];
            // The device owns every buffer set on a stream (SetStreamSource checks), so each is
            // one of its own.
            if (stream.buffer == nullptr)
                return false;
            wanted.buffer = static_cast<GlVertexBuffer*>(stream.buffer)->Name();
            wanted.stride = static_cast<GLsizei>(stream.stride);
            // The element's offset counts from the start of a vertex and the stream's from the
            // start of the buffer: 12 and 64 make 76.
            wanted.offset += stream.offset;
        }
        else if (e.stream != 0)
        {
            // A single upBuffer can only stand for stream 0. Returning early here or above is
            // harmless to the bookkeeping, as enabledAttributes already includes the arrays just
            // turned on.
            return false;
        }
        const auto bit = 1u << location;
        // enabled collects what this draw uses, while enabledAttributes mirrors what is on in GL.
        // The difference is turned off after the loop.
        enabled |= bit;
        if ((s.enabledAttributes & bit) == 0)
        {
            glEnableVertexAttribArray(static_cast<GLuint>(location));
            s.enabledAttributes |= bit;
        }
        // With separate bindings, a new buffer or stream offset needs a single glBindVertexBuffer
        // for all elements of the stream. The other path has to point each attribute again.
        if (s.attributeBindings)
        {
            // The format with the element's own offset; the buffer, the stream's offset and the
            // stride on the stream's binding.
            DeviceState::StreamSource stream{wanted.buffer, wanted.offset - e.offset, wanted.stride};
            // The buffer now lives in the stream's record. Clearing it here keeps a mere change of
            // buffer from counting as a change of format.
            wanted.buffer = 0;
            wanted.offset = e.offset;
            if (Changes(s.attributes[static_cast<std::size_t>(location)], wanted))
                glVertexAttribFormat(static_cast<GLuint>(location), wanted.size, wanted.type, wanted.normalized,
                                     static_cast<GLuint>(wanted.offset));
            if (Changes(s.attributeStreams[static_cast<std::size_t>(location)], GLuint{e.stream}))
                glVertexAttribBinding(static_cast<GLuint>(location), e.stream);
            if (Changes(s.streamSources[e.stream], stream))
                glBindVertexBuffer(e.stream, stream.buffer, static_cast<GLintptr>(stream.offset), stream.stride);
            continue;
        }
        if (!Changes(s.attributes[static_cast<std::size_t>(location)], wanted))
            continue;
        // glVertexAttribPointer takes its buffer from the current GL_ARRAY_BUFFER binding, so the
        // right one must be bound before the call.
        if (Changes(s.arrayBuffer, wanted.buffer))
            glBindBuffer(GL_ARRAY_BUFFER, wanted.buffer);
        glVertexAttribPointer(static_cast<GLuint>(location), wanted.size, wanted.type, wanted.normalized,
                              wanted.stride, reinterpret_cast<const void*>(wanted.offset));
    }
    // Turns off arrays left from earlier draws: with 1011 on in GL and 0011 used now, only
    // location 3 is disabled. Left on, it could read from a buffer that is too short or gone.
    for (GLuint i = 0; i < 16; ++i)
        if ((s.enabledAttributes & ~enabled & (1u << i)) != 0)
            glDisableVertexAttribArray(i);
    s.enabledAttributes = enabled;
    return true;
}

void DeviceState::ForgetBuffer(GLuint name)
{
    // GL lets go of a deleted buffer in the bound vertex array, and the name may come back.
    for (AttributeSource& source : attributes)
        if (source.buffer == name)
            source = {};
    for (StreamSource& source : streamSources)
        if (source.buffer == name)
            source = {};
    // Deleting a bound buffer makes GL's binding 0 in the current context, so 0 is the true state
    // here and not just a mark for unknown.
    if (arrayBuffer == name)
        arrayBuffer = 0;
    if (elementBuffer == name)
        elementBuffer = 0;
}

// Clearing known is enough, because both shortcuts in PrepareDraw test it first. The next draw
// binds again even if a new texture gets the same name or its object the same address.
void DeviceState::ForgetTexture(GLuint name)
{
    for (BoundTexture& bound : boundTextures)
        if (bound.name == name)
            bound.known = false;
}

} // namespace plat
