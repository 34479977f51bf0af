#pragma once
// The text editor for effect sources: the effect language's keywords and intrinsic functions
// coloured, and a build (F7 or "&Build") that compiles nothing itself. It tells its observers
// through the mediator, and whoever compiles hands the messages back through SetMessages.
#include <cstdint>
#include <optional>
#include <string>

#include "Tools/Subject.h"
#include "Tools/TextEditWindow.h"

class HLSLEditWindow : public TextEditWindow, public Subject
{
public:
    static constexpr plat::WParam kBuildKey = 0x76; // F7
    // A build this long after the last change, when one is pending (nothing starts its timer).
    static constexpr std::uintptr_t kIdleBuildTimer = 201;
    static constexpr std::uint32_t kIdleBuildDelayMs = 3000;

    HLSLEditWindow();
    ~HLSLEditWindow() override;

    void OnTextChanged() override;
    // Clears the pending mark and tells the observers.
    void Build() override;
    void FillKeywords() override;
    void FillIntrinsics() override;

    // A build's message text, one list line per line that ends in a line feed; nothing lists
    // "No Errors.".
    void SetMessages(const std::optional<std::string>& text);

    const std::string& GetMessageText() const { return messageText_; }
    bool HasMessages() const { return hasMessages_; }
    bool IsBuildPending() const { return buildPending_; }
    std::uint32_t GetLastChangeTime() const { return lastChangeTime_; }

protected:
    plat::LResult FilterKey(const plat::KeyFilterNotify& key) override;

private:
    static plat::LResult OnTimer(QF::Win32_Window* window, plat::WParam wParam, plat::LParam lParam);

    std::string messageText_;
    bool hasMessages_ = false;
    bool buildPending_ = false;
    std::uint32_t lastChangeTime_ = 0;
};
