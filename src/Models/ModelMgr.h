#pragma once
// Turns a model file name into instances. Each file is loaded once into a resource that every
// instance of that name shares; the resource goes when its last instance lets go, and the next
// request loads the file again. A file without a mesh is never kept: its instance is empty.
#include "Foundation/Memory.h"
#include "Foundation/Singleton.h"
#include "Models/MorphModel.h"
#include "Models/TexturedModel.h"

#include <map>
#include <string>
#include <vector>

namespace zr
{

class ModelMgr : public QF::Singleton<ModelMgr>, public QF::PoolObject
{
public:
    ModelMgr();
    ~ModelMgr() override;
    ModelMgr(const ModelMgr&) = delete;
    ModelMgr& operator=(const ModelMgr&) = delete;

    TexturedModel CreateTexturedModel(const char* name);
    AnimatedModel CreateAnimatedModel(const char* name);
    MorphModel CreateMorphModel(const char* name);
    // Files about to be loaded one after another are read and parsed ahead on other threads
    // until EndPrefetch; the loads themselves and what they log stay as they are.
    void Prefetch(const std::vector<std::string>& names);
    void EndPrefetch();
    using QF::Singleton<ModelMgr>::Release; // the manager itself
    // Called by a resource's last reference only.
    void Release(ModelResource* resource);

    std::size_t GetResourceCount() const { return resources_.size(); }
    const std::string& GetBasePath() const { return basePath_; }
    void SetBasePath(std::string path) { basePath_ = std::move(path); }

private:
    ModelResource* Find(const char* name);

    std::string basePath_ = "Resources\\Models\\";
    std::multimap<std::string, ModelResource*> resources_;
};

} // namespace zr
