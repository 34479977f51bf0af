#include "Foundation/LogMgr.h"

#include "Foundation/String.h"
#include "Platform/System/Environment.h"
#include "Platform/System/File.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>

const LogColourSet LogMgr::kDefaultColours[11] = {
    {224, 224, 224, 128, 0, 0},   {224, 224, 224, 128, 128, 0}, {224, 224, 224, 128, 0, 128},
    {224, 224, 224, 0, 128, 128}, {224, 224, 224, 0, 128, 0},   {224, 224, 224, 0, 0, 128},
    {224, 224, 224, 160, 0, 0},   {208, 208, 208, 160, 128, 0}, {224, 224, 224, 0, 0, 160},
    {224, 224, 224, 128, 160, 0}, {224, 224, 255, 0, 0, 0},
};

const LogTextStyle LogMgr::kDefaultStyles[6] = {
    {18, 700, true}, {16, 700, true}, {14, 700, false}, {12, 400, false}, {11, 400, false}, {10, 400, false},
};

namespace
{

const char kFooter[] = "</table>\n</pre>\n</body>\n</html>";

void WriteHeader(plat::File& file, const LogColourSet* colours, unsigned colourCount,
                 const LogTextStyle* styles, unsigned styleCount)
{
    file.WriteText(
        "<html>\n<body>\n<head>\n<title>LOG</title>\n<style type=\"text/css\">\n"
        "body { background-color: rgb(255,255,255); }\n"
        "pre { margin: 0px 0px 0px 0px; }\n"
        "\n"
        ".id\n{\nvertical-align: top;\ntext-align: left;\ncolor: rgb(200,200,200);\nfont-size: 10;\n"
        "background-color: rgb(255,255,255);\nfont-family: courier;\nfont-style: normal;\n"
        "font-weight: normal;\n}\n");
    for (unsigned c = 0; c < colourCount; ++c)
    {
        const LogColourSet& colour = colours[c];
        for (unsigned l = 0; l < styleCount; ++l)
        {
            const LogTextStyle& style = styles[l];
            file.Printf("\n.%u_%u\n{\npadding-left: 5px;\npadding-right: 5px;\nvertical-align: top;\n"
                        "text-align: left;\nfont-family: courier;\n",
                        c, l);
            file.Printf("background-color: rgb(%u,%u,%u);\ncolor: rgb(%u,%u,%u);\n", unsigned(colour.backR),
                        unsigned(colour.backG), unsigned(colour.backB), unsigned(colour.textR),
                        unsigned(colour.textG), unsigned(colour.textB));
            file.Printf("font-size: %upx;\nfont-weight: %u;\nfont-style: %s;\n}\n", style.size, style.weight,
                        style.italic ? "italic" : "normal");
        }
    }
    file.WriteText("\n</style>\n</head>\n<body>\n<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\">\n");
}

// Entries are text, never markup: a name or a console line holding "<script>" or "</table>"
// must neither run in nor break the page that shows the log. Quotes stay as they are; they mean
// nothing inside a cell.
std::string EscapeMarkup(const char* text)
{
    std::string out;
    for (const char* c = text; *c != '\0'; ++c)
    {
        switch (*c)
        {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += *c;
        }
    }
    return out;
}

} // namespace

struct LogMgr::Impl : QF::PoolObject
{
    struct Record
    {
        std::uint16_t number = 0;
        QF::LogEntry entry{0, 0};
    };

    std::vector<unsigned> thresholds;
    Record* ring = nullptr;
    unsigned capacity = 0;
    unsigned next = 0;
    std::uint16_t counter = 0;
    bool hasFile = false;
    QF::String fileName;
    unsigned flushInterval = 0;
    unsigned pending = 0;
    // Held open between flushes: a log that flushes every entry opened the file for each one.
    // Each flush hands its lines to the system, so a crash loses nothing the log had written.
    std::unique_ptr<plat::File> file;
    bool lossReported = false;

    // The log cannot tell of its own loss, and a player who opens it finds only its beginning:
    // standard error says it, once, the first time the file takes no more.
    void CheckWritten()
    {
        std::string why;
        const bool written = file && file->Flush(&why) && !file->HasError();
        if (written || lossReported || !file)
            return;
        lossReported = true;
        plat::WriteStandardError(std::string("The log ") + fileName.CStr() + " could not be written" +
                                 (why.empty() ? "" : " (" + why + ")") +
                                 ": what the game logs from here on is lost\n");
    }

    plat::File* OpenFile()
    {
        if (!file)
            file = plat::File::Open(fileName.CStr(), "a");
        return file.get();
    }

    void FreeRing()
    {
        delete[] ring;
        ring = nullptr;
        capacity = 0;
        next = 0;
    }
};

