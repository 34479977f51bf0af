#pragma once
// An image that shows a value from 0 to 1 by shrinking, clipping or fading its quad. It knows
// nothing of the game: the HUD's meters, which read the viewed villager, derive from it in the
// game flow (VillagerMeters.h).
#include "Game/UI/Image.h"

#include <cstdint>

namespace VQ::UI
{

class Meter : public Image
{
public:
    enum Style : int
    {
        kVerticalShrink = 0,
        kHorizontalShrink = 1,
        kAlphaFade = 2,
        kVerticalClip = 3,
        kHorizontalClip = 4,
    };

    Meter();

    // Image bake, then the style from the words of "VerticalSlider".
    void Bake(const float menuScale[2]) override;
    void Show() override;

    // Held inside 0..1; the quad follows only a change.
    void SetFill(float value);
    float GetFill() const { return fill_; }
    int GetStyle() const { return style_; }
    void SetStyle(int style) { style_ = style; }

private:
    // The quad's shape for the fill; the faded tint is kept even while there is no quad.
    void Refresh();

    float fill_ = 1.0f;
    int style_ = kVerticalShrink;
};

} // namespace VQ::UI
