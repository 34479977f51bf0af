/*
 * Each step Update watches the grave key, opens the console on a fresh press and, while it is
 * open, hands the queued key codes to ProcessKeys. A code goes to the line editor first, and only
 * what the editor turns down reaches the switch for closing, completion, submitting, history or
 * plain characters. Open and Close change the background quad, the object state and the input
 * manager's text mode together, so any new way in or out must go through them. Render lets the log
 * manager call FillLogLine for each entry it visits, with linesDrawn_ as the shared count, and
 * then draws the input line.
 */
#include "Game/UI/Console.h"

#include "Application/CommandMgr.h"
#include "Application/Window/InputMgr.h"
#include "Display/TextureResourceMgr.h"
#include "Foundation/Log.h"
#include "Foundation/LogMgr.h"
#include "Game/Links/GameView.h"
#include "Platform/Input/ScanCodes.h"

#include <cstdio>
#include <string_view>

namespace VQ::UI
{

namespace scan = plat::scan;

namespace
{

constexpr int kFont = zr::COURIER_NEW;
constexpr int kFontSize = 13;
constexpr std::uint32_t kTextColour = 0xFFFFFFFFu;
constexpr std::uint32_t kSingleLineTabs = 0x60;
constexpr float kInputX = 0.035f;
constexpr float kInputY = 0.2825f;
constexpr float kLogX = 0.02f;
constexpr float kLogBottom = 0.28f;
constexpr float kLogPitch = 0.03f;

// Every console text shares this font, colour and layer; only the position differs.
zr::Text ConsoleText(float x, float y)
{
    zr::Text text;
    text.font = kFont;
    text.size = kFontSize;
    text.colour = kTextColour;
    text.format = kSingleLineTabs;
    text.layer = Console::kLayer;
    text.x = x;
    text.y = y;
    text.text.clear();
    return text;
}

// Without a time factory the blink timer is created directly, so the console does not depend on
// the factory being there first.
TimerHandle StartTimer()
{
    if (TimeFactory* times = TimeFactory::Instance())
        return times->CreateTimer();
    return CreateMultimediaTimer();
}

bool IsUnlockLine(std::string_view line)
{
    return zr::CommandMgr::NoCaseLess::Compare(line, Console::kUnlockLine) == 0;
}

} // namespace

Console::Console() : ObjectBase(true), display_(ConsoleText(kInputX, kInputY)), blinkTimer_(StartTimer())
{
    for (int i = 0; i < kLogLineCount; ++i)
        logLines_[static_cast<std::size_t>(i)].text =
            ConsoleText(kLogX, kLogBottom - static_cast<float>(i + 1) * kLogPitch);
    if (zr::TextureResourceMgr* textures = zr::TextureResourceMgr::Instance())
        backgroundTexture_ = textures->LoadTexture(kBackgroundTexture);
}

void Console::Update(float)
{
    zr::InputMgr* input = zr::InputMgr::Instance();
    if (input == nullptr)
        return;
    // Text mode leaves the key state as it was, so the grave key counts as held until the
    // console closes; the closing press comes through the key queue.
    if (input->IsKeyDown(scan::Grave))
    {
        // The latch makes one press open the console once. It clears only when the key is seen up,
        // so a grave key still down after closing does not open the console again.
        if (!toggleLatch_)
        {
            toggleLatch_ = true;
            Open();
        }
    }
    else
    {
        toggleLatch_ = false;
    }
    if (IsOpen())
        ProcessKeys();
}

// Update is the only caller and has already checked the input manager, which is why it is used
// here without a test.
void Console::Open()
{
    ShowBackground();
    SetState(kStateActive);
    zr::InputMgr* input = zr::InputMgr::Instance();
    // Shift may already be held when text mode begins, so its state is read here and not left to
    // the queued codes.
    editor_.shift = LineEditor::IsShiftDown(input);
    input->BeginTextInput();
}

void Console::Close()
{
    HideBackground();
    SetState(kStateNormal);
    if (zr::InputMgr* input = zr::InputMgr::Instance())
        input->EndTextInput();
}

void Console::ProcessKeys()
{
    const zr::InputMgr* input = zr::InputMgr::Instance();
    if (input == nullptr)
        return;
    // Position 0 is a fresh line and 1 to 10 are recalled ones. Up stops at the capacity, whatever
    // number of lines is stored, and Down stops at 1; only Submit goes back to 0.
    const auto capacity = static_cast<int>(history_.GetCapacity());
    for (const int code : input->GetQueue())
    {
        if (editor_.EditKey(code))
            continue;
        switch (code)
        {
        case scan::Escape:
        case scan::Grave:
            Close();
            break;
        case scan::Tab:
            if (!IsDebugLocked())
                Complete();
            break;
        case scan::Return:
            Submit();
            break;
        case scan::Up:
            if (historyPosition_ < capacity)
            {
                ++historyPosition_;
                RecallHistory();
            }
            break;
        case scan::Down:
            if (historyPosition_ >= 2)
            {
                --historyPosition_;
                RecallHistory();
            }
            break;
        default:
            // Codes that give no character come back as '\0' and are dropped.
            if (const char c = editor_.CharOf(code); c != '\0')
                editor_.Insert(c);
            break;
        }
    }
}

void Console::RecallHistory()
{
    editor_.SetText(history_.Back(static_cast<std::size_t>(historyPosition_)));
}

void Console::Complete()
{
    const zr::CommandMgr* commands = zr::CommandMgr::Instance();
    if (commands == nullptr)
        return;
    // A name followed by a blank sorts after the name, so the next Tab moves on to the next name.
    const QF::String typed(editor_.text.empty() ? "A" : editor_.text.c_str());
    const QF::String name = commands->CompleteCommandName(typed);
    std::string completed(name.CStr(), name.GetLength());
    // The added blank is what lets the next Tab move on, so it must stay even for a name that
    // needs no arguments. An empty result turns the input into a single blank.
    if (completed.empty() || completed.back() != ' ')
        completed += ' ';
    editor_.SetText(std::move(completed));
}

void Console::Submit()
{
    // This is a reference into the editor, not a copy, so the queueing, the history and the log
    // must all be done before Clear empties it.
    const std::string& line = editor_.text;
    if (!line.empty())
    {
        if (!IsDebugLocked() || IsUnlockLine(line))
        {
            if (zr::CommandMgr* commands = zr::CommandMgr::Instance())
                commands->QueueCommand(QF::String(line.c_str()));
        }
        history_.Push(line);
    }
    // The log gets the line even when the lock held it back, and an empty line appears as a bare
    // '>'.
    QF::LogLine(QF::kLogConsole, QF::kLogCommand) << '>' << line.c_str();
    editor_.Clear();
    historyPosition_ = 0;
}

void Console::ShowBackground()
{
    HideBackground();
    zr::QuadMgr* quads = zr::QuadMgr::Instance();
    if (quads == nullptr)
        return;
    // The constructor can find no texture manager, so a missing texture is asked for again each
    // time the panel opens.
    if (backgroundTexture_.Get() == nullptr)
        if (zr::TextureResourceMgr* textures = zr::TextureResourceMgr::Instance())
            backgroundTexture_ = textures->LoadTexture(kBackgroundTexture);
    backgroundQuad_ = quads->CreateQuad(kLayer, zr::Quad::kBorderInside);
    if (backgroundQuad_.Get() == nullptr)
        return;
    zr::Quad& quad = *backgroundQuad_.Get();
    if (backgroundTexture_.Get() != nullptr)
        quad.SetTexture(backgroundTexture_);
    quad.SetRect({0.0f, 0.0f}, {1.0f, kBackgroundHeight}, kBackgroundEdge);
    quad.SetTextureCoords({0.0f, 0.0f}, {1.0f, 1.0f});
    quad.SetColor(kBackgroundTint);
}

void Console::HideBackground()
{
    backgroundQuad_ = zr::QuadHandle();
}

// Callback for the log walk; user is the console. Render must reset linesDrawn_ before the walk,
// because it is the index of the line to fill.
bool Console::FillLogLine(std::uint16_t number, const QF::LogEntry& entry, void* user)
{
    Console& console = *static_cast<Console*>(user);
    LogLineText& line = console.logLines_[static_cast<std::size_t>(console.linesDrawn_)];
    // A line is formatted again only when a newer entry moves into it.
    if (line.entry != number)
    {
        // The number takes at most five digits, so the longest head, "[65535] ", fits with its
        // terminator. Entry 42 gives "[00042] ".
        char head[16];
        std::snprintf(head, sizeof(head), "[%05hu] ", number);
        line.text.text = head;
        line.text.text.append(entry.GetText().CStr(), entry.GetText().GetLength());
        line.entry = number;
    }
    line.text.Submit();
    ++console.linesDrawn_;
    // False after the ninth line ends the walk; a tenth entry would index past logLines_.
    return console.linesDrawn_ < kLogLineCount;
}

void Console::Render(float)
{
    if (!IsOpen())
        return;
    linesDrawn_ = 0;
    if (const LogMgr* log = LogMgr::Instance())
        log->ForEachRecentEntry(&FillLogLine, this);
    std::string shown = editor_.BlinkText(blinkTimer_ ? blinkTimer_.Get() : nullptr);
    if (shown != display_.text)
        display_.text = std::move(shown);
    display_.Submit();
}

void Console::Show() {}

void Console::Hide() {}

} // namespace VQ::UI
