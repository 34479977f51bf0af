/*
 * Models are looked up by name and loaded on the first request; the instance built around the
 * resource shares it with others of that name.
 */
#include "Models/ModelMgr.h"

#include "Platform/Mesh/MeshHierarchy.h"

namespace zr
{

ModelMgr::ModelMgr() = default;

// No instance outlives the manager by the shutdown order, so there is nothing to delete here.
ModelMgr::~ModelMgr() = default;

ModelResource* ModelMgr::Find(const char* name)
{
    auto found = resources_.find(name);
    if (found != resources_.end())
        return found->second;
    auto* resource = new ModelResource(name, basePath_ + name);
    // A failed load also leaves the containers empty. Nobody holds a reference yet, so the
    // resource is deleted directly and a null result reaches the instance.
    if (resource->GetContainers().empty())
    {
        delete resource;
        return nullptr;
    }
    resources_.emplace(name, resource);
    return resource;
}

void ModelMgr::Prefetch(const std::vector<std::string>& names)
{
    std::vector<std::string> paths;
    for (const std::string& name : names)
        if (resources_.find(name) == resources_.end())
            paths.push_back(basePath_ + name);
    plat::PrefetchXFiles(paths);
}

void ModelMgr::EndPrefetch()
{
    plat::EndXFilePrefetch();
}

TexturedModel ModelMgr::CreateTexturedModel(const char* name)
{
    return TexturedModel(Find(name));
}

AnimatedModel ModelMgr::CreateAnimatedModel(const char* name)
{
    return AnimatedModel(Find(name));
}

MorphModel ModelMgr::CreateMorphModel(const char* name)
{
    return MorphModel(Find(name));
}

void ModelMgr::Release(ModelResource* resource)
{
    // The entry goes first because its key is read from the resource about to be deleted.
    resources_.erase(resource->GetName());
    delete resource;
}

} // namespace zr
