#pragma once
// Reads back what a test made the game say on the console channel.
#include "Foundation/LogMgr.h"

#include <string>
#include <vector>

namespace test
{

// The console lines logged since the last call, oldest first. The log's ring (of `ringSize`
// entries) is emptied, so the next call sees only newer lines.
inline std::vector<std::string> TakeConsoleLines(unsigned ringSize)
{
    std::vector<std::string> newestFirst;
    LogMgr::Instance()->ForEachRecentEntry(
        [](std::uint16_t, const QF::LogEntry& entry, void* user)
        {
            if (entry.GetChannel() == QF::kLogConsole)
                static_cast<std::vector<std::string>*>(user)->emplace_back(entry.GetText().CStr(),
                                                                           entry.GetText().GetLength());
            return true;
        },
        &newestFirst);
    LogMgr::Instance()->SetHistorySize(0);
    LogMgr::Instance()->SetHistorySize(ringSize);
    return {newestFirst.rbegin(), newestFirst.rend()};
}

} // namespace test
