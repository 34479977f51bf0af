#pragma once
// One who hears of a subject's changes through the mediator. An observer that goes away leaves
// every list it was on, so nobody is ever told about a change after it is gone.
class Subject;

class Observer
{
public:
    Observer() = default;
    virtual ~Observer();
    Observer(const Observer&) = delete;
    Observer& operator=(const Observer&) = delete;

    virtual int OnNotify(Subject* changed) = 0;
};
