#pragma once
// Textures loaded from files, shared through handles. It starts empty and lets go of
// whatever it still holds when it is destroyed.
#include "Foundation/Memory.h"
#include "Foundation/Singleton.h"

namespace zr
{

class TextureResourceMgr : public QF::Singleton<TextureResourceMgr>, public QF::PoolObject
{
public:
    TextureResourceMgr();
    ~TextureResourceMgr() override;
    TextureResourceMgr(const TextureResourceMgr&) = delete;
    TextureResourceMgr& operator=(const TextureResourceMgr&) = delete;
};

} // namespace zr
