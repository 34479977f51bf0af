/*
 * Turns effect text into compiled passes and drives a graphics device through them. Build parses
 * the text, gives each parameter its storage and compiles the passes; a caller then sets values
 * and runs Begin, BeginPass, draws, EndPass and End in that order. Begin records the device state
 * the technique will touch and End puts it back, while technique_, begun_ and activePass_ guard
 * the order. On a device without program support nothing is compiled, and the passes begun are
 * noted in record_ instead. FillTexture stands apart: it runs one helper function over the texels
 * of a texture.
 */
#include "Platform/Effects/Effect.h"

#include "Platform/Effects/EffectParser.h"
#include "Platform/Graphics/GraphicsObject.h"
#include "Platform/Graphics/PixelFormat.h"
#include "Platform/Graphics/ShaderProgram.h"
#include "Platform/Graphics/VertexFormat.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <string_view>

namespace plat
{

// Storage of one parameter, at the same index as its description. When shared is set, the value
// and texture live in the pool's entry and own and texture here are left unused, so access has to
// go through Bytes, Size or the same choice of slot.
struct Effect::Param
{
    std::vector<std::uint8_t> own;
    SharedValue* shared = nullptr;
    BaseTexture* texture = nullptr; // unshared texture parameters; one reference
};

// What compiling adds to a pass description. The program stays null for a fixed-function pass and
// on a device without program support, whereas samplers is filled in the latter case too, because
// texture and sampler states are still applied there.
struct Effect::Pass
{
    std::unique_ptr<ShaderProgram> program;
    std::vector<std::pair<int, int>> constants;          // parameter, program constant
    std::vector<std::pair<int, std::uint32_t>> samplers; // sampler parameter, stage
};

// Device state as it was before Begin, read back by End. The lists hold just what the technique's
// passes will change, and the texture entries own a reference so that a texture unbound by a pass
// survives until it is bound again.
struct Effect::Snapshot
{
    std::vector<std::pair<RenderState, std::uint32_t>> render;
    std::vector<std::tuple<std::uint32_t, SamplerState, std::uint32_t>> sampler;
    std::vector<std::tuple<std::uint32_t, TextureStageState, std::uint32_t>> stage;
    std::vector<std::pair<std::uint32_t, BaseTexture*>> textures; // stage, what it held; one reference
    ShaderProgram* program = nullptr;
    // False when the caller asked Begin not to save; End then restores nothing, even though the
    // lists are empty anyway.
    bool saved = false;

    Snapshot() = default;
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;
    // Covers an effect destroyed between Begin and End, whose texture references would otherwise
    // leak.
    ~Snapshot() { Clear(); }
    // Empty again, keeping the lists' room for the next Begin.
    void Clear()
    {
        for (const auto& [stage, texture] : textures)
            if (texture != nullptr)
                texture->Release();
        render.clear();
        sampler.clear();
        stage.clear();
        textures.clear();
        program = nullptr;
        saved = false;
    }
};

namespace
{

// Gives the uniform type for a parameter, or null for types that GLSL has no uniform for here,
// such as textures and strings, which Prelude then leaves out. Four or three rows make a square
// matrix whatever the columns say; a float with fewer rows becomes a vector by its column count.
const char* GlslType(const ParameterDescription& p)
{
    switch (p.type)
    {
    case ParameterType::Bool:
        return "bool";
    case ParameterType::Int:
        return "int";
    case ParameterType::Float:
        if (p.rows == 4)
            return "mat4";
        if (p.rows == 3)
            return "mat3";
        return p.columns == 4 ? "vec4" : p.columns == 3 ? "vec3" : p.columns == 2 ? "vec2" : "float";
    case ParameterType::Sampler:
    // One-dimensional samplers are declared as 2-D ones, so the effect's code has to sample them
    // with two coordinates.
    case ParameterType::Sampler1D:
    case ParameterType::Sampler2D:
        return "sampler2D";
    case ParameterType::Sampler3D:
        return "sampler3D";
    case ParameterType::SamplerCube:
        return "samplerCube";
    default:
        return nullptr;
    }
}

bool IsIdentChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Whether `name` stands in the GLSL as a word of its own.
bool MentionsWord(const std::string& text, const std::string& name)
{
    // Looking for Tex in "Tex2 + Tex", the match at 0 is refused because a 2 follows it; the
    // search goes on from 1, finds the one at 7 and accepts it. Text inside comments counts as a
    // mention as well.
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1))
    {
        bool before = at == 0 || !IsIdentChar(text[at - 1]);
        bool after = at + name.size() >= text.size() || !IsIdentChar(text[at + name.size()]);
        if (before && after)
            return true;
    }
    return false;
}

// Mesa does not always keep a #line's source-string number, so the file rides in the line
// number instead: line + file * kFileLines.
constexpr std::uint32_t kFileLines = 100000;

