/*
 * Checks an HTML log that also keeps a ring of recent entries: the exact text of the file, the
 * numbering, the walk through the ring, resizing, and the interval at which rows go to the file.
 * Tests write entries and read them back from the file with Rows or from the ring with Recent. The
 * ring has no slots until SetHistorySize, and the flush interval cannot exceed its size, so the
 * size is set first. Destroying the log writes the pending rows and the footer, so tests of the
 * finished file do that before reading.
 */
#include "Foundation/LogMgr.h"
#include "Foundation/Log.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{

namespace fs = std::filesystem;

class LogMgrTest : public ::testing::Test
{
protected:
    void SetUp() override { path_ = (dir_ / "VQ.html").string(); }

    // Opens the file anew at each call, so a test sees what has reached it so far, even while the
    // log is still alive. Binary mode keeps the line breaks as written.
    std::string ReadLog() const
    {
        std::ifstream in(path_, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The rows of the log, one per line that opens with "<tr>" (texts may hold line breaks).
    std::vector<std::string> Rows() const
    {
        const std::string text = ReadLog();
        std::vector<std::string> rows;
        // The 6 takes in the closing row tag and its line break. A row tag inside an entry's text
        // does not start a row here, because the log writes its angle bracket as an entity.
        for (std::size_t at = text.find("<tr>"); at != std::string::npos; at = text.find("<tr>", at + 1))
            rows.push_back(text.substr(at, text.find("</tr>\n", at) + 6 - at));
        return rows;
    }

    // The caller owns the log and ends it with delete, which lets a test choose the moment when
    // the file is finished. The counts stand for 11 channels and 6 levels.
    LogMgr* Make(const char* name)
    {
        return new LogMgr(name, LogMgr::kDefaultColours, 11, LogMgr::kDefaultStyles, 6);
    }

    // Hands the entry straight to the given log, unlike QF::LogLine, which names no log.
    static void Write(LogMgr& log, int channel, int level, const std::string& text)
    {
        QF::LogEntry entry(channel, level);
        entry << text;
        log.Write(entry);
    }

    // Members are initialised in the order of declaration, so folder_ must stand before dir_,
    // which asks it for its path.
    test::TempDir folder_{"logmgr"};
    fs::path dir_ = folder_.Path();
    std::string path_;
};

// Collects number and text of the ring's entries, newest first, unwritten slots included. A ring
// without slots gives an empty list.
std::vector<std::pair<unsigned, std::string>> Recent(const LogMgr& log, unsigned limit = 1000)
{
    // The callback captures nothing, so the results and the limit reach it together through the
    // user pointer.
    struct Walk
    {
        std::vector<std::pair<unsigned, std::string>> seen;
        unsigned limit;
    } walk{{}, limit};
    log.ForEachRecentEntry(
        [](std::uint16_t number, const QF::LogEntry& entry, void* user)
        {
            auto& w = *static_cast<Walk*>(user);
            w.seen.emplace_back(number, entry.GetCStr());
            // The entry is stored before this test, so a limit of 9 yields nine entries; returning
            // false ends the walk.
            return w.seen.size() < w.limit;
        },
        &walk);
    return walk.seen;
}

} // namespace

TEST_F(LogMgrTest, FileHoldsHeaderRowsAndFooter)
{
    LogMgr* log = Make(path_.c_str());
    log->SetHistorySize(50);
    // Until an interval is set, entries go to the ring but no rows go to the file. With 1, each
    // entry is written at once.
    log->SetFlushInterval(1);
    Write(*log, QF::kLogApplication, QF::kLogInfo, "Initialized DisplayMgr");
    Write(*log, QF::kLogConsole, QF::kLogCommand, "<b>raw</b> & \"kept\" &lt;");
    Write(*log, QF::kLogObject, QF::kLogWarning, "a\nb");
    // Rows reach the file as they are written.
    EXPECT_EQ(Rows().size(), 3u);
    // The footer comes with the destructor, so the full text is read only after this.
    delete log;

    const std::string text = ReadLog();
    const std::string head =
        "<html>\n<body>\n<head>\n<title>LOG</title>\n<style type=\"text/css\">\n"
        "body { background-color: rgb(255,255,255); }\n"
        "pre { margin: 0px 0px 0px 0px; }\n"
        "\n"
        ".id\n{\nvertical-align: top;\ntext-align: left;\ncolor: rgb(200,200,200);\n"
        "font-size: 10;\nbackground-color: rgb(255,255,255);\nfont-family: courier;\n"
        "font-style: normal;\nfont-weight: normal;\n}\n"
        "\n"
        ".0_0\n{\npadding-left: 5px;\npadding-right: 5px;\nvertical-align: top;\n"
        "text-align: left;\nfont-family: courier;\nbackground-color: rgb(224,224,224);\n"
        "color: rgb(128,0,0);\nfont-size: 18px;\nfont-weight: 700;\nfont-style: italic;\n}\n"
        "\n"
        ".0_1\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    const std::string objectBlock =
        "\n.7_3\n{\npadding-left: 5px;\npadding-right: 5px;\nvertical-align: top;\n"
        "text-align: left;\nfont-family: courier;\nbackground-color: rgb(208,208,208);\n"
        "color: rgb(160,128,0);\nfont-size: 12px;\nfont-weight: 400;\n"
        "font-style: normal;\n}\n";
    EXPECT_NE(text.find(objectBlock), std::string::npos);
    // Joins the last style block, the end of the style sheet, the start of the table and row 0 in
    // one string, so nothing may slip in between them.
    const std::string lastBlock =
        "\n.10_5\n{\npadding-left: 5px;\npadding-right: 5px;\nvertical-align: top;\n"
        "text-align: left;\nfont-family: courier;\nbackground-color: rgb(224,224,255);\n"
        "color: rgb(0,0,0);\nfont-size: 10px;\nfont-weight: 400;\nfont-style: normal;\n}\n"
        "\n</style>\n</head>\n<body>\n"
        "<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\">\n"
        "<tr><td class=\"id\"><pre>[00000]</pre></td>";
    EXPECT_NE(text.find(lastBlock), std::string::npos);
    // The padding line opens the block of each channel and level but is not in the id block, so
    // the count is 11 times 6.
    std::size_t blocks = 0;
    for (std::size_t at = text.find("{\npadding-left"); at != std::string::npos;
         at = text.find("{\npadding-left", at + 1))
        ++blocks;
    EXPECT_EQ(blocks, 66u);

    const std::vector<std::string> rows = Rows();
    ASSERT_EQ(rows.size(), 3u);
    // The cell's class is the channel, an underscore and the level, the same name its style block
    // has: channel 0 and level 3 here.
    EXPECT_EQ(rows[0],
              "<tr><td class=\"id\"><pre>[00000]</pre></td><td class=\"0_3\"><pre>Initialized DisplayMgr"
              "</pre></td></tr>\n");
    // Markup in a text is shown, not obeyed; quotes stay.
    EXPECT_EQ(rows[1],
              "<tr><td class=\"id\"><pre>[00001]</pre></td><td class=\"10_4\"><pre>&lt;b&gt;raw&lt;/b&gt; "
              "&amp; \"kept\" &amp;lt;</pre></td></tr>\n");
    EXPECT_EQ(rows[2],
              "<tr><td class=\"id\"><pre>[00002]</pre></td><td class=\"7_2\"><pre>a\nb</pre></td></tr>\n");

    // The closing row tag at the front belongs to the last row; the footer proper starts with the
    // end of the table.
    const std::string footer = "</tr>\n</table>\n</pre>\n</body>\n</html>";
    ASSERT_GE(text.size(), footer.size());
    EXPECT_EQ(text.substr(text.size() - footer.size()), footer);
}

TEST_F(LogMgrTest, EveryChannelAndLevelHasItsStyleBlock)
{
    // A log that never got an entry still writes the whole style sheet, an empty table and the
    // footer.
    delete Make(path_.c_str());
    const std::string text = ReadLog();
    // Background and text colour per channel, size, weight and style per level, as the log's
    // readers have always seen them.
    const char* const colours[11][2] = {
        {"224,224,224", "128,0,0"},   {"224,224,224", "128,128,0"}, {"224,224,224", "128,0,128"},
        {"224,224,224", "0,128,128"}, {"224,224,224", "0,128,0"},   {"224,224,224", "0,0,128"},
        {"224,224,224", "160,0,0"},   {"208,208,208", "160,128,0"}, {"224,224,224", "0,0,160"},
        {"224,224,224", "128,160,0"}, {"224,224,255", "0,0,0"},
    };
    const char* const styles[6][3] = {
        {"18", "700", "italic"}, {"16", "700", "italic"}, {"14", "700", "normal"},
        {"12", "400", "normal"}, {"11", "400", "normal"}, {"10", "400", "normal"},
    };
    // Channels run in the outer loop and levels in the inner one, which fixes the order of the
    // blocks: 0_0 to 0_5, then 1_0, and so on to 10_5.
    std::string expected;
    for (int c = 0; c < 11; ++c)
    {
        for (int l = 0; l < 6; ++l)
        {
            expected +=
                "\n." + std::to_string(c) + "_" + std::to_string(l) +
                "\n{\npadding-left: 5px;\npadding-right: 5px;\nvertical-align: top;\ntext-align: left;\n"
                "font-family: courier;\nbackground-color: rgb(" +
                colours[c][0] + ");\ncolor: rgb(" + colours[c][1] + ");\nfont-size: " + styles[l][0] +
                "px;\nfont-weight: " + styles[l][1] + ";\nfont-style: " + styles[l][2] + ";\n}\n";
        }
    }
    const std::string start = "font-weight: normal;\n}\n"; // the end of the ".id" block
    const std::size_t at = text.find(start);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(text.substr(at + start.size(), expected.size()), expected);
    // Compares all that is left up to the end of the file, so any extra block or row would fail
    // here.
    EXPECT_EQ(text.substr(at + start.size() + expected.size()),
              "\n</style>\n</head>\n<body>\n<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\">\n"
              "</table>\n</pre>\n</body>\n</html>");
}

TEST_F(LogMgrTest, ANewLogReplacesTheOldFile)
{
    // Both runs use the same path, so the second log meets the file that the first one finished.
    for (int run = 0; run < 2; ++run)
    {
        LogMgr* log = Make(path_.c_str());
        log->SetHistorySize(50);
        log->SetFlushInterval(1);
        Write(*log, QF::kLogApplication, QF::kLogInfo, "run " + std::to_string(run));
        delete log;
    }
    const std::string text = ReadLog();
    // rfind gives the last match, so position 0 means that the opening tag occurs once, at the
    // very start. An appended second log would move it further back.
    EXPECT_EQ(text.rfind("<html>"), 0u);
    EXPECT_EQ(text.find("run 0"), std::string::npos);
    EXPECT_NE(text.find("run 1"), std::string::npos);
    EXPECT_EQ(Rows().size(), 1u);
}

TEST_F(LogMgrTest, EntryNumbersWrapAfterSixteenBits)
{
    LogMgr* log = Make(path_.c_str());
    log->SetHistorySize(1);
    // These entries take the numbers 0 to 65535, so the next one starts again at 0. One slot is
    // enough, as only the newest number is looked at.
    for (unsigned i = 0; i < 65536; ++i)
        Write(*log, QF::kLogApplication, QF::kLogInfo, "x");
    EXPECT_EQ(Recent(*log)[0].first, 65535u);
    // Set only now, so that the file gets the wrapped entry alone and not the 65536 before it.
    log->SetFlushInterval(1);
    Write(*log, QF::kLogApplication, QF::kLogInfo, "wrapped");
    EXPECT_EQ(Recent(*log)[0].first, 0u);
    delete log;
    const std::vector<std::string> rows = Rows();
    ASSERT_EQ(rows.size(), 1u); // with no interval nothing was pending
    EXPECT_EQ(rows[0].rfind("<tr><td class=\"id\"><pre>[00000]</pre></td>", 0), 0u);
}

TEST_F(LogMgrTest, RecentEntriesComeNewestFirst)
{
    LogMgr log(nullptr, LogMgr::kDefaultColours, 11, LogMgr::kDefaultStyles, 6);
    log.SetHistorySize(50);
    // Sixty entries in fifty slots: 0 to 9 are overwritten, and the walk runs from 59 down to 10.
    for (int i = 0; i < 60; ++i)
        Write(log, QF::kLogApplication, QF::kLogInfo, "entry " + std::to_string(i));
    const auto seen = Recent(log);
    ASSERT_EQ(seen.size(), 50u);
    for (unsigned i = 0; i < 50; ++i)
    {
        EXPECT_EQ(seen[i].first, 59 - i);
        EXPECT_EQ(seen[i].second, "entry " + std::to_string(59 - i));
    }
    // The walk stops as soon as the callback says so.
    EXPECT_EQ(Recent(log, 9).size(), 9u);
}

TEST_F(LogMgrTest, UnwrittenSlotsAreEmptyEntriesNumberedZero)
{
    LogMgr log(nullptr, LogMgr::kDefaultColours, 11, LogMgr::kDefaultStyles, 6);
    EXPECT_TRUE(Recent(log).empty()); // no ring before its size is set
    log.SetHistorySize(5);
    Write(log, QF::kLogApplication, QF::kLogInfo, "first");
    Write(log, QF::kLogApplication, QF::kLogInfo, "second");
    const auto seen = Recent(log);
    // The three unwritten slots come last because the walk goes back from the newest. They share
    // number 0 with the first real entry, so a number alone does not tell an empty slot.
    const std::vector<std::pair<unsigned, std::string>> expected = {
        {1, "second"}, {0, "first"}, {0, ""}, {0, ""}, {0, ""}};
    EXPECT_EQ(seen, expected);

    // The console formats them as it formats any entry.
    char line[64];
    // The cast brings the number back to the sixteen bits that the format's hu expects.
    std::snprintf(line, sizeof line, "[%05hu] %s", std::uint16_t(seen[4].first), seen[4].second.c_str());
    EXPECT_STREQ(line, "[00000] ");
}

TEST_F(LogMgrTest, ResizingKeepsTheNewestEntries)
{
    LogMgr log(nullptr, LogMgr::kDefaultColours, 11, LogMgr::kDefaultStyles, 6);
    log.SetHistorySize(5);
    for (int i = 0; i < 8; ++i)
        Write(log, QF::kLogApplication, QF::kLogInfo, std::to_string(i));
    // Five slots hold 3 to 7 at this point; shrinking to three drops 3 and 4.
    log.SetHistorySize(3);
    using Seen = std::vector<std::pair<unsigned, std::string>>;
    EXPECT_EQ(Recent(log), (Seen{{7, "7"}, {6, "6"}, {5, "5"}}));
    log.SetHistorySize(6);
    EXPECT_EQ(Recent(log), (Seen{{7, "7"}, {6, "6"}, {5, "5"}, {0, ""}, {0, ""}, {0, ""}}));
    // After growing, the next write must land in an empty slot behind 7 and not on a kept entry.
    Write(log, QF::kLogApplication, QF::kLogInfo, "8");
    EXPECT_EQ(Recent(log, 2), (Seen{{8, "8"}, {7, "7"}}));
    log.SetHistorySize(0);
    EXPECT_EQ(log.GetHistorySize(), 0u);
    EXPECT_TRUE(Recent(log).empty());
    Write(log, QF::kLogApplication, QF::kLogInfo, "9"); // numbered, kept nowhere
    log.SetHistorySize(1);
    // The number 9 was used up by the entry that found no slot, so this one gets 10.
    Write(log, QF::kLogApplication, QF::kLogInfo, "10");
    EXPECT_EQ(Recent(log), (Seen{{10, "10"}}));
}

TEST_F(LogMgrTest, FlushIntervalIsClampedAndBatchesRows)
{
    LogMgr* log = Make(path_.c_str());
    // Pending rows wait in the ring, so the interval is cut to the ring's size: 5 becomes 0
    // without a ring, and 100 becomes 50 below.
    log->SetFlushInterval(5);
    EXPECT_EQ(log->GetFlushInterval(), 0u); // no ring yet
    log->SetHistorySize(50);
    log->SetFlushInterval(100);
    EXPECT_EQ(log->GetFlushInterval(), 50u);

    // Three entries wait, and the fourth reaches the interval and writes all four.
    log->SetFlushInterval(4);
    for (int i = 0; i < 3; ++i)
        Write(*log, QF::kLogApplication, QF::kLogInfo, "batched");
    EXPECT_EQ(Rows().size(), 0u);
    Write(*log, QF::kLogApplication, QF::kLogInfo, "batched");
    EXPECT_EQ(Rows().size(), 4u);

    // Lowering the interval below what is pending writes it first, oldest first.
    Write(*log, QF::kLogApplication, QF::kLogInfo, "p1");
    Write(*log, QF::kLogApplication, QF::kLogInfo, "p2");
    Write(*log, QF::kLogApplication, QF::kLogInfo, "p3");
    // Three entries are pending, more than the new interval of 2, so all three go out at once: 4
    // plus 3 rows, with the numbers 4 to 6 at the end.
    log->SetFlushInterval(2);
    auto rows = Rows();
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_NE(rows[4].find("[00004]"), std::string::npos);
    EXPECT_NE(rows[6].find("p3"), std::string::npos);

    // Shrinking the ring below the interval lowers the interval; an entry that already reaches
    // it is written at once, before the next entry can push it out of the one-slot ring.
    Write(*log, QF::kLogApplication, QF::kLogInfo, "q1");
    log->SetHistorySize(1);
    EXPECT_EQ(log->GetFlushInterval(), 1u);
    // The seven rows from before and q1, written by the resize itself.
    EXPECT_EQ(Rows().size(), 8u);
    Write(*log, QF::kLogApplication, QF::kLogInfo, "q2");
    rows = Rows();
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_NE(rows[7].find("q1"), std::string::npos);
    EXPECT_NE(rows[8].find("q2"), std::string::npos);

    // Whatever is pending at the end is written before the footer.
    log->SetHistorySize(10);
    // The ring had to grow first, or the interval would have been cut to 1. A single pending entry
    // out of ten then stays out of the file until the delete.
    log->SetFlushInterval(10);
    Write(*log, QF::kLogApplication, QF::kLogInfo, "last");
    EXPECT_EQ(Rows().size(), 9u);
    delete log;
    rows = Rows();
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_NE(rows[9].find("last"), std::string::npos);
}

TEST_F(LogMgrTest, UnwritableFileLosesRowsButKeepsEntries)
{
    // The parent folder does not exist, so the file cannot be opened. The log is expected not to
    // create the folder and still to take entries into the ring.
    const std::string missing = (dir_ / "no such folder" / "VQ.html").string();
    LogMgr log(missing.c_str(), LogMgr::kDefaultColours, 11, LogMgr::kDefaultStyles, 6);
    log.SetHistorySize(50);
    log.SetFlushInterval(1);
    Write(log, QF::kLogApplication, QF::kLogInfo, "kept");
    EXPECT_EQ(Recent(log, 1)[0].second, "kept");
    EXPECT_FALSE(fs::exists(missing));
}

TEST_F(LogMgrTest, PostedLinesReachTheLogCore)
{
    // Sets up the shared log that QF::LogLine posts to without naming it; Release below gives this
    // reference back before the file is read.
    LogMgr* log = LogMgr::AddRef(path_.c_str(), LogMgr::kDefaultColours, 11u, LogMgr::kDefaultStyles, 6u);
    ASSERT_NE(log, nullptr);
    log->SetHistorySize(50);
    log->SetFlushInterval(1);
    QF::LogLine(QF::kLogConsole, QF::kLogCommand) << "Echo " << 3;
    // Channel 42 lies outside 0 to 10 and its row comes out under channel 10, the console's, with
    // the level unchanged, so the row's class still has a style block.
    QF::LogLine(42, QF::kLogInfo) << "odd channel";
    LogMgr::Release();
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NE(rows[0].find("<td class=\"10_4\"><pre>Echo 3</pre>"), std::string::npos);
    EXPECT_NE(rows[1].find("<td class=\"10_3\"><pre>odd channel</pre>"), std::string::npos);
}
