// Console command lines and scripts: the input runs as one line, then as a script through "Exec",
// and the queue it fills runs for a few logic steps.
#include "FuzzSupport.h"

#include "Application/CommandMgr.h"
#include "Foundation/String.h"
#include "Support/TestLog.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace
{

// "@@" in the input stands for the script's own path (its folder is made per process), so that
// scripts can Exec themselves and each other.
const std::string_view kSelf = "@@";

void OnNumbers(const zr::CommandMgr::ArgumentList& args)
{
    for (const QF::String& arg : args)
        (void)zr::CommandMgr::ReadNumber(arg);
}

// "Exec" opens any path it is given; a device that never ends (/dev/zero, a terminal) would stall
// the run, as it would the game's console. Such inputs are skipped.
bool NamesSystemFiles(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
    {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    for (const char* word : {"dev", "proc", "sys"})
    {
        if (lower.find(word) != std::string::npos)
            return true;
    }
    return false;
}

QF::String MakeString(std::string_view text)
{
    QF::String s;
    s.Assign(text.data(), static_cast<std::uint32_t>(text.size()));
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string script = fuzz::TempPath("script.txt");
    // No file, but a ring as the game keeps one, so that the echoed text is copied around.
    static const test::TestLog log(64);

    std::string text(reinterpret_cast<const char*>(data), size);
    if (NamesSystemFiles(text))
        return -1; // not added to the corpus
    for (std::size_t at = text.find(kSelf); at != std::string::npos;
         at = text.find(kSelf, at + script.size()))
        text.replace(at, kSelf.size(), script);

    // A fresh manager per input: no wait or queue carries over.
    zr::CommandMgr* mgr = zr::CommandMgr::AddRef();
    FUZZ_REQUIRE(mgr != nullptr);
    mgr->RegisterCommand("Num", &OnNumbers);
    // A script that runs itself fills each step to its budget: the game's 10000 lines a step
    // made such an input cost a quarter of a second, and most of the corpus soon is one.
    mgr->SetMaxLinesPerUpdate(200);

    // Written first, so that a line that Execs the script reads this input, not the last one.
    fuzz::WriteFile(script, text.data(), text.size());

    const QF::String line = MakeString(text);
    mgr->ExecuteLine(line);
    (void)mgr->CompleteCommandName(line);

    FUZZ_REQUIRE(mgr->ExecuteLine(MakeString("Exec \"" + script + "\"")));
    for (int step = 0; step < 3; ++step)
        mgr->Update(0.5f);

    zr::CommandMgr::Release();
    return 0;
}
