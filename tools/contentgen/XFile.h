#pragma once
// Text X files from code: frames with meshes, materials, skins and keyframed animation sets,
// written with fixed number formats so the same model gives the same bytes on every run.
#include "Platform/Math/Matrix.h"

#include <cstdint>
#include <string>
#include <vector>

namespace contentgen
{

using plat::Matrix;
using plat::Vec2;
using plat::Vec3;

struct XMaterial
{
    float r = 1, g = 1, b = 1, a = 1;
    float power = 8;
    float specular = 0.1f; // grey level
    std::string texture;   // empty: none; "first;second" for a normal map behind the colour
};

struct XBone
{
    std::string name;
    std::vector<std::uint32_t> vertices;
    std::vector<float> weights;
    Matrix offset; // model space to the bone's space in the bind pose
};

// A triangle mesh, one normal and one texture coordinate per vertex.
struct XMesh
{
    std::string name;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<std::uint32_t> indices; // three per triangle
    std::vector<std::uint32_t> triangleMaterials;
    std::vector<XMaterial> materials;
    std::vector<XBone> bones;
    bool shadowMarker = false; // carries the marker object that asks for the shadow-volume layout
    // Triangles that only close the shape for its shadow volume: the base of a dome standing on
    // the ground or a floor, never seen, and lying in the plane of what it stands on.
    std::vector<std::uint32_t> closingTriangles;

    std::uint32_t AddVertex(const Vec3& p, const Vec3& n, const Vec2& uv);
    void AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t material);
    // Leaves out the closing triangles (the visible model of a shadow twin's shape).
    void DropClosingTriangles();
};

struct XFrame
{
    std::string name;
    Matrix transform;
    std::vector<XMesh> meshes;
    std::vector<XFrame> children;
};

struct XKey
{
    std::uint32_t tick = 0; // 4800 a second
    Matrix transform;
};

struct XTrack
{
    std::string frame;
    std::vector<XKey> keys;
};

struct XAnimationSet
{
    std::string name;
    std::vector<XTrack> tracks;
};

// The whole file; the marker template is declared when any mesh carries the marker.
std::string WriteXFile(const std::vector<XFrame>& frames, const std::vector<XAnimationSet>& sets);

// Writes `text` to gameDir/relative (folders made as needed); false with a message on failure.
bool WriteFile(const std::string& gameDir, const std::string& relative, const void* data, std::size_t size);

} // namespace contentgen
