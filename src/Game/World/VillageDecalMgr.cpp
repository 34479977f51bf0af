/*
 * Lays pictures such as footprints on the terrain as small meshes over its vertex grid, batched by
 * kind into one dynamic vertex buffer and one dynamic index buffer. AddDecal builds a mesh and
 * grows the buffers to suit, UpdateDecals fades decals and retires finished ones to a spare list,
 * and Draw submits a kind's batch, writing it first if the buffers no longer hold it. Draw calls
 * are chained: each reports where the next batch may start. Version numbers and the buffers'
 * creation counts decide whether a written batch is still current.
 */
#include "Game/World/VillageDecalMgr.h"

#include "Display/DisplayDevice.h"
#include "Display/IBResourceMgr.h"
#include "Display/SceneMgr.h"
#include "Display/TextureResourceMgr.h"
#include "Display/VBResourceMgr.h"
#include "Game/Objects/AppearanceMgr.h"
#include "Game/Objects/ComponentLinks.h"
#include "Game/Objects/ObjectMgr.h"
#include "Game/Objects/Time.h"
#include "Game/World/MovementGrid.h"
#include "Game/World/VillageMgr.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zr
{
namespace
{

constexpr const char* kTextureFiles[kDecalKindCount] = {"Resources\\Textures\\FootPrintNormalMap.dds",
                                                        "Resources\\Textures\\Tree_Dirt.tga",
                                                        "Resources\\Textures\\IglooLight.dds"};
// Discarding gives up everything a dynamic buffer holds, while the no-overwrite lock leaves the
// rest of its contents in place. Draw picks between them by whether another batch is still worth
// keeping.
constexpr std::uint32_t kLockDiscard = 0x2000;
constexpr std::uint32_t kLockNoOverwrite = 0x1000;
constexpr std::uint32_t kIndexFormat16 = 101;
// A batch addresses its vertices with 16-bit indices.
constexpr int kBatchVertexLimit = 65536;
// The colour of a faded decal: only the alpha byte carries the fade.
constexpr std::uint32_t kFadeColour = 0x010101u;

int Trunc(float value)
{
    return static_cast<int>(value);
}

// Whether [a, a + n) and [b, b + m) share an element.
bool Overlap(int a, int n, int b, int m)
{
    // Ranges that only touch are apart, as [0, 4) and [4, 6) are, and an empty range overlaps
    // nothing.
    return n > 0 && m > 0 && a < b + m && b < a + n;
}

} // namespace

// ---- VillageDecal ------------------------------------------------------------------------------

void VillageDecal::Build(const float corners[4][2], float angle, float textureScale,
                         const DecalGround& ground)
{
    // Clearing keeps the capacity, so a reused decal builds into the room it already has.
    vertices.clear();
    indices.clear();
    float minX = 3.4028235e38f, minY = 3.4028235e38f;
    float maxX = 1.1754944e-38f, maxY = 1.1754944e-38f;
    for (int c = 0; c < 4; ++c)
    {
        minX = std::min(minX, corners[c][0]);
        minY = std::min(minY, corners[c][1]);
        maxX = std::max(maxX, corners[c][0]);
        maxY = std::max(maxY, corners[c][1]);
    }
    const int n = ground.verticesPerSide;
    const float cs = ground.cellSize;
    const float inverse = 1.0f / cs;
    // Widened to whole cells: with a cell size of 1, a box from 2.5 to 4.2 takes columns 2 to 5.
    // The form with two minus signs equals truncating maxX and adding 1, so a maxX right on a grid
    // line still takes the column after it.
    const int i0 = Trunc(minX * inverse), i1 = 1 - Trunc(-maxX * inverse);
    const int j0 = Trunc(minY * inverse), j1 = 1 - Trunc(-maxY * inverse);
    const int gridSide = ground.grid != nullptr ? ground.grid->GetVertsPerSide() : 0;
    // Room for the most vertices a rectangle of this size takes wherever it lies, so that a
    // faded print's lists serve the next print whatever cells it falls across.
    // Never past the terrain's side: a wider one gets no vertices at all.
    const auto most = [inverse, n](float extent)
    { return std::max(2, static_cast<int>(std::min(float(n), 2.0f + std::ceil(extent * inverse)))); };
    // For that box of width 1.7 the bound is 2 + ceil(1.7) = 4 columns, just what it uses.
    const int mostColumns = most(maxX - minX), mostRows = most(maxY - minY);
    vertices.reserve(std::size_t(mostColumns) * std::size_t(mostRows));
    indices.reserve(std::size_t(mostColumns - 1) * std::size_t(mostRows - 1) * 6);
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i)
        {
            if (i < 0 || j < 0 || i >= n || j >= n)
            {
                // A single vertex off the terrain empties the whole decal. It has no indices yet
                // and so draws nothing, but the manager still stores it like any other.
                vertices.clear();
                return;
            }
            DecalVertex v{};
            v.position[0] = float(i) * cs;
            // Vertices beyond the movement grid, or without one, lie at height 0.
            v.position[1] = i < gridSide && j < gridSide ? ground.grid->GetHeight(i, j) : 0.0f;
            v.position[2] = float(j) * cs;
            // Here i runs along x and j picks the row, which is the order of the terrain's
            // normals.
            const std::size_t at = std::size_t(i) + std::size_t(j) * std::size_t(n);
            if (ground.normals != nullptr && at < ground.normals->size())
            {
                const TerrainNormal& normal = (*ground.normals)[at];
                v.normal[0] = normal.x;
                v.normal[1] = normal.y;
                v.normal[2] = normal.z;
            }
            v.colour = 0xFFFFFFFFu;
            // Runs from 0 to 1 across the requested box. Vertices past its edges get values
            // outside that range, so the picture keeps its place and size although the mesh
            // reaches further.
            v.u = (float(i) * cs - minX) / (maxX - minX);
            v.v = (float(j) * cs - minY) / (maxY - minY);
            vertices.push_back(v);
        }
    const float scale = 1.0f / textureScale;
    const float c = std::cos(angle), s = std::sin(angle);
    for (DecalVertex& v : vertices)
    {
        // Scaled and turned about the middle of the picture: without rotation a textureScale of 2
        // takes u = 1 to 0.75, so the picture comes out twice as large.
        const float du = (v.u - 0.5f) * scale, dv = (v.v - 0.5f) * scale;
        v.u = du * c - dv * s + 0.5f;
        v.v = du * s + dv * c + 0.5f;
    }
    // The vertex loop has j outside, hence j counts the rows. Tangents need the indices and the
    // final texture coordinates, so they come last.
    BuildIndices(j1 - j0 + 1, i1 - i0 + 1);
    BuildTangents();
}