std::string LineDirective(const SourcePlace& place)
{
    return "#line " + std::to_string(place.file * kFileLines + place.line) + "\n";
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// Mesa counts its columns in its preprocessor's output, where each run of blanks and comments is
// one space and a macro stands as what it expands to: four blanks and a `main` before a fault
// put it 9 columns right of where it is. Walked along the source line, the column of the source
// character that landed on the compiler's column; one past the end keeps its distance.
std::uint32_t SourceColumn(std::string_view line, std::uint32_t reported)
{
    // Zero means that no column was given, and it stays that way.
    if (reported == 0)
        return 0;
    // Two positions advance together: i in the source line, and out in the compiler's version of
    // it. For "a  b" with two blanks, a reported column 3 passes a (out becomes 2) and the blanks
    // (out becomes 3), then lands on b, giving source column 4.
    std::uint32_t out = 1; // the compiler's column of the next piece
    std::size_t i = 0;
    while (i < line.size())
    {
        const std::size_t start = i;
        std::size_t width = 1;
        if (IsBlank(line[i]) || line.substr(i, 2) == "/*")
        {
            // Blanks and comments next to each other are swallowed as one run, since together they
            // make a single space. A comment that does not close on this line takes the rest of
            // it.
            while (i < line.size())
                if (IsBlank(line[i]))
                    ++i;
                else if (line.substr(i, 2) == "/*")
                    i = line.find("*/", i + 2) == std::string_view::npos ? line.size()
                                                                         : line.find("*/", i + 2) + 2;
                else
                    break;
        }
        else if (line.substr(i, 2) == "//")
        {
            // A line comment leaves nothing in the compiler's text, so any column still unmatched
            // is treated as lying past the end of the line.
            break;
        }
        else if (IsIdentChar(line[i]) && !(line[i] >= '0' && line[i] <= '9'))
        {
            // A whole identifier is taken at once, because a macro is replaced as a word and not
            // letter by letter.
            while (i < line.size() && IsIdentChar(line[i]))
                ++i;
            width = i - start;
            for (const ShaderMacro& macro : kShaderMacros)
                if (line.substr(start, i - start) == macro.name)
                    width = std::strlen(macro.value);
        }
        else
        {
            ++i;
        }
        // The offset is held within the source piece. If a 4-letter macro expands to 13
        // characters, a column 9 characters into the expansion points at the macro's last letter,
        // offset 3.
        if (reported < out + width)
            return static_cast<std::uint32_t>(start + 1 +
                                              std::min<std::size_t>(reported - out, i - start - 1));
        out += static_cast<std::uint32_t>(width);
    }
    return static_cast<std::uint32_t>(line.size() + 1 + (reported - std::min(reported, out)));
}

// The source line at the place: the code block holding it, as the compiler was given it.
std::optional<std::string_view> LineAt(const EffectDescription& effect, const SourcePlace& place)
{
    for (const CodeBlock& block : effect.code)
    {
        // Blocks of another file, or ones starting below the wanted line, cannot hold it.
        if (block.place.file != place.file || place.line < block.place.line)
            continue;
        std::string_view text = block.text;
        for (std::uint32_t line = block.place.line; line < place.line; ++line)
        {
            const std::size_t end = text.find('\n');
            if (end == std::string_view::npos)
            {
                // The block ended before the wanted line. The null view marks that, as distinct
                // from a line that exists but is empty, and the search moves on to the next block.
                text = {};
                break;
            }
            text.remove_prefix(end + 1);
        }
        if (text.data() == nullptr)
            continue;
        return text.substr(0, text.find('\n'));
    }
    return std::nullopt;
}

// The compiler's "<string>:<line>(<column>): error: ..." lines, turned back into places in the
// effect's files; lines of the generated declarations are put on the pass.
std::string TranslateLog(const EffectDescription& effect, const std::string& log, const SourcePlace& pass)
{
    std::string out;
    std::size_t pos = 0;
    while (pos < log.size())
    {
        std::size_t end = log.find('\n', pos);
        std::string line = log.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? log.size() : end + 1;
        // The stage prefix has to go first, or the line would not begin with the numbers that the
        // scan below expects.
        for (const char* prefix : {"vertex shader: ", "fragment shader: "})
            if (line.compare(0, std::strlen(prefix), prefix) == 0)
                line.erase(0, std::strlen(prefix));
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        unsigned file = 0, row = 0, column = 0;
        int used = 0;
        // The %n is stored only when the text up to and including the "): " has matched, and it is
        // not counted in the result; so used > 0 proves the full form and marks where the message
        // starts.
        if (std::sscanf(line.c_str(), "%u:%u(%u): %n", &file, &row, &column, &used) == 3 && used > 0)
        {
            SourcePlace place{row / kFileLines, row % kFileLines, column};
            // Generated text is numbered with a file index one past the last real file, which is
            // how it is recognised here.
            if (place.file >= effect.files.size())
                place = pass;
            else if (const std::optional<std::string_view> source = LineAt(effect, place))
                place.column = SourceColumn(*source, column);
            out += DescribePlace(effect, place) + line.substr(static_cast<std::size_t>(used)) + "\n";
        }
        else
        {
            out += DescribePlace(effect, pass) + line + "\n";
        }
    }
    // A failure with an empty log still has to leave the caller a message.
    if (out.empty())
        out = DescribePlace(effect, pass) + "error: the pass's programs do not link\n";
    return out;
}

} // namespace

Result Effect::Create(GraphicsDevice* device, std::string_view text, const EffectOptions& options,
                      std::unique_ptr<Effect>* effect, std::string* errors)
{
    if (errors != nullptr)
        errors->clear();
    if (effect == nullptr || device == nullptr)
        return kInvalidCall;
    // Emptied before building, so a failed Create leaves the caller with null and not with the
    // effect passed in.
    effect->reset();
    std::unique_ptr<Effect> made(new Effect());
    std::string messages;
    // Build gets a local string and can append without checking for null; the text is copied out
    // whether or not building succeeds.
    Result r = made->Build(device, text, options, &messages);
    if (errors != nullptr)
        *errors = messages;
    if (Failed(r))
        return r;
    *effect = std::move(made);
    return kOk;
}

Result Effect::Build(GraphicsDevice* device, std::string_view text, const EffectOptions& options,
                     std::string* errors)
{
    if (!ParseEffect(text, options.include, &description_, errors))
        return kFail;
    device_ = device;
    programs_ = GetProgramDevice(device);
    // One Param per description, in the same order: parameter numbers index both lists, so neither
    // may be reordered on its own.
    for (const ParameterDescription& p : description_.parameters)
    {
        auto param = std::make_unique<Param>();
        param->own.assign(p.ByteSize(), 0);
        if (!p.defaultValue.empty())
            param->own = p.defaultValue;
        params_.push_back(std::move(param));
    }
    passes_.resize(description_.techniques.size());
    bool ok = true;
    for (std::uint32_t t = 0; t < description_.techniques.size(); ++t)
    {
        for (std::uint32_t p = 0; p < description_.techniques[t].passes.size(); ++p)
        {
            passes_[t].push_back(std::make_unique<Pass>());
            // CompilePass stands before the && so that it still runs after an earlier failure, and
            // the errors of all passes are reported together.
            ok = CompilePass(t, p, errors) && ok;
        }
    }
    if (!ok)
        return kFail;
    // Only a whole effect joins the pool.
    pool_ = options.pool;
    if (pool_ != nullptr)
    {
        for (std::size_t i = 0; i < params_.size(); ++i)
        {
            const ParameterDescription& p = description_.parameters[i];
            // When Declare returns null the parameter keeps its own storage, because the accessors
            // look at this pointer. Joining after compilation also means that a failed effect has
            // nothing to withdraw from the pool.
            if (p.shared)
                params_[i]->shared = pool_->Declare(p.name, p.ByteSize(),
                                                    p.defaultValue.empty() ? nullptr : p.defaultValue.data());
        }
    }
    // The first technique is current from the start; an effect without techniques keeps Begin
    // refusing.
    if (!description_.techniques.empty())
        technique_ = 0;
    return kOk;
}

