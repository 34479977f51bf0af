#pragma once
// Model resources loaded from mesh-hierarchy files, shared by the models drawn from them.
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
