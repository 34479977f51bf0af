/*
 * Checks plat::File against real files in a temporary directory: text and binary reading, open
 * modes, whole-file reads, and atomic writes together with the temporaries they can leave behind.
 * Many calls pass a path with backslashes or in another letter case, while Put, Get and the
 * std::filesystem calls use the spelling on disk, so those tests also fail when a path isn't
 * resolved. Names here are mostly relative and rely on the working directory being the one Put
 * fills. The atomic write tests compare whole folder listings, because a forgotten temporary shows
 * up only there.
 */
#include "Platform/System/File.h"
#include "Platform/System/Path.h"
#include "Support/TempDir.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{

using FileTest = test::TempDirTest;
using FileDeathTest = test::TempDirTest;
namespace fs = std::filesystem;

// Returns bare names rather than paths, in a set because directory_iterator gives no fixed order.
// Names with a leading dot are included, which is how the tests notice leftover temporaries; "."
// and ".." are skipped by the iterator itself.
std::set<std::string> Names(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

TEST_F(FileTest, TextReadsDropTheCarriageReturnBeforeNewline)
{
    // Of the 17 bytes only the three '\r' directly before a '\n' go, leaving 14. The one before
    // "c", the first of "\r\r\n" and the one at the very end are kept.
    const std::string raw = "a\r\nbb\r\n\rc\r\r\nlast\r";
    Put("crlf.txt", raw);
    const std::string text = "a\nbb\n\rc\r\nlast\r";

    std::string all;
    ASSERT_TRUE(plat::File::ReadAll("CRLF.TXT", all, true));
    EXPECT_EQ(all, text);
    ASSERT_TRUE(plat::File::ReadAll("crlf.txt", all, false));
    EXPECT_EQ(all, raw);

    // Every buffer size, so a "\r\n" pair falls across two reads somewhere.
    for (std::size_t chunk = 1; chunk <= raw.size() + 1; ++chunk)
    {
        // With a chunk of 1 the '\r' and its '\n' can never arrive in the same read, so the '\r'
        // can't be judged until the following byte is known. Read must also not return 0 while
        // data remains, since the loop takes 0 for the end.
        auto f = plat::File::Open("crlf.txt", "rt");
        ASSERT_TRUE(f);
        std::string got;
        char buf[64];
        std::size_t n;
        while ((n = f->Read(buf, chunk)) > 0)
            got.append(buf, n);
        EXPECT_EQ(got, text) << "chunk " << chunk;
        EXPECT_TRUE(f->AtEnd());
    }

    // A mode without "t" or "b" translates line breaks just as "rt" does; only "b" further down
    // gives the raw bytes.
    auto f = plat::File::Open("crlf.txt", "r");
    ASSERT_TRUE(f);
    std::string chars;
    for (int c; (c = f->GetChar()) >= 0;)
        chars += static_cast<char>(c);
    EXPECT_EQ(chars, text);

    auto b = plat::File::Open("crlf.txt", "rb");
    ASSERT_TRUE(b);
    char buf[64];
    EXPECT_EQ(b->Read(buf, sizeof(buf)), raw.size());
}

TEST_F(FileTest, ReadLineBehavesLikeFgets)
{
    Put("lines.txt", "first\r\nsecond line\nend");
    auto f = plat::File::Open("lines.txt", "r");
    ASSERT_TRUE(f);
    // Eight bytes hold seven characters and the terminator. "first\n" fits once its '\r' is
    // dropped, while "second line\n" is cut after "second " and the next call goes on with
    // "line\n" instead of skipping to a new line.
    char buf[8];
    ASSERT_TRUE(f->ReadLine(buf, sizeof(buf)));
    EXPECT_STREQ(buf, "first\n");
    ASSERT_TRUE(f->ReadLine(buf, sizeof(buf)));
    EXPECT_STREQ(buf, "second ") << "at most size - 1 characters";
    ASSERT_TRUE(f->ReadLine(buf, sizeof(buf)));
    EXPECT_STREQ(buf, "line\n");
    ASSERT_TRUE(f->ReadLine(buf, sizeof(buf)));
    // A last line without a line break still counts as a line; only the call after it reports the
    // end.
    EXPECT_STREQ(buf, "end");
    EXPECT_FALSE(f->ReadLine(buf, sizeof(buf)));
    EXPECT_FALSE(f->ReadLine(buf, 0));
}

TEST_F(FileTest, ModesCreateAppendAndRefuse)
{
    {
        // Each block ends the life of its handle before the next step looks at the file, so the
        // comparisons don't depend on when written bytes are flushed.
        auto w = plat::File::Open("out.txt", "w");
        ASSERT_TRUE(w);
        EXPECT_TRUE(w->Printf("%d-%s\n", 7, "x"));
        EXPECT_EQ(w->Write("ab", 2), 2u);
    }
    {
        auto a = plat::File::Open("OUT.txt", "a");
        ASSERT_TRUE(a);
        EXPECT_TRUE(a->WriteText("c"));
    }
    EXPECT_EQ(Get("out.txt"), "7-x\nabc");
    {
        auto rw = plat::File::Open("out.txt", "r+b");
        ASSERT_TRUE(rw);
        // "7-x\n" takes four bytes, so offset 4 is the 'a'. Writing there overwrites it and the
        // length stays 7, which the seek to the end confirms.
        ASSERT_TRUE(rw->Seek(4, SEEK_SET));
        EXPECT_EQ(rw->Tell(), 4);
        EXPECT_EQ(rw->Write("Z", 1), 1u);
        ASSERT_TRUE(rw->Seek(0, SEEK_END));
        EXPECT_EQ(rw->Tell(), 7);
    }
    EXPECT_EQ(Get("out.txt"), "7-x\nZbc");

    EXPECT_FALSE(plat::File::Open("missing.txt", "r"));
    EXPECT_FALSE(plat::File::Open("NoFolder\\new.txt", "w")) << "the folder is not created";
    EXPECT_FALSE(std::filesystem::exists("NoFolder"));
    std::filesystem::create_directory("Folder");
    EXPECT_FALSE(plat::File::Open("folder", "r")) << "a folder is not a file";
    // out.txt exists by now, so these can fail only because of the mode string. Unknown letters
    // are refused even after a valid start, as in "r+q".
    for (const char* bad : {"", "x", "rw", "r+q"})
        EXPECT_FALSE(plat::File::Open("out.txt", bad)) << bad;
}

TEST_F(FileTest, AtomicWriteReplacesWholeAndLeavesNoTemporary)
{
    Put("Config/Default.ini", "old");
    // Replacing puts a different file under the old name, so the restrictive mode has to be
    // carried over; otherwise a private file could become readable by others.
    std::filesystem::permissions("Config/Default.ini", std::filesystem::perms(0600));
    ASSERT_TRUE(plat::File::WriteAllAtomic("config\\default.ini", "new contents"));
    EXPECT_EQ(Get("Config/Default.ini"), "new contents");
    EXPECT_EQ(std::filesystem::status("Config/Default.ini").permissions(), std::filesystem::perms(0600));
    // Empty contents are a valid write and still create the file.
    ASSERT_TRUE(plat::File::WriteAllAtomic("config\\Fresh.ini", ""));
    EXPECT_TRUE(std::filesystem::exists("Config/Fresh.ini"));

    std::size_t entries = 0;
    for (auto& e : std::filesystem::directory_iterator("Config"))
    {
        (void)e;
        ++entries;
    }
    // Default.ini and Fresh.ini. A third entry would be a temporary left behind by one of the two
    // writes.
    EXPECT_EQ(entries, 2u);

    EXPECT_FALSE(plat::File::WriteAllAtomic("Missing\\x.ini", "x"));
    EXPECT_FALSE(plat::File::WriteAllAtomic("Config", "x")) << "a folder is never replaced";
    EXPECT_TRUE(std::filesystem::is_directory("Config"));

    std::string out = "untouched";
    EXPECT_FALSE(plat::File::ReadAll("Missing\\x.ini", out, true));
}

TEST_F(FileTest, ReadAllReadsEveryByteWhateverSizeTheFileTells)
{
    // Sizes around the reading chunk, and files whose size is no guide: one that tells none
    // (a /proc file) and a pipe.
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{16383}, std::size_t{16384},
                                   std::size_t{16385}, std::size_t{100000}})
    {
        std::string bytes(size, '\0');
        // The product alone repeats every 256 bytes; adding i / 256 shifts each block by one. Byte
        // 0 is 0 and byte 16384 is 64, so a chunk read twice, dropped or put in the wrong place
        // changes the result.
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>(i * 131 + i / 256);
        Put("sized.bin", bytes);
        // ReadAll has to replace what the string held, even when the file is empty.
        std::string all = "stale";
        ASSERT_TRUE(plat::File::ReadAll("sized.bin", all, false)) << size;
        EXPECT_EQ(all, bytes) << size;
    }

    std::string status;
    ASSERT_TRUE(plat::File::ReadAll("/proc/self/status", status, false));
    EXPECT_NE(status.find("Pid:"), std::string::npos) << status;

    ASSERT_EQ(::mkfifo("pipe", 0600), 0);
    const std::string sent(40000, 'p');
    // Opening a pipe for reading waits until somebody opens it for writing, and the other way
    // round, so the writer needs a thread of its own. The 40000 bytes exceed two chunks of 16384.
    std::thread writer(
        [&]
        {
            std::FILE* f = std::fopen("pipe", "wb");
            if (f != nullptr)
            {
                std::fwrite(sent.data(), 1, sent.size(), f);
                std::fclose(f);
            }
        });
    std::string piped;
    // EXPECT rather than ASSERT: an early return would destroy a thread that is still joinable,
    // and that terminates the whole program.
    EXPECT_TRUE(plat::File::ReadAll("pipe", piped, false));
    writer.join();
    EXPECT_EQ(piped, sent);
}

