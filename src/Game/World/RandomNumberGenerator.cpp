#include "Game/World/RandomNumberGenerator.h"

namespace zr
{

// Out of line so that the vtable lives in one object file.
RandomNumberGenerator::~RandomNumberGenerator() = default;

} // namespace zr
