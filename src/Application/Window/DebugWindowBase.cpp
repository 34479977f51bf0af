/*
 * Defines the destructor of the developer windows' base out of line.
 */
#include "Application/Window/DebugWindowBase.h"

DebugWindowBase::~DebugWindowBase() = default;
