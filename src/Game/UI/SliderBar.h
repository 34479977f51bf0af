#pragma once
// A button whose press position along its length sets a value; releasing the press on the bar
// queues the command prefix with the value mapped into the slider's range, for example a volume
// command. The image of the current state doubles as the knob and follows the value.
#include "Foundation/String.h"
#include "Game/UI/Button.h"

namespace VQ::UI
{

class SliderBar : public Button
{
public:
    SliderBar();

    // "SliderRange", "ExecCommand" (the prefix) and "VerticalSlider".
    void Bake(const float menuScale[2]) override;
    void Update(float dt) override;
    // Queues the prefix, a blank, the value with six decimals and a closing double quote.
    void Activate() override;

    float GetValue() const { return value_; }
    const QF::String& GetCommandPrefix() const { return prefix_; }
    bool IsVertical() const { return vertical_; }
    float GetRangeStart() const { return rangeStart_; }
    float GetRangeEnd() const { return rangeEnd_; }

protected:
    void SetRange(float start, float end)
    {
        rangeStart_ = start;
        rangeEnd_ = end;
    }

private:
    float value_ = 0.5f;
    QF::String prefix_;
    bool vertical_ = false;
    float rangeStart_ = 0.0f;
    float rangeEnd_ = 1.0f;
};

} // namespace VQ::UI