// Builds the text put in front of the programs: uniform declarations for the parameters that
// GlslType knows, then the helper blocks. The helpers are also handed back alone, for the sampler
// search in CompilePass. A parameter that is an array of 8 four-component floats gives "uniform
// vec4 name[8];".
std::string Effect::Prelude(std::string* helpers) const
{
    // Declarations first, so helpers and programs can use every parameter; then the helpers.
    std::string common = LineDirective({static_cast<std::uint32_t>(description_.files.size()), 1, 1});
    for (const ParameterDescription& p : description_.parameters)
    {
        const char* type = GlslType(p);
        if (type == nullptr)
            continue;
        common += std::string("uniform ") + type + " " + p.name;
        if (p.elements > 0)
        {
            common += '[';
            common += std::to_string(p.elements);
            common += ']';
        }
        common += ";\n";
    }
    helpers->clear();
    // A line directive before each helper block makes errors in it point to where it stands in its
    // own file.
    for (const CodeBlock& block : description_.code)
        if (block.kind == CodeKind::Helper)
            *helpers += LineDirective(block.place) + block.text + "\n";
    return common + *helpers;
}

// Pairs the parameters with the program's constants once after compiling, so that uploading needs
// no search by name. Parameters that hold no bytes are skipped, and so are those the program does
// not report, as happens to uniforms its code does not use.
void Effect::FindConstants(Pass& built) const
{
    for (std::size_t i = 0; i < description_.parameters.size(); ++i)
    {
        if (description_.parameters[i].ByteSize() == 0)
            continue;
        int id = built.program->FindConstant(description_.parameters[i].name);
        if (id >= 0)
            built.constants.emplace_back(static_cast<int>(i), id);
    }
}

// Compiles one pass and gives its samplers their stages. Returns false only when the program could
// not be made, after adding the translated log to errors, which must not be null.
bool Effect::CompilePass(std::uint32_t technique, std::uint32_t index, std::string* errors)
{
    const PassDescription& pass = description_.techniques[technique].passes[index];
    Pass& built = *passes_[technique][index];
    // A pass that names a vertex program must name a fragment program too, since both indices are
    // used below.
    if (pass.vertexProgram < 0)
        return true; // fixed function
    const CodeBlock& vs = description_.code[static_cast<std::size_t>(pass.vertexProgram)];
    const CodeBlock& fs = description_.code[static_cast<std::size_t>(pass.fragmentProgram)];
    std::string helpers;
    std::string prelude = Prelude(&helpers);
    std::string vertexText = prelude + LineDirective(vs.place) + vs.text + "\n";
    std::string fragmentText = prelude + LineDirective(fs.place) + fs.text + "\n";

    // A sampler belongs to the pass when its code names it; stages go in declaration order.
    std::uint32_t stage = 0;
    for (std::size_t i = 0; i < description_.parameters.size(); ++i)
    {
        const ParameterDescription& p = description_.parameters[i];
        if (!IsSamplerType(p.type))
            continue;
        // The search covers the helpers but not the prelude: its declarations name every sampler
        // parameter, so each one would seem used by each pass.
        std::string code = helpers + vs.text + "\n" + fs.text;
        // If the code names the first and third of three samplers, they get stages 0 and 1. Once
        // the stages run out, further samplers get none.
        if (MentionsWord(code, p.name) && stage < kSamplerCount)
            built.samplers.emplace_back(static_cast<int>(i), stage++);
    }
    // Checked after the stages are handed out, because Begin and ApplySamplers use them on such a
    // device as well.
    if (programs_ == nullptr)
        return true;
    std::string log;
    if (Failed(programs_->CreateProgram(vertexText, fragmentText, &built.program, &log)) || !built.program)
    {
        *errors += TranslateLog(description_, log, pass.place);
        return false;
    }
    FindConstants(built);
    return true;
}

Effect::~Effect()
{
    // Destroyed in the middle of a pass, the effect takes its program off the device before the
    // program goes. Device states are not put back here; that is End's work.
    if (programs_ != nullptr && activePass_ >= 0)
        programs_->SetProgram(nullptr);
    for (std::size_t i = 0; i < params_.size(); ++i)
    {
        if (params_[i]->texture != nullptr)
            params_[i]->texture->Release();
        // Undeclares exactly the parameters whose Declare gave an entry, keeping the pool's
        // declarations balanced.
        if (params_[i]->shared != nullptr && pool_ != nullptr)
            pool_->Undeclare(description_.parameters[i].name);
    }
}

// ---- parameters ----

int Effect::GetParameterByName(std::string_view name) const
{
    for (std::size_t i = 0; i < description_.parameters.size(); ++i)
        if (description_.parameters[i].name == name)
            return static_cast<int>(i);
    return -1;
}

// The range check behind the public parameter calls: null for a number out of range, including the
// -1 that a failed search by name returns.
const ParameterDescription* Effect::GetParameterDesc(int parameter) const
{
    if (parameter < 0 || static_cast<std::size_t>(parameter) >= params_.size())
        return nullptr;
    return &description_.parameters[static_cast<std::size_t>(parameter)];
}

// The live bytes of a parameter, in the pool's entry if it is shared, so that a write is seen by
// the other effects sharing it. The index is not checked; callers go through GetParameterDesc
// first or use numbers found while compiling.
std::uint8_t* Effect::Bytes(int parameter)
{
    Param& p = *params_[static_cast<std::size_t>(parameter)];
    return p.shared != nullptr ? p.shared->bytes.data() : p.own.data();
}

