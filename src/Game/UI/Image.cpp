/*
 * Bake turns the descriptor's parameters into fields, and Show creates a quad and passes those
 * fields to it. From then on the quad keeps what it was given, so position, layout and tint
 * changes are passed on while it exists. Other setters only store their value, which reaches the
 * screen at the next Show. Hide drops the quad but keeps the fields, so the image can be shown
 * again without another Bake.
 */
#include "Game/UI/Image.h"

#include "Display/TextureResourceMgr.h"
#include "Foundation/Log.h"
#include "Game/UI/MenuMgr.h"
#include "Game/UI/TextMatch.h"

#include <string>
#include <string_view>

namespace VQ::UI
{

Image::Image() : ObjectBase(true) {}

Image::Image(const Image& other)
    : ObjectBase(other), texture_(other.texture_), scaleStyle_(other.scaleStyle_),
      layer_(other.layer_), sourcePosition_{other.sourcePosition_[0], other.sourcePosition_[1]},
      sourceSize_{other.sourceSize_[0], other.sourceSize_[1]}, edgeSize_(other.edgeSize_),
      tint_(other.tint_), imageSize_{other.imageSize_[0], other.imageSize_[1]}
{
    // The copy is visible like its source, so it must be on the screen like it, too.
    if (other.quad_.Get() != nullptr)
        Image::Show();
}

Image::~Image() = default;

void Image::Bake(const float menuScale[2])
{
    ObjectBase::Bake(menuScale);
    layer_ = 0;
    GetParamUnsigned(kParamLayer, layer_);
    tint_ = 0xFFFFFFFFu;
    // The tint is read as hexadecimal text, alpha first; the default is opaque white.
    GetParamUnsigned(kParamImageTintColor, tint_, 16);
    const std::string_view style = View(GetParamText(kParamImageScaleStyle));
    if (HasParam(kParamImageScaleStyle) && ContainsNoCase(style, "GRID9"))
    {
        // "INVGRID9" also contains "GRID9", so the outer test lets both through and this one tells
        // them apart.
        scaleStyle_ = ContainsNoCase(style, "INVGRID9") ? kInvGrid9 : kGrid9;
        float edge = 0.0f;
        GetParamFloat(kParamImageEdgeSize, edge);
        // The edge is scaled by the menu's height alone: 12 in a menu 600 high gives 0.02.
        edgeSize_ = edge / menuScale[1];
    }
    else
    {
        scaleStyle_ = kStretch;
    }
    // Source position and size are given in the units of the image size and stored as fractions of
    // it: 64 in an image 256 wide gives 0.25. Without an image size the divisor is 1, so the
    // values must already be fractions.
    if (!GetParamPair(kParamImageSize, imageSize_))
    {
        imageSize_[0] = 1.0f;
        imageSize_[1] = 1.0f;
    }
    float pair[2];
    if (GetParamPair(kParamImageSrcPos, pair))
    {
        sourcePosition_[0] = pair[0] / imageSize_[0];
        sourcePosition_[1] = pair[1] / imageSize_[1];
    }
    else
    {
        sourcePosition_[0] = 0.0f;
        sourcePosition_[1] = 0.0f;
    }
    if (GetParamPair(kParamImageSrcSize, pair))
    {
        sourceSize_[0] = pair[0] / imageSize_[0];
        sourceSize_[1] = pair[1] / imageSize_[1];
    }
    else
    {
        sourceSize_[0] = 1.0f;
        sourceSize_[1] = 1.0f;
    }
    // Without a file name the texture is left as it was.
    if (!HasParam(kParamImageFileName))
        return;
    const QF::String& file = GetParamText(kParamImageFileName);
    std::string path;
    // A name that already contains the resource folder is used as it stands; others get the menu
    // manager's image folder in front.
    if (!ContainsNoCase(View(file), "Resources\\"))
    {
        if (const MenuMgr* menus = MenuMgr::Instance())
            path = menus->GetImageFolder();
    }
    path.append(file.CStr(), file.GetLength());
    if (zr::TextureResourceMgr* textures = zr::TextureResourceMgr::Instance())
        texture_ = textures->LoadTexture(path);
    else
        texture_ = zr::TextureFileHandle();
    // The loader hands out a resource without a texture for a file it cannot read as an image.
    if (texture_.Get() == nullptr || texture_->GetTexture() == nullptr)
        QF::LogLine(QF::kLogConsole, QF::kLogCommand) << "Could not find: " << file.CStr();
}

ObjectBase* Image::Clone() const
{
    Image* copy = new Image(*this);
    CloneChildrenInto(*copy);
    return copy;
}

void Image::SetPosition(const float position[2])
{
    ObjectBase::SetPosition(position);
    PlaceQuad();
}

void Image::Update(float) {}

void Image::Render(float) {}

void Image::Show()
{
    // The old quad is let go before a new one is requested, so showing an image twice does not
    // hold two of a limited supply.
    quad_ = zr::QuadHandle();
    if (zr::QuadMgr* quads = zr::QuadMgr::Instance())
        quad_ = quads->CreateQuad(static_cast<int>(layer_), scaleStyle_);
    // Without a quad nothing of the image can be seen, and nothing that lies on it either.
    if (quad_.Get() == nullptr)
        return;
    quad_->SetTexture(texture_);
    PlaceQuad();
    // The quad takes two corners, while the fields hold a corner and a size: 0.25 with size 0.5
    // runs to 0.75.
    quad_->SetTextureCoords({sourcePosition_[0], sourcePosition_[1]},
                            {sourcePosition_[0] + sourceSize_[0], sourcePosition_[1] + sourceSize_[1]});
    quad_->SetColor(tint_);
    ShowChildren();
}

void Image::Hide()
{
    quad_ = zr::QuadHandle();
}

void Image::Relayout()
{
    PlaceQuad();
    ObjectBase::Relayout();
}

void Image::SetTint(std::uint32_t argb)
{
    tint_ = argb;
    if (quad_.Get() != nullptr)
        quad_->SetColor(tint_);
}

// Only stored: a quad already on the screen keeps its old texture coordinates until the next Show.
void Image::SetSource(float u, float v, float su, float sv)
{
    sourcePosition_[0] = u;
    sourcePosition_[1] = v;
    sourceSize_[0] = su;
    sourceSize_[1] = sv;
}

void Image::PlaceQuad(float left, float top, float right, float bottom)
{
    if (quad_.Get() != nullptr)
        quad_->SetRect({left, top}, {right, bottom}, edgeSize_);
}

// The quad works in screen units, so the absolute position is used, not the one relative to the
// parent. At (0.2, 0.1) with size (0.3, 0.05) it reaches to (0.5, 0.15).
void Image::PlaceQuad()
{
    float at[2];
    GetAbsolutePosition(at);
    PlaceQuad(at[0], at[1], at[0] + GetSize()[0], at[1] + GetSize()[1]);
}

} // namespace VQ::UI
