/*
 * Builds the models listed in kModelFiles from code and writes them as text below
 * Resources/Models. GenerateModels gets human and face files from their own functions; for other
 * names Spec picks a material list and a builder, and StaticFile runs that builder on an empty
 * mesh, stands the result on the ground and serialises it. Builders draw through Shape, whose
 * primitives append vertices and triangles to the shared mesh. The number given to a Shape is a
 * position in the material list chosen by Spec, so a builder and its list must change together. A
 * shadow file comes from the same builders as the visible model.
 */
#include "ModelContent.h"

#include "ContentNames.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace contentgen
{

namespace
{

constexpr float kPi = 3.14159265f;

} // namespace

// The point is scaled by kUnit before it is placed, so a translation inside `place` must already
// be in scaled units; At takes care of that. Primitives can then work in plain model units.
std::uint32_t Shape::Vertex(Vec3 p, Vec3 n, Vec2 uv) const
{
    return mesh->AddVertex(plat::TransformCoord(p * kUnit, place), plat::TransformNormal(n, place), uv);
}

// `c` is the centre and `h` the half extents. The six faces share no vertices, which gives a box
// 24 of them: a corner needs a different normal and texture coordinate on each face it touches.
void Shape::Box(Vec3 c, Vec3 h) const
{
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int a = 0; a < 3; ++a)
    {
        for (float sign : {1.0f, -1.0f})
        {
            const Vec3 n = axes[a] * sign;
            // Flipping u together with the normal keeps u, v and n in the same handedness on both
            // opposite faces, so one triangle order below serves both. Without it, half the faces
            // would be culled from outside.
            const Vec3 u = axes[(a + 1) % 3] * (sign);
            const Vec3 v = axes[(a + 2) % 3];
            auto corner = [&](float su, float sv)
            {
                const Vec3 p = c + Vec3{n.x * h.x, n.y * h.y, n.z * h.z} +
                               Vec3{u.x * h.x, u.y * h.y, u.z * h.z} * su +
                               Vec3{v.x * h.x, v.y * h.y, v.z * h.z} * sv;
                return Vertex(p, n, {su * 0.5f + 0.5f, sv * 0.5f + 0.5f});
            };
            const std::uint32_t i0 = corner(-1, -1), i1 = corner(1, -1), i2 = corner(1, 1),
                                i3 = corner(-1, 1);
            // Clockwise seen from outside, as the renderer culls.
            mesh->AddTriangle(i0, i1, i2, material);
            mesh->AddTriangle(i0, i2, i3, material);
        }
    }
}

// `base` is the centre of the lower end, r0 the radius there and r1 the radius at the top, so a
// small r1 gives a cone and 4 segments a pyramid. The height must not be zero, since the slope
// divides by it.
void Shape::Cylinder(Vec3 base, float r0, float r1, float height, int segments) const
{
    // The side runs by r1 - r0 outwards over `height` upwards, so its perpendicular rises by (r0 -
    // r1) / height per unit outwards. A cone from 1.25 to 0.02 over 1.5 gives 0.82, a normal
    // tilted upwards; equal radii give 0.
    const float slope = (r0 - r1) / height;
    std::vector<std::uint32_t> ring0, ring1;
    // One column more than there are segments: the last repeats the first position with u = 1, so
    // the texture ends there instead of running backwards from the last column to u = 0.
    for (int i = 0; i <= segments; ++i)
    {
        const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
        const float cx = std::cos(a), cz = std::sin(a);
        const Vec3 n{cx, slope, cz};
        const float u = static_cast<float>(i) / static_cast<float>(segments);
        ring0.push_back(Vertex(base + Vec3{cx * r0, 0, cz * r0}, n, {u, 1}));
        ring1.push_back(Vertex(base + Vec3{cx * r1, height, cz * r1}, n, {u, 0}));
    }
    for (int i = 0; i < segments; ++i)
    {
        mesh->AddTriangle(ring0[i], ring1[i], ring1[i + 1], material);
        mesh->AddTriangle(ring0[i], ring1[i + 1], ring0[i + 1], material);
    }
    // The caps get rim vertices of their own because their normals point straight down or up,
    // while those of the side point outwards.
    for (int cap = 0; cap < 2; ++cap)
    {
        const float r = cap == 0 ? r0 : r1;
        const float y = cap == 0 ? 0.0f : height;
        const Vec3 n{0, cap == 0 ? -1.0f : 1.0f, 0};
        const std::uint32_t centre = Vertex(base + Vec3{0, y, 0}, n, {0.5f, 0.5f});
        std::vector<std::uint32_t> rim;
        for (int i = 0; i <= segments; ++i)
        {
            const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
            rim.push_back(Vertex(base + Vec3{std::cos(a) * r, y, std::sin(a) * r}, n,
                                 {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)}));
        }
        for (int i = 0; i < segments; ++i)
        {
            // The rim runs the same way round for both caps, but one is seen from below and the
            // other from above, so the order of its two rim vertices is swapped for the top.
            if (cap == 0)
                mesh->AddTriangle(centre, rim[i], rim[i + 1], material);
            else
                mesh->AddTriangle(centre, rim[i + 1], rim[i], material);
        }
    }
}