const std::uint8_t* Effect::Bytes(int parameter) const
{
    const Param& p = *params_[static_cast<std::size_t>(parameter)];
    return p.shared != nullptr ? p.shared->bytes.data() : p.own.data();
}

std::uint32_t Effect::Size(int parameter) const
{
    const Param& p = *params_[static_cast<std::size_t>(parameter)];
    return static_cast<std::uint32_t>(p.shared != nullptr ? p.shared->bytes.size() : p.own.size());
}

Result Effect::SetValue(int parameter, const void* data, std::uint32_t bytes)
{
    const ParameterDescription* desc = GetParameterDesc(parameter);
    if (desc == nullptr || desc->ByteSize() == 0 || data == nullptr || bytes == 0)
        return kInvalidCall;
    std::uint32_t size = Size(parameter);
    // Longer input is cut to the parameter's size, and shorter input leaves the words after it as
    // they were.
    std::uint32_t n = std::min(bytes, size);
    std::uint8_t* target = Bytes(parameter);
    std::memcpy(target, data, n);
    // A one-byte bool written into a four-byte one must not keep stale high bytes.
    std::uint32_t wordEnd = std::min(size, (n + 3) / 4 * 4);
    // Clears up to the end of the last word touched: 1 byte written clears the next 3, 5 bytes
    // clear 3 more up to 8, and a full word clears none.
    std::memset(target + n, 0, wordEnd - n);
    return kOk;
}

Result Effect::GetValue(int parameter, void* data, std::uint32_t bytes) const
{
    const ParameterDescription* desc = GetParameterDesc(parameter);
    if (desc == nullptr || desc->ByteSize() == 0 || data == nullptr)
        return kInvalidCall;
    // Copies the smaller of the two sizes and still succeeds, so bytes beyond the parameter's size
    // are left untouched in the caller's buffer.
    std::memcpy(data, Bytes(parameter), std::min(bytes, Size(parameter)));
    return kOk;
}

Result Effect::SetTexture(int parameter, BaseTexture* texture)
{
    const ParameterDescription* desc = GetParameterDesc(parameter);
    if (desc == nullptr || !IsTextureType(desc->type))
        return kInvalidCall;
    Param& p = *params_[static_cast<std::size_t>(parameter)];
    BaseTexture*& slot = p.shared != nullptr ? p.shared->texture : p.texture;
    // The new reference is taken before the old one is dropped. Setting the texture already in the
    // slot could otherwise release its last reference and store a dead pointer.
    if (texture != nullptr)
        texture->AddRef();
    if (slot != nullptr)
        slot->Release();
    slot = texture;
    return kOk;
}

// The pointer is borrowed: no reference is added, and it may be gone once the parameter is set to
// another texture.
BaseTexture* Effect::GetTexture(int parameter) const
{
    const ParameterDescription* desc = GetParameterDesc(parameter);
    if (desc == nullptr || !IsTextureType(desc->type))
        return nullptr;
    const Param& p = *params_[static_cast<std::size_t>(parameter)];
    return p.shared != nullptr ? p.shared->texture : p.texture;
}

// Strings are read from the description, so the pointer is good for as long as the effect lives.
const std::string* Effect::GetString(int parameter) const
{
    const ParameterDescription* desc = GetParameterDesc(parameter);
    return desc != nullptr && desc->type == ParameterType::String ? &desc->defaultString : nullptr;
}

// An unknown name becomes -1 and from there null, so the stage asking for it is bound to no
// texture.
BaseTexture* Effect::TextureOf(const std::string& textureParameter) const
{
    return GetTexture(GetParameterByName(textureParameter));
}

// ---- techniques ----

int Effect::GetTechniqueByName(std::string_view name) const
{
    for (std::size_t i = 0; i < description_.techniques.size(); ++i)
        if (description_.techniques[i].name == name)
            return static_cast<int>(i);
    return -1;
}

Result Effect::SetTechnique(int technique)
{
    // Refused between Begin and End, because the snapshot covers the technique that was begun and
    // the passes are looked up through technique_.
    if (technique < 0 || static_cast<std::uint32_t>(technique) >= GetTechniqueCount() || begun_)
        return kInvalidCall;
    technique_ = technique;
    return kOk;
}

// Zero stands for a pass without a pixel program as well as for a bad technique or pass number;
// ValidateTechnique reads it as no requirement.
std::uint32_t Effect::GetPassPixelShaderVersion(int technique, std::uint32_t pass) const
{
    if (technique < 0 || static_cast<std::uint32_t>(technique) >= GetTechniqueCount())
        return 0;
    const auto& passes = description_.techniques[static_cast<std::size_t>(technique)].passes;
    if (pass >= passes.size() || passes[pass].fragmentProgram < 0)
        return 0;
    return description_.code[static_cast<std::size_t>(passes[pass].fragmentProgram)].version;
}

std::uint32_t Effect::GetPassVertexShaderVersion(int technique, std::uint32_t pass) const
{
    if (technique < 0 || static_cast<std::uint32_t>(technique) >= GetTechniqueCount())
        return 0;
    const auto& passes = description_.techniques[static_cast<std::size_t>(technique)].passes;
    if (pass >= passes.size() || passes[pass].vertexProgram < 0)
        return 0;
    return description_.code[static_cast<std::size_t>(passes[pass].vertexProgram)].version;
}

// Tells whether the device can run all passes of a technique by comparing versions; it compiles
// nothing and changes nothing.
Result Effect::ValidateTechnique(int technique) const
{
    if (technique < 0 || static_cast<std::uint32_t>(technique) >= GetTechniqueCount())
        return kInvalidCall;
    Caps caps;
    if (Failed(device_->GetDeviceCaps(&caps)))
        return kFail;
    const auto& passes = description_.techniques[static_cast<std::size_t>(technique)].passes;
    for (std::uint32_t p = 0; p < passes.size(); ++p)
    {
        std::uint32_t ps = GetPassPixelShaderVersion(technique, p);
        std::uint32_t vs = GetPassVertexShaderVersion(technique, p);
        // Only the low 16 bits are compared, whatever the high half holds: a program of 0x0300
        // fails where the device offers 0x0200.
        if (ps != 0 && (ps & 0xFFFF) > (caps.pixelShaderVersion & 0xFFFF))
            return kFail;
        // A vertex program beyond the hardware's version is still accepted with software vertex
        // processing on; pixel programs have no such way out.
        if (vs != 0 && (vs & 0xFFFF) > (caps.vertexShaderVersion & 0xFFFF) &&
            !device_->GetSoftwareVertexProcessing())
            return kFail;
    }
    return kOk;
}

