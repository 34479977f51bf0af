// The program's entry point: the memory pool first, the application frame in between, the pool
// last.
#include "Application/CommandMgr.h"
#include "Application/Frame/ApplicationFrame.h"
#include "Foundation/MemoryMgr.h"
#include "Platform/System/Environment.h"
#include "Platform/System/Path.h"
#include "Platform/Toolkit/Toolkit.h"
#include "Platform/Window/Window.h"

#include <csignal>
#include <string>

namespace
{
void OnTerminationSignal(int)
{
    ApplicationMgr::RequestQuitFromSignal();
}

// The log, the settings and the saves are all written to the game's folder: when it cannot be
// written, the log that would say so is lost with them, so standard error says it instead.
void ReportUnwritableFolder()
{
    const std::string folder = plat::GetWorkingDirectory();
    if (!plat::CanWriteDirectory(folder))
        plat::WriteStandardError("Cannot write to the game folder " + folder +
                                 ": the log, the settings and the saves are not kept\n");
}
} // namespace

int main()
{
    MemoryMgr::AddRef(MemoryMgr::kDefaultPoolSize);
    SetWorkingDirectoryToExecutable();
    ReportUnwritableFolder();

    // Ctrl+C, a polite kill and the closing of the terminal the game was started from end the run
    // through the normal shutdown, so the game in play, the configuration and the end of the log
    // are still written.
    std::signal(SIGINT, &OnTerminationSignal);
    std::signal(SIGTERM, &OnTerminationSignal);
    // Started under nohup, the game outlives its terminal as it was asked to.
    if (std::signal(SIGHUP, &OnTerminationSignal) == SIG_IGN)
        std::signal(SIGHUP, SIG_IGN);
    // Under a file-size limit a write past it would kill the game; refused instead, it fails like
    // a write to a full disk, and the save that failed leaves the old file as it was.
    std::signal(SIGXFSZ, SIG_IGN);

    // A run that could not start says so to whoever launched it.
    int exitCode = 1;
    ApplicationMgr* app = ApplicationMgr::AddRef();
    if (app != nullptr)
    {
        // Nobody looks at a headless run: its window is shown without taking the activation.
        const int showCommand = plat::ChosenVideoBackend() == plat::VideoBackend::Headless
                                    ? plat::kSwShowNoActivate
                                    : plat::kSwShowNormal;
        if (InitializeApplication(*app, showCommand, nullptr))
        {
            if (zr::CommandMgr* commands = zr::CommandMgr::Instance())
                commands->QueueCommand(QF::String("Exec AutoRunScript.txt"));
            RunMainLoop(*app);
            exitCode = 0;
        }
    }
    ShutdownApplication();
    ApplicationMgr::Release();
    plat::ShutdownWindowSystem();
    plat::StopToolkit();
    WriteFinalMemoryDump();
    MemoryMgr::Release();
    return exitCode;
}
