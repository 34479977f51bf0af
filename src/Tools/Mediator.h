#pragma once
// A stand-in until the observer registry is built: made and released in order, it holds nothing.
#include "Foundation/Memory.h"
#include "Foundation/Singleton.h"

class Mediator : public QF::Singleton<Mediator>, public QF::PoolObject
{
public:
    Mediator();
    ~Mediator() override;
    Mediator(const Mediator&) = delete;
    Mediator& operator=(const Mediator&) = delete;
};
