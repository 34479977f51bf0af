/*
 * Runs a one-line editor from the mouse and the queued key codes. Update steps the state and,
 * while the field is Active, hands the codes to ProcessKeys, which edits the text or ends the
 * editing through Activate or Cancel. Both of those finish in EndEditing, which undoes the text
 * mode that Update began. Three texts are kept apart: the one being edited, the copy that is drawn
 * and the one last sent.
 */
#include "Game/UI/TextField.h"

#include "Application/CommandMgr.h"
#include "Application/Window/InputMgr.h"
#include "Foundation/Log.h"
#include "Game/UI/MenuMgr.h"
#include "Platform/Input/Mouse.h"
#include "Platform/Input/ScanCodes.h"

#include <cctype>

namespace VQ::UI
{

namespace scan = plat::scan;

namespace
{

TimerHandle StartTimer()
{
    // The factory's timer is preferred; the multimedia timer stands in when a field is built while
    // no factory exists.
    if (TimeFactory* times = TimeFactory::Instance())
        return times->CreateTimer();
    return CreateMultimediaTimer();
}

bool Accepted(char c)
{
    // The cast matters: isalnum is undefined for negative values, which a plain char above 127 may
    // have.
    return c == ' ' || std::isalnum(static_cast<unsigned char>(c)) != 0;
}

} // namespace

TextField::TextField() : ObjectBase(true), blinkTimer_(StartTimer()) {}

void TextField::Bake(const float menuScale[2])
{
    ObjectBase::Bake(menuScale);
    display_.font = HasParam(kParamFont) ? zr::TextMgr::GetFontIndex(GetParamText(kParamFont).CStr()) : 0;
    std::int32_t size = kDefaultFontSize;
    GetParamInt(kParamFontSize, size);
    display_.size = size;
    const QF::String& initial = GetParamText(kParamInitialText);
    editor_.SetText(HasParam(kParamInitialText) ? std::string(initial.CStr(), initial.GetLength())
                                                : std::string());
    display_.text = editor_.text;
    std::uint32_t colour = 0xFFFFFFFFu;
    GetParamUnsigned(kParamFontColor, colour, 16);
    display_.colour = colour;
    layer_ = 0;
    GetParamUnsigned(kParamLayer, layer_);
    if (HasParam(kParamExecCommand))
    {
        commandPrefix_ = GetParamText(kParamExecCommand);
    }
    else
    {
        // Unlike the slider's, this message closes its own quote, because Activate adds the text
        // as a separate quoted argument.
        const std::string echo = "echo \"No Exec Command Parsed for object: " +
                                 std::string(GetName().CStr(), GetName().GetLength()) + "\"";
        commandPrefix_ = QF::String(echo.c_str());
    }
}

void TextField::Update(float)
{
    zr::InputMgr* input = zr::InputMgr::Instance();
    if (input == nullptr)
        return;
    const float pointer[2] = {input->GetCursorX(), input->GetCursorY()};
    const bool over = HitTest(pointer);
    const bool pressed = input->IsButtonDown(plat::kMouseLeft);
    // Each Update takes at most one step towards Active, so a click needs the pointer seen over
    // the field unpressed, then pressed, then released, in three separate updates.
    switch (GetState())
    {
    case kStateNormal:
        if (over && !pressed)
            SetState(kStateMouseOver);
        break;
    case kStateMouseOver:
        if (!over)
            SetState(kStateNormal);
        else if (pressed)
            SetState(kStateDepressed);
        break;
    case kStateDepressed:
        if (!over)
        {
            SetState(kStateNormal);
        }
        else if (!pressed)
        {
            // Shift may already be held when editing begins, so its state is read from the input
            // manager rather than awaited as a key code.
            editor_.shift = LineEditor::IsShiftDown(input);
            input->BeginTextInput();
            SetState(kStateActive);
        }
        break;
    case kStateActive:
        // A click elsewhere sends the text; the click goes on to whatever lies under it.
        if (!over && pressed)
            Activate();
        ProcessKeys();
        break;
    default:
        break;
    }
}

void TextField::ProcessKeys()
{
    const zr::InputMgr* input = zr::InputMgr::Instance();
    if (input == nullptr || input->GetQueueCount() == 0)
        return;
    for (const int code : input->GetQueue())
    {
        // The editor has first claim on a code; only those it does not handle reach the switch.
        if (editor_.EditKey(code))
            continue;
        switch (code)
        {
        case scan::Escape:
            Cancel();
            break;
        // Tab is swallowed here so that it does not reach the character handling below.
        case scan::Tab:
            break;
        case scan::Return:
            Activate();
            break;
        case scan::Up:
            editor_.CaretToStart();
            break;
        case scan::Down:
            editor_.CaretToEnd();
            break;
        default:
            if (const char c = editor_.CharOf(code); c != '\0' && Accepted(c))
                editor_.Insert(c);
            // The limit is applied after the insertion: with ten characters in the field, an
            // eleventh goes in and the text is cut back to ten at once.
            editor_.Truncate(kMaxLength);
            break;
        }
    }
    // The drawn copy is refreshed once, after the whole queue has been worked through.
    display_.text = editor_.text;
}

void TextField::Activate()
{
    // Blanks are no name: sent, the command would refuse them and go on with its last name while
    // the field showed none. The field takes back the text it last sent instead.
    if (editor_.text.find_first_not_of(' ') == std::string::npos)
    {
        QF::LogLine(QF::kLogConsole, QF::kLogCommand)
            << GetName().CStr() << ": nothing but blanks to send; the field goes back to \""
            << savedText_.c_str() << "\"";
        Cancel();
        return;
    }
    // Saved before the command goes out, so a later Cancel returns to this text. With the prefix
    // "name" and the text "Ann" the line below becomes: name "Ann"
    savedText_ = editor_.text;
    const std::string line =
        std::string(commandPrefix_.CStr(), commandPrefix_.GetLength()) + " \"" + editor_.text + "\"";
    if (zr::CommandMgr* commands = zr::CommandMgr::Instance())
        commands->QueueCommand(QF::String(line.c_str()));
    EndEditing();
}

// Replaces the edited and the drawn text together, so that Render shows the restored text at once
// in the Normal state.
void TextField::Cancel()
{
    EndEditing();
    editor_.SetText(savedText_);
    display_.text = editor_.text;
}

// The common end of Activate and Cancel. It leaves the text alone, so each caller decides what the
// field holds; the input and menu managers are told only if they exist.
void TextField::EndEditing()
{
    ObjectBase::SetState(kStateNormal);
    if (zr::InputMgr* input = zr::InputMgr::Instance())
        input->EndTextInput();
    if (MenuMgr* menus = MenuMgr::Instance())
        menus->SetTextEntry(false);
    SetLive(false);
}

void TextField::Render(float)
{
    if (GetState() != kStateActive)
    {
        if (!display_.text.empty())
            display_.Submit();
        return;
    }
    // A copy is drawn while editing, so that what BlinkText returns for this moment never gets
    // into display_ or the text that is sent.
    zr::Text shown = display_;
    shown.text = editor_.BlinkText(blinkTimer_ ? blinkTimer_.Get() : nullptr);
    if (!shown.text.empty())
        shown.Submit();
}

void TextField::Show()
{
    float at[2];
    GetAbsolutePosition(at);
    display_.x = at[0];
    display_.y = at[1];
    display_.layer = static_cast<int>(layer_);
    ShowChildren();
}

void TextField::Hide()
{
    // Text mode belongs to the input manager, not to the field, so it has to be ended here or it
    // would outlast the hidden field.
    if (zr::InputMgr* input = zr::InputMgr::Instance())
        input->EndTextInput();
}

} // namespace VQ::UI
