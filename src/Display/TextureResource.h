#pragma once
// The texture resources: textures from image files (2-D, cube or volume), render targets for the
// render manager and procedural textures. Each is shared through its own handle; the last handle
// gives it back to TextureResourceMgr, which tears it down and deletes it.
#include "Foundation/CountedHandle.h"
#include "Foundation/Memory.h"
#include "Platform/Graphics/GraphicsResources.h"
#include "Platform/Image/ImageData.h"

#include <string>

namespace zr
{

// A resource with data on the device, told of its creation, loss, reset and destruction.
template <typename T> class DisplayResource
{
public:
    DisplayResource() = default;
    DisplayResource(const DisplayResource&) = delete;
    DisplayResource& operator=(const DisplayResource&) = delete;
    virtual T GetTexture() const = 0;
    virtual plat::Result OnCreateDevice() { return plat::kOk; }
    virtual plat::Result OnLostDevice() { return plat::kOk; }
    virtual plat::Result OnResetDevice() { return plat::kOk; }
    virtual plat::Result OnDestroyDevice() { return plat::kOk; }
    virtual ~DisplayResource() = default;
};

enum TextureKind
{
    kTextureNone = 0,
    kTexture2D = 1,
    kTextureCube = 2,
    kTextureVolume = 3,
};

class TextureResource : public DisplayResource<plat::BaseTexture*>, public QF::PoolObject
{
public:
    TextureResource() = default;
    ~TextureResource() override;

    // The texture of the resource's kind; null for kind 0 or while there is none.
    plat::BaseTexture* GetTexture() const override;
    // Both let the textures go; a kind that can make them again does so in OnResetDevice.
    plat::Result OnLostDevice() override;
    plat::Result OnDestroyDevice() override;

    // Writes the kind's texture; nothing without a name or a texture.
    virtual plat::Result SaveToFile(const char* fileName, plat::ImageFileFormat format);
    plat::Result Save(const char* fileName, plat::ImageFileFormat format)
    {
        return SaveToFile(fileName, format);
    }

    plat::Texture* GetTexture2D() const { return texture_; }
    plat::CubeTexture* GetCubeTexture() const { return cubeTexture_; }
    plat::VolumeTexture* GetVolumeTexture() const { return volumeTexture_; }
    // What a texture effect parameter points at: it follows the texture across resets.
    plat::Texture* const* GetTextureAddress() const { return &texture_; }
    int GetKind() const { return kind_; }
    unsigned GetWidth() const { return surfaceDesc_.width; }
    unsigned GetHeight() const { return surfaceDesc_.height; }
    const plat::SurfaceDesc& GetSurfaceDesc() const { return surfaceDesc_; }
    const plat::VolumeDesc& GetVolumeDesc() const { return volumeDesc_; }
    const std::string& GetName() const { return name_; }

protected:
    void ReleaseTextures();
    // After every successful creation: the level-0 description of what was made.
    void ReadDescription();

    plat::Texture* texture_ = nullptr;
    plat::VolumeTexture* volumeTexture_ = nullptr;
    plat::CubeTexture* cubeTexture_ = nullptr;
    int kind_ = kTextureNone;
    plat::SurfaceDesc surfaceDesc_;
    plat::VolumeDesc volumeDesc_;
    std::string name_;

    friend class TextureResourceMgr;
};

class TextureFileResource : public TextureResource, public HandleRef<TextureFileResource>
{
public:
    // mipLevels -1: a full chain.
    TextureFileResource(const std::string& name, plat::Format format, plat::Pool pool, unsigned usage,
                        int mipLevels);
    TextureFileResource() = default; // a surface copy, without a name

    plat::Result OnResetDevice() override; // loads the file

    int GetMipLevels() const { return mipLevels_; }

private:
    plat::Result Load();

    int mipLevels_ = -1;

    friend class TextureResourceMgr;
};

class TextureRenderTargetResource : public TextureResource, public HandleRef<TextureRenderTargetResource>
{
public:
    // The texture is the request rounded up to powers of two; the viewport keeps the request.
    TextureRenderTargetResource(unsigned width, unsigned height, plat::Format format, bool preserveContents);
    ~TextureRenderTargetResource() override;

    plat::Result OnLostDevice() override;
    plat::Result OnResetDevice() override;
    plat::Result OnDestroyDevice() override;

    const plat::Viewport& GetViewport() const { return viewport_; }
    bool GetPreserveContents() const { return preserveContents_; }

private:
    plat::Result Create();

    plat::Viewport viewport_;
    plat::Texture* backup_ = nullptr;
    bool preserveContents_ = false;
};

class TextureHLSLResource : public TextureResource, public HandleRef<TextureHLSLResource>
{
public:
    TextureHLSLResource(const std::string& fileName, int kind, unsigned width, unsigned height,
                        unsigned depth, const std::string& functionName, plat::Format format,
                        plat::Pool pool);

    plat::Result OnResetDevice() override; // builds the texture

    const std::string& GetFunctionName() const { return functionName_; }
    // The whole file as text (line ends converted); false when it cannot be read or is empty.
    static bool ReadWholeFile(const std::string& fileName, std::string* text);

private:
    plat::Result Compile(const std::string& text);

    std::string functionName_;

    friend class TextureResourceMgr;
};

class TextureFileHandle final : public Handle<TextureFileResource>
{
public:
    TextureFileHandle() = default;
    TextureFileHandle(const TextureFileHandle& other) : Handle(other) {}
    TextureFileHandle& operator=(const TextureFileHandle& other)
    {
        Assign(other);
        return *this;
    }
    ~TextureFileHandle() override { ReleaseObject(); }

protected:
    void OnLastReference() override; // TextureResourceMgr::ReleaseTextureFile
};

class TextureRenderTargetHandle final : public Handle<TextureRenderTargetResource>
{
public:
    TextureRenderTargetHandle() = default;
    TextureRenderTargetHandle(const TextureRenderTargetHandle& other) : Handle(other) {}
    TextureRenderTargetHandle& operator=(const TextureRenderTargetHandle& other)
    {
        Assign(other);
        return *this;
    }
    ~TextureRenderTargetHandle() override { ReleaseObject(); }

protected:
    void OnLastReference() override; // TextureResourceMgr::ReleaseRenderTarget
};

class TextureHLSLHandle final : public Handle<TextureHLSLResource>
{
public:
    TextureHLSLHandle() = default;
    TextureHLSLHandle(const TextureHLSLHandle& other) : Handle(other) {}
    TextureHLSLHandle& operator=(const TextureHLSLHandle& other)
    {
        Assign(other);
        return *this;
    }
    ~TextureHLSLHandle() override { ReleaseObject(); }

protected:
    void OnLastReference() override; // TextureResourceMgr::ReleaseHLSLTexture
};

} // namespace zr