void VillageDecal::BuildIndices(int rows, int columns)
{
    if (rows < 2 || columns < 2)
        return;
    for (int r = 0; r + 1 < rows; ++r)
        for (int q = 0; q + 1 < columns; ++q)
        {
            // Indices count from this decal's own first vertex; Write adds its place in the
            // buffer. With 4 columns, row 1 and column 2 give b = 6 and the triangles 6, 10, 7 and
            // 7, 10, 11.
            const int b = r * columns + q;
            for (int index : {b, b + columns, b + 1, b + 1, b + columns, b + columns + 1})
                indices.push_back(static_cast<std::uint16_t>(index));
        }
}

// The rate at which each position component changes with u over each triangle's plane, spread
// onto its corners and normalised.
void VillageDecal::BuildTangents()
{
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3)
    {
        DecalVertex* corner[3] = {&vertices[indices[t]], &vertices[indices[t + 1]],
                                  &vertices[indices[t + 2]]};
        float tangent[3];
        for (int p = 0; p < 3; ++p)
        {
            const float a[3] = {corner[0]->position[p], corner[0]->u, corner[0]->v};
            const float b[3] = {corner[1]->position[p], corner[1]->u, corner[1]->v};
            const float c[3] = {corner[2]->position[p], corner[2]->u, corner[2]->v};
            // Each position component P is treated as a plane over (u, v). The cross product of
            // the edges e and f is that plane's normal, and the slope of P along u is -nU / nP.
            const float e[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
            const float f[3] = {a[0] - c[0], a[1] - c[1], a[2] - c[2]};
            const float nP = e[1] * f[2] - e[2] * f[1];
            const float nU = e[2] * f[0] - e[0] * f[2];
            // A triangle without area in texture space has nP = 0 and contributes nothing.
            tangent[p] = nP != 0.0f ? -nU / nP : 0.0f;
        }
        // The same corner shares as in the terrain's own tangents. They add onto the zeros Build
        // leaves in each new vertex.
        const float weight[3] = {0.125f, 0.25f, 0.125f};
        for (int k = 0; k < 3; ++k)
            for (int p = 0; p < 3; ++p)
                corner[k]->tangent[p] += tangent[p] * weight[k];
    }
    for (DecalVertex& v : vertices)
    {
        const float length = std::sqrt(v.tangent[0] * v.tangent[0] + v.tangent[1] * v.tangent[1] +
                                       v.tangent[2] * v.tangent[2]);
        // A vertex whose shares are zero or cancel keeps a zero tangent instead of dividing by
        // zero.
        if (length > 0.0f)
            for (float& component : v.tangent)
                component /= length;
    }
}

