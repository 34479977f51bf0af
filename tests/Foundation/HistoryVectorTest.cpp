// The ring of recent entries: writes wrap at the capacity, steps back count from the newest, and a
// new capacity keeps the newest entries that fit, oldest first, with room after them.
#include "Foundation/HistoryVector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using History = QF::HistoryVector<std::string>;

// Newest first, `count` steps back.
std::vector<std::string> Back(const History& h, std::size_t count)
{
    std::vector<std::string> out;
    for (std::size_t i = 1; i <= count; ++i)
        out.push_back(h.Back(i));
    return out;
}

TEST(HistoryVectorTest, WritesWrapAndStepsBackStartAtTheNewest)
{
    History h(3);
    EXPECT_EQ(Back(h, 3), (std::vector<std::string>{"", "", ""})) << "never written: empty";
    for (const char* line : {"a", "b", "c", "d"})
        h.Push(line);
    EXPECT_EQ(h.GetHead(), 1u);
    EXPECT_EQ(Back(h, 4), (std::vector<std::string>{"d", "c", "b", "d"})) << "a is gone; the ring wraps";
}

TEST(HistoryVectorTest, ANewCapacityKeepsTheNewestThatFit)
{
    struct Case
    {
        const char* name;
        std::size_t capacity;
        std::vector<std::string> newestFirst;
        std::size_t head;
    } cases[] = {
        {"larger", 6, {"e", "d", "c", "", "", ""}, 3},
        {"smaller", 2, {"e", "d"}, 0},
        {"the same", 3, {"e", "d", "c"}, 0},
        {"none", 0, {}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        History h(3);
        for (const char* line : {"a", "b", "c", "d", "e"})
            h.Push(line);
        h.SetCapacity(c.capacity);
        EXPECT_EQ(h.GetCapacity(), c.capacity);
        EXPECT_EQ(h.GetHead(), c.head);
        EXPECT_EQ(Back(h, c.newestFirst.size()), c.newestFirst);
        h.Push("f");
        EXPECT_EQ(h.Back(1), c.capacity > 0 ? "f" : "") << "a ring without room keeps nothing";
    }
}

} // namespace
