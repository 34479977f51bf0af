/*
 * Keeps one shared effect resource per path and hands out counted handles to it. LoadFX returns
 * the stored resource or builds a new one, and the last handle brings it back through Release.
 * Device loss and reset are passed on to each stored resource, and Recompile swaps a new effect
 * into a living resource so that existing handles stay good.
 */
#include "Display/FXResourceMgr.h"

#include "Display/DisplayDevice.h"
#include "Foundation/Log.h"
#include "Platform/Effects/EffectInclude.h"

namespace zr
{

FXResourceMgr::FXResourceMgr()
{
    pool_.SetLog([](const std::string& line) { QF::LogLine(QF::kLogGraphics, QF::kLogWarning) << line; });
}

FXResourceMgr::~FXResourceMgr()
{
    for (auto& [name, resource] : effects_)
        resource->OnLostDevice();
    effects_.clear();
}

int FXResourceMgr::GetPixelShaderLevel() const
{
    // Any negative override means none is set; 0 is a real override that stands for no pixel
    // shaders.
    if (levelOverride_ >= 0)
        return levelOverride_;
    DeviceRef device;
    plat::Caps caps;
    if (!device || plat::Failed(device->GetDeviceCaps(&caps)))
        return 0;
    return PixelShaderLevelOfVersion(caps.pixelShaderVersion);
}

FXHandle FXResourceMgr::LoadFX(const std::string& path)
{
    FXHandle handle;
    // The path is compared exactly, so two spellings of the same file load two resources.
    auto it = effects_.find(path);
    if (it != effects_.end() && it->second != nullptr)
    {
        handle.Attach(it->second);
        return handle;
    }
    FXResource* resource = new FXResource();
    resource->SetFileName(path);
    if (plat::Failed(resource->Init()) || plat::Failed(resource->OnResetDevice()))
    {
        QF::LogLine(QF::kLogGraphics, QF::kLogError) << "FX from file " << path << " failed to initialize";
        delete resource;
        return handle;
    }
    // Stored after both steps have succeeded, so a path that failed is tried afresh on the next
    // load.
    effects_[path] = resource;
    handle.Attach(resource);
    return handle;
}

bool FXResourceMgr::Release(FXResource* resource)
{
    for (auto it = effects_.begin(); it != effects_.end(); ++it)
    {
        if (it->second == resource)
        {
            // Erasing invalidates the iterator, so the loop has to end in this branch. A resource
            // that is not in the map is left alone.
            effects_.erase(it);
            resource->OnLostDevice();
            resource->OnDestroyDevice();
            delete resource;
            break;
        }
    }
    return true;
}

void FXResourceMgr::OnLostDevice()
{
    for (auto& [name, resource] : effects_)
        resource->OnLostDevice();
}

void FXResourceMgr::OnResetDevice()
{
    for (auto& [name, resource] : effects_)
        resource->OnResetDevice();
}

bool FXResourceMgr::Recompile(FXResource* resource, const std::string& source, std::string* errors)
{
    DeviceRef device;
    if (resource == nullptr || !device)
        return false;
    plat::FileEffectInclude include(kSourceFolder);
    plat::EffectOptions options;
    options.include = &include;
    options.pool = &pool_;
    std::unique_ptr<plat::Effect> effect;
    std::string messages;
    // The running effect is not touched until the new one is built, so a source that fails to
    // compile leaves it in use and just reports the messages.
    if (plat::Failed(plat::Effect::Create(device.Get(), source, options, &effect, &messages)))
    {
        if (errors != nullptr)
            *errors = messages;
        return false;
    }
    resource->Replace(std::move(effect));
    if (errors != nullptr)
        errors->clear();
    return true;
}

} // namespace zr