void VillageDecal::SetAlpha(std::uint32_t alpha)
{
    // An alpha of 128 gives 0x80010101. Only a real difference sets changed_, so a decal whose
    // alpha stands still does not cause its batch to be written again.
    const std::uint32_t colour = (alpha << 24) | kFadeColour;
    for (DecalVertex& v : vertices)
        if (v.colour != colour)
        {
            v.colour = colour;
            changed_ = true;
        }
}

void VillageDecal::Update(float dt)
{
    // AddDecal gives decals that do not fade a life of 0, so this return also keeps them from the
    // division below.
    if (!fade)
        return;
    age += dt;
    const float r = age / life;
    // The first half of the life leaves the colour alone, then alpha falls in a straight line: at
    // r = 0.75 it is 0.5, stored as 127.
    if (r < 0.5f)
        return;
    const float alpha = std::clamp(1.0f - (r - 0.5f) * 2.0f, 0.0f, 1.0f);
    SetAlpha(static_cast<std::uint32_t>(Trunc(alpha * 255.0f)));
}

// Takes the time of day as a fraction. The light falls from 235 at midnight to 0 at 5:00, stays
// out until 17:00 and climbs back towards 235 at the next midnight; 2:30 and 20:30 both give 117.
std::uint32_t IglooLightDecal::AlphaAt(float d)
{
    if (d <= 0.20833333f)
        return static_cast<std::uint32_t>(Trunc(235.0f * (1.0f - 4.8f * d))) & 0xFFu;
    if (d <= 0.7083333f)
        return 0;
    return static_cast<std::uint32_t>(Trunc(235.0f * ((d - 0.7083333f) * 3.4285712f))) & 0xFFu;
}

// The elapsed time plays no part: alpha follows the village clock alone. Without a clock the
// colour stays as it was last set.
void IglooLightDecal::Update(float)
{
    const VQ::OBJ::ObjectMgr* objects = VQ::OBJ::ObjectMgr::Instance();
    const VQ::OBJ::Time* clock =
        objects != nullptr && objects->GetVillage()
            ? VQ::OBJ::FindComponent<VQ::OBJ::Time>(objects->GetVillage().Get(), VQ::OBJ::kDataTime)
            : nullptr;
    if (clock == nullptr)
        return;
    // Seconds since midnight divided by 86400, so 12:00 gives 0.5.
    const float d =
        (float(clock->hour) * 3600.0f + float(clock->minute) * 60.0f + clock->seconds) * 0.000011574074f;
    SetAlpha(AlphaAt(d));
}

// ---- DecalRenderableGeometry -------------------------------------------------------------------

