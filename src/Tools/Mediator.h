#pragma once
// The observer registry of the tool windows: per subject, its observers in the order they were
// attached (the same one twice runs twice). It owns the lists, never the subjects or observers.
#include <vector>

#include "Foundation/Memory.h"
#include "Foundation/Singleton.h"

class Observer;
class Subject;

class Mediator : public QF::Singleton<Mediator>, public QF::PoolObject
{
public:
    Mediator();
    ~Mediator() override;
    Mediator(const Mediator&) = delete;
    Mediator& operator=(const Mediator&) = delete;

    // The mediator that is made and still used; nullptr otherwise.
    static Mediator* Running();

    void Attach(Observer* observer, Subject* subject);
    // Every occurrence of the observer on the subject's list.
    void Detach(Subject* subject, Observer* observer);
    // Tells each observer of the subject in turn; the last one's answer, 0 without any.
    int Notify(Subject* subject);

    // What a subject or observer does when it goes away.
    void Forget(Subject* subject);
    void Forget(Observer* observer);

    std::vector<Observer*> GetObservers(const Subject* subject) const;

private:
    struct Entry
    {
        Subject* subject = nullptr;
        std::vector<Observer*> observers;
    };
    Entry* Find(const Subject* subject);
    const Entry* Find(const Subject* subject) const;

    std::vector<Entry> entries_;
};
