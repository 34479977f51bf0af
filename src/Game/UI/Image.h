#pragma once
// One textured rectangle of a menu: backgrounds, the state images of buttons and check boxes,
// cursor images. While shown it holds a screen quad of its own, which the quad manager draws
// every frame in the image's layer, so an image needs no render step; hiding it lets the quad go.
#include "Display/QuadMgr.h"
#include "Display/TextureResource.h"
#include "Game/UI/ObjectBase.h"

#include <cstdint>

namespace VQ::UI
{

class Image : public ObjectBase
{
public:
    enum ScaleStyle : int
    {
        kStretch = 0,
        kGrid9 = 1,    // nine-slice, the border inside the rectangle
        kInvGrid9 = 2, // nine-slice, the border outside it
    };

    Image();
    // Shares the texture; a copy of a shown image is shown at once with a quad of its own.
    Image(const Image& other);
    ~Image() override;

    void Bake(const float menuScale[2]) override;
    ObjectBase* Clone() const override;
    void SetPosition(const float position[2]) override;
    void Update(float dt) override;
    void Render(float value) override;
    void Show() override;
    void Hide() override;
    void Relayout() override;

    // What the interact menu sets on the images it builds in code.
    void SetTexture(const zr::TextureFileHandle& texture) { texture_ = texture; }
    void SetScaleStyle(int style) { scaleStyle_ = style; }
    void SetLayer(unsigned layer) { layer_ = layer; }
    void SetEdgeSize(float edge) { edgeSize_ = edge; }
    // Stored, and set on the quad when there is one.
    void SetTint(std::uint32_t argb);
    void SetSource(float u, float v, float su, float sv);

    const zr::TextureFileHandle& GetTexture() const { return texture_; }
    int GetScaleStyle() const { return scaleStyle_; }
    unsigned GetLayer() const { return layer_; }
    const float* GetSourcePosition() const { return sourcePosition_; }
    const float* GetSourceSize() const { return sourceSize_; }
    float GetEdgeSize() const { return edgeSize_; }
    std::uint32_t GetTint() const { return tint_; }
    const float* GetImageSize() const { return imageSize_; }
    // Empty while the image is hidden, or when the quad manager had none left.
    const zr::QuadHandle& GetQuad() const { return quad_; }

protected:
    // The quad over the rectangle given in screen units, when there is a quad.
    void PlaceQuad(float left, float top, float right, float bottom);
    // The whole widget rectangle.
    void PlaceQuad();

    zr::TextureFileHandle texture_;
    int scaleStyle_ = kStretch;
    unsigned layer_ = 0;
    float sourcePosition_[2] = {0.0f, 0.0f};
    float sourceSize_[2] = {1.0f, 1.0f};
    float edgeSize_ = 0.0f;
    std::uint32_t tint_ = 0xFFFFFFFFu;
    float imageSize_[2] = {1.0f, 1.0f};
    zr::QuadHandle quad_;
};

} // namespace VQ::UI