void DecalRenderableGeometry::Bind(bool softwareProcessing, int)
{
    DeviceRef device;
    DynamicVBResource* vb = vertexBuffer.Get();
    DynamicIBResource* ib = indexBuffer.Get();
    // Nothing is set unless the device and both buffers are there. Draw checks the same again, so
    // it never runs on half-bound streams.
    if (!device || vb == nullptr || ib == nullptr)
        return;
    device->SetStreamSource(0, vb->GetBuffer(softwareProcessing), 0, vb->GetStride());
    device->SetFVF(kDecalVertexFormat);
    device->SetIndices(ib->GetBuffer());
    if (texture.Get() != nullptr)
        device->SetTexture(0, texture->GetTexture2D());
}

// The scene has committed the batch's parameters when it set them.
void DecalRenderableGeometry::Draw(float, int)
{
    DeviceRef device;
    const DynamicVBResource* vb = vertexBuffer.Get();
    if (!device || vb == nullptr || indexBuffer.Get() == nullptr || primitiveCount <= 0)
        return;
    // The base vertex is 0 because Write has already shifted the indices to the vertices' place in
    // the buffer.
    device->DrawIndexedPrimitive(plat::PrimitiveType::TriangleList, 0, 0, vb->GetVertexCount(),
                                 std::uint32_t(startIndex), std::uint32_t(primitiveCount));
}

void DecalRenderableGeometry::Unbind()
{
    // Takes the decal texture off stage 0, so that it does not stay bound for whatever is drawn
    // next.
    if (DeviceRef device; device)
        device->SetTexture(0, nullptr);
}

// ---- VillageDecalMgr ---------------------------------------------------------------------------

VillageDecalMgr::VillageDecalMgr()
{
    TextureResourceMgr* textures = TextureResourceMgr::Instance();
    const VQ::AppearanceMgr* looks = VQ::AppearanceMgr::Instance();
    for (int kind = 0; kind < kDecalKindCount; ++kind)
    {
        if (textures != nullptr)
            textures_[kind] = textures->LoadTexture(kTextureFiles[kind]);
        if (textures_[kind].Get() != nullptr)
            boundTextures_[kind] = textures_[kind]->GetTexture2D();
        if (looks != nullptr)
            effects_[kind] =
                looks->GetStaticEffects(kind == kDecalFootprint ? kFootprintAppearance : kDecalAppearance);
        // The parameter receives the address of the slot in boundTextures_, not the texture
        // itself, so that array has to stay in place while the parameters are in use.
        parameters_[kind] = {EffectParameter("DecalTexture", &boundTextures_[kind], sizeof(plat::Texture*))};
    }
    GrowVertexBuffer(kFirstVertexCapacity);
    GrowIndexBuffer(kFirstIndexCapacity);
}

VillageDecalMgr::~VillageDecalMgr()
{
    ClearAll();
}

int VillageDecalMgr::GetVertexCapacity() const
{
    // Without a buffer the capacity is 0, which AddDecal takes as nothing to grow.
    return vertexBuffer_.Get() != nullptr ? int(vertexBuffer_->GetVertexCount()) : 0;
}

int VillageDecalMgr::GetIndexCapacity() const
{
    return indexBuffer_.Get() != nullptr ? int(indexBuffer_->GetIndexCount()) : 0;
}

void VillageDecalMgr::GrowVertexBuffer(int capacity)
{
    VBResourceMgr* buffers = VBResourceMgr::Instance();
    if (buffers == nullptr || capacity <= 0)
        return;
    vertexBuffer_ =
        buffers->CreateDynamicVB(unsigned(capacity), sizeof(DecalVertex), kDecalVertexFormat, false);
    // Nothing is copied from the old buffer, so each kind has to be written again at its next
    // Draw.
    for (Written& written : written_)
        written.valid = false;
}

void VillageDecalMgr::GrowIndexBuffer(int capacity)
{
    IBResourceMgr* buffers = IBResourceMgr::Instance();
    if (buffers == nullptr || capacity <= 0)
        return;
    indexBuffer_ = buffers->CreateDynamicIB(unsigned(capacity), kIndexFormat16);
    // A batch spans both buffers, so replacing the indices alone also makes every batch invalid.
    for (Written& written : written_)
        written.valid = false;
}

