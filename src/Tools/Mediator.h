#pragma once
// A registry of subjects and the observers that watch them. It starts empty.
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
