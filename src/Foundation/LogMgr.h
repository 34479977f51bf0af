#pragma once
// The single sink of all log messages: per-channel thresholds, 16-bit numbering, a ring of
// recent entries and the HTML log file.
#include "Foundation/LogEntry.h"
#include "Foundation/Memory.h"
#include "Foundation/Singleton.h"

#include <cstdint>
#include <vector>

struct LogColourSet
{
    unsigned char backR, backG, backB;
    unsigned char textR, textG, textB;
};

struct LogTextStyle
{
    unsigned size;
    unsigned weight;
    bool italic;
};

class LogMgr : public QF::Singleton<LogMgr>, public QF::PoolObject
{
public:
    // fileName may be null: entries then never reach a file.
    LogMgr(const char* fileName, const LogColourSet* colours, unsigned colourCount, const LogTextStyle* styles,
           unsigned styleCount);
    ~LogMgr() override;

    void Write(const QF::LogEntry& entry);
    void SetHistorySize(unsigned n);
    void SetFlushInterval(unsigned n);
    void Flush();

    using RecentEntryCallback = bool (*)(std::uint16_t number, const QF::LogEntry& entry, void* user);
    void ForEachRecentEntry(RecentEntryCallback callback, void* user) const;

    unsigned GetHistorySize() const;
    unsigned GetFlushInterval() const;

    // The colour sets and text styles the program starts the log with.
    static const LogColourSet kDefaultColours[11];
    static const LogTextStyle kDefaultStyles[6];

private:
    struct Impl;
    Impl* impl_;
};