DecalGround VillageDecalMgr::VillageGround(const VQ::OBJ::MovementGrid* grid)
{
    DecalGround ground;
    ground.grid = grid;
    // The cell size divides by the side less one, so a side of 1 or less leaves the defaults of
    // DecalGround in force.
    if (const VillageMgr* villages = VillageMgr::Instance();
        villages != nullptr && villages->GetVerticesPerSide() > 1)
    {
        ground.verticesPerSide = villages->GetVerticesPerSide();
        ground.cellSize = float(int(VillageMgr::kWorldSize)) / float(ground.verticesPerSide - 1);
        // Points at the village manager's own normals, so the result is meant for immediate use
        // and not for storing.
        ground.normals = &villages->GetTerrainNormals();
    }
    return ground;
}

void VillageDecalMgr::AddDecal(int kind, const float corners[4][2], float angle, float textureScale,
                               const VQ::OBJ::MovementGrid* grid)
{
    if (kind < 0 || kind >= kDecalKindCount)
        return;
    // A caller may pass no grid; the village's own is then looked up, and if there is none the
    // decal is built at height 0.
    if (grid == nullptr)
        if (const VQ::OBJ::ObjectMgr* objects = VQ::OBJ::ObjectMgr::Instance();
            objects && objects->GetVillage())
            grid = VQ::OBJ::FindComponent<VQ::OBJ::MovementGrid>(objects->GetVillage().Get(),
                                                                 VQ::OBJ::kDataMovementGrid);
    // A faded footprint's node and decal, with the room of its lists, serve a new plain decal.
    DecalMap::node_type node;
    std::unique_ptr<VillageDecal> made;
    // Igloo lights need their own class, while spares are plain decals: only fading decals are
    // retired, and footprints alone are made to fade.
    if (kind != kDecalIglooLight && !spare_.empty())
    {
        node = std::move(spare_.back());
        spare_.pop_back();
        node.key() = kind;
    }
    else
    {
        made =
            kind == kDecalIglooLight ? std::make_unique<IglooLightDecal>() : std::make_unique<VillageDecal>();
    }
    VillageDecal& decal = node ? *node.mapped() : *made;
    // Taken out of the sums before Build, which may change the capacities, and added back
    // afterwards. A spare is still counted while it waits, so without this step its room would
    // count twice.
    heldVertices_ -= int(decal.vertices.capacity());
    heldIndices_ -= int(decal.indices.capacity());
    decal.age = 0.0f;
    decal.life = kind == kDecalFootprint ? kFootprintLife : 0.0f;
    decal.fade = kind == kDecalFootprint;
    decal.Build(corners, angle, textureScale, VillageGround(grid));
    vertexTotal_ += int(decal.vertices.size());
    indexTotal_ += int(decal.indices.size());
    heldVertices_ += int(decal.vertices.capacity());
    heldIndices_ += int(decal.indices.capacity());
    // A reused node goes back in without allocating, under the key set above.
    if (node)
        decals_.insert(std::move(node));
    else
        decals_.emplace(kind, std::move(made));
    Changed(kind);
    // Doubled until the room the decals hold fits, faded prints' included: the buffers then grow
    // only with a decal that is new or larger, never while a walk reuses faded prints, however
    // many of the larger ones happen to lie at once.
    int vertices = GetVertexCapacity(), indices = GetIndexCapacity();
    // A capacity of 0 must not enter the loop, as doubling it would never end. With a capacity of
    // 1000 and 2500 held, the buffer goes to 2000 and then 4000.
    if (vertices > 0 && heldVertices_ >= vertices)
    {
        while (heldVertices_ >= vertices)
            vertices *= 2;
        GrowVertexBuffer(vertices);
    }
    if (indices > 0 && heldIndices_ >= indices)
    {
        while (heldIndices_ >= indices)
            indices *= 2;
        GrowIndexBuffer(indices);
    }
}

