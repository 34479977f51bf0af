#pragma once
// One line of text in the widget's rectangle, submitted to its 2D layer in every rendered frame
// while the widget is shown. The derived kinds write the text themselves: a display resolution and
// what a save slot holds here, the village's date and time in the game flow
// (VillageClockDisplay.h).
#include "Display/TextMgr.h"
#include "Game/UI/ObjectBase.h"

#include <cstdint>

namespace VQ::UI
{

class TextDisplay : public ObjectBase
{
public:
    TextDisplay();

    // "Font", "FontSize", "InitialText", "FontColor" and "Layer"; bold, italic and the format
    // stay as they are.
    void Bake(const float menuScale[2]) override;
    void Update(float dt) override;
    // An empty text is not submitted.
    void Render(float value) override;
    // The text takes the widget's rectangle and layer.
    void Show() override;
    void Hide() override;

    zr::Text& GetText() { return text_; }
    const zr::Text& GetText() const { return text_; }
    void SetText(const char* text) { text_.text = text; }
    unsigned GetLayer() const { return layer_; }
    void SetLayer(unsigned layer) { layer_ = layer; }

private:
    zr::Text text_;
    unsigned layer_ = 0;
};

// "800 x 600" for the display resolution that "Context" names, written at Show.
class ScreenResDisplay : public TextDisplay
{
public:
    ScreenResDisplay();
    void Bake(const float menuScale[2]) override;
    void Show() override;
    int GetMode() const { return mode_; }

private:
    int mode_ = 0;
};

} // namespace VQ::UI
