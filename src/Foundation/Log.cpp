/*
 * Routes a posted entry to the installed sink or to LogMgr, dropping it silently when LogMgr is
 * needed but absent.
 */
#include "Foundation/Log.h"

#include "Foundation/LogMgr.h"

namespace QF
{
namespace
{
LogWindowSink g_sink = nullptr;
}

void SetLogWindowSink(LogWindowSink sink)
{
    g_sink = sink;
}

void PostLog(const LogEntry& entry)
{
    if (entry.GetChannel() != kLogConsole && g_sink != nullptr)
    {
        g_sink(entry);
        return;
    }
    if (LogMgr* log = LogMgr::Instance())
        log->Write(entry);
}

} // namespace QF
