/*
 * Checks the pool-backed string, the stream buffer that appends to it and the log entry built on
 * such a stream. Besides the text, the tests compare the memory manager's block count, which shows
 * that buffers are sized anew and old ones given back.
 */
#include "Foundation/String.h"
#include "Foundation/LogEntry.h"
#include "Foundation/Memory.h"
#include "Foundation/MemoryMgr.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace
{

// Holds a reference to the memory manager for one test. Declare it before any string: locals are
// destroyed in reverse order, so the strings give back their blocks while the manager is still
// there.
struct PoolScope
{
    PoolScope() { mgr = MemoryMgr::AddRef(64u * 1024u); }
    ~PoolScope() { MemoryMgr::Release(); }
    MemoryMgr* mgr;
};

// Copies by length instead of stopping at the first null character, so zeros inside the text would
// show up in a comparison.
std::string Text(const QF::String& s)
{
    return std::string(s.CStr(), s.GetLength());
}

// Reaches the buffer's protected overrides.
struct ProbeBuf : QF::StringStreamBuf
{
    using QF::StringStreamBuf::overflow;
    using QF::StringStreamBuf::xsputn;
};

} // namespace

TEST(String, EmptyOwnsNoMemoryAndFormatsAsEmptyText)
{
    PoolScope pool;
    QF::String s("abc");
    EXPECT_EQ(pool.mgr->GetStats().usedBlocks, 1u);
    EXPECT_EQ(pool.mgr->GetStats().usedBytes, 11u); // exactly 4 bytes asked, the smallest block

    struct Step
    {
        const char* what;
        void (*apply)(QF::String&);
    };
    const Step empties[] = {
        {"assign \"\"", [](QF::String& x) { x = ""; }},
        {"assign null", [](QF::String& x) { x = static_cast<const char*>(nullptr); }},
        {"assign empty string", [](QF::String& x) { x = QF::String(); }},
        {"resize 0", [](QF::String& x) { x.Resize(0); }},
        {"clear", [](QF::String& x) { x.Clear(); }},
    };
    for (const Step& step : empties)
    {
        // Refills the string so that the step starts with a block to give back; otherwise the
        // count of 0 would prove nothing after the first round.
        s = "abc";
        step.apply(s);
        EXPECT_EQ(s.GetData(), nullptr) << step.what;
        EXPECT_EQ(s.GetLength(), 0u) << step.what;
        EXPECT_EQ(pool.mgr->GetStats().usedBlocks, 0u) << step.what;
        // GetData is null for an empty string, but CStr must still point to a terminated text,
        // because it is passed to %s.
        ASSERT_NE(s.CStr(), nullptr) << step.what;
        char line[32];
        std::snprintf(line, sizeof line, "[%s]", s.CStr());
        EXPECT_STREQ(line, "[]") << step.what;
    }
}

TEST(String, ChangesAllocateExactlyAndKeepTheText)
{
    PoolScope pool;
    QF::String s("hello");
    QF::String copy(s);
    EXPECT_NE(copy.GetData(), s.GetData());
    EXPECT_EQ(Text(copy), "hello");

    s.Append(" world", 6);
    EXPECT_EQ(Text(s), "hello world");
    EXPECT_EQ(s.GetData()[11], '\0');
    s.Append("ignored", 0);
    EXPECT_EQ(s.GetLength(), 11u);

    // Text that points into the string itself survives the re-allocation.
    s.Append(s.GetData(), 5);
    EXPECT_EQ(Text(s), "hello worldhello");
    // Offset 6 skips "hello ", so the string is cut down to a piece of its own old text.
    s.Assign(s.GetData() + 6, 5);
    EXPECT_EQ(Text(s), "world");
    const QF::String& same = s;
    s = same;
    EXPECT_EQ(Text(s), "world");

    s.Resize(3);
    EXPECT_EQ(Text(s), "wor");
    EXPECT_EQ(s.GetData()[3], '\0');

    QF::String moved(std::move(copy));
    EXPECT_EQ(Text(moved), "hello");
    // A moved-from string is plainly empty and can be assigned to again, as the next step does.
    EXPECT_EQ(copy.GetData(), nullptr);
    EXPECT_EQ(copy.GetLength(), 0u);
    copy = QF::String("xyz");
    EXPECT_EQ(Text(copy), "xyz");
    copy = std::move(moved);
    EXPECT_EQ(Text(copy), "hello");
    EXPECT_EQ(moved.GetData(), nullptr);

    // Only the two live strings hold memory.
    EXPECT_EQ(pool.mgr->GetStats().usedBlocks, 2u);
}

