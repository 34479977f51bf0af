/*
 * Defines the defaulted destructor out of line, in this translation unit alone.
 */
#include "Application/DebugWindowBase.h"

DebugWindowBase::~DebugWindowBase() = default;