// Lays a grid of latitude rows from lat0 up to lat1, in radians with the poles at plus and minus
// pi / 2, and joins neighbouring rows by two triangles per cell. `bump` scales the distance from
// the centre for a direction and may be empty. An end that stops short of a pole leaves a hole,
// which is closed afterwards.
void Shape::Ellipsoid(Vec3 c, Vec3 r, int segments, int rings, float lat0, float lat1,
                      const std::function<float(Vec3)>& bump) const
{
    std::vector<std::vector<std::uint32_t>> grid;
    for (int j = 0; j <= rings; ++j)
    {
        const float lat = lat0 + (lat1 - lat0) * static_cast<float>(j) / static_cast<float>(rings);
        std::vector<std::uint32_t> row;
        for (int i = 0; i <= segments; ++i)
        {
            // Longitude 0 faces -z, so a texture's middle column is the front.
            const float lon = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments) - kPi;
            const Vec3 d{std::cos(lat) * std::sin(lon), std::sin(lat), -std::cos(lat) * std::cos(lon)};
            const float k = bump ? bump(d) : 1.0f;
            const Vec3 p{d.x * r.x * k, d.y * r.y * k, d.z * r.z * k};
            // The normal of an ellipsoid follows direction over radius, not the direction itself,
            // so no radius may be zero. The bump is left out of it: lumps change the outline,
            // while the normals stay those of the smooth body.
            const Vec3 n{d.x / r.x, d.y / r.y, d.z / r.z};
            // v runs from 0 at the top pole to 1 at the bottom one whatever the cut, so a dome
            // starting at latitude 0 uses just the upper half of its texture.
            row.push_back(
                Vertex(c + p, n, {static_cast<float>(i) / static_cast<float>(segments), 0.5f - lat / kPi}));
        }
        grid.push_back(row);
    }
    for (int j = 0; j < rings; ++j)
    {
        for (int i = 0; i < segments; ++i)
        {
            mesh->AddTriangle(grid[j][i], grid[j + 1][i + 1], grid[j][i + 1], material);
            mesh->AddTriangle(grid[j][i], grid[j + 1][i], grid[j + 1][i + 1], material);
        }
    }
    // Close a cut end with a flat cap.
    for (int end = 0; end < 2; ++end)
    {
        const float lat = end == 0 ? lat0 : lat1;
        // At a pole the row has already shrunk to a point and there is nothing to close. The
        // tolerance absorbs the rounding between callers' literals and kPi / 2.
        if (std::fabs(std::fabs(lat) - kPi / 2) < 1e-4f)
            continue;
        const std::vector<std::uint32_t>& ring = grid[end == 0 ? 0 : rings];
        // A dome cut at its equator stands on that cut, in the plane of what it stands on: its
        // base only closes it for the shadow, over the rim's own vertices so that the visible
        // model keeps exactly the shadow's vertices.
        if (end == 0 && lat == 0.0f)
        {
            // A fan from the first rim vertex needs no centre vertex: 24 segments give 22
            // triangles. The repeated last column is left out, as it lies on ring[0].
            for (int i = 1; i + 1 < segments; ++i)
            {
                // The count before the call is the index the coming triangle will get, so it has
                // to be noted before AddTriangle. StaticFile has these triangles dropped from the
                // visible model and keeps them in the shadow.
                mesh->closingTriangles.push_back(static_cast<std::uint32_t>(mesh->triangleMaterials.size()));
                mesh->AddTriangle(ring[0], ring[i], ring[i + 1], material);
            }
            continue;
        }
        const Vec3 n{0, end == 0 ? -1.0f : 1.0f, 0};
        const std::uint32_t centre = Vertex(c + Vec3{0, std::sin(lat) * r.y, 0}, n, {0.5f, 0.5f});
        for (int i = 0; i < segments; ++i)
        {
            // Rim positions are read back from the mesh, where they are already scaled and placed,
            // so they go through AddVertex directly; Vertex would transform them a second time.
            // They are copied rather than shared to carry the cap's normal.
            const std::uint32_t a =
                mesh->AddVertex(mesh->positions[ring[i]], plat::TransformNormal(n, place), {0.5f, 0.5f});
            const std::uint32_t b =
                mesh->AddVertex(mesh->positions[ring[i + 1]], plat::TransformNormal(n, place), {0.5f, 0.5f});
            if (end == 0)
                mesh->AddTriangle(centre, a, b, material);
            else
                mesh->AddTriangle(centre, b, a, material);
        }
    }
}