TEST(String, GrowingZeroFillsTheNewCharacters)
{
    PoolScope pool;
    // Leave garbage where the grown string's block will come from.
    void* dirty = QF::MemAlloc(200);
    std::memset(dirty, 'X', 200);
    QF::MemFree(dirty);

    QF::String s("ab");
    s.Resize(40);
    ASSERT_EQ(s.GetLength(), 40u);
    EXPECT_EQ(s.GetData()[0], 'a');
    EXPECT_EQ(s.GetData()[1], 'b');
    // Runs up to index 40 to include the terminator, one past the 40 characters.
    for (unsigned i = 2; i <= 40; ++i)
        ASSERT_EQ(s.GetData()[i], '\0') << i;
}

TEST(StringStreamBuf, AppendsEveryWriteAndRefusesEndOfFile)
{
    PoolScope pool;
    ProbeBuf buf;
    EXPECT_EQ(buf.xsputn("abc", 3), 3);
    EXPECT_EQ(buf.overflow('d'), 'd');
    EXPECT_EQ(buf.xsputn("zzz", 0), 0);
    // End of file is handed back and appends nothing, so the text stays at four characters.
    EXPECT_EQ(buf.overflow(ProbeBuf::traits_type::eof()), ProbeBuf::traits_type::eof());
    EXPECT_EQ(Text(buf.GetString()), "abcd");
    // The character must come back as its unsigned value, 233; as a signed char it would be -23.
    EXPECT_EQ(buf.overflow(static_cast<unsigned char>('\xe9')), 0xe9); // not mistaken for end of file
    EXPECT_EQ(buf.GetString().GetLength(), 5u);
}

TEST(LogEntry, StreamsTextAndNumbersAndCarriesChannelAndLevel)
{
    PoolScope pool;
    QF::LogEntry entry(QF::kLogGraphics, QF::kLogError);
    entry << "abc" << 42;
    EXPECT_EQ(Text(entry.GetText()), "abc42");
    EXPECT_EQ(entry.GetText().GetLength(), 5u);
    EXPECT_EQ(entry.GetChannel(), QF::kLogGraphics);
    EXPECT_EQ(entry.GetLevel(), QF::kLogError);
    // Streaming the number replaced the block that held "abc", so the entry still owns just one.
    EXPECT_EQ(pool.mgr->GetStats().usedBlocks, 1u);

    QF::LogEntry more(QF::kLogObject, QF::kLogInfo);
    // 3000000000 is above the largest signed 32-bit value, 2147483647, so it would print as
    // negative if treated as signed.
    more << 1.5f << ' ' << -7 << " " << 3000000000u << '\n';
    EXPECT_EQ(Text(more.GetText()), "1.5 -7 3000000000\n");

    QF::LogEntry copy(entry);
    EXPECT_EQ(Text(copy.GetText()), "abc42");
    EXPECT_EQ(copy.GetChannel(), QF::kLogGraphics);
    copy << "!"; // the copy streams into its own buffer
    EXPECT_EQ(Text(copy.GetText()), "abc42!");
    EXPECT_EQ(Text(entry.GetText()), "abc42");
    // Assignment replaces text, channel and level together; nothing of "abc42!" remains.
    copy = more;
    EXPECT_EQ(Text(copy.GetText()), "1.5 -7 3000000000\n");
    EXPECT_EQ(copy.GetChannel(), QF::kLogObject);
    EXPECT_EQ(copy.GetLevel(), QF::kLogInfo);

    QF::LogEntry empty(QF::kLogConsole, QF::kLogCommand);
    EXPECT_STREQ(empty.GetCStr(), "");
}

TEST(LogEntry, ChannelsOutsideTheTablesBecomeTheConsoleChannel)
{
    // The bounds are tested from both sides: 0 and 10 are kept, while -1 and 11 already fall back.
    for (int channel : {-1, 11, 12, 1000})
        EXPECT_EQ(QF::LogEntry(channel, QF::kLogInfo).GetChannel(), QF::kLogConsole) << channel;
    for (int channel : {0, 5, 10})
        EXPECT_EQ(QF::LogEntry(channel, QF::kLogInfo).GetChannel(), channel);
}
