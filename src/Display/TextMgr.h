#pragma once
// A stand-in until text drawing is built: made and released in order, it draws nothing.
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

    // No fonts yet to let go of or rebuild.
    void OnLostDevice() {}
    void OnResetDevice() {}
};

} // namespace zr