TEST_F(FileTest, AtomicWriteGoesThroughLinksToTheFileTheyName)
{
    fs::create_directories("real/deep");
    fs::create_directory("Config");
    Put("real/Default.ini", "old");
    Put("real/deep/chained.ini", "old");
    // A relative link target counts from the folder holding the link, not from the working
    // directory, hence the "../real". Chain.ini takes two hops, a relative one to real/hop.ini and
    // an absolute one from there.
    fs::create_symlink("../real/Default.ini", "Config/Default.ini");
    fs::create_symlink(fs::absolute("real/deep/chained.ini"), "real/hop.ini");
    fs::create_symlink("../real/hop.ini", "Config/Chain.ini");
    // The target does not exist yet; a write through this link creates it in real.
    fs::create_symlink("../real/later.ini", "Config/Dangling.ini");
    fs::create_symlink("Loop.ini", "Config/Loop.ini");

    struct Case
    {
        const char* path;   // written
        const char* target; // where the bytes land
    } cases[] = {
        {"config\\default.ini", "real/Default.ini"},
        {"Config\\Chain.ini", "real/deep/chained.ini"},
        {"Config\\Dangling.ini", "real/later.ini"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        std::string why;
        ASSERT_TRUE(plat::File::WriteAllAtomic(c.path, "new", &why)) << why;
        EXPECT_EQ(Get(c.target), "new");
        // is_symlink examines the entry itself without following it, so this fails if the write
        // replaced the link by a plain file. ResolvePath supplies the spelling on disk.
        EXPECT_TRUE(fs::is_symlink(plat::ResolvePath(c.path))) << "the link stays a link";
    }
    // Full listings show both that later.ini was created and that no temporary remains beside a
    // target.
    EXPECT_EQ(Names("real"), (std::set<std::string>{"Default.ini", "deep", "hop.ini", "later.ini"}));
    EXPECT_EQ(Names("real/deep"), (std::set<std::string>{"chained.ini"}));

    std::string why;
    EXPECT_FALSE(plat::File::WriteAllAtomic("Config\\Loop.ini", "x", &why));
    EXPECT_FALSE(why.empty());
    // Still just the four links; the refused write to the loop added nothing.
    EXPECT_EQ(Names("Config").size(), 4u);
}

// Putting a new file over an old name needs write permission on the folder, not on the file. The
// file's mode therefore has to be checked explicitly, or a protected file would be replaced.
TEST_F(FileTest, AtomicWriteRefusesReadOnlyFiles)
{
    // Even root, who could write it, must not: no write bit is the read-only attribute.
    for (fs::perms mode : {fs::perms::owner_read, fs::perms::owner_read | fs::perms::group_read |
                                                      fs::perms::others_read | fs::perms::owner_exec})
    {
        Put("Default.ini", "kept");
        // The modes are 0400 and 0544. The execute bit in the second must not be taken for
        // permission to write.
        fs::permissions("Default.ini", mode);
        std::string why;
        EXPECT_FALSE(plat::File::WriteAllAtomic("Default.ini", "lost", &why));
        EXPECT_EQ(why, "the file is read-only");
        EXPECT_EQ(Get("Default.ini"), "kept");
        EXPECT_EQ(fs::status("Default.ini").permissions(), mode);
        EXPECT_EQ(Names("."), (std::set<std::string>{"Default.ini"})) << "no temporary is left";
        fs::permissions("Default.ini", fs::perms::owner_all);
        fs::remove("Default.ini");
    }
    // Through a link, it is the target's protection that counts.
    Put("target.ini", "kept");
    fs::permissions("target.ini", fs::perms::owner_read);
    fs::create_symlink("target.ini", "link.ini");
    EXPECT_FALSE(plat::File::WriteAllAtomic("link.ini", "lost"));
    EXPECT_EQ(Get("target.ini"), "kept");
}

// A temporary is recognised by a dot, the exact file name, another dot and six letters or digits.
// Each foreign name misses that in one way, for instance five or seven characters at the end, a
// dash among them, or another letter case. The folder, the link and the locked file do fit the
// pattern and must survive because of what they are.
TEST_F(FileTest, StaleTemporariesOfTheFileAreRemovedAndNothingElse)
{
    fs::create_directories("Config/.Default.ini.Folder");
    const char* stale[] = {"Config/.Default.ini.AbC123", "Config/.Default.ini.zzzzzz"};
    const char* foreign[] = {
        "Config/Default.ini",          "Config/.Default.ini.abc12",   "Config/.Default.ini.abc1234",
        "Config/.Default.ini.ab-123",  "Config/Default.ini.abc123",   "Config/.default.ini.abc123",
        "Config/.Other.ini.abc123",    "Config/..Default.ini.abc123", "Config/.Default.iniXabc123",
        "Config/.Default.ini.abc123~",
    };
    for (const char* name : stale)
        Put(name, "half a profile");
    for (const char* name : foreign)
        Put(name, "someone else's");
    fs::create_symlink("Default.ini", "Config/.Default.ini.Linked");
    // A temporary whose writer is still at work: it holds the lock.
    Put("Config/.Default.ini.Live00", "being written");
    // An flock lock belongs to the opened file, not to the process. That lets this descriptor
    // stand for another writer, since a lock attempted through a separate open conflicts with it
    // even within one process.
    const int live = ::open("Config/.Default.ini.Live00", O_RDONLY);
    ASSERT_GE(live, 0);
    ASSERT_EQ(::flock(live, LOCK_EX), 0);

    EXPECT_EQ(plat::File::RemoveStaleTemporaries("config\\Default.ini"), 2u);
    std::set<std::string> left;
    for (const char* name : foreign)
        left.insert(fs::path(name).filename().string());
    left.insert({".Default.ini.Folder", ".Default.ini.Linked", ".Default.ini.Live00"});
    EXPECT_EQ(Names("Config"), left);

    ::close(live);
    EXPECT_EQ(plat::File::RemoveStaleTemporaries("config\\Default.ini"), 1u) << "its writer is gone now";
    EXPECT_EQ(plat::File::RemoveStaleTemporaries("Missing\\Default.ini"), 0u);

    // Beside a link's target, where the writes of the link put them.
    fs::create_directory("real");
    // Target.ini itself doesn't exist, so the sweep has to work out the folder from the link
    // alone.
    Put("real/.Target.ini.a1b2c3", "half");
    fs::create_symlink("../real/Target.ini", "Config/Linked.ini");
    EXPECT_EQ(plat::File::RemoveStaleTemporaries("Config\\Linked.ini"), 1u);
    EXPECT_TRUE(fs::is_empty("real"));
}

// EXPECT_EXIT runs its statement in a child process, so the hook is installed and the kill happens
// only there, while the files on disk stay for the parent to inspect. SIGKILL can't be caught, so
// no clean-up code runs in the child. GoogleTest runs suites named *DeathTest ahead of the others.
TEST_F(FileDeathTest, KillDuringAnAtomicWriteLeavesTheOldFileAndATemporaryTheSweepRemoves)
{
    Put("Config/Default.ini", "old");
    EXPECT_EXIT(
        {
            plat::File::SetBeforeReplaceHook([](const std::string&) { std::raise(SIGKILL); });
            plat::File::WriteAllAtomic("Config\\Default.ini", "new");
        },
        ::testing::KilledBySignal(SIGKILL), "");
    EXPECT_EQ(Get("Config/Default.ini"), "old");
    const std::set<std::string> names = Names("Config");
    ASSERT_EQ(names.size(), 2u);
    // '.' sorts before 'D', so the temporary is the first name in the set.
    const std::string temp = *names.begin();
    EXPECT_EQ(temp.rfind(".Default.ini.", 0), 0u) << temp;
    EXPECT_EQ(Get("Config/" + temp), "new") << "complete, but never put in place";

    // The system dropped the child's locks when it died, so nothing protects the temporary any
    // longer.
    EXPECT_EQ(plat::File::RemoveStaleTemporaries("Config\\Default.ini"), 1u);
    EXPECT_EQ(Names("Config"), (std::set<std::string>{"Default.ini"}));
}

} // namespace
