#pragma once
// The menus' one-line text entry (the names of a new village and villager). A click into the
// field starts editing through the input manager's text mode; Enter or a click elsewhere sends
// the text as the quoted argument of the field's command; Escape brings back the text of the
// last send. Letters, digits and blanks only, at most ten of them.
#include "Display/TextMgr.h"
#include "Foundation/String.h"
#include "Foundation/TimeFactory.h"
#include "Game/UI/LineEditor.h"
#include "Game/UI/ObjectBase.h"

#include <string>

namespace VQ::UI
{

class TextField : public ObjectBase
{
public:
    static constexpr std::size_t kMaxLength = 10;
    static constexpr int kDefaultFontSize = 24;

    TextField();

    void Bake(const float menuScale[2]) override;
    void Update(float dt) override;
    void Render(float value) override;
    void Show() override;
    // Text mode ends; the field stays Active, so showing it again goes on editing without it.
    void Hide() override;
    // Sends the text: the command, a blank and the text in double quotes. Blanks alone are not
    // sent; the text of the last send comes back, as Escape brings it.
    void Activate() override;

    // Escape: the text of the last send comes back.
    virtual void Cancel();
    // The codes the input manager's text mode queued this step.
    virtual void ProcessKeys();

    const std::string& GetText() const { return editor_.text; }
    const std::string& GetSavedText() const { return savedText_; }
    int GetCaret() const { return editor_.cursor; }
    bool IsShifted() const { return editor_.shift; }
    const QF::String& GetCommandPrefix() const { return commandPrefix_; }
    const zr::Text& GetDisplay() const { return display_; }

private:
    // Editing is over: the field is Normal and no longer typed into.
    void EndEditing();

    LineEditor editor_;
    std::string savedText_;
    QF::String commandPrefix_{"echo"};
    zr::Text display_;
    unsigned layer_ = 0;
    TimerHandle blinkTimer_;
};

} // namespace VQ::UI
