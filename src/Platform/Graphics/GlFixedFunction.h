#pragma once
// Platform-internal: the program that draws while no program is set, standing in for the fixed
// function pipeline: transforms (or pre-transformed screen positions), vertex colours, the
// ambient part of lighting, texture stage 0 combined with the diffuse colour as its stage states
// say, specular added, point sizes with their scaling.
#include "Platform/Graphics/GlProgram.h"
#include "Platform/Graphics/RenderStates.h"
#include "Platform/Math/Matrix.h"

#include <memory>

namespace plat::gl
{

struct FixedFunctionInputs
{
    Matrix worldView;
    Matrix projection;
    bool pretransformed = false;
    float viewport[4] = {0, 0, 1, 1}; // x, y, width, height
    float depthRange[2] = {0, 1};
    bool lighting = false;
    float ambient[4] = {0, 0, 0, 0};
    int diffuseSource = 1, ambientSource = 0, emissiveSource = 0; // 0 material, 1 colour 0, 2 colour 1
    bool hasColor[2] = {false, false};
    bool specular = false;
    bool textured = false;
    // Stage 0's states from ColorOp to AlphaArg2, in their order.
    std::uint32_t stage[6] = {kTextureOpModulate,   kTextureArgTexture, kTextureArgCurrent,
                              kTextureOpSelectArg1, kTextureArgTexture, kTextureArgCurrent};
    bool vertexPointSize = false;
    bool pointScale = false;
    float pointScaleAbc[3] = {1, 0, 0};
    float pointSizeRange[2] = {1, 64};
    float pointSize = 1.0f;
};

class FixedFunction
{
public:
    // Null when the program does not build (the log tells why).
    static std::unique_ptr<FixedFunction> Create(std::shared_ptr<ProgramContext> context, std::string* log);
    GlProgram& Program() { return *program_; }
    void Send(const FixedFunctionInputs& in);

private:
    std::unique_ptr<GlProgram> program_;
    int worldView_ = -1, projection_ = -1, pretransformed_ = -1, viewport_ = -1, depthRange_ = -1;
    int sources_[3] = {-1, -1, -1}, hasColor_[2] = {-1, -1};
    int lighting_ = -1, ambient_ = -1, specular_ = -1, textured_ = -1;
    int vertexSize_ = -1, pointScale_ = -1, scaleAbc_ = -1, sizeRange_ = -1, pointSize_ = -1, texture_ = -1;
    int stage_ = -1;
};

} // namespace plat::gl
