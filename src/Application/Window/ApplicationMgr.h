#pragma once
// The application frame: the logic rate, the main window, the frame counters and the four
// application console commands. The start-up and shutdown sequences and the main loop that use
// it are in ApplicationFrame.h.
#include "Application/CommandMgr.h"
#include "Foundation/Memory.h"
#include "Foundation/Singleton.h"
#include "Application/Window/Win32_Window.h"

#include <cstdint>

class ApplicationMgr : public QF::Singleton<ApplicationMgr>, public QF::PoolObject
{
public:
    static constexpr float kDefaultLogicRate = 30.0f;
    // "App_SetLogicFPS" takes rates from one step per second (slower, and a tiny rate gives an
    // endless step that stops the logic) up to this many steps per second.
    static constexpr float kMinLogicRate = 1.0f;
    static constexpr float kMaxLogicRate = 1000.0f;

    ApplicationMgr();
    ~ApplicationMgr() override; // destroys the main window
    ApplicationMgr(const ApplicationMgr&) = delete;
    ApplicationMgr& operator=(const ApplicationMgr&) = delete;

    // Read on every use: a change takes effect at once.
    float GetLogicRate() const { return logicRate_; }
    // False (and nothing changes) for a rate that gives no usable step: below the minimum, above
    // the maximum, or not a number.
    bool SetLogicRate(float rate);
    static bool IsUsableLogicRate(float rate);

    QF::Win32_Window& GetMainWindow() { return mainWindow_; }
    void* GetInstance() const { return instance_; }
    void SetInstance(void* instance) { instance_ = instance; }

    std::uint32_t GetLogicFrames() const { return logicFrames_; }
    std::uint32_t GetRenderedFrames() const { return renderedFrames_; }
    void CountLogicFrame() { ++logicFrames_; }
    void CountRenderedFrame() { ++renderedFrames_; }

    // "Logic Frames: <n> Rendered Frames: <m>" on the console channel.
    void LogStats() const;

    static void CmdSetLogicFPS(const zr::CommandMgr::ArgumentList& args);
    static void CmdQuit(const zr::CommandMgr::ArgumentList& args);
    static void CmdGetStats(const zr::CommandMgr::ArgumentList& args);

    // Async-signal-safe: only raises a flag. The main loop sees it on its next pass and closes
    // the main window, so an interrupt ends the program the way closing the window does.
    static void RequestQuitFromSignal() noexcept;
    // True once per request: the caller acts on it.
    static bool TakeQuitRequest() noexcept;

private:
    float logicRate_ = kDefaultLogicRate;
    QF::Win32_Window mainWindow_;
    void* instance_ = nullptr;
    std::uint32_t logicFrames_ = 0;
    std::uint32_t renderedFrames_ = 0;
};
