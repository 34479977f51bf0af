/*
 * Keeps one pointer to the installed view, which it does not own, and answers with fixed defaults
 * while that is null.
 */
#include "Game/UI/GameView.h"

namespace VQ::UI
{

namespace
{
GameView* g_view = nullptr;
} // namespace

void SetGameView(GameView* view)
{
    g_view = view;
}

GameView* GetGameView()
{
    return g_view;
}

bool IsDebugLocked()
{
    return g_view == nullptr || g_view->IsDebugLocked();
}

float GetCameraHeading()
{
    return g_view != nullptr ? g_view->GetCameraHeading() : 0.0f;
}

} // namespace VQ::UI