LogMgr::LogMgr(const char* fileName, const LogColourSet* colours, unsigned colourCount,
               const LogTextStyle* styles, unsigned styleCount)
    : impl_(new Impl)
{
    impl_->thresholds.assign(colourCount, 0);
    if (fileName == nullptr)
        return;
    impl_->hasFile = true;
    impl_->fileName = fileName;
    // A file that cannot be created now is not reported: every flush tries to append again.
    impl_->file = plat::File::Open(impl_->fileName.CStr(), "w");
    if (impl_->file)
    {
        WriteHeader(*impl_->file, colours, colours != nullptr ? colourCount : 0, styles,
                    styles != nullptr ? styleCount : 0);
        impl_->CheckWritten();
    }
}

LogMgr::~LogMgr()
{
    Flush();
    if (impl_->hasFile)
    {
        if (plat::File* file = impl_->OpenFile())
        {
            file->WriteText(kFooter);
            impl_->CheckWritten();
        }
        impl_->file.reset();
    }
    impl_->FreeRing();
    delete impl_;
}

void LogMgr::Write(const QF::LogEntry& entry)
{
    Impl& m = *impl_;
    const int channel = entry.GetChannel();
    // The level compares as unsigned, so a negative level is never filtered out.
    const unsigned threshold =
        channel >= 0 && unsigned(channel) < m.thresholds.size() ? m.thresholds[unsigned(channel)] : 0;
    if (unsigned(entry.GetLevel()) < threshold)
        return;

    const std::uint16_t number = m.counter++;
    if (m.capacity != 0)
    {
        m.ring[m.next].number = number;
        m.ring[m.next].entry = entry;
        m.next = (m.next + 1) % m.capacity;
    }
    if (m.flushInterval != 0)
    {
        ++m.pending;
        if (m.pending >= m.flushInterval)
            Flush();
    }
}

void LogMgr::Flush()
{
    Impl& m = *impl_;
    if (!m.hasFile || m.capacity == 0)
    {
        // Nothing can ever reach a file from here; the entries stay in the ring.
        m.pending = 0;
        return;
    }
    plat::File* file = m.OpenFile();
    if (file == nullptr)
    {
        m.pending = 0;
        return;
    }
    m.pending = std::min(m.pending, m.capacity);
    while (m.pending > 0)
    {
        const Impl::Record& record = m.ring[(m.next + m.capacity - m.pending) % m.capacity];
        file->Printf(
            "<tr><td class=\"id\"><pre>[%05hu]</pre></td><td class=\"%u_%u\"><pre>%s</pre></td></tr>\n",
            record.number, unsigned(record.entry.GetChannel()), unsigned(record.entry.GetLevel()),
            EscapeMarkup(record.entry.GetCStr()).c_str());
        --m.pending;
    }
    m.CheckWritten();
}

void LogMgr::SetHistorySize(unsigned n)
{
    Impl& m = *impl_;
    if (n < m.flushInterval)
    {
        // As in SetFlushInterval: what already reaches the new interval is written now.
        const unsigned interval = std::min(n, m.capacity);
        if (m.pending > 0 && m.pending >= interval)
            Flush();
        m.flushInterval = interval;
    }
    if (n == m.capacity)
        return;
    if (n == 0)
    {
        m.FreeRing();
        return;
    }
    auto* ring = new (std::nothrow) Impl::Record[n];
    if (ring == nullptr)
    {
        Flush();
        m.FreeRing();
        m.pending = 0;
        m.flushInterval = 0;
        return;
    }
    // The newest records move over in order, the newest into the last slot.
    const unsigned kept = std::min(n, m.capacity);
    for (unsigned i = 0; i < kept; ++i)
        ring[n - kept + i] = m.ring[(m.next + m.capacity - kept + i) % m.capacity];
    m.FreeRing();
    m.ring = ring;
    m.capacity = n;
    m.next = 0;
}

void LogMgr::SetFlushInterval(unsigned n)
{
    Impl& m = *impl_;
    n = std::min(n, m.capacity);
    // Pending entries that already reach the new interval are written now: left waiting, the
    // next entry would push the oldest of them out of the ring before it reached the file.
    if (m.pending > 0 && m.pending >= n)
        Flush();
    m.flushInterval = n;
}

void LogMgr::ForEachRecentEntry(RecentEntryCallback callback, void* user) const
{
    const Impl& m = *impl_;
    for (unsigned i = 0; i < m.capacity; ++i)
    {
        const Impl::Record& record = m.ring[(m.next + m.capacity - 1 - i) % m.capacity];
        if (!callback(record.number, record.entry, user))
            return;
    }
}

unsigned LogMgr::GetHistorySize() const
{
    return impl_->capacity;
}
unsigned LogMgr::GetFlushInterval() const
{
    return impl_->flushInterval;
}
