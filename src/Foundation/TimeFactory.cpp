/*
 * Picks a timer kind by making one of each in order of preference until one reports itself
 * available, then makes later timers through the remembered creator function.
 */
#include "Foundation/TimeFactory.h"

#include <new>

namespace
{

template <typename Kind> TimerHandle Create()
{
    Kind* timer = new Kind();
    try
    {
        // Until the counter exists nothing owns the timer, so a throw here has to delete it.
        return TimerHandle(new QF::RefCounter<QF::Timer, QF::DeleteFunctor<QF::Timer>>(timer));
    }
    catch (...)
    {
        delete timer;
        throw;
    }
}

} // namespace

TimerHandle CreatePerformanceCounterTimer()
{
    return Create<PerformanceCounterTimer>();
}
TimerHandle CreateMultimediaTimer()
{
    return Create<MultimediaTimer>();
}

TimeFactory::TimeFactory()
{
    const TimerCreator preference[] = {&CreatePerformanceCounterTimer, &CreateMultimediaTimer};
    for (TimerCreator creator : preference)
    {
        // The probe's IsAvailable call also measures the tick rate that later performance-counter
        // timers share.
        TimerHandle probe = creator();
        if (probe && probe->IsAvailable())
        {
            creator_ = creator;
            break;
        }
    }
}

TimeFactory::~TimeFactory()
{
    if (creator_ == nullptr)
        return;
    try
    {
        // The factory keeps no timer, so Shutdown needs a new one.
        TimerHandle last = creator_();
        last->Shutdown();
    }
    catch (const std::bad_alloc&)
    {
        // Nothing to shut down that a timer we cannot make would have held.
    }
}

TimerHandle TimeFactory::CreateTimer()
{
    return creator_ != nullptr ? creator_() : CreateMultimediaTimer();
}
