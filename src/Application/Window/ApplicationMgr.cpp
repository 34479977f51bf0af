/*
 * Bounds the logic rate, answers the console commands and hands a quit request from a signal
 * handler to the main loop. The command handlers are static and reach the object through
 * Instance(), doing nothing to it when there is none. The quit request lives outside the object,
 * so a signal can raise it at any time.
 */
#include "Application/Window/ApplicationMgr.h"

#include "Foundation/Log.h"
#include "Platform/Window/Window.h"

#include <cmath>
#include <csignal>

namespace
{
// The type a signal handler may write under the language rules. It is a flag and no count: two
// signals before the next TakeQuitRequest make one request.
volatile std::sig_atomic_t g_quitRequested = 0;
}

ApplicationMgr::ApplicationMgr() = default;

ApplicationMgr::~ApplicationMgr()
{
    mainWindow_.Destroy();
}

bool ApplicationMgr::IsUsableLogicRate(float rate)
{
    // Written so that NaN fails too.
    return rate >= kMinLogicRate && rate <= kMaxLogicRate;
}

bool ApplicationMgr::SetLogicRate(float rate)
{
    if (!IsUsableLogicRate(rate))
        return false;
    logicRate_ = rate;
    return true;
}

void ApplicationMgr::LogStats() const
{
    QF::LogLine(QF::kLogConsole, QF::kLogCommand)
        << "Logic Frames: " << logicFrames_ << " Rendered Frames: " << renderedFrames_;
}

void ApplicationMgr::CmdSetLogicFPS(const zr::CommandMgr::ArgumentList& args)
{
    ApplicationMgr* app = Instance();
    if (app == nullptr || args.size() != 1)
        return;
    const double value = zr::CommandMgr::ReadNumber(args.front());
    // Text that is no number reads as 0, which is refused with the rest.
    if (!std::isfinite(value) || !app->SetLogicRate(static_cast<float>(value)))
        QF::LogLine(QF::kLogConsole, QF::kLogCommand)
            << "Usage: App_SetLogicFPS <logic steps per second, at least 1 and at most 1000>";
}

void ApplicationMgr::CmdQuit(const zr::CommandMgr::ArgumentList& /*args*/)
{
    // Only posts the message: the loop ends when it reads it, after this command has returned.
    plat::PostQuitMessage(0);
    QF::LogLine(QF::kLogConsole, QF::kLogCommand) << "Shutting down application from console.";
}

void ApplicationMgr::CmdGetStats(const zr::CommandMgr::ArgumentList& /*args*/)
{
    if (ApplicationMgr* app = Instance())
        app->LogStats();
}

void ApplicationMgr::RequestQuitFromSignal() noexcept
{
    g_quitRequested = 1;
}

bool ApplicationMgr::TakeQuitRequest() noexcept
{
    if (g_quitRequested == 0)
        return false;
    // Lowered before returning true, so one request is acted on once.
    g_quitRequested = 0;
    return true;
}
