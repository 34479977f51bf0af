#pragma once
// The game's models: scenery, buildings, igloo furniture and items of every level, the villager
// with its shadow and the two faces. Authored at 84 units per game unit, y up, fronts toward -z
// (the game's -y).
#include "XFile.h"

#include <functional>
#include <string>

namespace contentgen
{

inline constexpr float kUnit = 84.0f;

// Writes every model of GLIMRA_MODEL_FILES under gameDir/Resources/Models; false on failure.
bool GenerateModels(const std::string& gameDir);

// Primitives added to a mesh; positions in game units (scaled by kUnit here), placed by `place`
// (rotation and translation only, in model units).
struct Shape
{
    XMesh* mesh;
    std::uint32_t material = 0;
    Matrix place;

    void Box(Vec3 centre, Vec3 half) const;
    // A frustum along y from `base`, radii r0 at the bottom and r1 at the top; closed.
    void Cylinder(Vec3 base, float r0, float r1, float height, int segments) const;
    // An ellipsoid between latitudes lat0 and lat1 (radians, -pi/2 to pi/2), closed by a flat
    // cap where it is cut; `bump` (may be empty) scales the radius by direction.
    void Ellipsoid(Vec3 centre, Vec3 radii, int segments, int rings, float lat0 = -1.5707964f,
                   float lat1 = 1.5707964f, const std::function<float(Vec3)>& bump = {}) const;

private:
    std::uint32_t Vertex(Vec3 p, Vec3 n, Vec2 uv) const;
};

// The villager: skinned figure (the shadow twin when `shadow`), and the faces.
std::string HumanFile(bool shadow);
std::string FaceFile(bool male);

} // namespace contentgen
