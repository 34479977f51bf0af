/*
 * Makes texture resources, lists them by raw pointer and hands them out through counted handles. A
 * maker first has the resource build its device data and lists it only once that has worked, so a
 * failed request leaves no entry behind. Device loss and reset then walk these lists to reach the
 * resources. When the last handle goes, a release method looks the pointer up, takes it off its
 * list, tears it down and deletes it.
 */
#include "Display/TextureResourceMgr.h"

#include "Display/DisplayDevice.h"
#include "Foundation/Log.h"
#include "Platform/Image/TextureLoader.h"

#include <algorithm>

namespace zr
{

namespace
{

// Tears down and deletes a listed resource; one that is not listed is left alone.
template <typename T> bool ReleaseFrom(std::vector<T*>& list, T* resource)
{
    auto it = std::find(list.begin(), list.end(), resource);
    if (resource == nullptr || it == list.end())
        return false;
    // Off the list before the teardown, so no walk over the list can meet a resource that is half
    // gone.
    list.erase(it);
    resource->OnLostDevice();
    resource->OnDestroyDevice();
    delete resource;
    return true;
}

// Tells whether a file texture must be let go on device loss and loaded again on reset. Managed
// textures are restored by the runtime and system memory ones do not live on the device, so both
// sit out the cycle.
bool InDevicePool(const TextureFileResource* resource)
{
    plat::Pool pool = resource->GetSurfaceDesc().pool;
    return pool != plat::Pool::Managed && pool != plat::Pool::SystemMem;
}

} // namespace

TextureResourceMgr::TextureResourceMgr() = default;

TextureResourceMgr::~TextureResourceMgr()
{
    // Has to run while the lists are still filled, since the walk finds its resources through
    // them.
    OnLostDevice();
    fileTextures_.clear();
    surfaceCopies_.clear();
    hlslTextures_.clear();
    renderTargets_.clear();
}

TextureFileHandle TextureResourceMgr::LoadTexture(const std::string& fileName, plat::Format format,
                                                  plat::Pool pool, unsigned usage, int mipLevels)
{
    TextureFileHandle handle;
    auto found = fileTextures_.find(fileName);
    // An entry with a null pointer counts as not loaded and is overwritten further down. On a hit
    // the format, pool, usage and mip count of this call play no part: the first load decided
    // them.
    if (found != fileTextures_.end() && found->second != nullptr)
    {
        handle.Attach(found->second);
        return handle;
    }
    auto* resource = new TextureFileResource(fileName, format, pool, usage, mipLevels);
    // The load itself happens in OnResetDevice, the same call that brings the texture back after a
    // device loss; it is skipped when OnCreateDevice fails.
    if (plat::Failed(resource->OnCreateDevice()) || plat::Failed(resource->OnResetDevice()))
    {
        QF::LogLine(QF::kLogGraphics, QF::kLogError)
            << "Texture from file " << fileName << " failed to initialize";
        delete resource;
        return handle;
    }
    // The release deletes only what it finds listed, so the resource must be entered here or its
    // last handle would leak it. The key is case-sensitive: "a.dds" and "A.dds" become two
    // resources.
    fileTextures_[fileName] = resource;
    handle.Attach(resource);
    return handle;
}

// Copies by writing the surface to memory as a DDS image and creating a new texture from those
// bytes. The resource has no file name, so it goes on the list of copies instead of the name map.
TextureFileHandle TextureResourceMgr::CloneTexture(plat::Surface* surface)
{
    TextureFileHandle handle;
    DeviceRef device;
    auto* resource = new TextureFileResource();
    std::vector<std::uint8_t> dds;
    // The tests run in order, so without a device the surface is not even encoded.
    if (!device ||
        plat::Failed(plat::SaveSurfaceToMemory(&dds, plat::ImageFileFormat::Dds, surface, nullptr)) ||
        plat::Failed(plat::CreateTextureFromMemory(device.Get(), dds.data(), dds.size(),
                                                   plat::TextureCreation{}, nullptr, &resource->texture_)))
    {
        delete resource;
        return handle;
    }
    // A resource made without arguments starts as kTextureNone, for which GetTexture gives null;
    // the kind has to be set by hand because this path bypasses the resource's own loading.
    resource->kind_ = kTexture2D;
    resource->ReadDescription();
    surfaceCopies_.push_back(resource);
    handle.Attach(resource);
    return handle;
}

TextureRenderTargetHandle TextureResourceMgr::CreateRenderTarget(unsigned width, unsigned height,
                                                                 plat::Format format, bool preserveContents)
{
    TextureRenderTargetHandle handle;
    // Targets are not shared: two calls with equal arguments give two resources, each with
    // contents of its own.
    auto* resource = new TextureRenderTargetResource(width, height, format, preserveContents);
    if (plat::Failed(resource->OnCreateDevice()) || plat::Failed(resource->OnResetDevice()))
    {
        QF::LogLine(QF::kLogGraphics, QF::kLogError) << "Texture render target failed to initialize";
        resource->OnDestroyDevice();
        delete resource;
        return handle;
    }
    renderTargets_.push_back(resource);
    handle.Attach(resource);
    return handle;
}

TextureHLSLHandle TextureResourceMgr::CreateHLSLTexture(const std::string& fileName, int kind, unsigned width,
                                                        unsigned height, unsigned depth,
                                                        const std::string& functionName, plat::Format format,
                                                        plat::Pool pool)
{
    TextureHLSLHandle handle;
    for (TextureHLSLResource* existing : hlslTextures_)
    {
        // Name, kind and all three dimensions must agree for sharing; a volume of 64 by 64 by 16
        // is not reused for one of 64 by 64 by 32. Function name, format and pool are not
        // compared.
        if (existing->name_ == fileName && existing->kind_ == kind && existing->surfaceDesc_.width == width &&
            existing->surfaceDesc_.height == height && existing->volumeDesc_.depth == depth)
        {
            handle.Attach(existing);
            return handle;
        }
    }
    auto* resource =
        new TextureHLSLResource(fileName, kind, width, height, depth, functionName, format, pool);
    if (plat::Failed(resource->OnCreateDevice()) || plat::Failed(resource->OnResetDevice()))
    {
        QF::LogLine(QF::kLogGraphics, QF::kLogError)
            << "Texture from hlsl file " << fileName << " failed to initialize";
        delete resource;
        return handle;
    }
    hlslTextures_.push_back(resource);
    handle.Attach(resource);
    return handle;
}

void TextureResourceMgr::OnLostDevice()
{
    for (auto& [name, resource] : fileTextures_)
        if (resource != nullptr && InDevicePool(resource))
            resource->OnLostDevice();
    // Procedural textures and render targets are told whatever their pool. Surface copies are left
    // out: they are managed and have no file to load again.
    for (TextureHLSLResource* resource : hlslTextures_)
        resource->OnLostDevice();
    for (TextureRenderTargetResource* resource : renderTargets_)
        resource->OnLostDevice();
}

// Uses the same pool filter as the loss, reading it from the stored description. That description
// therefore has to outlive the texture, or the reload would pass over it.
void TextureResourceMgr::OnResetDevice()
{
    for (auto& [name, resource] : fileTextures_)
        if (resource != nullptr && InDevicePool(resource))
            resource->OnResetDevice();
    for (TextureHLSLResource* resource : hlslTextures_)
        resource->OnResetDevice();
    for (TextureRenderTargetResource* resource : renderTargets_)
        resource->OnResetDevice();
}

void TextureResourceMgr::ReleaseTextureFile(TextureFileResource* resource)
{
    if (resource == nullptr)
        return;
    // The map is keyed by name but the caller has only the pointer, so the values are searched one
    // by one. The erase ends the validity of the iterator, which is why the branch returns at
    // once.
    for (auto it = fileTextures_.begin(); it != fileTextures_.end(); ++it)
    {
        if (it->second == resource)
        {
            fileTextures_.erase(it);
            resource->OnLostDevice();
            resource->OnDestroyDevice();
            delete resource;
            return;
        }
    }
    // Not under any name, so it can only be a surface copy.
    ReleaseFrom(surfaceCopies_, resource);
}

void TextureResourceMgr::ReleaseRenderTarget(TextureRenderTargetResource* resource)
{
    // Going for good, a target has no contents to keep: a loss would copy them back first.
    auto it = std::find(renderTargets_.begin(), renderTargets_.end(), resource);
    if (resource == nullptr || it == renderTargets_.end())
        return;
    // Done by hand because ReleaseFrom would call OnLostDevice first.
    renderTargets_.erase(it);
    resource->OnDestroyDevice();
    delete resource;
}

void TextureResourceMgr::ReleaseHLSLTexture(TextureHLSLResource* resource)
{
    ReleaseFrom(hlslTextures_, resource);
}

} // namespace zr
