/*
 * Turns the state names and values written in an effect file into numbers, and state numbers back
 * into names. FindStateName maps a name to a target and state number; ParseStateValue takes that
 * pair with the text of the value and yields 32 bits; StateNameOf goes from the pair back to the
 * name. All three search the constant table kStates, whose kind column decides whether a value is
 * read as a float, a whole number or a word from one of the lists. The functions keep no state
 * between calls.
 */
#include "Platform/Effects/EffectStates.h"

#include "Platform/System/Text.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace plat
{

namespace
{

// Says how the value of a state is written. Float takes only numbers and UInt only whole numbers;
// the other kinds take a whole number or a word from their own list.
enum class ValueKind
{
    Bool,
    UInt,
    Float,
    ZBuffer,
    Fill,
    Shade,
    Blend,
    Cull,
    Compare,
    StencilOp,
    BlendOp,
    Fog,
    MaterialSource,
    Address,
    Filter,
    TextureOp,
    TextureArg,
};

// One row per state. Target and state together form the key, since a number means something only
// within its target's enum.
struct StateEntry
{
    const char* name;
    StateTarget target;
    std::uint32_t state;
    ValueKind kind;
};

// The name text is made from the enumerator itself, so the two cannot drift apart: RS(ZEnable,
// ZBuffer) becomes "ZEnable", the Render target, the number of RenderState::ZEnable and
// ValueKind::ZBuffer.
#define RS(n, k)                                                                                             \
    {                                                                                                        \
#n, StateTarget::Render, static_cast < std::uint32_t>(RenderState::n), ValueKind::k                  \
    }
#define TS(n, k)                                                                                             \
    {                                                                                                        \
#n, StateTarget::TextureStage, static_cast < std::uint32_t>(TextureStageState::n), ValueKind::k      \
    }
#define SS(n, k)                                                                                             \
    {                                                                                                        \
#n, StateTarget::Sampler, static_cast < std::uint32_t>(SamplerState::n), ValueKind::k                \
    }
// Searched from the front, and the first match wins. FindStateName is given no target, so a name
// must stay unique across render, sampler and stage rows together, also when only its case
// differs. A new state needs a row here, and a new kind only if no present one fits its values.
constexpr StateEntry kStates[] = {
    RS(ZEnable, ZBuffer),
    RS(FillMode, Fill),
    RS(ShadeMode, Shade),
    RS(ZWriteEnable, Bool),
    RS(AlphaTestEnable, Bool),
    RS(LastPixel, Bool),
    RS(SrcBlend, Blend),
    RS(DestBlend, Blend),
    RS(CullMode, Cull),
    RS(ZFunc, Compare),
    RS(AlphaRef, UInt),
    RS(AlphaFunc, Compare),
    RS(DitherEnable, Bool),
    RS(AlphaBlendEnable, Bool),
    RS(FogEnable, Bool),
    RS(SpecularEnable, Bool),
    RS(FogColor, UInt),
    RS(FogTableMode, Fog),
    RS(FogStart, Float),
    RS(FogEnd, Float),
    RS(FogDensity, Float),
    RS(RangeFogEnable, Bool),
    RS(StencilEnable, Bool),
    RS(StencilFail, StencilOp),
    RS(StencilZFail, StencilOp),
    RS(StencilPass, StencilOp),
    RS(StencilFunc, Compare),
    RS(StencilRef, UInt),
    RS(StencilMask, UInt),
    RS(StencilWriteMask, UInt),
    RS(TextureFactor, UInt),
    RS(Wrap0, UInt),
    RS(Clipping, Bool),
    RS(Lighting, Bool),
    RS(Ambient, UInt),
    RS(FogVertexMode, Fog),
    RS(ColorVertex, Bool),
    RS(LocalViewer, Bool),
    RS(NormalizeNormals, Bool),
    RS(DiffuseMaterialSource, MaterialSource),
    RS(SpecularMaterialSource, MaterialSource),
    RS(AmbientMaterialSource, MaterialSource),
    RS(EmissiveMaterialSource, MaterialSource),
    RS(VertexBlend, UInt),
    RS(ClipPlaneEnable, UInt),
    RS(PointSize, Float),
    RS(PointSizeMin, Float),
    RS(PointSpriteEnable, Bool),
    RS(PointScaleEnable, Bool),
    RS(PointScaleA, Float),
    RS(PointScaleB, Float),
    RS(PointScaleC, Float),
    RS(MultiSampleAntialias, Bool),
    RS(MultiSampleMask, UInt),
    RS(PointSizeMax, Float),
    RS(IndexedVertexBlendEnable, Bool),
    RS(ColorWriteEnable, UInt),
    RS(TweenFactor, Float),
    RS(BlendOp, BlendOp),
    RS(ScissorTestEnable, Bool),
    RS(SlopeScaleDepthBias, Float),
    RS(AntialiasedLineEnable, Bool),
    RS(TwoSidedStencilMode, Bool),
    RS(CcwStencilFail, StencilOp),
    RS(CcwStencilZFail, StencilOp),
    RS(CcwStencilPass, StencilOp),
    RS(CcwStencilFunc, Compare),
    RS(BlendFactor, UInt),
    RS(SrgbWriteEnable, Bool),
    RS(DepthBias, Float),
    RS(SeparateAlphaBlendEnable, Bool),
    RS(SrcBlendAlpha, Blend),
    RS(DestBlendAlpha, Blend),
    RS(BlendOpAlpha, BlendOp),
    SS(AddressU, Address),
    SS(AddressV, Address),
    SS(AddressW, Address),
    SS(BorderColor, UInt),
    SS(MagFilter, Filter),
    SS(MinFilter, Filter),
    SS(MipFilter, Filter),
    SS(MipMapLodBias, Float),
    SS(MaxMipLevel, UInt),
    SS(MaxAnisotropy, UInt),
    SS(SrgbTexture, Bool),
    TS(ColorOp, TextureOp),
    TS(ColorArg1, TextureArg),
    TS(ColorArg2, TextureArg),
    TS(AlphaOp, TextureOp),
    TS(AlphaArg1, TextureArg),
    TS(AlphaArg2, TextureArg),
};
#undef RS
#undef SS
#undef TS

struct Word
{
    const char* word;
    std::uint32_t value;
};

// Each kind has its own list because the same word occurs in several: "none" is a cull, fog and
// filter word, "point" a fill and filter word, "zero" a blend and stencil word.
constexpr Word kBoolWords[] = {{"false", 0}, {"true", 1}};
// Separate from the Bool words because ZEnable accepts a third word, "usew".
constexpr Word kZBufferWords[] = {{"false", kZBufferFalse}, {"true", kZBufferTrue}, {"usew", kZBufferW}};
constexpr Word kFillWords[] = {{"point", kFillPoint}, {"wireframe", kFillWireframe}, {"solid", kFillSolid}};
constexpr Word kShadeWords[] = {{"flat", kShadeFlat}, {"gouraud", kShadeGouraud}};
// Serves four states: SrcBlend, DestBlend and their two alpha counterparts. A word added here
// becomes valid for all of them.
constexpr Word kBlendWords[] = {{"zero", kBlendZero},
                                {"one", kBlendOne},
                                {"srccolor", kBlendSrcColor},
                                {"invsrccolor", kBlendInvSrcColor},
                                {"srcalpha", kBlendSrcAlpha},
                                {"invsrcalpha", kBlendInvSrcAlpha},
                                {"destalpha", kBlendDestAlpha},
                                {"invdestalpha", kBlendInvDestAlpha},
                                {"destcolor", kBlendDestColor},
                                {"invdestcolor", kBlendInvDestColor},
                                {"srcalphasat", kBlendSrcAlphaSat},
                                {"blendfactor", kBlendBlendFactor},
                                {"invblendfactor", kBlendInvBlendFactor}};
constexpr Word kCullWords[] = {{"none", kCullNone}, {"cw", kCullCw}, {"ccw", kCullCcw}};
constexpr Word kCompareWords[] = {{"never", kCmpNever},
                                  {"less", kCmpLess},
                                  {"equal", kCmpEqual},
                                  {"lessequal", kCmpLessEqual},
                                  {"greater", kCmpGreater},
                                  {"notequal", kCmpNotEqual},
                                  {"greaterequal", kCmpGreaterEqual},
                                  {"always", kCmpAlways}};
constexpr Word kStencilOpWords[] = {{"keep", kStencilOpKeep},       {"zero", kStencilOpZero},
                                    {"replace", kStencilOpReplace}, {"incrsat", kStencilOpIncrSat},
                                    {"decrsat", kStencilOpDecrSat}, {"invert", kStencilOpInvert},
                                    {"incr", kStencilOpIncr},       {"decr", kStencilOpDecr}};
constexpr Word kBlendOpWords[] = {{"add", kBlendOpAdd},
                                  {"subtract", kBlendOpSubtract},
                                  {"revsubtract", kBlendOpRevSubtract},
                                  {"min", kBlendOpMin},
                                  {"max", kBlendOpMax}};
constexpr Word kFogWords[] = {
    {"none", kFogNone}, {"exp", kFogExp}, {"exp2", kFogExp2}, {"linear", kFogLinear}};
constexpr Word kMaterialWords[] = {{"material", kMaterialSourceMaterial},
                                   {"color1", kMaterialSourceColor1},
                                   {"color2", kMaterialSourceColor2}};
constexpr Word kAddressWords[] = {{"wrap", kAddressWrap},
                                  {"mirror", kAddressMirror},
                                  {"clamp", kAddressClamp},
                                  {"border", kAddressBorder},
                                  {"mirroronce", kAddressMirrorOnce}};
constexpr Word kFilterWords[] = {{"none", kFilterNone},
                                 {"point", kFilterPoint},
                                 {"linear", kFilterLinear},
                                 {"anisotropic", kFilterAnisotropic}};
// An operation that has no word here can still be written as a number, since ParseStateValue
// accepts numbers for this kind too.
constexpr Word kTextureOpWords[] = {{"disable", kTextureOpDisable},
                                    {"selectarg1", kTextureOpSelectArg1},
                                    {"selectarg2", kTextureOpSelectArg2},
                                    {"modulate", kTextureOpModulate}};
constexpr Word kTextureArgWords[] = {
    {"diffuse", kTextureArgDiffuse}, {"current", kTextureArgCurrent}, {"texture", kTextureArgTexture}};

// The array's length is deduced as N, so the lists need neither a count nor an end marker. Without
// a match *value is left as it was.
template <std::size_t N> bool FindWord(const Word (&words)[N], std::string_view text, std::uint32_t* value)
{
    for (const Word& w : words)
    {
        if (EqualNoCase(w.word, text))
        {
            *value = w.value;
            return true;
        }
    }
    return false;
}

// Compares both parts of the key and returns a pointer into the constant table, which the caller
// does not own, or null for a pair that has no row.
const StateEntry* Lookup(const StateName& state)
{
    for (const StateEntry& e : kStates)
        if (e.target == state.target && e.state == state.state)
            return &e;
    return nullptr;
}

// Numbers in effect files are C-locale numbers whatever the process's locale.
bool ParseFloat(std::string_view text, float* value)
{
    // The copy supplies the terminating zero that the C parser needs and a string_view does not
    // promise.
    std::string s(text);
    char* end = nullptr;
    double d = ParseDoubleC(s.c_str(), &end);
    // Refuses text with no number at its start, text with something left over such as "1.5x", and
    // numbers that are not finite as a float: 1e39 fits a double but not a float.
    if (end == s.c_str() || *end != '\0' || !std::isfinite(static_cast<float>(d)))
        return false;
    *value = static_cast<float>(d);
    return true;
}

bool ParseUInt(std::string_view text, std::uint32_t* value)
{
    std::string s(text);
    // Empty text has to be caught here, because strtoull would stop at the terminator at once and
    // it would pass as 0. Signs are refused because strtoull negates in unsigned arithmetic, which
    // would turn "-18446744073709551615" into 1.
    if (s.empty() || s[0] == '-' || s[0] == '+')
        return false;
    char* end = nullptr;
    // strtoull sets errno on overflow but does not clear it on success, so an old ERANGE would
    // make a good number fail.
    errno = 0;
    // Base 0 lets the prefix choose the base: "10" is 10, "0x10" is 16 and "010" is 8.
    unsigned long long v = std::strtoull(s.c_str(), &end, 0);
    // The wider type makes values above 32 bits visible, so 4294967296 is refused instead of being
    // cut down to 0.
    if (*end != '\0' || errno == ERANGE || v > 0xFFFFFFFFull)
        return false;
    *value = static_cast<std::uint32_t>(v);
    return true;
}

} // namespace

// Ignores case, so "zenable" finds ZEnable. *found is written only on a match.
bool FindStateName(std::string_view name, StateName* found)
{
    for (const StateEntry& e : kStates)
    {
        if (EqualNoCase(e.name, name))
        {
            found->target = e.target;
            found->state = e.state;
            return true;
        }
    }
    return false;
}

// Gives the table's spelling, whatever case the effect file used. The "?" for an unlisted pair is
// only for display; FindStateName does not find it.
std::string StateNameOf(const StateName& state)
{
    const StateEntry* e = Lookup(state);
    return e != nullptr ? e->name : "?";
}

// isNumber is the caller's word on how the text was written and picks the path: a number is not
// looked up in the word lists, and a word is not parsed as a number. *value is written only when
// the result is true.
bool ParseStateValue(const StateName& state, std::string_view text, bool isNumber, std::uint32_t* value)
{
    const StateEntry* e = Lookup(state);
    if (e == nullptr)
        return false;
    // Float states must be handled before the general number path, which would refuse "0.5". The
    // result goes through FloatBits because a plain cast to an integer would cut 0.5 down to 0.
    if (e->kind == ValueKind::Float)
    {
        float f = 0.0f;
        if (!isNumber || !ParseFloat(text, &f))
            return false;
        *value = FloatBits(f);
        return true;
    }
    // Applies to every kind but Float, and the number is not compared with the kind's words: "2"
    // for a Bool state yields 2.
    if (isNumber)
        return ParseUInt(text, value);
    // Only words get this far. There is no default case, so a compiler that warns about unhandled
    // enumerators can point here when a kind is added.
    switch (e->kind)
    {
    case ValueKind::Bool:
        return FindWord(kBoolWords, text, value);
    case ValueKind::ZBuffer:
        return FindWord(kZBufferWords, text, value);
    case ValueKind::Fill:
        return FindWord(kFillWords, text, value);
    case ValueKind::Shade:
        return FindWord(kShadeWords, text, value);
    case ValueKind::Blend:
        return FindWord(kBlendWords, text, value);
    case ValueKind::Cull:
        return FindWord(kCullWords, text, value);
    case ValueKind::Compare:
        return FindWord(kCompareWords, text, value);
    case ValueKind::StencilOp:
        return FindWord(kStencilOpWords, text, value);
    case ValueKind::BlendOp:
        return FindWord(kBlendOpWords, text, value);
    case ValueKind::Fog:
        return FindWord(kFogWords, text, value);
    case ValueKind::MaterialSource:
        return FindWord(kMaterialWords, text, value);
    case ValueKind::Address:
        return FindWord(kAddressWords, text, value);
    case ValueKind::Filter:
        return FindWord(kFilterWords, text, value);
    case ValueKind::TextureOp:
        return FindWord(kTextureOpWords, text, value);
    case ValueKind::TextureArg:
        return FindWord(kTextureArgWords, text, value);
    // UInt has no words, so a word for such a state fails. Float has already returned above and is
    // listed only to complete the switch.
    case ValueKind::UInt:
    case ValueKind::Float:
        return false;
    }
    return false;
}

} // namespace plat