void VillageDecalMgr::UpdateDecals(float dt)
{
    const VQ::OBJ::ObjectMgr* objects = VQ::OBJ::ObjectMgr::Instance();
    // Without a village nothing ages and nothing is retired.
    if (objects == nullptr || !objects->GetVillage())
        return;
    const float e = dt * objects->GetVillageTimeScale() * 0.0052083335f * float(objects->GetStepCount()) *
                    objects->GetStepScale();
    for (auto& [kind, decal] : decals_)
    {
        decal->Update(e);
        // The kind is reported only when a colour really changed, so batches of prints that are
        // not yet fading stay as written.
        if (decal->TakeChanged())
            Changed(kind);
    }
    // Retiring has its own loop, since it takes nodes out of the map. The iterator steps on before
    // extract unlinks its node and so stays valid.
    for (auto it = decals_.begin(); it != decals_.end();)
    {
        if (it->second->fade && it->second->age > it->second->life)
        {
            // The totals count live decals only. The held counts stay as they are, because the
            // spare keeps its capacity.
            vertexTotal_ -= int(it->second->vertices.size());
            indexTotal_ -= int(it->second->indices.size());
            Changed(it->first);
            spare_.push_back(decals_.extract(it++));
        }
        else
        {
            ++it;
        }
    }
}

bool VillageDecalMgr::IsKept(const Written& written, int kind, int vertexStart, int indexStart) const
{
    // The starts must match because stored indices are absolute positions in the vertex buffer,
    // and the creation counts because a buffer made anew has lost its contents. Both buffers must
    // exist; Draw checks that before calling.
    return written.valid && written.version == versions_[kind] && written.vertexStart == vertexStart &&
           written.indexStart == indexStart && written.vertexBuffersMade == vertexBuffer_->GetBuffersMade() &&
           written.indexBuffersMade == indexBuffer_->GetBuffersMade();
}

void VillageDecalMgr::Draw(int kind, int vertexStart, int indexStart, int* nextVertex, int* nextIndex)
{
    *nextVertex = vertexStart;
    *nextIndex = indexStart;
    // Leaving here hands the starts back unchanged, so the next kind can use the same room.
    if (kind < 0 || kind >= kDecalKindCount || vertexBuffer_.Get() == nullptr ||
        indexBuffer_.Get() == nullptr)
        return;
    DecalRenderableGeometry& geometry = geometries_[kind];
    // Assigned at every draw, since growing replaces the buffers.
    geometry.vertexBuffer = vertexBuffer_;
    geometry.indexBuffer = indexBuffer_;
    Written& written = written_[kind];
    if (!IsKept(written, kind, vertexStart, indexStart))
    {
        // Written into what the buffers keep, so that the kinds that need no writing keep theirs:
        // only buffers that keep nothing are discarded.
        written.valid = false;
        // This kind's own flag is already down and does not count. If no other kind has a batch
        // worth keeping, the buffers can be discarded.
        const bool anyKept = std::any_of(std::begin(written_), std::end(written_),
                                         [](const Written& w) { return w.valid && w.indexCount > 0; });
        // After a failed write the entry stays invalid, so the next Draw of this kind tries again.
        if (!Write(kind, vertexStart, indexStart, anyKept ? kLockNoOverwrite : kLockDiscard, &written))
            return;
        // What this overwrote of another kind is that kind's to write again.
        for (Written& other : written_)
            if (&other != &written && written.indexCount > 0 &&
                (Overlap(other.vertexStart, other.vertexCount, vertexStart, written.vertexCount) ||
                 Overlap(other.indexStart, other.indexCount, indexStart, written.indexCount)))
                other.valid = false;
    }
    *nextVertex = vertexStart + written.vertexCount;
    *nextIndex = indexStart + written.indexCount;
    // An empty kind still reports its end to the caller but submits nothing.
    if (written.indexCount == 0)
        return;
    geometry.startIndex = indexStart;
    geometry.primitiveCount = written.indexCount / 3;
    if (SceneMgr* scene = SceneMgr::Instance())
        scene->Submit(&geometry, plat::Matrix(), effects_[kind], &parameters_[kind]);
}

