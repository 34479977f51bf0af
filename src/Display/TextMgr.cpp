#include "Display/TextMgr.h"

namespace zr
{

TextMgr::TextMgr() = default;

TextMgr::~TextMgr() = default;

} // namespace zr
