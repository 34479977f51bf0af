#pragma once
// Something others watch. It keeps no list itself: attach, detach and notify go through the
// mediator, which does nothing while it does not exist. A subject that goes away takes its entry
// with it.
class Observer;

class Subject
{
public:
    Subject() = default;
    virtual ~Subject();
    Subject(const Subject&) = delete;
    Subject& operator=(const Subject&) = delete;

    virtual void Attach(Observer* observer);
    virtual void Detach(Observer* observer);
    // The last observer's answer; 0 when nobody is told.
    virtual int Notify();
};
