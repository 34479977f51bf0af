#pragma once
// An area that objects stand and move in: the village has one over its whole terrain, every igloo
// a small one for its floor. It keeps the ground as a height field with a min/max quad tree over
// it, indexes the objects by the cells their footprints cover, updates the objects that need it,
// lists the bodies for the physics step and carries out the pick-ups of a step at its end.
// x and y span the ground, z is up; the area covers [0, size] squared in its owner's frame.
#include "Game/Objects/ComponentLinks.h"
#include "Game/Objects/GameLinks.h"
#include "Game/Objects/ObjectHandle.h"
#include "Game/Objects/ObjectList.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace VQ::OBJ
{

class MovementGrid : public GridLink
{
public:
    struct HeightNode
    {
        float min = 0.0f;
        float max = 0.0f;
    };
    struct LinkedPair
    {
        ObjectHandle item;
        ObjectHandle taker;
    };
    // Filled and consumed by the physics step; empty between steps.
    struct Contact
    {
        ObjectHandle first; // empty for a height-limit contact
        ObjectHandle second;
        float time = 0.0f;
    };
    // Object cells from first to last, the last ones excluded.
    struct CellSpan
    {
        int firstX = 0;
        int firstY = 0;
        int lastX = 0;
        int lastY = 0;
        bool IsEmpty() const { return firstX >= lastX || firstY >= lastY; }
    };
    // The ground rectangle of an object's position plus its box.
    struct Footprint
    {
        float minX = 0.0f;
        float minY = 0.0f;
        float maxX = 0.0f;
        float maxY = 0.0f;
        static Footprint Of(const Vector3& position, const BoundingBox& box)
        {
            return {position.x + box.min.x, position.y + box.min.y, position.x + box.max.x,
                    position.y + box.max.y};
        }
        // Touching counts.
        bool Overlaps(const Footprint& o) const
        {
            return std::max(minX, o.minX) <= std::min(maxX, o.maxX) &&
                   std::max(minY, o.minY) <= std::min(maxY, o.maxY);
        }
    };
    // How far and which way to move b so that it lies just beside a, along the axis that needs
    // the shorter move (y on a tie); the other axis stays 0.
    struct Separation
    {
        float px = 0.0f;
        float py = 0.0f;
        float dx = 0.0f;
        float dy = 0.0f;
    };
    static Separation SeparationAxis(const Footprint& a, const Footprint& b);
    // A ray in the area's frame: point = origin + t x direction.
    struct PickRay
    {
        Vector3 origin;
        Vector3 direction;
    };
    // A ray along the ground, for the footprints.
    struct FootprintRay
    {
        float originX = 0.0f;
        float originY = 0.0f;
        float directionX = 0.0f;
        float directionY = 0.0f;
    };
    // A box the culled drawing or the quad-tree view would hand the renderer.
    struct DrawnBox
    {
        BoundingBox box;
        bool shadow; // the shadow bounds of the box before it
    };

    explicit MovementGrid(Object* owner);
    ~MovementGrid() override;

    // 2^g height cells and 2^c object cells per side over a square of the size. An area that
    // was sized before is released first, with whatever it held.
    void Allocate(int geometryExponent, int cellExponent, float size) override;
    // After the heights are written, and whenever they change.
    void BuildHeightTree() override;
    void Release();

    float* GetHeights() { return heights_.empty() ? nullptr : heights_.data(); }
    const float* GetHeights() const { return heights_.empty() ? nullptr : heights_.data(); }
    // Vertex (i, j) stands at (i, j) times the height cell size.
    float GetHeight(int i, int j) const { return heights_[std::size_t(i + j * vertsPerSide_)]; }
    void SetAllHeights(float height) override;
    const HeightNode& GetHeightNode(int level, int x, int y) const;

    float GetSize() const { return size_; }
    int GetGeometryExponent() const { return geometryExponent_; }
    int GetCellExponent() const { return cellExponent_; }
    int GetVertsPerSide() const { return vertsPerSide_; }
    int GetCellsPerSide() const { return cellsPerSide_; }
    float GetHeightCellSize() const { return heightCellSize_; }
    float GetObjectCellSize() const { return objectCellSize_; }
    std::size_t GetHeightNodeCount() const { return heightTree_.size(); }
    // Null outside the area's cells.
    const ObjectList* GetCell(int x, int y) const;
    const ObjectList& GetUpdateList() const { return updateList_; }
    const ObjectList& GetPhysicsList() const { return physicsList_; }
    std::vector<Contact>& GetContacts() { return contacts_; }
    std::uint32_t NextTraversalMark() { return ++traversalCounter_; }
    std::uint32_t NextOverlapMark() { return ++overlapCounter_; }

    // GridLink: the pose, the container link, the footprint, then the physics and update lists. A
    // position that is no finite point is refused with a log line and the object is not taken.
    void PlaceObject(const ObjectHandle& object, const Vector3& position,
                     const Quaternion& orientation) override;
    void RemoveObject(const ObjectHandle& object) override;
    void BumpObjects(const Vector3& velocity) override;

    // Both use the object's current position: move an object by removing its footprint,
    // changing the position and adding the footprint again.
    void AddFootprint(const ObjectHandle& object);
    void RemoveFootprint(const ObjectHandle& object);
    // Clamped into the area; empty when the position or the box is not finite.
    CellSpan CellRange(const Vector3& position, const BoundingBox& box) const;
    // Cells row by row, each in its order; empty when none.
    ObjectHandle FindObjectOfType(int type) const override;

    // A pick-up carried out at the end of this step.
    void LinkObjects(const ObjectHandle& item, const ObjectHandle& taker);
    // The taker that already claimed the item in this step; empty when none.
    ObjectHandle FindLinkedObject(const Object* item) const;
    std::size_t GetLinkCount() const { return links_.size(); }

    // Ground queries, in the area's frame.
    Vector3 ClampToGrid(const Vector3& point) const;
    // The height of the ground under (x, y); `fallback` where it cannot be found.
    float SurfaceHeight(float x, float y, float fallback) const;
    // What moves the point into the area and onto the ground, never below height 0.
    Vector3 GroundPenetration(const Vector3& point) const;
    static std::array<Vector3, 5> FootprintSamples(const BoundingBox& worldBox);
    // The largest push per axis over the box's samples, and the largest lift.
    Vector3 FootprintPenetration(const BoundingBox& worldBox) const;
    void SnapToGround(Vector3& point) const;
    // Unit normal of the ground under the point; outside, the way back in.
    Vector3 GroundNormal(const Vector3& point) const;

    // Footprint queries. Blocked: the object at that position would leave the area (lying on its
    // border is allowed) or overlap another footprint.
    bool IsFootprintBlocked(const Vector3& position, Object& object) override;
    // The first object whose footprint overlaps the object's at that position; never the object.
    ObjectHandle FindOverlappingObject(Object& object, const Vector3& position);

    // Ray casts through the quad tree. The nearest point where the ray meets the ground from
    // above, never behind the origin.
    bool PickGround(float& t, const PickRay& ray) const;
    // The nearest object the ray enters (an origin inside a box does not pick it), items on
    // shelves included; empty when none, and t is then left alone.
    void PickObject(ObjectHandle& hit, float& t, const PickRay& ray) const;
    // The footprint the ray enters first with 0 < t < maxT; t and hit unchanged when none.
    void CastFootprintRay(float& t, ObjectHandle& hit, const FootprintRay& ray, float maxT) const;

    // The bodies' step of the area: integration, contact passes, the ground correction.
    void StepPhysics(float dt);
    // The physics step, the updating objects (a perished item leaves instead), then the pick-ups.
    void Update(float dt) override;
    // The objects in view, only while this area is the one the viewed villager is in (or none is).
    void Draw(float t, const Vector3& parentPosition, const Quaternion& parentOrientation) override;
    // The objects that the village does not make again itself, each once.
    bool Save(plat::File& file) override;
    // False with a log line on a record cut short, a type that is no object type, areas nested
    // deeper than containers may be, or an object that cannot be built or read; the objects read
    // before that stay placed.
    bool Load(plat::File& file) override;

    // -1: off; else the height-tree level the debug view draws.
    int GetQuadTreeDrawLevel() const { return quadTreeDrawLevel_; }
    void SetQuadTreeDrawLevel(int level) { quadTreeDrawLevel_ = level; }
    // What the last Draw would have submitted: the objects it drew and the debug boxes.
    const std::vector<const Object*>& GetLastDrawnObjects() const { return lastDrawn_; }
    const std::vector<DrawnBox>& GetLastDrawnBoxes() const { return lastBoxes_; }

    // The box with the shadow it casts to height 0 along the light (x, up, depth).
    static BoundingBox ShadowBounds(const BoundingBox& box, const Vector3& light);

    Object* GetOwner() const { return owner_; }

    static constexpr float HeightLimit = 8.0f;
    static constexpr int kMostContactPasses = 10;

    // The contact passes of the step, open to the tests that pin them down: one search over the
    // bodies (true when it found any), and the resolution of what it found.
    bool FindContacts(float dt);
    void ResolveContacts(float dt);

private:
    // The node of the object-cell tree at that depth, with the headroom above its terrain.
    BoundingBox CellNodeBox(int depth, int x, int y) const;
    BoundingBox HeightNodeBox(int level, int x, int y) const;
    bool PickGroundNode(int level, int x, int y, float& t, const PickRay& ray) const;
    void PickObjectNode(int depth, int x, int y, ObjectHandle& hit, float& t, const PickRay& ray) const;
    void CastFootprintNode(int depth, int x, int y, float& t, ObjectHandle& hit,
                           const FootprintRay& ray) const;

    void FindHeightLimitContact(const ObjectHandle& object, float dt);
    void FindObjectContacts(const ObjectHandle& object, float dt);
    float HeightLimitGap(const Object& object, float t) const;
    float PairGap(const Object& a, const Object& b, float t) const;
    void ResolveHeightLimitContact(const ObjectHandle& object, float tc, float dt);
    void ResolveObjectContact(ObjectHandle a, ObjectHandle b, float tc, float dt);

    void DrawNode(int depth, int x, int y, float t, const Vector3& parentPosition,
                  const Quaternion& parentOrientation);
    void DrawQuadTreeLevel(int level);
    bool IsCulled(const BoundingBox& box) const;
    void ProcessLinks();
    // Calls the visit for every object in the cells once, in cell order.
    template <typename Visit> void ForEachObjectOnce(Visit visit);
    // Cell (i, j) of the height field under (x, y) and the point's place in it.
    void HeightCellAt(float x, float y, int& i, int& j, float& lx, float& ly) const;

    Object* owner_;
    std::uint32_t traversalCounter_ = 0;
    std::uint32_t overlapCounter_ = 0;
    float size_ = 0.0f;
    int geometryExponent_ = 0;
    int cellExponent_ = 0;
    int vertsPerSide_ = 0;
    int cellsPerSide_ = 0;
    float heightCellsPerUnit_ = 0.0f;
    float heightCellSize_ = 0.0f;
    float objectCellsPerUnit_ = 0.0f;
    float objectCellSize_ = 0.0f;
    std::vector<float> heights_;
    std::unique_ptr<ObjectList[]> cells_;
    std::vector<HeightNode> heightTree_;
    ObjectList updateList_;
    ObjectList physicsList_;
    std::vector<Contact> contacts_;
    int quadTreeDrawLevel_ = -1;
    std::vector<LinkedPair> links_;
    // The culling of the frame being drawn.
    CullingView view_;
    std::vector<const Object*> lastDrawn_;
    std::vector<DrawnBox> lastBoxes_;
};

// The creator the data-kind table holds for the movement grid.
Data* CreateMovementGridData(Object* owner);

} // namespace VQ::OBJ