// ---- drawing ----

Result Effect::Begin(std::uint32_t* passes, std::uint32_t flags)
{
    // Saves what the technique will change and opens it. No state is set on the device yet, which
    // is why the values read here are those from before the first pass.
    if (technique_ < 0 || begun_)
        return kInvalidCall;
    const TechniqueDescription& technique = description_.techniques[static_cast<std::size_t>(technique_)];
    // One snapshot for the effect's life: a frame begins effects by the hundred.
    if (!snapshot_)
        snapshot_ = std::make_unique<Snapshot>();
    snapshot_->Clear();
    snapshot_->saved = (flags & kEffectDoNotSaveState) == 0;
    if (snapshot_->saved)
    {
        // Returns early for a state already listed, so one set by three passes is read and later
        // restored once.
        auto addRender = [&](RenderState s)
        {
            for (const auto& [state, value] : snapshot_->render)
                if (state == s)
                    return;
            snapshot_->render.emplace_back(s, device_->GetRenderState(s));
        };
        // A stage's state is kept once, as it was before the first pass set it.
        auto keepStaged = [](auto& kept, std::uint32_t stage, auto s, auto read)
        {
            for (const auto& [st, state, value] : kept)
                if (st == stage && state == s)
                    return;
            kept.emplace_back(stage, s, read(stage, s));
        };
        auto addSampler = [&](std::uint32_t stage, SamplerState s)
        {
            keepStaged(snapshot_->sampler, stage, s,
                       [&](std::uint32_t st, SamplerState x) { return device_->GetSamplerState(st, x); });
        };
        auto addStage = [&](std::uint32_t stage, TextureStageState s)
        {
            keepStaged(snapshot_->stage, stage, s,
                       [&](std::uint32_t st, TextureStageState x)
                       { return device_->GetTextureStageState(st, x); });
        };
        auto addTexture = [&](std::uint32_t stage)
        {
            for (const auto& [st, texture] : snapshot_->textures)
                if (st == stage)
                    return;
            // GetTexture hands over a reference, which Clear gives back. A null result is listed
            // too, so that End empties a stage that was empty before.
            BaseTexture* held = nullptr;
            if (Succeeded(device_->GetTexture(stage, &held)))
                snapshot_->textures.emplace_back(stage, held);
        };
        // Walks all passes and not just the first, because states are restored once at End and not
        // between passes.
        for (std::uint32_t p = 0; p < technique.passes.size(); ++p)
        {
            const PassDescription& pass = technique.passes[p];
            for (const StateAssignment& a : pass.renderStates)
                addRender(static_cast<RenderState>(a.state.state));
            for (const StateAssignment& a : pass.samplerStates)
                addSampler(a.index, static_cast<SamplerState>(a.state.state));
            for (const StateAssignment& a : pass.stageStates)
                addStage(a.index, static_cast<TextureStageState>(a.state.state));
            for (const auto& [param, stage] : passes_[static_cast<std::size_t>(technique_)][p]->samplers)
            {
                // Kept even if the sampler names no texture. The states declared on the sampler
                // parameter are added as well, since ApplySamplers sets them on the same stage.
                addTexture(stage);
                for (const StateAssignment& a :
                     description_.parameters[static_cast<std::size_t>(param)].samplerStates)
                    addSampler(stage, static_cast<SamplerState>(a.state.state));
            }
            for (const auto& [stage, texture] : pass.textures)
                addTexture(stage);
        }
        if (programs_ != nullptr)
            snapshot_->program = programs_->GetProgram();
    }
    begun_ = true;
    if (passes != nullptr)
        *passes = static_cast<std::uint32_t>(technique.passes.size());
    return kOk;
}

// Sends the current values to the pass's program. Bytes is read at this moment, so a shared value
// changed by another effect arrives with the next BeginPass or CommitChanges. A pass without a
// program has nothing to send.
void Effect::UploadConstants(Pass& pass)
{
    if (!pass.program)
        return;
    for (const auto& [param, id] : pass.constants)
        pass.program->SetValue(id, Bytes(param), Size(param));
    for (const auto& [param, stage] : pass.samplers)
    {
        // A sampler uniform takes the number of its stage as a 32-bit integer, not a texture.
        std::int32_t unit = static_cast<std::int32_t>(stage);
        pass.program->SetValue(description_.parameters[static_cast<std::size_t>(param)].name, &unit,
                               sizeof unit);
    }
}

// Binds textures and sets the sampler parameters' own states. It reads activePass_ to find the
// pass description, so that has to be set before the call.
void Effect::ApplySamplers(const Pass& pass)
{
    for (const auto& [param, stage] : pass.samplers)
    {
        const ParameterDescription& sampler = description_.parameters[static_cast<std::size_t>(param)];
        // A sampler naming no texture reads what the caller put on its stage (model materials).
        if (!sampler.samplerTexture.empty())
            device_->SetTexture(stage, TextureOf(sampler.samplerTexture));
        for (const StateAssignment& a : sampler.samplerStates)
            device_->SetSamplerState(stage, static_cast<SamplerState>(a.state.state), a.value);
    }
    const PassDescription& desc = description_.techniques[static_cast<std::size_t>(technique_)]
                                      .passes[static_cast<std::size_t>(activePass_)];
    // These come last, so a texture the pass assigns to a stage directly wins over one from a
    // sampler parameter on that stage.
    for (const auto& [stage, texture] : desc.textures)
    {
        device_->SetTexture(stage, TextureOf(texture));
    }
}

