#pragma once
// Named per-vertex streams and the generator that derives tangent and binormal streams from
// positions and texture coordinates, for the normal-mapping effects.
#include "Platform/Math/Matrix.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zr
{

struct VertexChannel
{
    std::string name;
    std::vector<std::uint32_t> integerData; // "indices" (three per face), "color"
    std::vector<float> floatData;           // three floats per vertex
};

// Fills the wanted output channels from the inputs, computing "tangent" and "binormal" per face.
// With the arguments the game passes (0.0, no matrix, 1, 3, 4) no vertex is split or added.
// False, with a message, when indices or positions are missing on either side.
bool BuildVertexChannels(std::vector<std::string>& messages, const std::vector<VertexChannel>& inputs,
                         std::vector<VertexChannel>& outputs, float threshold, const plat::Matrix* matrix,
                         int option0, int option1, int option2);

} // namespace zr
