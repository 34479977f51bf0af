#pragma once
// Where a logging site hands its entry. Channel 10 always goes straight to the log core; the
// other channels go through the log windows once their manager has installed its sink (it shows
// the text in the channel's window and writes it through LogMgr), else to LogMgr directly.
//
//     QF::LogLine(QF::kLogGraphics, QF::kLogError) << "Texture from file " << name << " failed to initialize";
#include "Foundation/LogEntry.h"

namespace QF
{

using LogWindowSink = void (*)(const LogEntry& entry);
void SetLogWindowSink(LogWindowSink sink); // nullptr removes it
void PostLog(const LogEntry& entry);

// An entry that posts itself when the statement ends.
class LogLine : public LogEntry
{
public:
    LogLine(int channel, int level) : LogEntry(channel, level) {}
    ~LogLine() override { PostLog(*this); }
};

} // namespace QF