bool VillageDecalMgr::Write(int kind, int vertexStart, int indexStart, std::uint32_t flags, Written* written)
{
    // What fits is counted first, so that only the range written is locked and goes to the
    // device: the buffers hold every kind's batch, most of it untouched by this one.
    const int vertexRoom = GetVertexCapacity(), indexRoom = GetIndexCapacity();
    const auto range = decals_.equal_range(kind);
    auto fits = [&](const VillageDecal& decal, int w, int m)
    {
        // Past what 16-bit indices or the buffers reach, a decal waits for room in a later frame.
        return vertexStart + w + int(decal.vertices.size()) <= std::min(kBatchVertexLimit, vertexRoom) &&
               indexStart + m + int(decal.indices.size()) <= indexRoom;
    };
    // This pass counts exactly what the copy below writes, as both walk the range in the same
    // order with the same test. A decal that does not fit is skipped, and a smaller one after it
    // may still go in: with room for 100 vertices, sizes 60, 50 and 30 place the first and the
    // third.
    int vertexTotal = 0, indexTotal = 0;
    for (auto it = range.first; it != range.second; ++it)
        if (fits(*it->second, vertexTotal, indexTotal))
        {
            vertexTotal += int(it->second->vertices.size());
            indexTotal += int(it->second->indices.size());
        }
    *written = Written{vertexStart,
                       indexStart,
                       0,
                       0,
                       versions_[kind],
                       vertexBuffer_->GetBuffersMade(),
                       indexBuffer_->GetBuffersMade(),
                       false};
    // Leaves before the locks, so that an empty range is never requested.
    if (indexTotal == 0)
    {
        written->vertexCount = vertexTotal; // nothing to draw, the room kept as before
        written->valid = true;
        return true;
    }
    // Locked from the batch's own start, so w and m below count from 0 within the batch.
    auto* vertices =
        static_cast<DecalVertex*>(vertexBuffer_->Lock(unsigned(vertexStart), flags, vertexTotal));
    auto* indices =
        vertices != nullptr
            ? static_cast<std::uint16_t*>(indexBuffer_->Lock(unsigned(indexStart), flags, indexTotal))
            : nullptr;
    // Null if either lock failed; the vertex pointer tells whether there is a lock to undo. The
    // entry is still marked invalid at this point.
    if (indices == nullptr)
    {
        // A batch that cannot be written is left out of this frame.
        if (vertices != nullptr)
            vertexBuffer_->Unlock();
        return false;
    }
    int w = 0, m = 0;
    for (auto it = range.first; it != range.second; ++it)
    {
        const VillageDecal& decal = *it->second;
        if (!fits(decal, w, m))
            continue;
        const int count = int(decal.vertices.size()), indexCount = int(decal.indices.size());
        const int first = vertexStart + w;
        if (count > 0)
            std::memcpy(vertices + w, decal.vertices.data(), std::size_t(count) * sizeof(DecalVertex));
        // Local indices become buffer positions: with first = 120, a local 7 is stored as 127. The
        // limit in fits keeps the last vertex at 65535 or below, so the cast loses nothing.
        for (int k = 0; k < indexCount; ++k)
            indices[m + k] = static_cast<std::uint16_t>(decal.indices[std::size_t(k)] + first);
        w += count;
        m += indexCount;
    }
    indexBuffer_->Unlock();
    vertexBuffer_->Unlock();
    written->vertexCount = w;
    written->indexCount = m;
    // Set only after both buffers are filled and unlocked, so an unfinished batch never counts as
    // kept.
    written->valid = true;
    return true;
}

void VillageDecalMgr::ClearAll()
{
    decals_.clear();
    for (int kind = 0; kind < kDecalKindCount; ++kind)
        Changed(kind);
    vertexTotal_ = 0;
    indexTotal_ = 0;
    heldVertices_ = 0;
    heldIndices_ = 0;
    // The spares outlive the clearing, so the held counts are rebuilt from them alone; the room of
    // the live decals went with the map.
    for (const DecalMap::node_type& node : spare_)
    {
        heldVertices_ += int(node.mapped()->vertices.capacity());
        heldIndices_ += int(node.mapped()->indices.capacity());
    }
}

} // namespace zr
