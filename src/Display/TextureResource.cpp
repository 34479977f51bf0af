/*
 * Builds textures from three sources, image files, blank render targets and shader functions, and
 * carries them across device loss and reset. kind_ selects which of the three texture pointers
 * GetTexture and ReadDescription use. A loss releases the textures and a reset builds them anew
 * from the file, the shader source or, for a render target that preserves its contents, a
 * system-memory backup filled during the loss. Handles pass a resource to the texture manager when
 * its last reference goes.
 */
#include "Display/TextureResource.h"

#include "Display/DisplayDevice.h"
#include "Display/TextureResourceMgr.h"
#include "Foundation/Log.h"
#include "Platform/Effects/Effect.h"
#include "Platform/Image/TextureLoader.h"
#include "Platform/System/File.h"

#include <string>
#include <strings.h>

namespace zr
{

namespace
{

// Takes the pointer by reference and nulls it, so releasing twice, or releasing something never
// made, does nothing.
template <typename T> void ReleaseInto(T*& object)
{
    if (object != nullptr)
        object->Release();
    object = nullptr;
}

// Rounds up to a power of two: 600 gives 1024, 1024 stays, and 0 gives 1.
unsigned NextPowerOfTwo(unsigned n)
{
    // Above this value p would shift from 0x80000000 to 0 and the loop would never end.
    if (n > 0x80000000u)
        return n; // nothing larger fits
    unsigned p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

} // namespace

// ---- TextureResource ----

TextureResource::~TextureResource()
{
    ReleaseTextures();
}

// The pointer is lent without adding a reference, and is null while nothing is loaded. It goes
// stale at the next loss or reload.
plat::BaseTexture* TextureResource::GetTexture() const
{
    switch (kind_)
    {
    case kTexture2D:
        return texture_;
    case kTextureCube:
        return cubeTexture_;
    case kTextureVolume:
        return volumeTexture_;
    default:
        return nullptr;
    }
}

plat::Result TextureResource::OnLostDevice()
{
    ReleaseTextures();
    return plat::kOk;
}

plat::Result TextureResource::OnDestroyDevice()
{
    ReleaseTextures();
    return plat::kOk;
}

void TextureResource::ReleaseTextures()
{
    ReleaseInto(texture_);
    ReleaseInto(volumeTexture_);
    ReleaseInto(cubeTexture_);
}

// A missing name or texture counts as success, though no file is written.
plat::Result TextureResource::SaveToFile(const char* fileName, plat::ImageFileFormat format)
{
    plat::BaseTexture* texture = GetTexture();
    if (fileName == nullptr || texture == nullptr)
        return plat::kOk;
    return plat::SaveTextureToFile(fileName, format, texture);
}

// Replaces the requested values with those of the top level. Load takes its format, usage and pool
// from surfaceDesc_, so a reload asks for what the previous load got. With no texture the
// description stays unchanged.
void TextureResource::ReadDescription()
{
    if ((kind_ == kTexture2D && texture_ != nullptr))
        texture_->GetLevelDesc(0, &surfaceDesc_);
    else if (kind_ == kTextureCube && cubeTexture_ != nullptr)
        cubeTexture_->GetLevelDesc(0, &surfaceDesc_);
    else if (kind_ == kTextureVolume && volumeTexture_ != nullptr)
    {
        volumeTexture_->GetLevelDesc(0, &volumeDesc_);
        // Only size and format are copied for a volume; pool and usage in surfaceDesc_ keep the
        // requested values.
        surfaceDesc_.width = volumeDesc_.width;
        surfaceDesc_.height = volumeDesc_.height;
        surfaceDesc_.format = volumeDesc_.format;
    }
}

// ---- TextureFileResource ----

TextureFileResource::TextureFileResource(const std::string& name, plat::Format format, plat::Pool pool,
                                         unsigned usage, int mipLevels)
    : mipLevels_(mipLevels)
{
    // Only records the request; the texture is made by Load, which OnResetDevice also calls.
    name_ = name;
    surfaceDesc_.format = format;
    surfaceDesc_.pool = pool;
    surfaceDesc_.usage = usage;
}

plat::Result TextureFileResource::OnResetDevice()
{
    return Load();
}

plat::Result TextureFileResource::Load()
{
    if (name_.empty())
        return plat::kFail;
    ReleaseTextures(); // a reset without a loss before it must not leak the old texture
    DeviceRef device;
    if (!device)
        return plat::kFail;

    // The file is read once: its kind comes from the header of the bytes a 2D texture is made of.
    std::string bytes;
    const bool read = plat::File::ReadAll(name_, bytes, false);
    plat::ImageInfo info;
    // Reset on each load, because the file may have changed. If it cannot be read or recognised,
    // kind_ stays at none, none of the branches below makes a texture, and Load returns kOk with
    // GetTexture giving null.
    kind_ = kTextureNone;
    if (read && plat::Succeeded(plat::GetImageInfoFromMemory(bytes.data(), bytes.size(), &info)))
    {
        if (info.resourceType == plat::ResourceType::Texture)
            kind_ = kTexture2D;
        else if (info.resourceType == plat::ResourceType::CubeTexture)
            kind_ = kTextureCube;
        else if (info.resourceType == plat::ResourceType::VolumeTexture)
            kind_ = kTextureVolume;
    }

    // Every JPEG texture is compressed.
    std::size_t dot = name_.rfind('.');
    // Looks at the last extension and ignores case: "wall.JPG" becomes Dxt1 whatever format the
    // constructor was given.
    if (dot != std::string::npos && strcasecmp(name_.c_str() + dot, ".jpg") == 0)
        surfaceDesc_.format = plat::Format::Dxt1;

    plat::TextureCreation creation;
    // No size is requested here; ReadDescription picks up the real one once the texture exists.
    creation.width = 0;
    creation.height = 0;
    creation.depth = 0;
    // A negative count selects the loader's default; zero and above are passed on unchanged.
    creation.mipLevels = mipLevels_ < 0 ? plat::kImageDefault : static_cast<std::uint32_t>(mipLevels_);
    creation.usage = surfaceDesc_.usage;
    creation.format = surfaceDesc_.format;
    creation.pool = surfaceDesc_.pool;
    plat::Result r = plat::kOk;
    // Only the 2D branch uses the bytes already in memory; the cube and volume loaders get the
    // file name instead.
    if (kind_ == kTexture2D)
        r = plat::CreateTextureFromMemory(device.Get(), bytes.data(), bytes.size(), creation, nullptr,
                                          &texture_);
    else if (kind_ == kTextureCube)
        r = plat::CreateCubeTextureFromFile(device.Get(), name_, creation, nullptr, &cubeTexture_);
    else if (kind_ == kTextureVolume)
        r = plat::CreateVolumeTextureFromFile(device.Get(), name_, creation, nullptr, &volumeTexture_);
    if (plat::Failed(r))
        return plat::kFail;
    ReadDescription();
    return plat::kOk;
}

// ---- TextureRenderTargetResource ----

TextureRenderTargetResource::TextureRenderTargetResource(unsigned width, unsigned height, plat::Format format,
                                                         bool preserveContents)
    : preserveContents_(preserveContents)
{
    kind_ = kTexture2D;
    // The texture is rounded up but the viewport below keeps the requested size: 640 x 480 gives a
    // 1024 x 512 texture of which drawing covers only the 640 x 480 corner. Texture coordinates
    // must allow for that.
    surfaceDesc_.width = NextPowerOfTwo(width);
    surfaceDesc_.height = NextPowerOfTwo(height);
    surfaceDesc_.format = format;
    viewport_.x = 0;
    viewport_.y = 0;
    viewport_.width = width;
    viewport_.height = height;
    DeviceRef device;
    plat::Viewport current;
    // The depth range follows the viewport set on the device now; without a device the defaults of
    // viewport_ stand.
    if (device && plat::Succeeded(device->GetViewport(&current)))
    {
        viewport_.minZ = current.minZ;
        viewport_.maxZ = current.maxZ;
    }
}

TextureRenderTargetResource::~TextureRenderTargetResource()
{
    ReleaseInto(backup_);
}

plat::Result TextureRenderTargetResource::Create()
{
    // Only the texture is replaced. The backup must survive, since during a reset it holds the
    // contents to restore.
    ReleaseInto(texture_);
    DeviceRef device;
    if (!device)
        return plat::kFail;
    plat::Result r =
        device->CreateTexture(surfaceDesc_.width, surfaceDesc_.height, 1, plat::kUsageRenderTarget,
                              surfaceDesc_.format, plat::Pool::Default, &texture_);
    if (plat::Failed(r))
    {
        texture_ = nullptr;
        return r;
    }
    // Made once and then kept: it lies in system memory, so a device loss does not take it, and a
    // later Create finds it in place.
    if (preserveContents_ && backup_ == nullptr)
    {
        r = device->CreateTexture(surfaceDesc_.width, surfaceDesc_.height, 1, 0, surfaceDesc_.format,
                                  plat::Pool::SystemMem, &backup_);
        if (plat::Failed(r))
        {
            backup_ = nullptr;
            return r;
        }
    }
    return plat::kOk;
}

plat::Result TextureRenderTargetResource::OnResetDevice()
{
    plat::Result r = Create();
    if (plat::Failed(r))
        return r;
    if (preserveContents_ && backup_ != nullptr)
    {
        DeviceRef device;
        texture_->AddDirtyRect(nullptr);
        backup_->AddDirtyRect(nullptr);
        // Both start as null so that the releases below work whichever of the two lookups fails.
        plat::Surface* target = nullptr;
        plat::Surface* saved = nullptr;
        r = texture_->GetSurfaceLevel(0, &target);
        if (plat::Succeeded(r))
            r = backup_->GetSurfaceLevel(0, &saved);
        if (plat::Succeeded(r))
            r = plat::LoadSurfaceFromSurface(device.Get(), target, nullptr, saved, nullptr,
                                             plat::kImageFilterLinear, 0);
        // Each surface holds a reference of its own; without these releases it would outlive its
        // use and keep the texture's memory.
        ReleaseInto(target);
        ReleaseInto(saved);
        if (plat::Failed(r))
        {
            r = Create(); // the contents are lost, the target itself need not be
            if (plat::Failed(r))
                return r;
        }
    }
    ReadDescription();
    return plat::kOk;
}

plat::Result TextureRenderTargetResource::OnLostDevice()
{
    // Copies from the target to the backup, the reverse of OnResetDevice, and has to happen before
    // the texture is released below. The copy's result is not checked: if it fails, the loss goes
    // on and the backup is whatever the attempt left.
    if (preserveContents_ && texture_ != nullptr && backup_ != nullptr)
    {
        DeviceRef device;
        texture_->AddDirtyRect(nullptr);
        backup_->AddDirtyRect(nullptr);
        plat::Surface* target = nullptr;
        plat::Surface* saved = nullptr;
        texture_->GetSurfaceLevel(0, &target);
        backup_->GetSurfaceLevel(0, &saved);
        if (target != nullptr && saved != nullptr)
            plat::LoadSurfaceFromSurface(device.Get(), saved, nullptr, target, nullptr,
                                         plat::kImageFilterLinear, 0);
        ReleaseInto(target);
        ReleaseInto(saved);
    }
    // The backup stays for OnResetDevice to copy from.
    ReleaseInto(texture_);
    return plat::kOk;
}

plat::Result TextureRenderTargetResource::OnDestroyDevice()
{
    // Here the backup goes too, as it belongs to the device being destroyed; the next Create makes
    // a new one.
    ReleaseInto(backup_);
    ReleaseTextures();
    return plat::kOk;
}

// ---- TextureHLSLResource ----

TextureHLSLResource::TextureHLSLResource(const std::string& fileName, int kind, unsigned width,
                                         unsigned height, unsigned depth, const std::string& functionName,
                                         plat::Format format, plat::Pool pool)
    : functionName_(functionName)
{
    // Size and kind come from the caller, as the shader source does not give them. Cube textures
    // use only the width, as their edge, and only volumes use the depth.
    name_ = fileName;
    kind_ = kind;
    surfaceDesc_.width = width;
    surfaceDesc_.height = height;
    surfaceDesc_.format = format;
    surfaceDesc_.pool = pool;
    volumeDesc_.depth = depth;
}

bool TextureHLSLResource::ReadWholeFile(const std::string& fileName, std::string* text)
{
    // An empty file counts as a failed read, since there would be nothing to compile.
    return plat::File::ReadAll(fileName, *text, true) && !text->empty();
}

// A name ending in "fxo" loses its last letter, so "water.fxo" reads "water.fx". The shortened
// name is kept in name_, and later resets go straight to the source.
plat::Result TextureHLSLResource::OnResetDevice()
{
    // The compiled effect holds no texture functions: build from its source.
    if (name_.size() >= 3 && name_.compare(name_.size() - 3, 3, "fxo") == 0)
        name_.pop_back();
    std::string text;
    if (!ReadWholeFile(name_, &text))
        return plat::kFail;
    if (plat::Failed(Compile(text)))
        return plat::kFail;
    ReadDescription();
    return plat::kOk;
}

plat::Result TextureHLSLResource::Compile(const std::string& text)
{
    DeviceRef device;
    if (text.empty() || !device)
        return plat::kFail;
    // The whole file must make an effect (an empty technique keeps one without techniques
    // valid); the function is then drawn into the texture by that effect.
    plat::FileEffectInclude include;
    plat::EffectOptions options;
    options.include = &include;
    // Needed only to fill the texture; it is gone on return, while the texture keeps the result.
    std::unique_ptr<plat::Effect> effect;
    std::string errors;
    plat::Result r = plat::Effect::Create(device.Get(), text + "technique{ }", options, &effect, &errors);
    if (plat::Succeeded(r))
    {
        ReleaseTextures();
        // Creation results are not looked at here. A failure shows as a null GetTexture below,
        // which skips the fill and leaves r at the effect's success, so Compile returns kOk
        // without a texture. Each texture has a single level.
        switch (kind_)
        {
        case kTexture2D:
            device->CreateTexture(surfaceDesc_.width, surfaceDesc_.height, 1, 0, surfaceDesc_.format,
                                  surfaceDesc_.pool, &texture_);
            break;
        case kTextureCube:
            device->CreateCubeTexture(surfaceDesc_.width, 1, 0, surfaceDesc_.format, surfaceDesc_.pool,
                                      &cubeTexture_);
            break;
        case kTextureVolume:
            device->CreateVolumeTexture(surfaceDesc_.width, surfaceDesc_.height, volumeDesc_.depth, 1, 0,
                                        surfaceDesc_.format, surfaceDesc_.pool, &volumeTexture_);
            break;
        default:
            break;
        }
        // A texture the device would not make stays without contents, as the request asked.
        if (plat::BaseTexture* made = GetTexture())
            r = effect->FillTexture(functionName_, made, &errors);
        // This case still counts as success; the line only explains the grey contents.
        if (plat::Succeeded(r) && effect->IsRecording())
            QF::LogLine(QF::kLogGraphics, QF::kLogInfo) << "Texture shader " << functionName_ << " of "
                                                        << name_ << " not drawn on this device: filled with "
                                                        << "opaque grey";
    }
    if (plat::Failed(r))
    {
        if (!errors.empty())
            QF::LogLine(QF::kLogGraphics, QF::kLogError) << "Texture Shader compilation failed " << errors;
        // After a failed fill the texture exists but its contents are not usable, so it is dropped
        // and GetTexture gives null.
        ReleaseTextures();
        return plat::kFail;
    }
    return plat::kOk;
}

// ---- Handles ----

void TextureFileHandle::OnLastReference()
{
    // The manager does the releasing, not the handle; once the manager is gone, this does nothing.
    if (TextureResourceMgr* mgr = TextureResourceMgr::Instance())
        mgr->ReleaseTextureFile(object_);
}

void TextureRenderTargetHandle::OnLastReference()
{
    if (TextureResourceMgr* mgr = TextureResourceMgr::Instance())
        mgr->ReleaseRenderTarget(object_);
}

void TextureHLSLHandle::OnLastReference()
{
    // Same path as the other two handles, with the manager's separate release call for shader-made
    // textures.
    if (TextureResourceMgr* mgr = TextureResourceMgr::Instance())
        mgr->ReleaseHLSLTexture(object_);
}

} // namespace zr