Result Effect::BeginPass(std::uint32_t pass)
{
    // Passes do not nest: EndPass has to come before the next BeginPass.
    if (!begun_ || activePass_ >= 0)
        return kInvalidCall;
    const TechniqueDescription& technique = description_.techniques[static_cast<std::size_t>(technique_)];
    if (pass >= technique.passes.size())
        return kInvalidCall;
    // Set before any state, since ApplySamplers depends on it.
    activePass_ = static_cast<int>(pass);
    const PassDescription& desc = technique.passes[pass];
    Pass& built = *passes_[static_cast<std::size_t>(technique_)][pass];
    for (const StateAssignment& a : desc.renderStates)
        device_->SetRenderState(static_cast<RenderState>(a.state.state), a.value);
    ApplySamplers(built);
    // Applied after the samplers, so that a pass's own sampler state overrides the one declared on
    // a sampler parameter.
    for (const StateAssignment& a : desc.samplerStates)
        device_->SetSamplerState(a.index, static_cast<SamplerState>(a.state.state), a.value);
    for (const StateAssignment& a : desc.stageStates)
        device_->SetTextureStageState(a.index, static_cast<TextureStageState>(a.state.state), a.value);
    if (programs_ != nullptr)
    {
        UploadConstants(built);
        // For a fixed-function pass this is null, which takes the previous pass's program off the
        // device.
        programs_->SetProgram(built.program.get());
    }
    else
    {
        // Keeps a trace of technique and pass names, with a count of commits that starts at 0 and
        // that CommitChanges raises.
        record_.push_back({technique.name, desc.name, 0});
    }
    return kOk;
}

// Needed when parameters change inside a pass: BeginPass has already sent the old values, and a
// new one reaches the device only through this or the next BeginPass. Render states are not set
// again.
Result Effect::CommitChanges()
{
    if (activePass_ < 0)
        return kInvalidCall;
    Pass& built = *passes_[static_cast<std::size_t>(technique_)][static_cast<std::size_t>(activePass_)];
    ApplySamplers(built);
    if (programs_ != nullptr)
        UploadConstants(built);
    else if (!record_.empty())
        ++record_.back().commits;
    return kOk;
}

Result Effect::EndPass()
{
    if (activePass_ < 0)
        return kInvalidCall;
    // Just closes the pass. Its states and program stay on the device until the next pass or End
    // replaces them.
    activePass_ = -1;
    return kOk;
}

Result Effect::End()
{
    if (!begun_)
        return kInvalidCall;
    // Ending with a pass still open is allowed and closes it too.
    activePass_ = -1;
    begun_ = false;
    if (snapshot_ && snapshot_->saved)
    {
        for (const auto& [state, value] : snapshot_->render)
            device_->SetRenderState(state, value);
        for (const auto& [stage, state, value] : snapshot_->sampler)
            device_->SetSamplerState(stage, state, value);
        for (const auto& [stage, state, value] : snapshot_->stage)
            device_->SetTextureStageState(stage, state, value);
        // Done before the snapshot is cleared, because its reference may be what keeps the texture
        // alive until the device has it bound again.
        for (const auto& [stage, texture] : snapshot_->textures)
            device_->SetTexture(stage, texture);
        if (programs_ != nullptr)
            programs_->SetProgram(snapshot_->program);
    }
    // Drops the texture references now and not at the next Begin, which may be long in coming.
    if (snapshot_)
        snapshot_->Clear();
    return kOk;
}

// ---- texture functions ----

namespace
{

// One image of a texture: a level, and a face of a cube or a slice of a volume.
struct FillImage
{
    // List fills these fields by position, so their order here must match the lists of values
    // there.
    std::uint32_t level = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t depth = 0; // slices of a volume level; 0 for 2-D and cube images
    std::uint32_t slice = 0;
    int face = -1; // 0 to 5 for cube images
};

// Every image, and a way to reach its texels: `write(image, callback)` locks the image and hands
// the callback its first row and pitch.
class FillTarget
{
public:
    explicit FillTarget(BaseTexture* texture) : texture_(texture) {}

    // Adds images level by level: one for a 2-D texture, six for a cube, one per slice for a
    // volume. A volume with depths 4, 2 and 1 gives 7 images. False for other types or when a
    // level cannot be described, and images may then hold part of the list.
    bool List(Format* format, std::vector<FillImage>* images) const
    {
        for (std::uint32_t level = 0; level < texture_->GetLevelCount(); ++level)
        {
            SurfaceDesc d;
            VolumeDesc v;
            switch (texture_->GetType())
            {
            case ResourceType::Texture:
                if (Failed(static_cast<Texture*>(texture_)->GetLevelDesc(level, &d)))
                    return false;
                images->push_back({level, d.width, d.height, 0, 0, -1});
                break;
            case ResourceType::CubeTexture:
                if (Failed(static_cast<CubeTexture*>(texture_)->GetLevelDesc(level, &d)))
                    return false;
                for (int face = 0; face < 6; ++face)
                    images->push_back({level, d.width, d.height, 0, 0, face});
                break;
            case ResourceType::VolumeTexture:
                if (Failed(static_cast<VolumeTexture*>(texture_)->GetLevelDesc(level, &v)))
                    return false;
                // Copied over so that the format is handed out in one place for all three types.
                d.format = v.format;
                for (std::uint32_t slice = 0; slice < v.depth; ++slice)
                    images->push_back({level, v.width, v.height, v.depth, slice, -1});
                break;
            default:
                return false;
            }
            *format = d.format;
        }
        return true;
    }

