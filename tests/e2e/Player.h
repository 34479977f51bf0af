#pragma once
// A player at the running game: it feeds keys and mouse moves and clicks through the game's test
// input file while the game runs, asks the game's answering commands (Test_ScreenPos,
// Test_WidgetPos, Test_ToolTip, Test_State) where things are, and waits for what it looks for.
// Every wait is bounded; a wait that gives up, or an aim that cannot be taken from the screen,
// leaves its reason in Why() together with a screenshot of the moment.
#include "GameRun.h"

#include <chrono>
#include <functional>
#include <map>
#include <string>

namespace e2e
{

using Answer = std::map<std::string, std::string>;

class Player
{
public:
    static constexpr const char* kInputFile = "TestInput.txt";

    // Sets the run up to read its input from the player; call before each start.
    explicit Player(GameRun& run);
    // A new start of the program reads the input file from its beginning and writes a new log.
    void Restart();

    // One line of the input file: "console <line>" or key and mouse entries.
    void Send(const std::string& line);
    // The query's answer, its fields by name ("x", "hit", ...); false when none came.
    bool Ask(const std::string& query, Answer* answer);
    // Asks Test_State until the check holds; false when it never did.
    bool WaitForState(const std::string& what, const std::function<bool(const Answer&)>& check,
                      Answer* last = nullptr);

    // Presses a key (a scan code) for a few steps.
    void Press(int scanCode, int steps = 2);
    // Clicks the text field, clears it, types the letters and spaces (capitals with shift) and
    // Return, and waits until the keys are through.
    bool TypeInto(const std::string& field, const std::string& text);
    // Whether the check on Test_State holds before the game has gone that many steps further.
    bool Within(unsigned steps, const std::function<bool(const Answer&)>& check);
    // Waits until the game has gone that many logic steps further.
    bool WaitSteps(unsigned steps);
    // Moves the pointer there and presses the button for a few steps.
    void Click(float x, float y, const char* button = "left", int steps = 2);
    void Move(float x, float y);

    // Clicks the widget (by name, caption or action) once it is shown, uncovered, and lit;
    // false with the reason otherwise.
    bool ClickWidget(const std::string& widget);
    // Waits until the widget is no longer on the screen: the menu that held it has gone, so a
    // widget of the same name asked for next is the new menu's.
    bool WaitUntilGone(const std::string& widget);
    // Right-clicks the object where the game says a right click reaches it, and waits for its
    // interact menu; one that walks off is followed (outdoors) when asked.
    bool OpenMenuOf(const std::string& selector, bool follow = false);
    // Closes the open interact menu by a right click on bare ground.
    bool CloseMenu();
    // Opens the object's menu and clicks the action's lit button, then waits for the menu to
    // close.
    bool Choose(const std::string& selector, const std::string& action);
    // Outdoors: walks towards the object by left clicks on the ground until a right click
    // reaches it.
    bool WalkToward(const std::string& selector);

    // The reason of the last failure, with the screenshot taken then.
    const std::string& Why() const { return why_; }
    bool Fail(const std::string& why);
    // A screenshot beside the game, by name, once the game has written it.
    bool Screenshot(const std::string& file);
    void SetLabel(const std::string& label) { label_ = label; }

private:
    // The pointer moves in whole mouse counts of this many screen units (the game's mouse
    // sensitivity), so it lands beside a point asked for, by up to half a count.
    static constexpr float kPointerStep = 0.003f;
    static constexpr int kPointerReach = 2;

    // Moves the pointer to the point and finds, where it landed or a few counts around, a place
    // the game's pick gives to the named object; false when none does. An object that shows only
    // as a sliver can lie wholly between the places the pointer can land on.
    bool PointAt(const std::string& name, float x, float y, float* atX, float* atY);

    GameRun& run_;
    std::size_t seen_ = 0;
    std::string why_;
    std::string label_ = "play";
    std::string lastAnswer_;
    unsigned long step_ = 0; // the logic step in which the game read the last query
    int shots_ = 0;
};

// The number in the field, or the fallback when it is missing or no number.
double Number(const Answer& answer, const std::string& field, double fallback = -1.0);

} // namespace e2e
