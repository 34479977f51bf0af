#pragma once
// Maker and keeper of the texture resources: file textures shared by file name, managed copies
// of surfaces, render targets and procedural textures. Device-pool ones follow the display
// manager's loss and reset broadcasts. It starts empty; at its end it lets go of the device data
// of whatever is still listed (handles may still hold those resources, so it deletes none).
#include "Display/TextureResource.h"
#include "Foundation/Memory.h"
#include "Foundation/Singleton.h"

#include <map>
#include <string>
#include <vector>

namespace zr
{

class TextureResourceMgr : public QF::Singleton<TextureResourceMgr>, public QF::PoolObject
{
public:
    TextureResourceMgr();
    ~TextureResourceMgr() override;
    TextureResourceMgr(const TextureResourceMgr&) = delete;
    TextureResourceMgr& operator=(const TextureResourceMgr&) = delete;

    // The texture already loaded under this name (exactly as written), else a new one. Empty
    // (and logged) when it cannot be made; a file that is no image gives a resource without a
    // texture.
    TextureFileHandle LoadTexture(const std::string& fileName, plat::Format format = plat::Format::Unknown,
                                  plat::Pool pool = plat::Pool::Managed, unsigned usage = 0,
                                  int mipLevels = -1);
    // A managed copy of the surface (the caller keeps the surface); empty when it fails.
    TextureFileHandle CloneTexture(plat::Surface* surface);
    TextureRenderTargetHandle CreateRenderTarget(unsigned width, unsigned height, plat::Format format,
                                                 bool preserveContents);
    TextureHLSLHandle CreateHLSLTexture(const std::string& fileName, int kind, unsigned width,
                                        unsigned height, unsigned depth, const std::string& functionName,
                                        plat::Format format, plat::Pool pool);

    void OnLostDevice();
    void OnResetDevice();

    void ReleaseTextureFile(TextureFileResource* resource);
    void ReleaseRenderTarget(TextureRenderTargetResource* resource);
    void ReleaseHLSLTexture(TextureHLSLResource* resource);

    std::size_t GetFileTextureCount() const { return fileTextures_.size(); }
    std::size_t GetSurfaceCopyCount() const { return surfaceCopies_.size(); }
    std::size_t GetRenderTargetCount() const { return renderTargets_.size(); }
    std::size_t GetHLSLTextureCount() const { return hlslTextures_.size(); }

private:
    std::map<std::string, TextureFileResource*> fileTextures_;
    std::vector<TextureFileResource*> surfaceCopies_;
    std::vector<TextureHLSLResource*> hlslTextures_;
    std::vector<TextureRenderTargetResource*> renderTargets_;
};

} // namespace zr
