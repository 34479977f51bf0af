/*
 * Keeps the ground heights and the objects of one square area. Allocate comes first; after that an
 * object placed here is listed in each cell its box covers, and by its type in the physics and
 * update lists. Those cells are worked out again from position and bounds on removal, so neither
 * may change while the object is listed. Update runs physics, then the objects, then the queued
 * pick-ups. Draw descends a quad tree laid over the same cells, and Save and Load pass the objects
 * through a file.
 */
#include "Game/World/MovementGrid.h"

#include "Display/Camera.h"
#include "Foundation/Log.h"
#include "Game/Objects/DataKind.h"
#include "Game/Objects/GameLinks.h"
#include "Game/Objects/Inventory.h"
#include "Game/Objects/Object.h"
#include "Game/Objects/ObjectMgr.h"
#include "Game/Objects/ObjectTypeTable.h"
#include "Game/Objects/RecordIO.h"

#include <algorithm>
#include <cmath>

namespace VQ::OBJ
{
namespace
{

// The cell of a coordinate already scaled to cells: truncated, held to 0..last. NaN would make
// the conversion undefined; it lands in cell 0.
int CellIndex(float scaled, int last)
{
    if (!(scaled > 0.0f))
        return 0;
    // Compared as a float first, since a huge value would not fit the conversion to int.
    if (scaled >= float(last))
        return last;
    return int(scaled);
}

bool IsFinite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

Vector3 Normalised(const Vector3& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A vector without length, or with NaN in it, becomes straight up.
    if (!(length > 0.0f))
        return {0.0f, 0.0f, 1.0f};
    return {v.x / length, v.y / length, v.z / length};
}

// Objects the village makes again from its name, and villagers, which the save file places itself.
bool IsSavedByGrid(int type)
{
    // The whole range from kTypeIgloo to kTypeVondri is left out, both ends included.
    return type < kTypeIgloo || type > kTypeVondri;
}

// The tree levels lie one after another in a single array, and level n has 4^n nodes. The levels
// before n hold (4^n - 1) / 3 nodes: 0, 1, 5, 21 for levels 0 to 3.
std::size_t LevelStart(int level)
{
    return ((std::size_t(1) << (2 * level)) - 1) / 3;
}

} // namespace

MovementGrid::MovementGrid(Object* owner) : owner_(owner) {}

MovementGrid::~MovementGrid()
{
    // Release does not touch the links, contacts and physics list, so they are emptied here.
    Release();
    links_.clear();
    contacts_.clear();
    physicsList_.Clear();
}

// Both exponents are powers of two per side, and size must be above zero because it divides.
// Exponents 3 and 2 with a size of 32 give 8 × 8 height cells of 4 units, 81 vertices, 16 object
// cells of 8 units and 85 tree nodes.
void MovementGrid::Allocate(int geometryExponent, int cellExponent, float size)
{
    // Sizing an area twice must not strand the first arrays.
    if (!heights_.empty() || cells_ != nullptr)
        Release();
    geometryExponent_ = geometryExponent;
    cellExponent_ = cellExponent;
    size_ = size;
    const int heightCells = 1 << geometryExponent;
    cellsPerSide_ = 1 << cellExponent;
    // Heights sit on the corners of the cells, so a side has one more of them than cells.
    vertsPerSide_ = heightCells + 1;
    heightCellsPerUnit_ = float(heightCells) / size;
    heightCellSize_ = size / float(heightCells);
    objectCellsPerUnit_ = float(cellsPerSide_) / size;
    objectCellSize_ = size / float(cellsPerSide_);

    const std::size_t vertexCount = std::size_t(vertsPerSide_) * std::size_t(vertsPerSide_);
    QF::LogLine(QF::kLogObject, QF::kLogCommand)
        << "Allocating " << unsigned(vertexCount) << " geometry verts.";
    heights_.assign(vertexCount, 0.0f);
    const std::size_t cellCount = std::size_t(cellsPerSide_) * std::size_t(cellsPerSide_);
    QF::LogLine(QF::kLogObject, QF::kLogCommand) << "Allocating " << unsigned(cellCount) << " object cells.";
    cells_ = std::make_unique<ObjectList[]>(cellCount);
    // The start of the level after the leaves is the node count of the whole tree.
    const std::size_t nodeCount = LevelStart(geometryExponent + 1);
    QF::LogLine(QF::kLogObject, QF::kLogCommand)
        << "Allocating " << unsigned(nodeCount) << " quad tree nodes.";
    heightTree_.assign(nodeCount, HeightNode{});
}

void MovementGrid::Release()
{
    // Has to run while cellsPerSide_ still holds the old size. An object covering four cells is
    // taken out four times.
    if (cells_ != nullptr)
    {
        // Nothing that outlives the cells keeps a link to an area that no longer holds it.
        for (int k = 0; k < cellsPerSide_ * cellsPerSide_; ++k)
            for (const ObjectHandle& object : cells_[std::size_t(k)])
                TakeOutOf(owner_, *object.Get());
    }
    heights_.clear();
    heights_.shrink_to_fit();
    cells_.reset();
    heightTree_.clear();
    heightTree_.shrink_to_fit();
    updateList_.Clear();
    size_ = 0.0f;
    geometryExponent_ = cellExponent_ = vertsPerSide_ = cellsPerSide_ = 0;
    heightCellsPerUnit_ = heightCellSize_ = objectCellsPerUnit_ = objectCellSize_ = 0.0f;
}

// The height tree keeps its old bounds until BuildHeightTree runs again.
void MovementGrid::SetAllHeights(float height)
{
    std::fill(heights_.begin(), heights_.end(), height);
}

// Indices are not checked. Level 2 starts at 5 with 4 nodes a side, so x 1, y 3 is node 5 + 13 =
// 18.
const MovementGrid::HeightNode& MovementGrid::GetHeightNode(int level, int x, int y) const
{
    return heightTree_[LevelStart(level) + std::size_t(x + (y << level))];
}

// Gives each node the lowest and highest ground below it. The leaves take theirs from the four
// corners of a height cell; every level above is merged from the one below it, which is why the
// levels are built upwards to the root. It must run again after heights change.
void MovementGrid::BuildHeightTree()
{
    if (heightTree_.empty())
        return;
    const int g = geometryExponent_;
    const int leaves = 1 << g;
    HeightNode* leaf = &heightTree_[LevelStart(g)];
    for (int j = 0; j < leaves; ++j)
        for (int i = 0; i < leaves; ++i)
        {
            const float a = GetHeight(i, j), b = GetHeight(i + 1, j);
            const float c = GetHeight(i, j + 1), d = GetHeight(i + 1, j + 1);
            leaf[i + j * leaves] = {std::min(std::min(a, b), std::min(c, d)),
                                    std::max(std::max(a, b), std::max(c, d))};
        }
    for (int level = g - 1; level >= 0; --level)
    {
        const int side = 1 << level;
        HeightNode* nodes = &heightTree_[LevelStart(level)];
        const HeightNode* children = &heightTree_[LevelStart(level + 1)];
        const int childSide = side * 2;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
            {
                // Node (x, y) covers the children from (2x, 2y) to (2x + 1, 2y + 1) one level
                // down.
                const HeightNode& c00 = children[2 * x + 2 * y * childSide];
                const HeightNode& c10 = children[2 * x + 1 + 2 * y * childSide];
                const HeightNode& c01 = children[2 * x + (2 * y + 1) * childSide];
                const HeightNode& c11 = children[2 * x + 1 + (2 * y + 1) * childSide];
                nodes[x + y * side] = {std::min(std::min(c00.min, c10.min), std::min(c01.min, c11.min)),
                                       std::max(std::max(c00.max, c10.max), std::max(c01.max, c11.max))};
            }
    }
}

const ObjectList* MovementGrid::GetCell(int x, int y) const
{
    // Callers may ask beyond the edge or before Allocate; both get null.
    if (cells_ == nullptr || x < 0 || y < 0 || x >= cellsPerSide_ || y >= cellsPerSide_)
        return nullptr;
    return &cells_[std::size_t(x + y * cellsPerSide_)];
}

void MovementGrid::PlaceObject(const ObjectHandle& object, const Vector3& position,
                               const Quaternion& orientation)
{
    if (!object || owner_ == nullptr)
        return;
    // Such an object would sit in no cell: nothing would hold it, nothing could reach it.
    if (!IsFinite(position))
    {
        QF::LogLine(QF::kLogObject, QF::kLogError)
            << "Cannot place a \"" << ObjectTypeTable::TypeName(object->GetType()) << "\" at (" << position.x
            << ", " << position.y << ", " << position.z << "): the position is no finite point.";
        return;
    }
    // PutInto goes first, because AddFootprint picks the cells from the object's own position and
    // not from the argument.
    PutInto(*owner_, *object.Get(), position, orientation);
    AddFootprint(object);
    const int type = object->GetType();
    if (ObjectTypeTable::HasKind(type, kDataPhysics))
        physicsList_.Append(object);
    if (ObjectTypeTable::TypeHasUpdate(type))
        updateList_.Append(object);
}

// Undoes PlaceObject: out of the cells, out of the owner, out of both lists.
void MovementGrid::RemoveObject(const ObjectHandle& object)
{
    if (!object)
        return;
    // The lists may hold the last handles; the object must outlive its own removal.
    const ObjectHandle keep = object;
    // Done before the object leaves its owner, while its position still names the cells it was
    // listed in.
    RemoveFootprint(keep);
    TakeOutOf(owner_, *keep.Get());
    physicsList_.RemoveAll(keep.Get());
    updateList_.RemoveAll(keep.Get());
}

void MovementGrid::BumpObjects(const Vector3& velocity)
{
    for (const ObjectHandle& object : physicsList_)
        if (PhysicsLink* body = FindComponent<PhysicsLink>(object.Get(), kDataPhysics))
            body->AddVelocity(velocity);
}

void MovementGrid::AddFootprint(const ObjectHandle& object)
{
    if (!object || cells_ == nullptr)
        return;
    const CellSpan span = CellRange(object->position, object->bounds);
    for (int y = span.firstY; y < span.lastY; ++y)
        for (int x = span.firstX; x < span.lastX; ++x)
            cells_[std::size_t(x + y * cellsPerSide_)].Append(object);
}

// Finds the cells by the same sum as AddFootprint. To move an object, call this first, then change
// its position, then add it again; otherwise handles stay behind in the old cells.
void MovementGrid::RemoveFootprint(const ObjectHandle& object)
{
    if (!object || cells_ == nullptr)
        return;
    const CellSpan span = CellRange(object->position, object->bounds);
    for (int y = span.firstY; y < span.lastY; ++y)
        for (int x = span.firstX; x < span.lastX; ++x)
            cells_[std::size_t(x + y * cellsPerSide_)].RemoveAll(object.Get());
}

// The end of the span is exclusive and always past its start, so a box outside the area still
// lands in an edge cell. With 4 cells of 8 units, a box from x 6 to 17 gives first 0 and last 3,
// that is cells 0, 1 and 2.
MovementGrid::CellSpan MovementGrid::CellRange(const Vector3& position, const BoundingBox& box) const
{
    const Vector3 low = position + box.min;
    const Vector3 high = position + box.max;
    if (cellsPerSide_ <= 0 || !IsFinite(low) || !IsFinite(high))
        return {};
    const int last = cellsPerSide_ - 1;
    CellSpan span;
    span.firstX = CellIndex(objectCellsPerUnit_ * std::max(0.0f, low.x), last);
    span.firstY = CellIndex(objectCellsPerUnit_ * std::max(0.0f, low.y), last);
    span.lastX = CellIndex(objectCellsPerUnit_ * std::max(0.0f, high.x), last) + 1;
    span.lastY = CellIndex(objectCellsPerUnit_ * std::max(0.0f, high.y), last) + 1;
    return span;
}

// Scans all cells row by row and returns the first match, or an empty handle. Before Allocate
// there are no cells to scan.
ObjectHandle MovementGrid::FindObjectOfType(int type) const
{
    for (int y = 0; y < cellsPerSide_; ++y)
        for (int x = 0; x < cellsPerSide_; ++x)
            for (const ObjectHandle& object : cells_[std::size_t(x + y * cellsPerSide_)])
                if (object->GetType() == type)
                    return object;
    return {};
}

// Only queues the pick-up; ProcessLinks carries it out at the end of Update, after the objects
// have had their step.
void MovementGrid::LinkObjects(const ObjectHandle& item, const ObjectHandle& taker)
{
    links_.push_back({item, taker});
}

ObjectHandle MovementGrid::FindLinkedObject(const Object* item) const
{
    // When several takers are queued for one item, the earliest is the answer.
    for (const LinkedPair& pair : links_)
        if (pair.item == item)
            return pair.taker;
    return {};
}

Vector3 MovementGrid::ClampToGrid(const Vector3& point) const
{
    return {std::min(std::max(point.x, 0.0f), size_), std::min(std::max(point.y, 0.0f), size_), point.z};
}

// Finds the height cell and the place within it. The last cell is two below the vertex count, so
// that i + 1 and j + 1 are still valid vertices: 9 vertices give cells 0 to 7. For points outside,
// lx and ly run beyond the cell.
void MovementGrid::HeightCellAt(float x, float y, int& i, int& j, float& lx, float& ly) const
{
    const int last = vertsPerSide_ - 2;
    i = CellIndex(x * heightCellsPerUnit_, last);
    j = CellIndex(y * heightCellsPerUnit_, last);
    lx = x - float(i) * heightCellSize_;
    ly = y - float(j) * heightCellSize_;
}

// Each cell is two triangles split along the diagonal from (cs, 0) to (0, cs). With a cell size of
// 4 and corners h00 = 0, h10 = 2, h01 = 1, h11 = 5, the point (1, 1) has 0 + 0.5 + 0.25 = 0.75 and
// (3, 3) has 5 - 1 - 0.75 = 3.25.
float MovementGrid::SurfaceHeight(float x, float y, float fallback) const
{
    const float cs = heightCellSize_;
    // The vertical line meets the cell's triangles with this determinant; a cell too small for
    // it gives no answer, as a failed intersection does.
    if (heights_.empty() || vertsPerSide_ < 2 || !(cs * cs >= 1e-6f))
        return fallback;
    int i, j;
    float lx, ly;
    HeightCellAt(x, y, i, j, lx, ly);
    const float h00 = GetHeight(i, j), h10 = GetHeight(i + 1, j);
    const float h01 = GetHeight(i, j + 1), h11 = GetHeight(i + 1, j + 1);
    // The plane of the triangle, with no test of its edges: a point on the diagonal or an edge
    // always gets a height, from the upper triangle on the diagonal itself.
    if (lx + ly < cs)
        return h00 + (h10 - h00) * lx / cs + (h01 - h00) * ly / cs;
    return h11 + (h01 - h11) * (1.0f - lx / cs) + (h10 - h11) * (1.0f - ly / cs);
}

// The move that would bring the point onto the ground inside the area; a negative z means that it
// hangs above. In an area of 32 with ground at 3, the point (-2, 5, 1) gives (2, 0, 2).
Vector3 MovementGrid::GroundPenetration(const Vector3& point) const
{
    const Vector3 c = ClampToGrid(point);
    Vector3 v{c.x - point.x, c.y - point.y, 0.0f};
    v.z = SurfaceHeight(c.x, c.y, point.z) - point.z;
    // Ground below zero counts as zero, as in SnapToGround.
    if (point.z + v.z < 0.0f)
        v.z = -point.z;
    return v;
}

// Bottom centre first, then the middles of the four sides at half height.
std::array<Vector3, 5> MovementGrid::FootprintSamples(const BoundingBox& box)
{
    const Vector3 c{(box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f,
                    (box.min.z + box.max.z) * 0.5f};
    return {{{c.x, c.y, box.min.z},
             {box.min.x, c.y, c.z},
             {box.max.x, c.y, c.z},
             {c.x, box.min.y, c.z},
             {c.x, box.max.y, c.z}}};
}

// Combines the samples into one push for the whole box. Sideways the largest move wins whatever
// its sign; upwards the greatest signed value wins, so -1 and 0.5 give 0.5 and the deepest sample
// decides the lift. If all samples are above ground, z stays negative and tells the smallest
// clearance.
Vector3 MovementGrid::FootprintPenetration(const BoundingBox& worldBox) const
{
    const std::array<Vector3, 5> samples = FootprintSamples(worldBox);
    Vector3 v = GroundPenetration(samples[0]);
    for (std::size_t k = 1; k < samples.size(); ++k)
    {
        const Vector3 w = GroundPenetration(samples[k]);
        if (std::fabs(v.x) < std::fabs(w.x))
            v.x = w.x;
        if (std::fabs(v.y) < std::fabs(w.y))
            v.y = w.y;
        if (w.z > v.z)
            v.z = w.z;
    }
    return v;
}

void MovementGrid::SnapToGround(Vector3& point) const
{
    // Clamped first, so that the height is read at the place where the point ends up.
    point = ClampToGrid(point);
    point.z = SurfaceHeight(point.x, point.y, point.z);
    if (point.z < 0.0f)
        point.z = 0.0f;
}

// Beyond the edge the answer points back into the area, so x = -2 gives (1, 0, 0). Inside it is
// the normal of the triangle under the point.
Vector3 MovementGrid::GroundNormal(const Vector3& point) const
{
    Vector3 b;
    b.x = point.x < 0.0f ? -point.x : (point.x > size_ ? size_ - point.x : 0.0f);
    b.y = point.y < 0.0f ? -point.y : (point.y > size_ ? size_ - point.y : 0.0f);
    if (std::fabs(b.x) <= 0.001f && std::fabs(b.y) <= 0.001f && !heights_.empty())
    {
        const float cs = heightCellSize_;
        int i, j;
        float lx, ly;
        HeightCellAt(point.x, point.y, i, j, lx, ly);
        const float h00 = GetHeight(i, j), h10 = GetHeight(i + 1, j);
        const float h01 = GetHeight(i, j + 1), h11 = GetHeight(i + 1, j + 1);
        // The same split as in SurfaceHeight, so height and normal come from one triangle. A rise
        // of one cell size along x and none along y gives (-cs², 0, cs²), which becomes about
        // (-0.71, 0, 0.71).
        if (lx + ly < cs)
            b = b + Vector3{-(h10 - h00) * cs, -(h01 - h00) * cs, cs * cs};
        else
            b = b + Vector3{(h01 - h11) * cs, (h10 - h11) * cs, cs * cs};
    }
    return Normalised(b);
}

void MovementGrid::Update(float dt)
{
    StepPhysics(dt);
    updateList_.Walk(
        [this, dt](const ObjectHandle& object)
        {
            const DecayLink* decay = FindComponent<DecayLink>(object.Get(), kDataDecay);
            // Tested before the item's own update, so one that reaches zero in this step is
            // removed in the next.
            if (decay != nullptr && decay->GetFreshness() <= 0.0f)
                RemoveObject(object);
            else
                object->Update(dt);
        });
    ProcessLinks();
}

// Carries out the queued pick-ups: the taker gets the item, and whatever the taker held goes to
// the item's old place. A pair that no longer fits is skipped without an error.
void MovementGrid::ProcessLinks()
{
    // Taken first: carrying out a pick-up must not see pick-ups that it causes.
    std::vector<LinkedPair> pairs;
    pairs.swap(links_);
    for (const LinkedPair& pair : pairs)
    {
        Object* item = pair.item.Get();
        Object* taker = pair.taker.Get();
        if (item == nullptr || taker == nullptr)
            continue;
        // An item that left the world during the step (eaten, perished, taken away) or a taker
        // that did has nothing to swap any more; the link is stale.
        Object* from = item->container;
        if (from == nullptr || taker->container == nullptr)
            continue;
        Inventory* hands = FindComponent<Inventory>(taker, kDataVillagerInventory);
        if (hands == nullptr)
            continue;
        // An item can come from a movement grid or from a furniture inventory; anything else that
        // holds it is left alone.
        GridLink* area = FindComponent<GridLink>(from, kDataMovementGrid);
        Inventory* holder =
            area == nullptr ? FindComponent<Inventory>(from, kDataFurnitureInventory) : nullptr;
        if (area == nullptr && holder == nullptr)
            continue;

        // Copied before the removal, since the carried object is put down at exactly this spot.
        const Vector3 position = item->position;
        const Quaternion orientation = item->orientation;
        if (area != nullptr)
            area->RemoveObject(pair.item);
        else
            holder->RemoveItem(pair.item);

        // The hands are emptied before the new item goes in. Only the first object in them is
        // swapped.
        if (hands->GetCount() != 0)
        {
            // A handle of its own keeps the object alive between leaving the hands and being put
            // down.
            const ObjectHandle carried = *hands->GetContents().begin();
            hands->RemoveItem(carried);
            if (area != nullptr)
                area->PlaceObject(carried, position, orientation);
            else
                holder->AddItem(carried, orientation, position);
        }
        hands->AddItem(pair.item, Quaternion{}, Vector3{});
    }
}

// Stretches a box over the shadow it casts on height 0, so a caster out of view is still drawn
// while its shadow may show. For a top at 4 and light (1, -2, 0), k is 2 and the box grows by 2
// towards +x. Nearly level light would stretch it without end, so the box is returned as it is.
BoundingBox MovementGrid::ShadowBounds(const BoundingBox& box, const Vector3& light)
{
    // light: x, up, depth; the game's y is the render depth.
    if (std::fabs(light.y) <= 0.001f)
        return box;
    BoundingBox out = box;
    const float k = -box.max.z / light.y;
    if (light.x > 0.0f)
        out.max.x += k * light.x;
    else
        out.min.x += k * light.x;
    if (light.z > 0.0f)
        out.max.y += k * light.z;
    else
        out.min.y += k * light.z;
    out.min.z = 0.0f;
    return out;
}

bool MovementGrid::IsCulled(const BoundingBox& box) const
{
    // Without a frustum nothing is culled.
    if (view_.frustum == nullptr)
        return false;
    return view_.frustum->IsBoxOutside({box.min.x, box.min.y, box.min.z}, {box.max.x, box.max.y, box.max.z});
}

void MovementGrid::Draw(float t, const Vector3& parentPosition, const Quaternion& parentOrientation)
{
    lastDrawn_.clear();
    lastBoxes_.clear();
    if (const ObjectMgr* objects = ObjectMgr::Instance())
    {
        const ObjectHandle active = objects->GetActiveEnvironment();
        // While another environment is the active one, nothing here is drawn and the lists stay
        // empty.
        if (active && active.Get() != owner_)
            return;
    }
    if (cells_ == nullptr)
        return;
    view_ = GetCullingView();
    // A new number makes the marks of earlier walks stale without touching the objects.
    ++traversalCounter_;
    DrawNode(0, 0, 0, t, parentPosition, parentOrientation);
    // A negative level turns these boxes off.
    if (quadTreeDrawLevel_ >= 0)
        DrawQuadTreeLevel(quadTreeDrawLevel_);
}

// Descends from the root to single cells; a node out of view, shadow included, drops everything
// below it. An object reaching into a visible cell is still found there, because it is listed in
// every cell it covers.
void MovementGrid::DrawNode(int depth, int x, int y, float t, const Vector3& parentPosition,
                            const Quaternion& parentOrientation)
{
    if (IsCulled(ShadowBounds(CellNodeBox(depth, x, y), view_.light)))
        return;
    if (depth < cellExponent_)
    {
        DrawNode(depth + 1, 2 * x, 2 * y, t, parentPosition, parentOrientation);
        DrawNode(depth + 1, 2 * x + 1, 2 * y, t, parentPosition, parentOrientation);
        DrawNode(depth + 1, 2 * x, 2 * y + 1, t, parentPosition, parentOrientation);
        DrawNode(depth + 1, 2 * x + 1, 2 * y + 1, t, parentPosition, parentOrientation);
        return;
    }
    const std::uint32_t mark = traversalCounter_;
    cells_[std::size_t(x + y * cellsPerSide_)].Walk(
        [&](const ObjectHandle& object)
        {
            if (object->traversalMark == mark)
                return;
            // Marked before the view test, so an object out of view is not tested again from its
            // other cells.
            object->traversalMark = mark;
            const BoundingBox own{object->position + object->bounds.min,
                                  object->position + object->bounds.max};
            if (IsCulled(ShadowBounds(own, view_.light)))
                return;
            lastDrawn_.push_back(object.Get());
            object->Draw(t, parentPosition, parentOrientation);
        });
}

// Collects boxes for one level of the height tree, each followed by its shadow box flagged true. A
// level finer than the leaves gives none.
void MovementGrid::DrawQuadTreeLevel(int level)
{
    if (level > geometryExponent_)
        return;
    const int side = 1 << level;
    // Side of a node in game units: with exponent 3, level 1 and height cells of 4 units it is 4 ×
    // 4 = 16.
    const float s = float(1 << (geometryExponent_ - level)) * heightCellSize_;
    for (int x = 0; x < side; ++x)
        for (int y = 0; y < side; ++y)
        {
            const HeightNode& node = GetHeightNode(level, x, y);
            const BoundingBox box{{float(x) * s, float(y) * s, node.min},
                                  {float(x + 1) * s, float(y + 1) * s, node.max + 10.0f}};
            lastBoxes_.push_back({box, false});
            lastBoxes_.push_back({ShadowBounds(box, view_.light), true});
        }
}

// Visits an object once even if it lies in several cells. The marks are shared with Draw, so a
// visit must not start another walk of this grid: the newer marks would make the outer walk see
// objects again.
template <typename Visit> void MovementGrid::ForEachObjectOnce(Visit visit)
{
    const std::uint32_t mark = ++traversalCounter_;
    for (int y = 0; y < cellsPerSide_; ++y)
        for (int x = 0; x < cellsPerSide_; ++x)
            for (const ObjectHandle& object : cells_[std::size_t(x + y * cellsPerSide_)])
                if (object->traversalMark != mark)
                {
                    object->traversalMark = mark;
                    visit(object);
                }
}

// Writes a count, then for each object its type and its own record, in the order Load reads them.
// Both passes must choose by the same test, or the count would not match what follows.
bool MovementGrid::Save(plat::File& file)
{
    std::uint32_t count = 0;
    ForEachObjectOnce(
        [&count](const ObjectHandle& object)
        {
            if (IsSavedByGrid(object->GetType()))
                ++count;
        });
    if (!WriteU32(file, count))
        return false;
    if (count == 0)
        return true;
    bool ok = true;
    ForEachObjectOnce(
        [&](const ObjectHandle& object)
        {
            // After a failed write the walk goes on but writes nothing more.
            if (ok && IsSavedByGrid(object->GetType()))
                ok = WriteU32(file, std::uint32_t(object->GetType())) && object->Save(file);
        });
    return ok;
}

bool MovementGrid::Load(plat::File& file)
{
    // An igloo's record holds its floor's record, which may hold an igloo again: a file could
    // nest them until the stack runs out.
    static int depth = 0;
    if (depth >= Inventory::kMostNestedContainers)
    {
        QF::LogLine(QF::kLogObject, QF::kLogError)
            << "The movement grid record nests areas deeper than " << Inventory::kMostNestedContainers << ".";
        return false;
    }
    // Lowers the depth on every way out, including the early returns.
    struct Nesting
    {
        Nesting() { ++depth; }
        ~Nesting() { --depth; }
    } nesting;
    std::uint32_t count;
    if (!ReadU32(file, count))
    {
        QF::LogLine(QF::kLogObject, QF::kLogError) << "The movement grid record ends early.";
        return false;
    }
    // Nothing is sized from the count, so one that is too large just ends at the first failed
    // read. Objects placed before a failure stay in the grid.
    for (std::uint32_t k = 0; k < count; ++k)
    {
        std::uint32_t type;
        if (!ReadU32(file, type))
        {
            QF::LogLine(QF::kLogObject, QF::kLogError)
                << "The movement grid record ends early: " << k << " of " << count << " objects read.";
            return false;
        }
        // Checked while still unsigned, so a large value cannot turn into a negative type.
        if (type >= std::uint32_t(kObjectTypeCount))
        {
            QF::LogLine(QF::kLogObject, QF::kLogError)
                << "The movement grid record holds an object of type " << type << ", which does not exist.";
            return false;
        }
        const ObjectHandle object(Object::Create(int(type)));
        if (!object || !object->Load(file))
            return false;
        // Comes after the object's Load, since the cells follow from the position read there. A
        // position that is not finite is logged and the object dropped, while loading goes on.
        PlaceObject(object, object->position, object->orientation);
    }
    return true;
}

Data* CreateMovementGridData(Object* owner)
{
    return new MovementGrid(owner);
}

} // namespace VQ::OBJ
