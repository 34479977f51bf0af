/*
 * Keeps the lists that link subjects to observers, and defines the members of Subject and Observer
 * that use them. A subject gets its entry at the first attach, and a notification walks that
 * entry's list. Subject's calls go through Running and do nothing when it gives null; the
 * destructors ask Instance directly, so a dying object is taken off the lists even when the user
 * count is zero.
 */
#include "Tools/Mediator.h"

#include <algorithm>

#include "Tools/Observer.h"
#include "Tools/Subject.h"

Mediator::Mediator() = default;

Mediator::~Mediator() = default;

Mediator* Mediator::Running()
{
    return UserCount() > 0 ? Instance() : nullptr;
}

Mediator::Entry* Mediator::Find(const Subject* subject)
{
    for (Entry& entry : entries_)
        if (entry.subject == subject)
            return &entry;
    return nullptr;
}

const Mediator::Entry* Mediator::Find(const Subject* subject) const
{
    return const_cast<Mediator*>(this)->Find(subject);
}

void Mediator::Attach(Observer* observer, Subject* subject)
{
    if (observer == nullptr || subject == nullptr)
        return;
    if (Entry* entry = Find(subject))
        entry->observers.push_back(observer);
    else
        entries_.push_back({subject, {observer}});
}

void Mediator::Detach(Subject* subject, Observer* observer)
{
    // The entry stays even when its list becomes empty; Notify then answers 0, as it does without
    // an entry.
    for (Entry& entry : entries_)
        if (entry.subject == subject)
            std::erase(entry.observers, observer);
}

int Mediator::Notify(Subject* subject)
{
    const Entry* entry = Find(subject);
    if (entry == nullptr)
        return 0;
    // An observer may detach itself or others while it is told: work from a copy and tell only
    // those still listed.
    const std::vector<Observer*> observers = entry->observers;
    int answer = 0;
    for (Observer* observer : observers)
    {
        // Looked up anew in each round, because OnNotify may add or remove entries and so
        // invalidate a pointer kept from before. If the subject's entry is gone, the loop stops
        // and the last answer stands.
        const Entry* now = Find(subject);
        if (now == nullptr)
            break;
        if (std::find(now->observers.begin(), now->observers.end(), observer) != now->observers.end())
            answer = observer->OnNotify(subject);
    }
    return answer;
}

void Mediator::Forget(Subject* subject)
{
    std::erase_if(entries_, [subject](const Entry& entry) { return entry.subject == subject; });
}

void Mediator::Forget(Observer* observer)
{
    for (Entry& entry : entries_)
        std::erase(entry.observers, observer);
}

std::vector<Observer*> Mediator::GetObservers(const Subject* subject) const
{
    const Entry* entry = Find(subject);
    return entry ? entry->observers : std::vector<Observer*>{};
}

Observer::~Observer()
{
    if (Mediator* mediator = Mediator::Instance())
        mediator->Forget(this);
}

Subject::~Subject()
{
    // The type of "this" picks the overload: here the whole entry goes, while an Observer is only
    // erased from each list.
    if (Mediator* mediator = Mediator::Instance())
        mediator->Forget(this);
}

void Subject::Attach(Observer* observer)
{
    if (Mediator* mediator = Mediator::Running())
        mediator->Attach(observer, this);
}

void Subject::Detach(Observer* observer)
{
    if (Mediator* mediator = Mediator::Running())
        mediator->Detach(this, observer);
}

int Subject::Notify()
{
    Mediator* mediator = Mediator::Running();
    return mediator ? mediator->Notify(this) : 0;
}
