#pragma once
// The root of every menu and descriptor file. Its "MenuScale" is the design extent that every
// widget below it was laid out in; its name is the name the menu was loaded under.
#include "Game/UI/ObjectBase.h"

namespace VQ::UI
{

class Header : public ObjectBase
{
public:
    Header();

    bool HitTest(const float point[2]) const override;
    void Bake(const float menuScale[2]) override;
    const float* MenuScale() const override { return menuScale_; }
    void Update(float dt) override;
    void Render(float value) override;
    void Show() override;
    void Hide() override;

private:
    float menuScale_[2] = {1.0f, 1.0f};
};

} // namespace VQ::UI
