/*
 * Shades the 129 x 129 ground by walking its cells as pairs of triangles. One triangle walk serves
 * two passes: the first sums face normals into the vertices and normalises them, the second lays
 * texture coordinates and sums tangents the same way. Both read the heights, so they belong after
 * the last height step. The normal pass adds to what the vertices already hold and needs zeros
 * there, while the tangent pass clears its own sums first.
 */
#include "Game/World/TerrainNormals.h"

#include <cmath>
#include <cstddef>

namespace
{

constexpr int kN = kTerrainVertsPerSide;

struct V3
{
    float x, y, z;
};

V3 operator-(const V3& a, const V3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

V3 operator*(const V3& a, float s)
{
    return {a.x * s, a.y * s, a.z * s};
}

V3 Cross(const V3& a, const V3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

V3 Normalise(const V3& v)
{
    // The vector must have some length, as every component is divided by it.
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / length, v.y / length, v.z / length};
}

V3 Position(const TerrainVertex& v)
{
    return {v.x, v.height, v.z};
}

TerrainVertex& At(TerrainVertices& vertices, int i, int j)
{
    return vertices[static_cast<std::size_t>(i * kN + j)];
}

void AddNormal(TerrainVertex& v, const V3& m, float share)
{
    v.nx += m.x * share;
    v.ny += m.y * share;
    v.nz += m.z * share;
}

void AddTangent(TerrainVertex& v, const V3& t, float share)
{
    v.tx += t.x * share;
    v.ty += t.y * share;
    v.tz += t.z * share;
}

// Ground never faces down: a triangle whose winding gives a downward normal is turned over.
V3 Upward(const V3& raw)
{
    V3 m = Normalise(raw);
    if (m.y < 0.0f)
        m = Normalise(m * -1.0f);
    return m;
}

// The two triangles of cell (i, j), corners in the order the shares and the differences use.
template <typename Fn> void ForEachTriangle(TerrainVertices& vertices, Fn&& fn)
{
    // The loops stop at cell 127, since a cell reaches one row and one column further. A vertex
    // inside the grid collects shares that add up to 1; vertex (0, 0) gets a single eighth, which
    // the final normalising evens out.
    for (int i = 0; i < kN - 1; ++i)
        for (int j = 0; j < kN - 1; ++j)
        {
            fn(At(vertices, i, j), At(vertices, i + 1, j), At(vertices, i, j + 1), true);
            fn(At(vertices, i, j + 1), At(vertices, i + 1, j), At(vertices, i + 1, j + 1), false);
        }
}

} // namespace

std::vector<TerrainNormal> ComputeTerrainNormals(TerrainVertices& vertices)
{
    ForEachTriangle(vertices,
                    [](TerrainVertex& a, TerrainVertex& b, TerrainVertex& c, bool first)
                    {
                        const V3 pa = Position(a), pb = Position(b), pc = Position(c);
                        const V3 m =
                            first ? Upward(Cross(pa - pb, pa - pc)) : Upward(Cross(pb - pa, pb - pc));
                        AddNormal(a, m, 1.0f / 8.0f);
                        AddNormal(b, m, 1.0f / 4.0f);
                        AddNormal(c, m, 1.0f / 8.0f);
                    });
    std::vector<TerrainNormal> normals(vertices.size());
    for (std::size_t k = 0; k < vertices.size(); ++k)
    {
        TerrainVertex& v = vertices[k];
        const V3 n = Normalise({v.nx, v.ny, v.nz});
        v.nx = n.x;
        v.ny = n.y;
        v.nz = n.z;
        normals[k] = {n.x, n.y, n.z};
    }
    return normals;
}

void ComputeTextureCoordinatesAndTangents(TerrainVertices& vertices)
{
    const float last = static_cast<float>(kN - 1);
    for (int i = 0; i < kN; ++i)
        for (int j = 0; j < kN; ++j)
        {
            TerrainVertex& v = At(vertices, i, j);
            v.u = static_cast<float>(j) / last * 64.0f;
            v.v = static_cast<float>(i) / last * 64.0f;
            // Cleared here, so that a repeated call does not add to the former tangents.
            v.tx = v.ty = v.tz = 0.0f;
        }
    ForEachTriangle(vertices,
                    [](TerrainVertex& p0, TerrainVertex& p1, TerrainVertex& p2, bool)
                    {
                        const float du1 = p0.u - p1.u, dv1 = p0.v - p1.v;
                        const float du2 = p0.u - p2.u, dv2 = p0.v - p2.v;
                        // As u and v step by 0.5 per cell, the determinant is -0.25 for both
                        // triangles and k is 4. In the first triangle du1 = 0, dv1 = -0.5 and dv2
                        // = 0, which leaves t = 2 * (p2 - p0), the change of position per unit of
                        // u.
                        const float k = -1.0f / (dv2 * du1 - du2 * dv1);
                        const V3 q0 = Position(p0);
                        const V3 t = ((q0 - Position(p2)) * dv1 - (q0 - Position(p1)) * dv2) * k;
                        AddTangent(p0, t, 1.0f / 8.0f);
                        AddTangent(p1, t, 1.0f / 4.0f);
                        AddTangent(p2, t, 1.0f / 8.0f);
                    });
    for (TerrainVertex& v : vertices)
    {
        const V3 t = Normalise({v.tx, v.ty, v.tz});
        v.tx = t.x;
        v.ty = t.y;
        v.tz = t.z;
    }
}
