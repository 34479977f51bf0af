#pragma once
// Reads back what a test made the game say on the console channel.
#include "Foundation/LogMgr.h"

#include <string>
#include <vector>

namespace test
{

// The lines logged on one channel since the last call, oldest first. The log's ring (of
// `ringSize` entries) is emptied, so the next call sees only newer lines.
inline std::vector<std::string> TakeLogLines(unsigned ringSize, int channel)
{
    struct Wanted
    {
        int channel;
        std::vector<std::string> newestFirst;
    } wanted{channel, {}};
    LogMgr::Instance()->ForEachRecentEntry(
        [](std::uint16_t, const QF::LogEntry& entry, void* user)
        {
            auto& w = *static_cast<Wanted*>(user);
            if (entry.GetChannel() == w.channel)
                w.newestFirst.emplace_back(entry.GetText().CStr(), entry.GetText().GetLength());
            return true;
        },
        &wanted);
    LogMgr::Instance()->SetHistorySize(0);
    LogMgr::Instance()->SetHistorySize(ringSize);
    return {wanted.newestFirst.rbegin(), wanted.newestFirst.rend()};
}

// The console lines logged since the last call, oldest first, as TakeLogLines.
inline std::vector<std::string> TakeConsoleLines(unsigned ringSize)
{
    return TakeLogLines(ringSize, QF::kLogConsole);
}

} // namespace test
