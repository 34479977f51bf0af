#pragma once
// Counted handles in the order they were added, with a walk that survives the list changing
// under it: an object's update may drop, eat or destroy another held object, or itself.
#include "Foundation/NodeAllocator.h"
#include "Game/Objects/Object.h"
#include "Game/Objects/ObjectHandle.h"

#include <cstddef>
#include <list>

namespace VQ::OBJ
{

class ObjectList
{
    using Handles = std::list<ObjectHandle, QF::NodeAllocator<ObjectHandle>>;

public:
    using const_iterator = Handles::const_iterator;

    ObjectList() = default;
    ObjectList(const ObjectList&) = delete;
    ObjectList& operator=(const ObjectList&) = delete;

    void Append(const ObjectHandle& object) { items_.push_back(object); }
    // Takes out every entry of the object; a walk in progress steps past the ones it erases.
    // Returns how many entries went.
    int RemoveAll(const Object* object);
    void Clear();

    bool Contains(const Object* object) const;
    std::size_t Size() const { return items_.size(); }
    bool IsEmpty() const { return items_.empty(); }
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }

    // Visits every entry in order, each once. The next entry is fixed before each visit and the
    // end is read again after it, so entries appended meanwhile are visited too and entries
    // taken out before their turn are not. The visited object is held for the visit, so it
    // cannot be deleted under its own update.
    template <typename Visit> void Walk(Visit visit)
    {
        WalkFrame frame{items_.begin(), walks_};
        walks_ = &frame;
        while (frame.next != items_.end())
        {
            const ObjectHandle current = *frame.next;
            ++frame.next;
            visit(current);
        }
        walks_ = frame.outer;
    }

private:
    // One per walk in progress, innermost first.
    struct WalkFrame
    {
        Handles::iterator next;
        WalkFrame* outer;
    };

    Handles items_;
    WalkFrame* walks_ = nullptr;
};

} // namespace VQ::OBJ
