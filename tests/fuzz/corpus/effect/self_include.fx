#include "Self.fxh"
