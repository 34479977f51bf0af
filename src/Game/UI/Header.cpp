#include "Game/UI/Header.h"

#include "Foundation/Log.h"

#include <cmath>

namespace VQ::UI
{

Header::Header() : ObjectBase(true) {}

bool Header::HitTest(const float[2]) const
{
    // A menu's root covers the screen; it must never take a click meant for the game.
    return false;
}

void Header::Bake(const float menuScale[2])
{
    ObjectBase::Bake(menuScale);
    // A zero (or endless) extent would put every widget at infinity: it counts as no scale.
    float scale[2];
    if (GetParamPair(kParamMenuScale, scale) && std::isfinite(scale[0]) && std::isfinite(scale[1]) &&
        scale[0] != 0.0f && scale[1] != 0.0f)
    {
        menuScale_[0] = scale[0];
        menuScale_[1] = scale[1];
    }
    else
    {
        QF::LogLine(QF::kLogConsole, QF::kLogCommand)
            << "You really should specify a scale for all Header objects";
        menuScale_[0] = 1.0f;
        menuScale_[1] = 1.0f;
    }
}

void Header::Update(float) {}

void Header::Render(float) {}

void Header::Show()
{
    ShowChildren();
}

void Header::Hide() {}

} // namespace VQ::UI