    template <typename F> Result Write(const FillImage& image, F&& rows)
    {
        LockedRect locked;
        LockedBox box;
        // Stays the answer for a texture type without a case below.
        Result r = kInvalidCall;
        switch (texture_->GetType())
        {
        case ResourceType::Texture:
            r = static_cast<Texture*>(texture_)->LockRect(image.level, &locked, nullptr, 0);
            break;
        case ResourceType::CubeTexture:
            r = static_cast<CubeTexture*>(texture_)->LockRect(static_cast<CubeFace>(image.face), image.level,
                                                              &locked, nullptr, 0);
            break;
        case ResourceType::VolumeTexture:
            // The whole level is locked for each slice, and the first row is then found at slice
            // times slicePitch: slice 2 starts two slice pitches in.
            r = static_cast<VolumeTexture*>(texture_)->LockBox(image.level, &box, nullptr, 0);
            locked.pitch = box.rowPitch;
            if (Succeeded(r))
                locked.bits =
                    static_cast<std::uint8_t*>(box.bits) + std::size_t{image.slice} * box.slicePitch;
            break;
        default:
            break;
        }
        if (Failed(r))
            return r;
        rows(static_cast<std::uint8_t*>(locked.bits), locked.pitch);
        switch (texture_->GetType())
        {
        case ResourceType::Texture:
            return static_cast<Texture*>(texture_)->UnlockRect(image.level);
        case ResourceType::CubeTexture:
            return static_cast<CubeTexture*>(texture_)->UnlockRect(static_cast<CubeFace>(image.face),
                                                                   image.level);
        // Only a volume can get here, as other types have failed at the lock.
        default:
            return static_cast<VolumeTexture*>(texture_)->UnlockBox(image.level);
        }
    }

private:
    // Borrowed without a reference; the caller's texture must outlive this object.
    BaseTexture* texture_;
};

// The texel's place for the function: 0..1 across a 2-D image (z 0) or a volume (z the slice's
// centre), the direction through the texel for a cube face (its major axis +-1, faces as the
// device lays them out).
constexpr const char* kFillMain = R"(
uniform vec4 textureFill_Size; // width, height, depth (0 but for volumes), slice
uniform int textureFill_Face;  // -1 but for cube faces
void main()
{
    vec2 st = (floor(gl_FragCoord.xy) + 0.5) / textureFill_Size.xy;
    vec3 position;
    vec3 texel = vec3(1.0 / textureFill_Size.xy, 0.0);
    if (textureFill_Face < 0)
    {
        float depth = textureFill_Size.z;
        position = vec3(st, depth > 0.0 ? (textureFill_Size.w + 0.5) / depth : 0.0);
        if (depth > 0.0)
            texel.z = 1.0 / depth;
    }
    else
    {
        vec2 c = st * 2.0 - 1.0;
        texel.xy *= 2.0;
        if (textureFill_Face == 0) position = vec3(1.0, -c.y, -c.x);
        else if (textureFill_Face == 1) position = vec3(-1.0, -c.y, c.x);
        else if (textureFill_Face == 2) position = vec3(c.x, 1.0, c.y);
        else if (textureFill_Face == 3) position = vec3(c.x, -1.0, -c.y);
        else if (textureFill_Face == 4) position = vec3(c.x, -c.y, 1.0);
        else position = vec3(-c.x, -c.y, -1.0);
    }
    glimra_Color = GLIMRA_FILL_FUNCTION(position, texel);
}
)";

// Passes the corners through as clip-space positions; the fragment side works out its place from
// gl_FragCoord, so no coordinates are handed on.
constexpr const char* kFillVertex = R"(
layout(location = GLIMRA_POSITION) in vec4 textureFill_Position;
void main() { gl_Position = vec4(textureFill_Position.xy, 0.0, 1.0); }
)";

// The states a fill sets: everything that could keep a texel from getting the function's value.
constexpr std::pair<RenderState, std::uint32_t> kFillStates[] = {
    {RenderState::ZEnable, kZBufferFalse}, {RenderState::ZWriteEnable, 0},
    {RenderState::AlphaBlendEnable, 0},    {RenderState::AlphaTestEnable, 0},
    {RenderState::StencilEnable, 0},       {RenderState::CullMode, kCullNone},
    {RenderState::FillMode, kFillSolid},   {RenderState::ScissorTestEnable, 0},
    {RenderState::ColorWriteEnable, 0xF},  {RenderState::SrgbWriteEnable, 0},
    {RenderState::FogEnable, 0},
};

} // namespace

