#pragma once
// The command bus: every subsystem registers named console commands; lines from scripts, widgets,
// the console and game code are queued here and run once per logic step (honouring "Wait"), or
// run at once through ExecuteLine. Command names compare without regard to case.
//
//     zr::CommandMgr::Instance()->RegisterCommand("Obj_SetTimeScale", &OnSetTimeScale);
//     zr::CommandMgr::Instance()->QueueCommand("UI_SetMenu InGame");
#include "Foundation/Memory.h"
#include "Foundation/Singleton.h"
#include "Foundation/String.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <optional>
#include <string_view>

namespace zr
{

class CommandMgr : public QF::Singleton<CommandMgr>, public QF::PoolObject
{
public:
    // The tokens after the command name, in order; each call gets a list of its own.
    using ArgumentList = std::list<QF::String>;
    using CommandHandler = void (*)(const ArgumentList& args);

    // ASCII case folding to lower case, then character codes: the order of the command map,
    // shared by the program's other case-insensitive maps. Accepts QF::String and string views.
    struct NoCaseLess
    {
        using is_transparent = void;
        static int Compare(std::string_view a, std::string_view b);
        static std::string_view View(const QF::String& s) { return {s.CStr(), s.GetLength()}; }
        static std::string_view View(std::string_view s) { return s; }
        template <typename A, typename B> bool operator()(const A& a, const B& b) const
        {
            return Compare(View(a), View(b)) < 0;
        }
    };
    using CommandMap = std::map<QF::String, CommandHandler, NoCaseLess>;

    // A step that runs this many lines leaves the rest for the next one, so a script that
    // executes itself cannot hold the game in one step.
    static constexpr std::size_t kMaxLinesPerUpdate = 10000;
    // No more lines than this wait in the queue: a script that executes itself twice would
    // otherwise double the queue until memory runs out. An Exec whose lines do not all fit
    // queues none of them.
    static constexpr std::size_t kMaxPendingLines = 100000;

    CommandMgr(); // registers "Wait", "Help", "Echo" and "Exec"
    ~CommandMgr() override;
    CommandMgr(const CommandMgr&) = delete;
    CommandMgr& operator=(const CommandMgr&) = delete;

    // The first registration of a name (ignoring case) wins; later ones have no effect.
    void RegisterCommand(const char* name, CommandHandler handler);
    // Null when the name is not registered.
    CommandHandler FindHandler(std::string_view name) const;

    // Appends a copy of the line; it runs during a later Update. False, with a log line, when
    // the queue is full.
    bool QueueCommand(const QF::String& line);
    // Runs one line now. False for an empty line or one without a command name; true otherwise,
    // also when the command is unknown.
    bool ExecuteLine(const QF::String& line);
    // Once per logic step: counts a pending wait down, then runs queued lines until the queue
    // is empty or a line starts a new wait.
    void Update(float step);

    // For console completion: the first registered name not below the typed text (ignoring
    // case), else the typed text. It need not begin with the typed text.
    QF::String CompleteCommandName(const QF::String& typed) const;

    // Seconds still to wait before the next queued line; may hold a small negative remainder.
    float GetWaitTime() const { return waitTime_; }
    std::size_t GetPendingCount() const { return pending_.size(); }
    // The lines a step runs at most (kMaxLinesPerUpdate unless set; at least 1). A fuzzer sets
    // fewer: it runs thousands of inputs, and a self-executing one need not run the game's full
    // budget three times over to show what the limit does.
    void SetMaxLinesPerUpdate(std::size_t lines) { maxLinesPerUpdate_ = lines > 0 ? lines : 1; }

    // The decimal conversion command arguments use: leading blanks, sign, digits, fraction and
    // exponent in the C locale whatever the user's locale; text that is no number gives 0.
    static double ReadNumber(const QF::String& text);
    // The boolean words of the render, particle and debug commands, compared whole and with
    // case: "1", "true", "True", "TRUE" and "0", "false", "False", "FALSE"; anything else none.
    static std::optional<bool> ReadBool(const QF::String& text);

private:
    void Dispatch(const QF::String& name, const ArgumentList& args);

    static void OnWait(const ArgumentList& args);
    static void OnHelp(const ArgumentList& args);
    static void OnEcho(const ArgumentList& args);
    static void OnExec(const ArgumentList& args);
    void ExecScript(const QF::String& fileName);

    std::list<QF::String> pending_;
    float waitTime_ = 0.0f;
    bool execRefusalLogged_ = false; // in this step
    std::size_t maxLinesPerUpdate_ = kMaxLinesPerUpdate;
    CommandMap commands_;
};

} // namespace zr
