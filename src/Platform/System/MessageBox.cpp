/*
 * Answers a message box from the first source that can: an installed responder, an answer scripted
 * in the environment, an SDL box on screen, and last the default button. ButtonsOf turns the
 * requested buttons into one table of ids and labels that all but the responder work from. The
 * scripted and default answers are also logged to standard error. The responder is shared state,
 * read and replaced under its own mutex.
 */
#include "Platform/System/MessageBox.h"

#include "Platform/System/Environment.h"
#include "Platform/System/Text.h"

#include "Platform/System/SdlCalls.h"
#include <cstdio>
#include <mutex>
#include <string>

namespace plat
{
namespace
{

std::mutex& ResponderMutex()
{
    // Allocated once and never freed, so a box shown from a static object's destructor at exit
    // still finds a live mutex.
    static std::mutex* m = new std::mutex();
    return *m;
}

MessageBoxResponder& Responder()
{
    static MessageBoxResponder* r = new MessageBoxResponder();
    return *r;
}

// ids and labels run in parallel; only the first count entries are meaningful.
struct ButtonSet
{
    int count;
    int ids[3];
    const char* labels[3];
    int escapeIndex; // what closing the box or Escape answers
};

ButtonSet ButtonsOf(MessageBoxButtons buttons)
{
    switch (buttons)
    {
    case MessageBoxButtons::YesNo:
        return {2, {kIdYes, kIdNo, 0}, {"Yes", "No", nullptr}, 1};
    case MessageBoxButtons::YesNoCancel:
        return {3, {kIdYes, kIdNo, kIdCancel}, {"Yes", "No", "Cancel"}, 2};
    case MessageBoxButtons::Ok:
    default:
        return {1, {kIdOk, 0, 0}, {"OK", nullptr, nullptr}, 0};
    }
}

const char* NameOf(int id)
{
    switch (id)
    {
    case kIdOk:
        return "OK";
    case kIdCancel:
        return "Cancel";
    case kIdYes:
        return "Yes";
    case kIdNo:
        return "No";
    default:
        return "?";
    }
}

} // namespace

int ShowMessageBox(std::string_view title, std::string_view text, MessageBoxButtons buttons,
                   int defaultButton)
{
    const ButtonSet set = ButtonsOf(buttons);
    if (defaultButton < 0 || defaultButton >= set.count)
        defaultButton = 0;

    // The responder is copied under the lock and called outside it, so it may itself call
    // SetMessageBoxResponder without deadlocking.
    MessageBoxResponder responder;
    {
        std::lock_guard<std::mutex> lock(ResponderMutex());
        responder = Responder();
    }
    if (responder)
        return responder(title, text, buttons);

    const std::string titleText(title);
    const std::string bodyText(text);
    // A scripted run names its answer; a box without that button gets its default one.
    const std::string scripted = GetEnv(kMessageBoxAnswerVariable);
    // "no" answers a Yes/No box with kIdNo, but matches nothing in an OK box, which goes on to the
    // paths below.
    for (int i = 0; !scripted.empty() && i < set.count; ++i)
        if (EqualNoCase(scripted, set.labels[i]))
        {
            std::fprintf(stderr, "[message box] %s: %s -> %s\n", titleText.c_str(), bodyText.c_str(),
                         NameOf(set.ids[i]));
            std::fflush(stderr);
            return set.ids[i];
        }
    if (HasDisplay() && ChosenVideoBackend() != VideoBackend::Headless)
    {
        SDL_MessageBoxButtonData data[3] = {};
        for (int i = 0; i < set.count; ++i)
        {
            // SDL reports the chosen button by this id, so pressed can be returned without mapping
            // it back.
            data[i].buttonid = set.ids[i];
            data[i].text = set.labels[i];
            if (i == defaultButton)
                data[i].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
            if (i == set.escapeIndex)
                data[i].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        }
        SDL_MessageBoxData box = {};
        box.flags = SDL_MESSAGEBOX_INFORMATION;
        box.title = titleText.c_str();
        box.message = bodyText.c_str();
        box.numbuttons = set.count;
        box.buttons = data;
        int pressed = -1;
        // pressed stays negative when the box is closed without a button; the escape answer stands
        // in, such as kIdCancel for Yes/No/Cancel.
        if (SDL_ShowMessageBox(&box, &pressed) == 0)
            return pressed >= 0 ? pressed : set.ids[set.escapeIndex];
        // No way to show it (no usable video driver): answer as an unattended run would.
    }

    const int answer = set.ids[defaultButton];
    std::fprintf(stderr, "[message box] %s: %s -> %s\n", titleText.c_str(), bodyText.c_str(), NameOf(answer));
    std::fflush(stderr);
    return answer;
}

void SetMessageBoxResponder(MessageBoxResponder responder)
{
    std::lock_guard<std::mutex> lock(ResponderMutex());
    Responder() = std::move(responder);
}

} // namespace plat
