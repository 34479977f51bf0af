#pragma once
// A stand-in until models are built: made and released in order, it loads nothing.
#include "Foundation/Memory.h"
#include "Foundation/Singleton.h"

namespace zr
{

class ModelMgr : public QF::Singleton<ModelMgr>, public QF::PoolObject
{
public:
    ModelMgr();
    ~ModelMgr() override;
    ModelMgr(const ModelMgr&) = delete;
    ModelMgr& operator=(const ModelMgr&) = delete;
};

} // namespace zr
