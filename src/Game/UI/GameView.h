#pragma once
// What the widgets read of the game manager, which sits above them: the debug lock (the console
// sends nothing else while it is on) and the follow camera's heading (the radar turns with it).
// The game manager installs itself here while it lives.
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

// Null removes the view.
void SetGameView(GameView* view);
GameView* GetGameView();

// Without a game manager the lock is on, as the game starts, and the camera looks north.
bool IsDebugLocked();
float GetCameraHeading();

} // namespace VQ::UI
