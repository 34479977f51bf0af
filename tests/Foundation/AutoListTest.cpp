#include "Foundation/AutoList.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{

struct Window : TAutoList<Window>
{
    explicit Window(int id) : id(id) {}
    int id;
};

std::vector<int> Ids()
{
    std::vector<int> ids;
    for (Window* w : Window::Instances())
        ids.push_back(w->id);
    return ids;
}

TEST(AutoListTest, ListsLiveObjectsInConstructionOrder)
{
    ASSERT_EQ(Window::Count(), 0u);
    auto a = std::make_unique<Window>(1);
    auto b = std::make_unique<Window>(2);
    {
        Window c(3);
        EXPECT_EQ(Ids(), (std::vector<int>{1, 2, 3}));
        Window copy = c;
        copy.id = 4;
        EXPECT_EQ(Ids(), (std::vector<int>{1, 2, 3, 4})) << "a copy is an object of its own";
    }
    EXPECT_EQ(Ids(), (std::vector<int>{1, 2}));

    Window* first = a.get();
    a.reset(); // never "opened", still leaves the list
    EXPECT_FALSE(Window::Contains(first));
    EXPECT_TRUE(Window::Contains(b.get()));
    auto d = std::make_unique<Window>(5);
    *d = *b; // assignment moves nobody in the list
    EXPECT_EQ(Ids(), (std::vector<int>{2, 2}));
    b.reset();
    d.reset();
    EXPECT_EQ(Window::Count(), 0u);
}

struct Handle : TAutoList<Handle>
{
};

// Destroyed after main returns, in whatever order the statics go: the list must still be there.
Handle g_lateHandle;

TEST(AutoListTest, StaticObjectsAreListedToo)
{
    EXPECT_TRUE(Handle::Contains(&g_lateHandle));
    EXPECT_EQ(Handle::Count(), 1u);
}

} // namespace
