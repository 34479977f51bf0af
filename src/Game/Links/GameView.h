#pragma once
// What the widgets read of the game manager, which sits above them: the debug lock (the console
// sends nothing else while it is on) and the follow camera's heading (the radar turns with it).
// The game's wiring installs the game manager here while it lives.
namespace VQ::UI
{

class GameView
{
public:
    virtual ~GameView() = default;
    virtual bool IsDebugLocked() const = 0;
    // The follow camera's yaw about the vertical axis, radians.
    virtual float GetCameraHeading() const = 0;
};

namespace links
{
inline GameView* g_gameView = nullptr;
} // namespace links

// Null removes the view.
inline void SetGameView(GameView* view)
{
    links::g_gameView = view;
}

inline GameView* GetGameView()
{
    return links::g_gameView;
}

// Without a game manager the lock is on, as the game starts, and the camera looks north.
inline bool IsDebugLocked()
{
    return links::g_gameView == nullptr || links::g_gameView->IsDebugLocked();
}

inline float GetCameraHeading()
{
    return links::g_gameView != nullptr ? links::g_gameView->GetCameraHeading() : 0.0f;
}

} // namespace VQ::UI
