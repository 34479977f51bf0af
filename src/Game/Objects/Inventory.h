#pragma once
// What an object holds: the items on a shelf or in a trophy case, what a villager carries in its
// hands, the villager sleeping in a bed. Holding an object means its container link points to the
// holder, and the holder updates and draws it, placed relative to itself.
#include "Game/Objects/Data.h"
#include "Game/Objects/ObjectHandle.h"
#include "Game/Objects/ObjectList.h"

namespace VQ::OBJ
{

class Object;

class Inventory : public ClassComponent
{
public:
    // How deep containers may nest in a save record (a bed holds a villager who holds a fish).
    static constexpr int kMostNestedContainers = 8;

    explicit Inventory(Object* owner);
    // Whatever the inventory still holds stays where it is, in the holder's frame, with no
    // container: no object keeps a link to a holder that is gone.
    ~Inventory() override;

    // Updates the held objects that update anything, in the order they were added; an item
    // that leaves while the list runs (eaten, dropped, destroyed) is neither skipped nor
    // repeated nor read after it left.
    void Update(float dt) override;
    // Draws the held objects that draw anything, at the holder's carry point; a villager shows
    // them only while it stands and plays a carrying animation.
    void Draw(float t, const Vector3& parentPosition, const Quaternion& parentOrientation) override;
    // Capacity, the count of held objects that are not villagers, then each of them (type and
    // object record). Villagers are placed again by the save file itself.
    bool Save(plat::File& file) override;
    // False with a log line when the record ends early, has a negative capacity, nests deeper
    // than kMostNestedContainers or holds an object that cannot be built or read; the objects
    // read before that stay held.
    bool Load(plat::File& file) override;

    // Places the item in this holder's frame and holds it (a second time when it is already
    // held). A body being simulated starts afresh at the new place, so drawing does not slide it
    // there from where it was.
    void AddItem(const ObjectHandle& item, const Quaternion& orientation, const Vector3& position);
    // Lets go of every entry of the item and clears its container link when it points here.
    // The item keeps its position.
    void RemoveItem(const ObjectHandle& item);
    // Takes the item out and puts it down on the floor of the area that holds this holder, in
    // front of the holder; the k-th item of one drop goes beside the ones before it. False (and
    // the item stays held) when the holder stands on no floor.
    bool DropBeside(const ObjectHandle& item, int k = 0);

    // The first held object of that type; empty when none.
    ObjectHandle FindItemOfType(int type) const;
    int CountItemsOfType(int type) const;
    // The masses of every held body and of everything those hold in turn.
    float GetTotalMass() const;

    int GetCapacity() const { return capacity_; }
    // A holder changed to a smaller one (a shelf of a lower level) keeps the items that fit,
    // oldest first, and puts the rest down beside itself instead of losing them.
    void SetCapacity(int capacity);
    std::size_t GetCount() const { return contents_.Size(); }
    const ObjectList& GetContents() const { return contents_; }
    Object* GetOwner() const { return owner_; }

private:
    Object* owner_;
    ObjectList contents_;
    ObjectList updateList_;
    ObjectList drawList_;
    int capacity_ = 0;
};

Data* CreateInventoryData(Object* owner);

} // namespace VQ::OBJ
