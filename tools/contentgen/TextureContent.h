#pragma once
// The game's textures: light ramps, noise normal maps, face layers, the emote sheet, decals, the
// menu skin and the models' material textures, each in the format its name says.
#include <string>

namespace contentgen
{

// Writes every texture of GLIMRA_TEXTURE_FILES under `gameDir`; false when one cannot be made.
bool GenerateTextures(const std::string& gameDir);

} // namespace contentgen
