#pragma once
// The device's resources: buffers, surfaces, textures and vertex declarations. Each back end
// derives its own classes; callers see only these.
#include "Platform/Graphics/GraphicsObject.h"
#include "Platform/Graphics/VertexFormat.h"

#include <cstdint>
#include <vector>

namespace plat
{

class VertexBuffer : public GraphicsObject
{
public:
    // offset and size in bytes; size 0 locks from offset to the end. Locks nest, each wanting its
    // unlock. A second lock before the unlock and discard or no-overwrite on a buffer without
    // dynamic usage are the caller's mistakes (the headless device records them); a range past
    // the end fails and locks nothing.
    virtual Result Lock(std::uint32_t offset, std::uint32_t size, void** data, std::uint32_t flags) = 0;
    virtual Result Unlock() = 0;
    virtual VertexBufferDesc GetDesc() const = 0;

protected:
    explicit VertexBuffer(Pool pool) : GraphicsObject(ResourceType::VertexBuffer, pool) {}
};

class IndexBuffer : public GraphicsObject
{
public:
    virtual Result Lock(std::uint32_t offset, std::uint32_t size, void** data, std::uint32_t flags) = 0;
    virtual Result Unlock() = 0;
    virtual IndexBufferDesc GetDesc() const = 0;

protected:
    explicit IndexBuffer(Pool pool) : GraphicsObject(ResourceType::IndexBuffer, pool) {}
};

// A 2-D image: a back buffer, a depth-stencil surface, an off-screen plain surface or one level
// (and face) of a texture. A texture's surface holds a reference on its texture.
class Surface : public GraphicsObject
{
public:
    virtual SurfaceDesc GetDesc() const = 0;
    // rect null: the whole surface.
    virtual Result LockRect(LockedRect* locked, const Rect* rect, std::uint32_t flags) = 0;
    virtual Result UnlockRect() = 0;

protected:
    explicit Surface(Pool pool) : GraphicsObject(ResourceType::Surface, pool) {}
};

class BaseTexture : public GraphicsObject
{
public:
    virtual std::uint32_t GetLevelCount() const = 0;

protected:
    using GraphicsObject::GraphicsObject;
};

class Texture : public BaseTexture
{
public:
    virtual Result GetLevelDesc(std::uint32_t level, SurfaceDesc* desc) const = 0;
    virtual Result GetSurfaceLevel(std::uint32_t level, Surface** surface) = 0;
    virtual Result LockRect(std::uint32_t level, LockedRect* locked, const Rect* rect,
                            std::uint32_t flags) = 0;
    virtual Result UnlockRect(std::uint32_t level) = 0;
    virtual Result AddDirtyRect(const Rect* rect) = 0;

protected:
    explicit Texture(Pool pool) : BaseTexture(ResourceType::Texture, pool) {}
};

class CubeTexture : public BaseTexture
{
public:
    virtual Result GetLevelDesc(std::uint32_t level, SurfaceDesc* desc) const = 0;
    virtual Result GetCubeMapSurface(CubeFace face, std::uint32_t level, Surface** surface) = 0;
    virtual Result LockRect(CubeFace face, std::uint32_t level, LockedRect* locked, const Rect* rect,
                            std::uint32_t flags) = 0;
    virtual Result UnlockRect(CubeFace face, std::uint32_t level) = 0;
    virtual Result AddDirtyRect(CubeFace face, const Rect* rect) = 0;

protected:
    explicit CubeTexture(Pool pool) : BaseTexture(ResourceType::CubeTexture, pool) {}
};

class VolumeTexture : public BaseTexture
{
public:
    virtual Result GetLevelDesc(std::uint32_t level, VolumeDesc* desc) const = 0;
    virtual Result LockBox(std::uint32_t level, LockedBox* locked, const Box* box, std::uint32_t flags) = 0;
    virtual Result UnlockBox(std::uint32_t level) = 0;
    virtual Result AddDirtyBox(const Box* box) = 0;

protected:
    explicit VolumeTexture(Pool pool) : BaseTexture(ResourceType::VolumeTexture, pool) {}
};

class VertexDeclaration : public GraphicsObject
{
public:
    // The elements, terminated by kDeclEnd.
    virtual const std::vector<VertexElement>& GetElements() const = 0;

protected:
    VertexDeclaration() : GraphicsObject(ResourceType::VertexDeclaration, Pool::Managed) {}
};

} // namespace plat
