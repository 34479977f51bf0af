#pragma once
// An effect file as read: its parameters, code blocks and techniques. The parser builds it; the
// effect object draws from it. docs/effects.md gives the grammar.
#include "Platform/Effects/EffectStates.h"

#include <cstdint>
#include <string>
#include <vector>

namespace plat
{

enum class ParameterType
{
    Bool,
    Int,
    Float,
    String,
    Texture, // plain "texture"
    Texture1D,
    Texture2D,
    Texture3D,
    TextureCube,
    Sampler,
    Sampler1D,
    Sampler2D,
    Sampler3D,
    SamplerCube,
};

bool IsTextureType(ParameterType type);
bool IsSamplerType(ParameterType type);

enum class AnnotationType
{
    Bool,
    Int,
    Float,
    String,
};

struct Annotation
{
    std::string name;
    AnnotationType type = AnnotationType::Int;
    bool isArray = false;
    std::vector<std::string> strings; // String
    std::vector<float> floats;        // Float
    std::vector<std::int32_t> ints;   // Bool (0 or 1) and Int
};

// Where something stands in the sources: a file of the effect's file list, 1-based line and column.
struct SourcePlace
{
    std::uint32_t file = 0;
    std::uint32_t line = 1;
    std::uint32_t column = 1;
};

struct StateAssignment
{
    StateName state;
    std::uint32_t index = 0; // the stage, for sampler and texture stage states set in a pass
    std::uint32_t value = 0;
};

struct ParameterDescription
{
    std::string name;
    std::string semantic;
    ParameterType type = ParameterType::Float;
    std::uint32_t rows = 1;     // 4 for float4x4
    std::uint32_t columns = 1;  // 4 for float4 and float4x4
    std::uint32_t elements = 0; // array length; 0 for a single value
    bool shared = false;
    std::vector<Annotation> annotations;
    std::vector<std::uint8_t> defaultValue; // packed 32-bit words; empty: zeros
    std::string defaultString;              // String parameters
    // Samplers: the texture parameter they read and their sampler_state settings.
    std::string samplerTexture;
    std::vector<StateAssignment> samplerStates;
    SourcePlace place;

    // Bytes of the value: 4 per element of a bool, int or float; 0 for the other types.
    std::uint32_t ByteSize() const;
};

enum class CodeKind
{
    Helper,   // "code": shared GLSL functions, given to every program
    Vertex,   // "vertex": a vertex program with its main()
    Fragment, // "fragment": a fragment program with its main()
};

struct CodeBlock
{
    CodeKind kind = CodeKind::Helper;
    std::string name;
    std::string profile;       // "ps_2_0", "vs_1_1", ... or empty
    std::uint32_t version = 0; // the profile as the device's caps report versions; 0 without one
    std::string text;          // the GLSL, its first line padded to the column it starts at
    SourcePlace place;         // where the text's first line is
};

struct PassDescription
{
    std::string name;
    std::vector<Annotation> annotations;
    int vertexProgram = -1;   // index into the code blocks
    int fragmentProgram = -1; // index into the code blocks
    std::vector<StateAssignment> renderStates;
    std::vector<StateAssignment> samplerStates;
    std::vector<StateAssignment> stageStates;                    // texture stage states (fixed function)
    std::vector<std::pair<std::uint32_t, std::string>> textures; // stage, texture parameter (fixed function)
    SourcePlace place;
};

struct TechniqueDescription
{
    std::string name;
    std::vector<Annotation> annotations;
    std::vector<PassDescription> passes;
    SourcePlace place;
};

struct EffectDescription
{
    std::vector<std::string> files; // files[0] is the effect itself, then each include as read
    std::vector<ParameterDescription> parameters;
    std::vector<CodeBlock> code;
    std::vector<TechniqueDescription> techniques;
};

// Annotations by name (exact or without regard to case); null when absent.
const Annotation* FindAnnotation(const std::vector<Annotation>& annotations, const std::string& name,
                                 bool ignoreCase = false);

} // namespace plat
