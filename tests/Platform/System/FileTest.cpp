#include "Platform/System/File.h"
#include "Support/TempDir.h"

#include <cstdio>
#include <filesystem>

namespace
{

using FileTest = test::TempDirTest;

TEST_F(FileTest, TextReadsDropTheCarriageReturnBeforeNewline)
{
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
    char buf[8];
    ASSERT_TRUE(f->ReadLine(buf, sizeof(buf)));
    EXPECT_STREQ(buf, "first\n");
    ASSERT_TRUE(f->ReadLine(buf, sizeof(buf)));
    EXPECT_STREQ(buf, "second ") << "at most size - 1 characters";
    ASSERT_TRUE(f->ReadLine(buf, sizeof(buf)));
    EXPECT_STREQ(buf, "line\n");
    ASSERT_TRUE(f->ReadLine(buf, sizeof(buf)));
    EXPECT_STREQ(buf, "end");
    EXPECT_FALSE(f->ReadLine(buf, sizeof(buf)));
    EXPECT_FALSE(f->ReadLine(buf, 0));
}

TEST_F(FileTest, ModesCreateAppendAndRefuse)
{
    {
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
    for (const char* bad : {"", "x", "rw", "r+q"})
        EXPECT_FALSE(plat::File::Open("out.txt", bad)) << bad;
}

TEST_F(FileTest, AtomicWriteReplacesWholeAndLeavesNoTemporary)
{
    Put("Config/Default.ini", "old");
    std::filesystem::permissions("Config/Default.ini", std::filesystem::perms(0600));
    ASSERT_TRUE(plat::File::WriteAllAtomic("config\\default.ini", "new contents"));
    EXPECT_EQ(Get("Config/Default.ini"), "new contents");
    EXPECT_EQ(std::filesystem::status("Config/Default.ini").permissions(), std::filesystem::perms(0600));
    ASSERT_TRUE(plat::File::WriteAllAtomic("config\\Fresh.ini", ""));
    EXPECT_TRUE(std::filesystem::exists("Config/Fresh.ini"));

    std::size_t entries = 0;
    for (auto& e : std::filesystem::directory_iterator("Config"))
    {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 2u);

    EXPECT_FALSE(plat::File::WriteAllAtomic("Missing\\x.ini", "x"));
    EXPECT_FALSE(plat::File::WriteAllAtomic("Config", "x")) << "a folder is never replaced";
    EXPECT_TRUE(std::filesystem::is_directory("Config"));

    std::string out = "untouched";
    EXPECT_FALSE(plat::File::ReadAll("Missing\\x.ini", out, true));
}

} // namespace
