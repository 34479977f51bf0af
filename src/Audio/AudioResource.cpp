/*
 * Builds sound descriptors and orders them field by field, so a caller's plain key compares equal
 * to the loaded record it names.
 */
#include "Audio/AudioResource.h"

#include <utility>

namespace zr
{

AudioResource::AudioResource(std::string fileName_, int kind_, int is3D_, bool looping_)
    : fileName(std::move(fileName_)), kind(kind_), is3D(is3D_), looping(looping_)
{
}

AudioResource::AudioResource(const AudioResource& other, std::unique_ptr<AudioResourceBackEnd> backEnd)
    : fileName(other.fileName), kind(other.kind), is3D(other.is3D), looping(other.looping),
      backEnd_(std::move(backEnd))
{
}

AudioResource::~AudioResource() = default;

int AudioResource::Compare(const AudioResource& a, const AudioResource& b)
{
    if (const int byName = a.fileName.compare(b.fileName); byName != 0)
        return byName < 0 ? -1 : 1;
    // Compared as raw ints: 0 and 2 give different keys although Is3D() is false for both.
    if (a.is3D != b.is3D)
        return a.is3D < b.is3D ? -1 : 1;
    const auto loopA = static_cast<unsigned char>(a.looping);
    const auto loopB = static_cast<unsigned char>(b.looping);
    if (loopA != loopB)
        return loopA < loopB ? -1 : 1;
    if (a.kind != b.kind)
        return a.kind < b.kind ? -1 : 1;
    // Zero needs all four fields to match.
    return 0;
}

} // namespace zr
