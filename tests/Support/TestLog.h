#pragma once
// The log core for a test: no file, a ring of the last entries, read back by channel. Hold one
// for as long as the game under test may log (a fixture member, or std::optional where the log
// must start or stop at a given point of SetUp or TearDown).
#include "Foundation/LogEntry.h"
#include "Foundation/LogMgr.h"
#include "Support/ConsoleLog.h"

#include <string>
#include <vector>

namespace test
{

struct LoggedLine
{
    int channel;
    int level;
    std::string text;
};

class TestLog
{
public:
    explicit TestLog(unsigned ringSize = 256) : ring_(ringSize)
    {
        LogMgr::AddRef(nullptr, LogMgr::kDefaultColours, 11u, LogMgr::kDefaultStyles, 6u);
        LogMgr::Instance()->SetHistorySize(ring_);
    }
    ~TestLog() { LogMgr::Release(); }
    TestLog(const TestLog&) = delete;
    TestLog& operator=(const TestLog&) = delete;

    // Every entry still in the ring, oldest first; the ring is left as it is.
    std::vector<LoggedLine> Entries() const
    {
        std::vector<LoggedLine> newestFirst;
        LogMgr::Instance()->ForEachRecentEntry(
            [](std::uint16_t, const QF::LogEntry& entry, void* user)
            {
                if (entry.GetText().GetLength() != 0) // unused ring slots
                    static_cast<std::vector<LoggedLine>*>(user)->push_back(
                        {entry.GetChannel(), entry.GetLevel(),
                         std::string(entry.GetText().CStr(), entry.GetText().GetLength())});
                return true;
            },
            &newestFirst);
        return {newestFirst.rbegin(), newestFirst.rend()};
    }
    // The entries since the last Take or Clear, oldest first; the ring is emptied.
    std::vector<LoggedLine> TakeEntries() const
    {
        std::vector<LoggedLine> entries = Entries();
        Clear();
        return entries;
    }
    // The texts logged on one channel since the last Take or Clear, oldest first.
    std::vector<std::string> Take(int channel) const { return TakeLogLines(ring_, channel); }
    std::vector<std::string> TakeConsole() const { return Take(QF::kLogConsole); }
    void Clear() const
    {
        LogMgr::Instance()->SetHistorySize(0);
        LogMgr::Instance()->SetHistorySize(ring_);
    }

private:
    unsigned ring_;
};

} // namespace test