namespace
{

// Takes model units and scales them just as Vertex scales points. The turn comes first, about the
// shape's own origin, and the shift second, so turning a part doesn't swing it around the model.
Matrix At(float x, float y, float z, float turnY = 0.0f)
{
    return plat::RotationYMatrix(turnY) * plat::TranslationMatrix(x * kUnit, y * kUnit, z * kUnit);
}

XMaterial Mat(const char* texture, float r = 1, float g = 1, float b = 1, float a = 1)
{
    XMaterial m;
    m.r = r;
    m.g = g;
    m.b = b;
    m.a = a;
    m.texture = texture;
    return m;
}

// Deterministic lumps for rocks: a few fixed waves over the direction.
float Lumps(Vec3 d, float seed)
{
    // The two waves add at most 0.12 and 0.08, so the factor stays between 0.8 and 1.2 and can't
    // turn a shape inside out. The same seed gives the same lumps, which a model and its shadow
    // rely on to match.
    return 1.0f + 0.12f * std::sin(d.x * 5.0f + seed) * std::cos(d.z * 4.0f - seed) +
           0.08f * std::sin(d.y * 7.0f + seed * 2);
}

using Builder = std::function<void(XMesh&)>;

void Tree(XMesh& m, const Matrix& place, float size)
{
    Shape trunk{&m, 0, place};
    trunk.Cylinder({0, 0, 0}, 0.16f * size, 0.1f * size, 1.2f * size, 8);
    Shape crown{&m, 1, place};
    // At size 1 the three cones start at 0.8, 1.7 and 2.6 and are 1.5 high, so each upper one
    // begins 0.6 below the tip of the one beneath. The trunk ends at 1.2, hidden inside the
    // lowest.
    const float radii[] = {1.25f, 0.95f, 0.6f};
    for (int i = 0; i < 3; ++i)
        crown.Cylinder({0, (0.8f + 0.9f * static_cast<float>(i)) * size, 0}, radii[i] * size, 0.02f,
                       1.5f * size, 10);
}

std::vector<XMaterial> TreeMaterials()
{
    return {Mat("Bark.tga;SnowNormal.dds"), Mat("Needles.tga;SnowNormal.dds")};
}

void Igloo(XMesh& m)
{
    Shape snow{&m, 0, {}};
    snow.Ellipsoid({0, 0, 0}, {2.4f, 2.0f, 2.4f}, 24, 8, 0.0f, 1.5707964f);
    // The entrance tunnel points along -z; its dark opening is the door.
    snow.Box({0, 0.55f, -2.55f}, {0.6f, 0.55f, 0.55f});
    Shape door{&m, 1, {}};
    // The tunnel ends at z = -3.10 and the door's face lies at -3.13, far enough in front not to
    // share its plane.
    door.Box({0, 0.45f, -3.11f}, {0.38f, 0.42f, 0.02f});
}

void Interior(XMesh& m)
{
    // The dome seen from inside: an ellipsoid turned inside out over a floor of packed snow. The
    // interior sits at the origin of its own area, 7.13 across, so the dome stands on its middle
    // and reaches the walls, the door on the near one, where the exit is.
    constexpr float kHalf = 3.565f;
    Shape snow{&m, 0, {}};
    const std::size_t first = m.indices.size();
    snow.Ellipsoid({kHalf, 0, kHalf}, {kHalf, 2.6f, kHalf}, 24, 8, 0.0f, 1.5707964f);
    // Swapping two corners reverses a triangle's winding, so the dome is drawn from inside and
    // culled from outside.
    for (std::size_t i = first; i < m.indices.size(); i += 3)
        std::swap(m.indices[i + 1], m.indices[i + 2]);
    // This turns the normals of the whole mesh, so it must run while the dome is the only thing in
    // it. With the floor and door already added, theirs would point the wrong way too.
    for (std::uint32_t v = 0; v < m.normals.size(); ++v)
        m.normals[v] = m.normals[v] * -1.0f;
    Shape floor{&m, 1, {}};
    // The floor's top is at 0 and its underside at -0.05. StaticFile lifts the model by that 0.05,
    // which is the floor height ExitMat counts on; changing the thickness here would move it.
    floor.Cylinder({kHalf, -0.05f, kHalf}, kHalf, kHalf, 0.05f, 24);
    Shape door{&m, 2, {}};
    door.Box({kHalf, 0.45f, 0.02f}, {0.38f, 0.42f, 0.02f});
}

void Fireplace(XMesh& m, int level)
{
    Shape stones{&m, 0, {}};
    // From 7 stones at level 1 to 15 at level 5 on a ring of fixed radius, so the gaps close as
    // the level rises. The stone's index seeds its lumps, so that no two look alike.
    const int count = 5 + level * 2;
    for (int i = 0; i < count; ++i)
    {
        const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(count);
        stones.Ellipsoid({0.42f * std::cos(a), 0.06f, 0.42f * std::sin(a)},
                         {0.1f, 0.07f + 0.01f * level, 0.09f}, 8, 4, -1.5707964f, 1.5707964f,
                         [i](Vec3 d) { return Lumps(d, static_cast<float>(i)); });
    }
    for (int i = 0; i < level + 1; ++i)
    {
        // Half a turn is enough, because a log looks the same from both ends: level 1 gives two
        // logs crossing at 0 and 90 degrees.
        const float a = kPi * static_cast<float>(i) / static_cast<float>(level + 1);
        // The log is built upright and centred on its middle, then laid flat, turned and lifted in
        // that order. Odd logs lie 0.04 higher than even ones, so crossing logs don't share a
        // height.
        Shape log{&m, 1, plat::RotationZMatrix(kPi / 2) * At(0, 0.07f + 0.04f * (i % 2), 0, a)};
        log.Cylinder({0, -0.3f, 0}, 0.05f, 0.05f, 0.6f, 8);
    }
    Shape ember{&m, 2, {}};
    ember.Cylinder({0, 0, 0}, 0.3f, 0.28f, 0.03f, 16);
}

void Bed(XMesh& m, int level)
{
    // From a heap of straw to a raised bed with a fur cover, always 1 x 2 and its head to +z.
    const float raise = level >= 3 ? 0.1f * static_cast<float>(level - 2) : 0.0f;
    if (level >= 3)
    {
        Shape frame{&m, 1, {}};
        frame.Box({0, raise * 0.5f, 0}, {0.55f, raise * 0.5f, 1.05f});
        // The headboard stands on the floor behind the cover, not on the cover's own plane.
        frame.Box({0, raise * 0.5f + 0.3f, 1.02f}, {0.55f, raise * 0.5f + 0.3f, 0.05f});
    }
    // Level 1 is a lumpy dome; its rim stays flat on the ground because lumps scale a height that
    // is 0 there. From level 2 the cover is a box whose centre lies half its thickness above
    // `raise`, so its underside rests exactly on the frame or floor.
    Shape cover{&m, 0, {}};
    if (level == 1)
        cover.Ellipsoid({0, 0, 0}, {0.55f, 0.2f, 1.0f}, 12, 4, 0.0f, 1.5707964f,
                        [](Vec3 d) { return Lumps(d, 3.0f); });
    else
        cover.Box({0, raise + 0.08f + 0.02f * level, 0}, {0.5f, 0.08f + 0.02f * level, 1.0f});
    if (level >= 2)
    {
        Shape pillow{&m, 2, {}};
        // The cover's top is at raise + 0.16 + 0.04 * level and the pillow's underside 0.02 lower,
        // so it sinks in slightly at any level instead of hovering. Change both heights together.
        pillow.Ellipsoid({0, raise + 0.22f + 0.04f * level, 0.75f}, {0.35f, 0.08f, 0.18f}, 10, 5);
    }
}

void Shelf(XMesh& m, int level)
{
    Shape wood{&m, 0, {}};
    const int planks = level + 1;
    const float height = 0.5f + 0.3f * static_cast<float>(level);
    wood.Box({-0.6f, height * 0.5f, 0}, {0.04f, height * 0.5f, 0.2f});
    wood.Box({0.6f, height * 0.5f, 0}, {0.04f, height * 0.5f, 0.2f});
    // Spreads the planks evenly from 0.05 to height - 0.05: level 1 is 0.8 high with planks at
    // 0.05 and 0.75. The division needs at least two planks, which holds because Spec never passes
    // a level below 1.
    for (int i = 0; i < planks; ++i)
        wood.Box({0, 0.05f + (height - 0.1f) * static_cast<float>(i) / static_cast<float>(planks - 1), 0},
                 {0.6f, 0.025f, 0.2f});
}

void Wood(XMesh& m, int level)
{
    // A bundle of logs; better wood is thicker and there is more of it.
    const int logs = level + 1;
    for (int i = 0; i < logs; ++i)
    {
        const float r = 0.05f + 0.008f * static_cast<float>(level);
        // Three logs to a row, at -1, 0 and 1 times 2.1 radii, which leaves a small gap between
        // them. Rows rise by 1.8 radii, so an upper log settles a little into the one below; level
        // 3 has a full row and one on top.
        const float x = (static_cast<float>(i % 3) - 1.0f) * r * 2.1f;
        const float y = r + static_cast<float>(i / 3) * r * 1.8f;
        // The quarter turn lays the upright cylinder along z from its base, and the shift by -0.3,
        // half its length, centres it.
        Shape log{&m, 0, plat::RotationXMatrix(kPi / 2) * At(x, y, -0.3f)};
        log.Cylinder({0, 0, 0}, r, r, 0.6f, 8);
    }
}

void Fish(XMesh& m, int level)
{
    const float s = 0.8f + 0.1f * static_cast<float>(level);
    Shape body{&m, 0, {}};
    // The centre lies one vertical radius up, so the belly touches the ground at any scale.
    body.Ellipsoid({0, 0.07f * s, 0}, {0.06f * s, 0.07f * s, 0.25f * s}, 12, 6);
    body.Box({0, 0.07f * s, 0.28f * s}, {0.01f, 0.06f * s, 0.05f * s});
}

void Plate(XMesh& m, int level)
{
    if (level == 1)
    {
        // A fish laid on a slab of ice.
        Shape slab{&m, 1, {}};
        slab.Box({0, 0.02f, 0}, {0.18f, 0.02f, 0.3f});
    }
    else
    {
        Shape plate{&m, 1, {}};
        plate.Cylinder({0, 0, 0}, 0.24f, 0.3f, 0.04f, 16);
    }
    // Slab and plate are both 0.04 high, so one placement of the fish serves either.
    Shape fish{&m, 0, At(0, 0.04f, 0)};
    const float s = 0.6f + 0.08f * static_cast<float>(level);
    fish.Ellipsoid({0, 0.05f, 0}, {0.05f * s, 0.05f * s, 0.2f * s}, 10, 5);
    // Side dishes begin at level 3 with one and reach three at level 5. Steps of 2.1 radians are
    // close to a third of a turn, so they spread around the plate, and their undersides at 0.07 -
    // 0.03 touch its top.
    for (int i = 2; i < level; ++i)
    {
        Shape side{&m, 2, {}};
        side.Ellipsoid({0.15f * std::cos(static_cast<float>(i) * 2.1f), 0.07f,
                        0.15f * std::sin(static_cast<float>(i) * 2.1f)},
                       {0.04f, 0.03f, 0.04f}, 6, 3);
    }
}

void SnowItem(XMesh& m, int level)
{
    Shape snow{&m, 0, {}};
    // A ball up to level 2, a cut block from level 3. The size grows but the centre height
    // doesn't, so bigger ones reach below 0: the level 3 block goes down to -0.015. StaticFile
    // lifts them back.
    if (level <= 2)
        snow.Ellipsoid({0, 0.12f, 0}, Vec3{0.12f, 0.12f, 0.12f} * (0.8f + 0.2f * level), 10, 6, -1.5707964f,
                       1.5707964f, [](Vec3 d) { return Lumps(d, 1.0f); });
    else
        snow.Box({0, 0.1f, 0}, Vec3{0.15f, 0.1f, 0.2f} * (0.7f + 0.15f * level));
}

void Cup(XMesh& m, int level)
{
    Shape cup{&m, 0, {}};
    cup.Cylinder({0, 0, 0}, 0.05f, 0.07f + 0.005f * level, 0.12f + 0.01f * level, 12);
    if (level >= 3)
        cup.Box({0.09f, 0.08f, 0}, {0.02f, 0.03f, 0.01f}); // a handle
    Shape water{&m, 1, {}};
    water.Cylinder({0, 0.1f + 0.01f * level, 0}, 0.06f, 0.06f, 0.01f, 12);
}

void ExitMat(XMesh& m)
{
    // Thick enough to stand above the igloo's walking floor (0.05 up), or the floor would catch
    // every click meant for the mat.
    Shape mat{&m, 0, {}};
    mat.Box({0, 0.04f, 0}, {0.45f, 0.04f, 0.3f});
}

void TrophyCase(XMesh& m)
{
    Shape wood{&m, 0, {}};
    wood.Box({0, 0.05f, 0}, {0.5f, 0.05f, 0.25f});
    wood.Box({0, 1.25f, 0}, {0.5f, 0.05f, 0.25f});
    wood.Box({-0.48f, 0.65f, 0}, {0.02f, 0.55f, 0.25f});
    wood.Box({0.48f, 0.65f, 0}, {0.02f, 0.55f, 0.25f});
    wood.Box({0, 0.65f, 0.23f}, {0.5f, 0.55f, 0.02f});
    Shape gold{&m, 2, {}};
    // Foot, stem and bowl are stacked end to end from 0.1, the top of the bottom board, to 0.42.
    for (int i = 0; i < 3; ++i)
    {
        const float x = -0.3f + 0.3f * static_cast<float>(i);
        gold.Cylinder({x, 0.1f, 0}, 0.06f, 0.04f, 0.08f, 10);
        gold.Cylinder({x, 0.18f, 0}, 0.015f, 0.015f, 0.12f, 6);
        gold.Cylinder({x, 0.3f, 0}, 0.03f, 0.08f, 0.12f, 10);
    }
    Shape glass{&m, 1, {}};
    // The pane exactly fills the opening between the boards and side walls, 0.46 to either side
    // and from 0.1 to 1.2.
    glass.Box({0, 0.65f, -0.24f}, {0.46f, 0.55f, 0.01f});
}

void Rock(XMesh& m, int which)
{
    Shape rock{&m, 0, {}};
    // Number 1 is the small rock and higher numbers share the large size, differing by their lump
    // seed. The cut at latitude -0.9 gives a broad flat underside with a visible cap, since only a
    // cut at exactly 0 is treated as a closing one.
    const Vec3 r = which == 1 ? Vec3{0.6f, 0.45f, 0.5f} : Vec3{1.1f, 0.6f, 0.85f};
    rock.Ellipsoid({0, r.y * 0.6f, 0}, r, 14, 8, -0.9f, 1.5707964f,
                   [which](Vec3 d) { return Lumps(d, static_cast<float>(which) * 1.7f); });
}

void Shrub(XMesh& m)
{
    Shape leaves{&m, 0, {}};
    const Vec3 parts[] = {{0, 0.35f, 0}, {0.3f, 0.25f, 0.1f}, {-0.25f, 0.28f, -0.15f}, {0.05f, 0.25f, 0.3f}};
    // Four overlapping balls with seeds 4 to 7. Some reach below 0, which StaticFile evens out for
    // the whole shrub at once.
    for (int i = 0; i < 4; ++i)
        leaves.Ellipsoid(parts[i], {0.38f, 0.32f, 0.38f}, 10, 6, -1.5707964f, 1.5707964f,
                         [i](Vec3 d) { return Lumps(d, static_cast<float>(i) + 4.0f); });
}

void Forest(XMesh& m)
{
    // A stand of firs around a clearing where wood is gathered.
    const float spots[][3] = {{0, 0, 1.6f},     {1.8f, 0, 0.6f}, {-1.7f, 0, 0.8f}, {1.2f, 0, 2.6f},
                              {-1.0f, 0, 2.8f}, {2.6f, 0, 2.0f}, {-2.7f, 0, 2.2f}};
    for (int i = 0; i < 7; ++i)
    {
        // Sizes repeat as 0.8, 0.9 and 1.0. The trees and the stump go into one mesh and share the
        // two tree materials.
        Tree(m, At(spots[i][0], spots[i][1], spots[i][2]), 0.8f + 0.1f * static_cast<float>(i % 3));
    }
    Shape stump{&m, 0, {}};
    stump.Cylinder({0.3f, 0, -0.4f}, 0.2f, 0.18f, 0.25f, 10);
}

void FishingHut(XMesh& m)
{
    Shape wood{&m, 0, {}};
    wood.Box({0, 0.8f, 0.4f}, {1.0f, 0.8f, 1.0f});
    // Four segments make a pyramid with its corners on the axes, so an eighth of a turn brings
    // them over the corners of the hut. A radius of 1.6 puts them at 1.13 in x and z, an overhang
    // of 0.13 beyond the walls.
    Shape roof{&m, 0, plat::RotationYMatrix(kPi / 4) * At(0, 0, 0.4f)};
    roof.Cylinder({0, 1.6f, 0}, 1.6f, 0.05f, 0.9f, 4);
    Shape door{&m, 1, {}};
    // In front of the front wall, not sunk into it: their floors would share a plane.
    door.Box({0, 0.55f, -0.62f}, {0.3f, 0.55f, 0.02f});
    // The hole in the lake ice in front of the hut.
    Shape hole{&m, 2, {}};
    hole.Cylinder({0.6f, 0, -1.4f}, 0.35f, 0.35f, 0.02f, 16);
}

void SnowMine(XMesh& m)
{
    Shape mound{&m, 0, {}};
    mound.Ellipsoid({0, 0, 0}, {2.4f, 1.4f, 2.2f}, 20, 7, 0.0f, 1.5707964f,
                    [](Vec3 d) { return Lumps(d, 9.0f); });
    Shape mouth{&m, 1, {}};
    mouth.Box({0, 0.5f, -2.0f}, {0.55f, 0.5f, 0.08f});
    Shape blocks{&m, 0, {}};
    blocks.Box({1.2f, 0.15f, -2.5f}, {0.25f, 0.15f, 0.2f});
    blocks.Box({1.6f, 0.15f, -2.1f}, {0.25f, 0.15f, 0.2f});
    // Rests on the tops of the two blocks before it, which end at 0.3.
    blocks.Box({1.4f, 0.45f, -2.3f}, {0.25f, 0.15f, 0.2f});
}

struct ModelSpec
{
    std::string frame;
    std::vector<XMaterial> materials;
    Builder build;
};

const XMaterial kSnowN = Mat("Snow.dds;SnowNormal.dds");
const XMaterial kDarkN = Mat("Ice.dds;SnowNormal.dds", 0.15f, 0.15f, 0.2f);

// The visible model of a file name; shadow names map onto the model they shadow.
bool Spec(const std::string& file, ModelSpec* spec)
{
    int level = 0;
    // Tests a prefix and, if it fits, leaves the number behind it in `level`. The builders below
    // copy `level` into their closures, since they run after Spec has returned. The match is
    // case-sensitive, hence the double spellings further down.
    auto numbered = [&](const char* prefix)
    {
        const std::size_t len = std::string(prefix).size();
        if (file.compare(0, len, prefix) != 0)
            return false;
        // Reading stops at the first non-digit, so "3_Shadow.x" gives 3; a name without a number
        // gives 1 and one above 5 gives 5.
        level = std::clamp(std::atoi(file.c_str() + len), 1, 5);
        return true;
    };
    // Order matters where a shadow has no level of its own: its full name must be tested before
    // the numbered prefix. Otherwise "plate_2345_Shadow.x" would read 2345 and become level 5
    // instead of 2, and "Wood_Shadow.x" level 1 instead of 3.
    if (file == "Exterior/igloo.X" || file == "Exterior/igloo_shadow.x")
        // Packed blocks, a shade greyer than the fresh snow around: the dome reads against the
        // ground even when the sun lights both alike.
        *spec = {"Igloo", {Mat("Snow.dds;SnowNormal.dds", 0.62f, 0.64f, 0.7f), kDarkN}, Igloo};
    else if (file == "Interior/IglooInterior.x")
        *spec = {
            "IglooInterior", {Mat("Snow.dds;SnowNormal.dds", 0.9f, 0.92f, 1.0f), kSnowN, kDarkN}, Interior};
    else if (file == "Interior/ExitMat.x")
        *spec = {"ExitMat", {Mat("Cloth.tga")}, ExitMat};
    else if (numbered("Interior/fireplace_"))
        *spec = {
            "Fireplace",
            {Mat("Rock.jpg;SnowNormal.dds"), Mat("Wood.jpg;SnowNormal.dds"), Mat("Ember.tga;SnowNormal.dds")},
            [level](XMesh& m) { Fireplace(m, level); }};
    else if (numbered("Interior/Bed_"))
        *spec = {"Bed",
                 {Mat("Cloth.tga"), Mat("Plank.png"), Mat("Cloth.tga", 0.95f, 0.95f, 0.9f)},
                 [level](XMesh& m) { Bed(m, level); }};
    else if (numbered("Interior/shelf_") || numbered("Interior/Shelf_"))
        *spec = {"Shelf", {Mat("Plank.png")}, [level](XMesh& m) { Shelf(m, level); }};
    else if (file == "Interior/TrophyCase.x")
        *spec = {"TrophyCase",
                 {Mat("", 0.4f, 0.25f, 0.15f), Mat("", 0.8f, 0.9f, 1.0f, 0.35f), Mat("", 1.0f, 0.8f, 0.2f)},
                 TrophyCase};
    else if (file == "Items/Wood_Shadow.x")
        *spec = {"Wood", {Mat("Bark.tga")}, [](XMesh& m) { Wood(m, 3); }};
    else if (numbered("Items/Wood_"))
        *spec = {"Wood", {Mat("Bark.tga")}, [level](XMesh& m) { Wood(m, level); }};
    else if (numbered("Items/Fish_"))
        *spec = {"Fish", {Mat("Fish.tga")}, [level](XMesh& m) { Fish(m, level); }};
    else if (file == "Items/plate_2345_Shadow.x")
        *spec = {"Plate", {Mat("Fish.tga"), Mat("Ice.dds"), Mat("Snow.dds")}, [](XMesh& m) { Plate(m, 2); }};
    else if (numbered("Items/Plate_") || numbered("Items/plate_"))
        *spec = {"Plate",
                 {Mat("Fish.tga", 0.9f, 0.7f, 0.5f), Mat("Ice.dds"), Mat("Needles.tga")},
                 [level](XMesh& m) { Plate(m, level); }};
    else if (file == "Items/Snow_Shadow.x")
        *spec = {"Snow", {Mat("Snow.dds")}, [](XMesh& m) { SnowItem(m, 1); }};
    else if (numbered("Items/Snow_"))
        *spec = {"Snow", {Mat("Snow.dds")}, [level](XMesh& m) { SnowItem(m, level); }};
    else if (file == "Items/Cup_Shadow.x")
        *spec = {"Cup", {Mat("Ice.dds"), Mat("Ice.dds", 0.4f, 0.6f, 0.9f)}, [](XMesh& m) { Cup(m, 1); }};
    else if (numbered("Items/Cup_"))
        *spec = {
            "Cup", {Mat("Ice.dds"), Mat("Ice.dds", 0.4f, 0.6f, 0.9f)}, [level](XMesh& m) { Cup(m, level); }};
    else if (numbered("Exterior/Rock_"))
        *spec = {"Rock", {Mat("Rock.jpg")}, [level](XMesh& m) { Rock(m, level); }};
    else if (file.rfind("Exterior/Shrub", 0) == 0)
        *spec = {"Shrub", {Mat("Needles.tga")}, Shrub};
    else if (file.rfind("Exterior/tree", 0) == 0)
        *spec = {"Tree", TreeMaterials(), [](XMesh& m) { Tree(m, {}, 1.0f); }};
    else if (file.rfind("Exterior/Forest", 0) == 0)
        *spec = {"Forest", TreeMaterials(), Forest};
    else if (file.rfind("Exterior/FishingHut", 0) == 0)
        *spec = {"FishingHut",
                 {Mat("Wood.jpg;SnowNormal.dds"), kDarkN, Mat("Ice.dds;SnowNormal.dds", 0.2f, 0.35f, 0.5f)},
                 FishingHut};
    else if (file.rfind("Exterior/SnowMine", 0) == 0)
        *spec = {"SnowMine", {kSnowN, kDarkN}, SnowMine};
    else
        return false;
    return true;
}

bool IsShadow(const std::string& file)
{
    std::string lower = file;
    // The file names spell the suffix both "_shadow" and "_Shadow", so the search is done in lower
    // case.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return lower.find("_shadow.") != std::string::npos;
}

// One frame holding one mesh; the shadow twin has the same frame and mesh names, no textures,
// and the marker that gives it the shadow-volume layout.
std::string StaticFile(const ModelSpec& spec, bool shadow)
{
    XFrame frame;
    frame.name = spec.frame;
    XMesh mesh;
    mesh.name = spec.frame + "Mesh";
    spec.build(mesh);
    // Everything stands on its origin: lumpy shapes are lifted until their lowest point is there.
    float lowest = 0.0f;
    // Starting from 0 means a model can be raised but not lowered: one that floats above its
    // origin stays where it is.
    for (const Vec3& p : mesh.positions)
        lowest = std::min(lowest, p.y);
    for (Vec3& p : mesh.positions)
        p.y -= lowest;
    mesh.materials = spec.materials;
    // The visible model loses the hidden bases of its domes; the shadow keeps them, as its volume
    // has to be closed.
    if (!shadow)
        mesh.DropClosingTriangles();
    if (shadow)
    {
        mesh.uvs.clear();
        // Works on the mesh's own copy, so it must follow the assignment above. The materials stay
        // in the list because triangles still refer to them by index.
        for (XMaterial& m : mesh.materials)
            m.texture.clear();
        mesh.shadowMarker = true;
    }
    frame.meshes.push_back(std::move(mesh));
    return WriteXFile({frame}, {});
}

} // namespace

// Stops at the first unknown name or failed write and returns false; files written before that
// stay on disk.
bool GenerateModels(const std::string& gameDir)
{
    for (const char* name : kModelFiles)
    {
        // The comparisons here and in Spec use forward slashes, so the listed name is converted
        // before anything looks at it.
        const std::string file = Slashed(name);
        std::string text;
        ModelSpec spec;
        if (file == "Animated/Human.x" || file == "Animated/Human_Shadow.x")
            text = HumanFile(IsShadow(file));
        else if (file == "Morph/face_female.x" || file == "Morph/face_male.x")
            text = FaceFile(file == "Morph/face_male.x");
        else if (Spec(file, &spec))
            text = StaticFile(spec, IsShadow(file));
        else
        {
            // A name added to kModelFiles needs a branch in Spec or above, or the run ends here.
            std::fprintf(stderr, "contentgen: no model for %s\n", name);
            return false;
        }
        if (!WriteFile(gameDir, "Resources/Models/" + file, text.data(), text.size()))
            return false;
    }
    return true;
}

} // namespace contentgen
