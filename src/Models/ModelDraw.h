#pragma once
// The draw walk every model instance shares: pose the frame tree under the render manager's
// world matrix and let each container draw its subsets inside the pass the scene queue opened.
#include "Display/TextureResource.h"
#include "Models/ModelResource.h"

#include <vector>

namespace zr
{

class ModelSkeleton;
class MorphData;

// Pass-flag bits: the pass brings its own material and stage 0 texture, or its own stage 1.
inline constexpr int kPassKeepMaterial = 0x40000000;
inline constexpr int kPassKeepSecondTexture = static_cast<int>(0x80000000u);

struct ModelDrawArgs
{
    const std::vector<TextureFileHandle>* textures = nullptr; // instance overrides, may be null
    ModelSkeleton* skeleton = nullptr;
    MorphData* morph = nullptr;
    unsigned textureBase = 0; // advanced by each container's material count
};

void DrawModel(ModelDrawArgs& args, ModelResource& resource, int passFlags);
void DrawMorphModel(ModelDrawArgs& args, ModelResource& resource, int passFlags);
// A white wire box of this size centred on the current world origin.
void DrawDebugBox(float width, float height, float depth);

} // namespace zr
