#pragma once
// The in-game command console. The grave key opens a translucent panel over the top third of
// the screen with the nine newest log entries and an input line; Enter queues the line for the
// command manager, Tab steps through the command names, Up and Down walk the last ten lines,
// Escape or the grave key closes it. While the debug lock is on it opens and edits as ever but
// sends no line except the unlock line, and completes nothing. The menu manager owns it and
// steps and draws it after the current menu; it is open while Active.
#include "Display/QuadMgr.h"
#include "Display/TextMgr.h"
#include "Display/TextureResource.h"
#include "Foundation/HistoryVector.h"
#include "Foundation/LogEntry.h"
#include "Foundation/TimeFactory.h"
#include "Game/UI/LineEditor.h"
#include "Game/UI/ObjectBase.h"

#include <array>
#include <cstdint>
#include <string>

namespace VQ::UI
{

class Console : public ObjectBase
{
public:
    static constexpr std::size_t kHistorySize = 10;
    static constexpr int kLogLineCount = 9;
    static constexpr int kLayer = 10;
    static constexpr std::uint16_t kNoEntry = 0xFFFF;
    static constexpr const char* kBackgroundTexture = "Resources\\Textures\\console_bg.bmp";
    static constexpr std::uint32_t kBackgroundTint = 0xB00080FFu;
    static constexpr float kBackgroundEdge = 0.04f;
    static constexpr float kBackgroundHeight = 0.32f;
    static constexpr const char* kUnlockLine = "Tsk_Oprafe";

    Console();

    void Update(float dt) override;
    void Render(float value) override;
    // Shown once by the menu manager and never hidden: these do nothing.
    void Show() override;
    void Hide() override;

    // The codes the input manager's text mode queued this step.
    virtual void ProcessKeys();
    // Enter: the line to the command queue (unless the lock holds it back), to the history and
    // to the log.
    virtual void Submit();

    bool IsOpen() const { return GetState() == kStateActive; }
    const std::string& GetInput() const { return editor_.text; }
    int GetCaret() const { return editor_.cursor; }
    int GetHistoryPosition() const { return historyPosition_; }
    const QF::HistoryVector<std::string>& GetHistory() const { return history_; }
    const zr::Text& GetDisplay() const { return display_; }
    const zr::Text& GetLogLine(int i) const { return logLines_[static_cast<std::size_t>(i)].text; }
    bool HasBackground() const { return backgroundQuad_.Get() != nullptr; }
    const zr::QuadHandle& GetBackgroundQuad() const { return backgroundQuad_; }

private:
    struct LogLineText
    {
        zr::Text text;
        std::uint16_t entry = kNoEntry;
    };

    void Open();
    void Close();
    void Complete();
    // The history entry `historyPosition_` lines back, with the caret at its end.
    void RecallHistory();
    void ShowBackground();
    void HideBackground();
    static bool FillLogLine(std::uint16_t number, const QF::LogEntry& entry, void* user);

    QF::HistoryVector<std::string> history_{kHistorySize};
    int historyPosition_ = 0;
    zr::Text display_;
    LineEditor editor_;
    zr::TextureFileHandle backgroundTexture_;
    zr::QuadHandle backgroundQuad_;
    std::array<LogLineText, kLogLineCount> logLines_;
    int linesDrawn_ = 0;
    bool toggleLatch_ = false;
    TimerHandle blinkTimer_;
};

} // namespace VQ::UI
