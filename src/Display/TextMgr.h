#pragma once
// Texts submitted to the 2D layers and texts anchored in the world.
#include "Foundation/Memory.h"
#include "Foundation/Singleton.h"

namespace zr
{

class TextMgr : public QF::Singleton<TextMgr>, public QF::PoolObject
{
public:
    TextMgr();
    ~TextMgr() override;
    TextMgr(const TextMgr&) = delete;
    TextMgr& operator=(const TextMgr&) = delete;
};

} // namespace zr
