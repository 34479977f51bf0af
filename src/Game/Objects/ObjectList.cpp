/*
 * Removes and looks up entries while keeping the walks in progress valid.
 */
#include "Game/Objects/ObjectList.h"

namespace VQ::OBJ
{

int ObjectList::RemoveAll(const Object* object)
{
    int removed = 0;
    for (Handles::iterator it = items_.begin(); it != items_.end();)
    {
        if (it->Get() != object)
        {
            ++it;
            continue;
        }
        // Nested walks may all be waiting on this entry, so each is moved on before the erase
        // makes its iterator invalid.
        for (WalkFrame* walk = walks_; walk != nullptr; walk = walk->outer)
            if (walk->next == it)
                ++walk->next;
        it = items_.erase(it);
        ++removed;
    }
    return removed;
}

void ObjectList::Clear()
{
    // Moved out first: an object deleted by the clear may reach back into this list.
    Handles gone;
    gone.swap(items_);
    // After the swap these iterators point into gone; sending them to the end finishes every walk
    // before gone releases its handles.
    for (WalkFrame* walk = walks_; walk != nullptr; walk = walk->outer)
        walk->next = items_.end();
}

bool ObjectList::Contains(const Object* object) const
{
    for (const ObjectHandle& item : items_)
        if (item.Get() == object)
            return true;
    return false;
}

} // namespace VQ::OBJ