// Fills every level, face and slice of a texture with a helper function's values. Images are drawn
// one by one into a temporary render target and copied back through a lock, so the texture need
// not be a render target itself. Without program support a fixed colour is written instead, after
// the same checks.
Result Effect::FillTexture(std::string_view function, BaseTexture* texture, std::string* errors)
{
    std::string ignored;
    // Points errors at a throwaway string, so the rest can write messages without testing for
    // null.
    if (errors == nullptr)
        errors = &ignored;
    errors->clear();
    if (texture == nullptr || function.empty())
        return kInvalidCall;
    FillTarget target(texture);
    Format format = Format::Unknown;
    std::vector<FillImage> images;
    std::uint8_t pixel[16] = {};
    // Encoding a colour here serves as a test of the format: one that EncodeColor cannot write is
    // turned down before anything is locked or drawn.
    if (!target.List(&format, &images) || !EncodeColor(format, 0, pixel))
        return kInvalidCall;
    const std::uint32_t pixelBytes = GetFormatInfo(format).blockBytes;

    // The function must be one of the helpers, on every device.
    std::string helpers;
    std::string prelude = Prelude(&helpers);
    const CodeBlock* home = nullptr;
    // Takes the first helper block that mentions the name, which also gives later errors their
    // place. Whether it really is a function that can be called is left to the compiler.
    for (const CodeBlock& block : description_.code)
        if (block.kind == CodeKind::Helper && home == nullptr &&
            MentionsWord(block.text, std::string(function)))
            home = &block;
    if (home == nullptr)
    {
        *errors =
            DescribePlace(description_, {}) + "error: no texture function " + std::string(function) + "\n";
        return kFail;
    }

    if (programs_ == nullptr)
    {
        EncodeColor(format, kTextureFunctionFill, pixel);
        for (const FillImage& image : images)
        {
            Result r = target.Write(image,
                                    [&](std::uint8_t* rows, std::int32_t pitch)
                                    {
                                        for (std::uint32_t y = 0; y < image.height; ++y)
                                            for (std::uint32_t x = 0; x < image.width; ++x)
                                                std::memcpy(rows + std::size_t{y} * pitch + x * pixelBytes,
                                                            pixel, pixelBytes);
                                    });
            if (Failed(r))
                return r;
        }
        return kOk;
    }

    // A pass of its own without samplers, so UploadConstants sends it plain values only and no
    // texture is bound for the function.
    Pass fill;
    // The macro puts the wanted function into the fixed main. The directive numbers this part as
    // generated text, so an error in it is reported at the helper block.
    std::string fragment = prelude +
                           LineDirective({static_cast<std::uint32_t>(description_.files.size()), 1, 1}) +
                           "#define GLIMRA_FILL_FUNCTION " + std::string(function) + "\n" + kFillMain;
    std::string log;
    if (Failed(programs_->CreateProgram(kFillVertex, fragment, &fill.program, &log)) || !fill.program)
    {
        *errors = TranslateLog(description_, log, home->place);
        return kFail;
    }
    FindConstants(fill);

    // What the fill changes, to put back.
    GraphicsRef<Surface> oldTarget;
    GraphicsRef<Surface> oldDepth;
    device_->GetRenderTarget(0, oldTarget.Out());
    device_->GetDepthStencilSurface(oldDepth.Out());
    Viewport oldViewport;
    device_->GetViewport(&oldViewport);
    ShaderProgram* oldProgram = programs_->GetProgram();
    const std::uint32_t oldFvf = device_->GetFVF();
    std::vector<std::uint32_t> oldStates;
    for (const auto& [state, value] : kFillStates)
    {
        // Read before it is overwritten, and stored in the order of kFillStates, which the
        // restoring loop at the end relies on.
        oldStates.push_back(device_->GetRenderState(state));
        device_->SetRenderState(state, value);
    }
    // Succeeds when the fill has to open a scene itself; if the caller is already inside one, the
    // result is false and EndScene is left to the caller.
    const bool ownScene = Succeeded(device_->BeginScene());
    // The images shrink from level to level, so the caller's depth surface would rarely match
    // them; depth is switched off anyway.
    device_->SetDepthStencilSurface(nullptr);
    UploadConstants(fill);
    programs_->SetProgram(fill.program.get());
    device_->SetFVF(kFvfXyz);

    // One triangle over the whole target, whatever the pixel grid's offset.
    const float cover[9] = {-1.0f, -1.0f, 0.0f, 3.0f, -1.0f, 0.0f, -1.0f, 3.0f, 0.0f};
    Result r = kOk;
    for (const FillImage& image : images)
    {
        // Made anew for each image, because sizes differ between levels; the references go at the
        // end of the round.
        GraphicsRef<Texture> drawn;
        GraphicsRef<Surface> level;
        GraphicsRef<Surface> copy;
        r = device_->CreateTexture(image.width, image.height, 1, kUsageRenderTarget, format, Pool::Default,
                                   drawn.Out());
        if (Succeeded(r))
            r = drawn->GetSurfaceLevel(0, level.Out());
        if (Succeeded(r))
            r = device_->CreateOffscreenPlainSurface(image.width, image.height, format, Pool::SystemMem,
                                                     copy.Out());
        if (Succeeded(r))
            r = device_->SetRenderTarget(0, level.Get());
        // Leaves the loop and does not return, so that the caller's device state is put back
        // below.
        if (Failed(r))
            break;
        // For an image 4 wide, the first texel gets x = 0.5 / 4 = 0.125. Slice 1 of a volume level
        // 2 deep gets z = 1.5 / 2 = 0.75.
        const float size[4] = {static_cast<float>(image.width), static_cast<float>(image.height),
                               static_cast<float>(image.depth), static_cast<float>(image.slice)};
        fill.program->SetValue("textureFill_Size", size, sizeof size);
        fill.program->SetValue("textureFill_Face", &image.face, sizeof image.face);
        // The corners are (-1,-1), (3,-1) and (-1,3). The long edge runs through (1,1), so the
        // whole target is covered without a diagonal seam. The stride is the three floats of a
        // position.
        r = device_->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, cover, 3 * sizeof(float));
        // The drawn texels go to a system-memory surface first, as that is the one locked for
        // reading.
        if (Succeeded(r))
            r = device_->GetRenderTargetData(level.Get(), copy.Get());
        LockedRect from;
        if (Succeeded(r))
            r = copy->LockRect(&from, nullptr, kLockReadOnly);
        if (Failed(r))
            break;
        r = target.Write(image,
                         [&](std::uint8_t* rows, std::int32_t pitch)
                         {
                             // Copied row by row, since the two surfaces may have different
                             // pitches.
                             for (std::uint32_t y = 0; y < image.height; ++y)
                                 std::memcpy(rows + std::size_t{y} * pitch,
                                             static_cast<const std::uint8_t*>(from.bits) +
                                                 std::size_t{y} * from.pitch,
                                             std::size_t{image.width} * pixelBytes);
                         });
        // Unlocked before r is tested, so a failed write does not leave the copy locked.
        copy->UnlockRect();
        if (Failed(r))
            break;
    }

    if (oldTarget)
        device_->SetRenderTarget(0, oldTarget.Get());
    // A null here is meant: it restores a device that had no depth surface.
    device_->SetDepthStencilSurface(oldDepth.Get());
    // Follows the render target, so that a viewport changed along with the target does not remain.
    device_->SetViewport(oldViewport);
    programs_->SetProgram(oldProgram);
    if (oldFvf != 0)
        device_->SetFVF(oldFvf);
    for (std::size_t i = 0; i < std::size(kFillStates); ++i)
        device_->SetRenderState(kFillStates[i].first, oldStates[i]);
    // Closes just the scene that was opened above.
    if (ownScene)
        device_->EndScene();
    if (Failed(r))
        *errors = DescribePlace(description_, home->place) + "error: the texture could not be filled\n";
    return r;
}

Result Effect::OnLostDevice()
{
    // Programs and values live through a reset, but a texture of the default pool bound to a
    // parameter (a render target handed in for a pass) would keep the device from resetting.
    // Whoever bound it binds its remade texture again before drawing with it.
    for (const std::unique_ptr<Param>& p : params_)
    {
        // Taken by reference so that the shared entry itself is cleared; another effect with the
        // same shared parameter then finds it empty and does not release it twice.
        BaseTexture*& slot = p->shared != nullptr ? p->shared->texture : p->texture;
        if (slot != nullptr && slot->GetPool() == Pool::Default)
        {
            slot->Release();
            slot = nullptr;
        }
    }
    return kOk;
}

// Nothing has to be rebuilt after a reset, so this just reports success.
Result Effect::OnResetDevice()
{
    return kOk;
}

} // namespace plat
