#include "Display/TextureResourceMgr.h"

namespace zr
{

TextureResourceMgr::TextureResourceMgr() = default;

TextureResourceMgr::~TextureResourceMgr() = default;

} // namespace zr
