#pragma once
// Hands out timers of the one kind chosen at start-up (performance counter when usable,
// multimedia timer otherwise). Users hold them through reference-counted handles.
#include "Foundation/Handle.h"
#include "Foundation/RefCounter.h"
#include "Foundation/Singleton.h"
#include "Foundation/Timer.h"

using TimerHandle = QF::Handle<QF::RefCounter<QF::Timer, QF::DeleteFunctor<QF::Timer>>>;
using TimerCreator = TimerHandle (*)();

// Each makes a running timer of its kind in a fresh handle (count 1).
TimerHandle CreatePerformanceCounterTimer();
TimerHandle CreateMultimediaTimer();

class TimeFactory : public QF::Singleton<TimeFactory>
{
public:
    TimeFactory();
    ~TimeFactory() override;
    TimeFactory(const TimeFactory&) = delete;
    TimeFactory& operator=(const TimeFactory&) = delete;

    // A new timer, started now. Without a usable kind it falls back to the multimedia timer.
    TimerHandle CreateTimer();
    TimerCreator GetCreator() const { return creator_; }

private:
    TimerCreator creator_ = nullptr;
};
