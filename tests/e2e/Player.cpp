/*
 * Plays the running game through two files: input lines are appended to one in the game's folder,
 * and answers are read back from the game's log. Ask is the core of it: it sends a query, polls
 * the log for the reply and notes the logic step, and the waits, clicks and walks are built on it.
 * The sent keys and clicks return at once, so a caller that needs their effect must wait for it by
 * steps or by state. Failures mostly go through Fail, which stores the reason and gathers a
 * screenshot and the log.
 */
#include "Player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

namespace e2e
{

namespace
{

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kPoll{40};

// The answer's fields; a field that holds free text (a tool tip) runs to the end of the line.
Answer Parse(const std::string& text)
{
    // "found=1 x=0.5 name=Old Door" gives found, x and name, the last with its space kept. A token
    // without an equals sign is skipped.
    Answer answer;
    std::size_t at = 0;
    while (at < text.size())
    {
        // The last token has no space after it, so find gives npos; the min turns that into the
        // text's length and the loop ends after it.
        const std::size_t end = std::min(text.find(' ', at), text.size());
        const std::string token = text.substr(at, end - at);
        const std::size_t equals = token.find('=');
        if (equals != std::string::npos)
        {
            const std::string name = token.substr(0, equals);
            if (name == "tip" || name == "text" || name == "name")
            {
                // Cut from the whole text, not the token, which stops at the first space. Fields
                // after a free-text one are therefore never split off.
                answer[name] = text.substr(at + equals + 1);
                break;
            }
            answer[name] = token.substr(equals + 1);
        }
        at = end + 1;
    }
    return answer;
}

std::string Format(const char* format, double a, double b)
{
    char text[96];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// Scan codes of the letters, in keyboard rows.
int ScanCodeOf(char c)
{
    // A letter's code is its row's first code plus its place in the row: 'd' is third in the
    // second row, so 0x1E + 2 = 0x20. Anything but a letter or a space gives -1.
    static const std::string rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static const int first[] = {0x10, 0x1E, 0x2C};
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (int row = 0; row < 3; ++row)
        if (const std::size_t at = rows[row].find(lower); at != std::string::npos)
            return first[row] + static_cast<int>(at);
    return c == ' ' ? 0x39 : -1;
}

bool Lit(const Answer& widget)
{
    // A missing state field counts as grey, so an incomplete answer never leads to a click.
    return widget.count("state") != 0 && widget.at("state") != "0";
}

} // namespace

double Number(const Answer& answer, const std::string& field, double fallback)
{
    const auto found = answer.find(field);
    if (found == answer.end())
        return fallback;
    char* end = nullptr;
    const double value = std::strtod(found->second.c_str(), &end);
    // strtod leaves end at the start when it read no digits, which tells "no number" from a real
    // 0.
    return end != found->second.c_str() ? value : fallback;
}

Player::Player(GameRun& run) : run_(run)
{
    // Must be set before the program starts, as a running process does not see later changes to
    // its environment.
    run_.SetEnv("GLIMRA_TEST_INPUT", kInputFile);
    Restart();
}

void Player::Restart()
{
    // Emptied so that a new start does not replay the lines of the last one; seen_ goes back to 0
    // because the new log is counted from its first entry.
    run_.WriteFile(kInputFile, "");
    seen_ = 0;
}

void Player::Send(const std::string& line)
{
    // The stream is closed on return, which flushes the line to the file, so the game can read it
    // while this program goes on to wait.
    std::ofstream feed(run_.Folder() / kInputFile, std::ios::app);
    feed << line << '\n';
}

bool Player::Ask(const std::string& query, Answer* answer)
{
    Send("console " + query);
    // Two entries belong to a query: one telling the step at which the line was read, which ends
    // with the query, and the answer, which begins with it. The first sets step_, the second ends
    // the wait.
    const std::string key = query + " -> ";
    const std::string read = ": console " + query;
    const auto deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline)
    {
        const std::vector<std::string> entries = run_.LogEntries();
        // Starting past the last answer taken keeps a repeated query, such as Test_State in a
        // loop, from being given its own older answer.
        for (std::size_t i = seen_; i < entries.size(); ++i)
            if (entries[i].size() > read.size() &&
                entries[i].compare(entries[i].size() - read.size(), read.size(), read) == 0)
                step_ = std::strtoul(entries[i].c_str() + std::strlen("Test input at step "), nullptr, 10);
            else if (entries[i].compare(0, key.size(), key) == 0)
            {
                seen_ = i + 1;
                lastAnswer_ = entries[i];
                *answer = Parse(entries[i].substr(key.size()));
                return true;
            }
        // Looked at only after the log was searched, so an answer written just before the program
        // ended is still found.
        if (!run_.IsRunning())
            break;
        std::this_thread::sleep_for(kPoll);
    }
    // Set here and not through Fail, which would ask for a screenshot and could spend another
    // kPatience on a game that no longer answers.
    why_ = "no answer to \"" + query + "\"; " + run_.LastSeen();
    return false;
}

bool Player::WaitForState(const std::string& what, const std::function<bool(const Answer&)>& check,
                          Answer* last)
{
    // The deadline is checked between queries, and an Ask has a patience of its own, so the whole
    // wait can outlast kPatience. The check gets every field the game sent; one that uses at()
    // throws if its field is missing.
    const auto deadline = Clock::now() + kPatience;
    Answer state;
    while (Clock::now() < deadline)
    {
        if (!Ask("Test_State", &state))
            return false;
        if (last != nullptr)
            *last = state;
        if (check(state))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    return Fail("waited in vain for " + what + "; the game said last: " + lastAnswer_);
}

bool Player::WaitSteps(unsigned steps)
{
    Answer state;
    if (!Ask("Test_State", &state))
        return false;
    // Ask has just refreshed step_. Read at step 500, a wait of 10 ends at the first query read at
    // step 510 or later: at least that many steps pass, often some more.
    const unsigned long until = step_ + steps;
    return WaitForState(std::to_string(steps) + " steps", [&](const Answer&) { return step_ >= until; });
}

bool Player::TypeInto(const std::string& field, const std::string& text)
{
    if (!ClickWidget(field))
        return false;
    // The field takes keys once the click is let go: the old text goes, the new comes, Return.
    int step = 6;
    // All keys go out as one line whose entries carry their own step, so the gaps between them do
    // not depend on how fast this program runs. Sixteen backspaces take steps 6 to 36 and the text
    // begins at 38.
    std::string line;
    for (int i = 0; i < 16; ++i, step += 2)
        line += std::to_string(step) + ":key:14,";
    for (const char c : text)
    {
        const int code = ScanCodeOf(c);
        if (code < 0)
            continue;
        // Shift goes down one step before its letter and is held for three. "Al" gives
        // 38:key:42:3, 39:key:30, 41:key:38 and then Return at 43.
        if (std::isupper(static_cast<unsigned char>(c)))
            line += std::to_string(step) + ":key:42:3,", ++step;
        line += std::to_string(step) + ":key:" + std::to_string(code) + ",";
        step += 2;
    }
    line += std::to_string(step) + ":key:28";
    Send(line);
    return WaitSteps(static_cast<unsigned>(step + 4));
}

void Player::Press(int scanCode, int steps)
{
    Send("0:key:" + std::to_string(scanCode) + ":" + std::to_string(steps));
}

void Player::Move(float x, float y)
{
    // Six places, as the state tells the pointer: at the view's left edge a point rounded to
    // four can fall on the other side of it from where the pointer really is.
    Send(Format("0:move:%.6f:%.6f", x, y));
}

void Player::Click(float x, float y, const char* button, int steps)
{
    // The button goes down two steps after the move, so the pointer is in place before the press.
    Send(Format("0:move:%.6f:%.6f", x, y) + ",2:" + button + ":" + std::to_string(steps));
}

bool Player::ClickWidget(const std::string& widget)
{
    // The headless device has no window that could have the focus, so the game never takes the
    // player's keys and clicks: a wait for the menu they would bring up would wait in vain.
    if (run_.Env("GLIMRA_VIDEO") == "headless")
        return Fail("the headless back end takes no keys or clicks, so \"" + widget +
                    "\" cannot be clicked: play with UseOffscreenBackEnds()");
    // Stays as the last answer received if a later Ask fails, and empty if none came; an empty one
    // fails the found check below.
    Answer found;
    const auto deadline = Clock::now() + kPatience;
    // A menu comes up a step or two after what asked for it.
    while (Ask("Test_WidgetPos " + widget, &found) && found["found"] != "1" && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (found["hidden"] == "1")
        return Fail("the widget \"" + widget + "\" is in the menu but hidden: " + lastAnswer_);
    if (found["found"] != "1")
        return Fail("no widget \"" + widget + "\" on the screen: " + lastAnswer_);
    // Anything but an explicit "0" counts as covered, a missing field too.
    if (found["covered"] != "0")
        return Fail("the widget \"" + widget + "\" is covered: " + lastAnswer_);
    if (!Lit(found))
        return Fail("the widget \"" + widget + "\" is grey: " + lastAnswer_);
    // A missing coordinate becomes -1 and is turned away by the range check.
    const double x = Number(found, "x"), y = Number(found, "y");
    if (x < 0.0 || x >= 1.0 || y < 0.0 || y >= 1.0)
        return Fail("the widget \"" + widget + "\" is off the screen: " + lastAnswer_);
    Click(static_cast<float>(x), static_cast<float>(y));
    return true;
}

bool Player::WaitUntilGone(const std::string& widget)
{
    Answer found;
    const auto deadline = Clock::now() + kPatience;
    while (Ask("Test_WidgetPos " + widget, &found) && found["found"] == "1" && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Only an explicit "0" means gone; if the query got no answer the widget is not taken to have
    // left.
    if (found["found"] != "0")
        return Fail("the widget \"" + widget + "\" is still on the screen: " + lastAnswer_);
    return true;
}

bool Player::Within(unsigned steps, const std::function<bool(const Answer&)>& check)
{
    Answer state;
    if (!Ask("Test_State", &state))
        return false;
    // Running out of steps returns false without calling Fail, so no reason or screenshot is left:
    // for OpenMenuOf it only means another click. The check comes before the step limit, so it is
    // tried at least once.
    const unsigned long until = step_ + steps;
    while (!check(state))
    {
        if (step_ >= until)
            return false;
        std::this_thread::sleep_for(kPoll);
        if (!Ask("Test_State", &state))
            return false;
    }
    return true;
}

bool Player::OpenMenuOf(const std::string& selector, bool follow)
{
    const auto deadline = Clock::now() + kPatience;
    // Misses of both kinds, out of reach and badly aimed, share one count that is never reset: the
    // eleventh gives up.
    int misses = 0, clicks = 0;
    while (Clock::now() < deadline)
    {
        Answer where;
        if (!Ask("Test_ScreenPos " + selector, &where))
            return false;
        if (where["found"] != "1")
            return Fail("there is no " + selector + " in the area: " + lastAnswer_);
        // A moment out of reach (a villager passing in front) is waited out; longer fails.
        if (where["hit"] != "1" && follow)
        {
            if (!WalkToward(selector))
                return false;
            continue;
        }
        if (where["hit"] != "1")
        {
            if (++misses > 10)
                return Fail("no right click on the screen reaches the " + selector + ": " + lastAnswer_);
            if (!WaitSteps(15))
                return false;
            continue;
        }
        float x = 0.0f, y = 0.0f;
        if (!PointAt(where["name"], static_cast<float>(Number(where, "hx")),
                     static_cast<float>(Number(where, "hy")), &x, &y))
        {
            if (!run_.IsRunning())
                break;
            if (++misses > 10)
                return Fail("the pointer lands nowhere a right click reaches the " + selector + ": " +
                            lastAnswer_);
            if (!WaitSteps(15))
                return false;
            continue;
        }
        Click(x, y, "right", 1);
        ++clicks;
        // The game lets a click pass while the villager goes through a door: the player clicks
        // again.
        // The menu is the object's when its title names it; a villager that walked off under
        // the pointer leaves another's menu, which is closed again.
        Answer state;
        if (Within(30, [&](const Answer& now) { return (state = now).at("menu") == "1"; }))
        {
            if (state["name"] == where["name"])
                return true;
            if (!CloseMenu())
                return false;
        }
        if (!run_.IsRunning())
            break;
    }
    // Whether the player's villager could take a click then (asleep, going through a door).
    const std::string where = lastAnswer_;
    // This query replaces lastAnswer_, which is why the earlier answer was copied first.
    Answer state;
    const std::string player = Ask("Test_State", &state) ? lastAnswer_ : "no answer";
    return Fail("the interact menu of the " + selector + " never opened after " + std::to_string(clicks) +
                " right clicks: " + where + "; the player then: " + player);
}

bool Player::PointAt(const std::string& name, float x, float y, float* atX, float* atY)
{
    Move(x, y);
    Answer state;
    if (!WaitSteps(2) || !Ask("Test_State", &state))
        return false;
    // Read back as "x:y", since the pointer may have landed beside the point asked for. The first
    // strtof stops at the colon.
    const std::string pointer = state["pointer"];
    const std::size_t colon = pointer.find(':');
    if (colon == std::string::npos)
        return Fail("no pointer in the state: " + lastAnswer_);
    const float px = std::strtof(pointer.c_str(), nullptr);
    const float py = std::strtof(pointer.c_str() + colon + 1, nullptr);
    // Where the pointer landed first, then the whole counts around it, nearest first.
    std::vector<std::pair<int, int>> counts;
    // Gives 25 offsets, -2 to 2 each way. Sorted by squared distance, the landing point itself
    // comes first, then its four direct neighbours; at equal distance the order of the loops
    // stays.
    for (int i = -kPointerReach; i <= kPointerReach; ++i)
        for (int j = -kPointerReach; j <= kPointerReach; ++j)
            counts.emplace_back(i, j);
    std::stable_sort(
        counts.begin(), counts.end(),
        [](const auto& a, const auto& b)
        { return a.first * a.first + a.second * a.second < b.first * b.first + b.second * b.second; });
    for (const auto& [i, j] : counts)
    {
        const float qx = px + static_cast<float>(i) * kPointerStep;
        const float qy = py + static_cast<float>(j) * kPointerStep;
        if (qx < 0.0f || qx > 1.0f || qy < 0.0f || qy > 1.0f)
            continue;
        Answer pick;
        if (!Ask(Format("Test_Pick %.6f %.6f", qx, qy), &pick))
            return false;
        if (pick["name"] == name)
        {
            *atX = qx, *atY = qy;
            return true;
        }
    }
    // No Fail here: the caller counts a miss and tries again, as the object may have moved.
    return false;
}

bool Player::CloseMenu()
{
    // A right click on bare ground closes the menu and does nothing else.
    static const float kCandidates[][2] = {{0.3f, 0.5f}, {0.25f, 0.9f}, {0.95f, 0.9f}, {0.95f, 0.1f},
                                           {0.3f, 0.1f}, {0.6f, 0.95f}, {0.5f, 0.05f}};
    for (const auto& point : kCandidates)
    {
        Answer pick;
        if (!Ask(Format("Test_Pick %.4f %.4f", point[0], point[1]), &pick))
            return false;
        // The pick answers "-" where no object lies; a right click on an object could open another
        // menu instead.
        if (pick["name"] != "-")
            continue;
        Click(point[0], point[1], "right", 1);
        return WaitForState("the interact menu to close",
                            [](const Answer& state) { return state.at("menu") == "0"; });
    }
    return Fail("no bare ground to click on: " + lastAnswer_);
}

bool Player::Choose(const std::string& selector, const std::string& action)
{
    if (!OpenMenuOf(selector) || !ClickWidget(action))
        return false;
    return WaitForState("the interact menu to close after \"" + action + "\"",
                        [](const Answer& state) { return state.at("menu") == "0"; });
}

bool Player::WalkToward(const std::string& selector)
{
    const auto deadline = Clock::now() + kPatience;
    Answer target, me;
    double nearest = 1e9;
    int stuck = 0;
    while (Clock::now() < deadline)
    {
        if (!Ask("Test_ScreenPos " + selector, &target) || !Ask("Test_ScreenPos player", &me))
            return false;
        if (target["found"] != "1")
            return Fail("there is no " + selector + " in the area: " + lastAnswer_);
        if (target["hit"] == "1")
            return true;
        // Standing against it with the part a click reaches out of the view: the player zooms
        // out and turns the view a little until it shows.
        const double distance = Number(target, "distance");
        // Only a gain of more than 0.05 counts as progress: from 5.00, reaching 4.97 is still
        // stuck. Four such rounds in a row turn the view.
        if (distance < nearest - 0.05)
            nearest = distance, stuck = 0;
        else if (++stuck >= 4)
        {
            // Zooms, then drags: the middle button is held from step 2 for six steps and the
            // pointer moves at step 4, while it is down. The ten steps waited below cover the
            // whole drag.
            Send("0:wheel:-10,0:move:0.5:0.1,2:middle:6,4:move:0.6:0.1");
            stuck = 0;
            if (!WaitSteps(10))
                return false;
            continue;
        }
        // Towards where the game projects it; a target behind the eye lies towards the camera.
        const double px = Number(me, "x"), py = Number(me, "y");
        double dx = 0.0, dy = 1.0;
        if (target["front"] == "1")
            dx = Number(target, "x") - px, dy = Number(target, "y") - py;
        const double length = std::hypot(dx, dy);
        // Skips the division when both points coincide. Otherwise the click lies 0.3 from the
        // villager: from (0.5, 0.5) towards (0.9, 0.8) the direction is (0.8, 0.6) and the click
        // (0.74, 0.68), before clamping.
        if (length > 1e-6)
            dx /= length, dy /= length;
        const double x = std::clamp(px + dx * 0.3, 0.25, 0.97);
        const double y = std::clamp(py + dy * 0.3, 0.05, 0.95);
        Click(static_cast<float>(x), static_cast<float>(y));
        // Gives the villager time to cover ground before the distance is measured again; otherwise
        // the rounds would count as stuck.
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
    }
    return Fail("walked in vain towards the " + selector + ": " + lastAnswer_);
}

bool Player::Screenshot(const std::string& file)
{
    // An older picture of that name would pass the size check below at once.
    run_.RemoveFile(file);
    Send("console Gfx_SaveScreenShot " + file);
    const auto deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline && run_.IsRunning())
    {
        std::error_code error;
        // On an error file_size returns the largest value, which is above 0, so the error has to
        // be checked as well.
        if (std::filesystem::file_size(run_.Folder() / file, error) > 0 && !error)
            return true;
        std::this_thread::sleep_for(kPoll);
    }
    return false;
}

bool Player::Fail(const std::string& why)
{
    why_ = why;
    // The number rises even when no picture can be taken, so a failure's screenshot and log share
    // it and later failures do not overwrite them.
    const std::string shot = label_ + "-failed-" + std::to_string(++shots_) + ".png";
    if (run_.IsRunning() && Screenshot(shot))
    {
        std::error_code error;
        std::filesystem::copy_file(run_.Folder() / shot, shot,
                                   std::filesystem::copy_options::overwrite_existing, error);
        why_ += "\nthe screen then: " + (std::filesystem::current_path() / shot).string();
    }
    const std::string log = label_ + "-failed-" + std::to_string(shots_) + ".html";
    // The error code keeps copy_file from throwing: a missing log only leaves its line out of the
    // reason.
    std::error_code error;
    std::filesystem::copy_file(run_.Folder() / "VQ.html", log,
                               std::filesystem::copy_options::overwrite_existing, error);
    if (!error)
        why_ += "\nits log: " + (std::filesystem::current_path() / log).string();
    // Always false, so a caller can give up with "return Fail(...)".
    return false;
}

} // namespace e2e
