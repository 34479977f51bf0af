#include "Tools/Mediator.h"

Mediator::Mediator() = default;

Mediator::~Mediator() = default;
