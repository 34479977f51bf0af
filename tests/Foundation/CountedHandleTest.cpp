/*
 * Checks the counting in handles: taking an object raises its count, letting go lowers it, and the
 * handle that drops the last reference calls a virtual hook, which here reports to a recording
 * manager. The fixture points the global manager at a new recorder before each test. Disposal only
 * notes an id, and the widgets stay in a global list until teardown, so their counts can be read
 * at any point of a test.
 */
#include "Foundation/CountedHandle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace zr
{
namespace
{

struct Widget : HandleRef<Widget>
{
    int id = 0;
};

// Stands in for a resource manager: records what its handles give back. The widgets themselves
// belong to the test, so a count can still be read after the manager was handed an object.
struct CountingMgr
{
    std::vector<int> disposed;
    void Release(Widget* w) { disposed.push_back(w->id); }
};
// The hook reaches the manager through this pointer, so it must be set whenever a handle may drop
// a last reference.
CountingMgr* g_mgr = nullptr;

class WidgetHandle final : public Handle<Widget>
{
public:
    WidgetHandle() = default;
    // Attach does the counting: a new widget at 0 stands at 1 afterwards.
    explicit WidgetHandle(Widget* w) { Attach(w); }
    WidgetHandle(const WidgetHandle& other) : Handle(other) {}
    WidgetHandle& operator=(const WidgetHandle& other)
    {
        Assign(other);
        return *this;
    }
    // The release has to happen here. Once the base destructor runs, the object is no longer a
    // WidgetHandle and a virtual call would not reach the override below.
    ~WidgetHandle() override { ReleaseObject(); }

protected:
    // object_ must still point at the widget when this runs, since Release reads its id.
    void OnLastReference() override { g_mgr->Release(object_); }
};

// Owns the widgets. Growing the vector moves the unique_ptrs but not the widgets, so the raw
// pointers from MakeWidget hold until TearDown.
std::vector<std::unique_ptr<Widget>> g_widgets;

Widget* MakeWidget(int id)
{
    g_widgets.push_back(std::make_unique<Widget>());
    g_widgets.back()->id = id;
    return g_widgets.back().get();
}

class CountedHandleTest : public ::testing::Test
{
protected:
    void SetUp() override { g_mgr = &mgr_; }
    void TearDown() override
    {
        g_mgr = nullptr;
        g_widgets.clear();
    }
    CountingMgr mgr_;
};

TEST_F(CountedHandleTest, CountsFollowCopiesAndTheLastOneDisposes)
{
    {
        WidgetHandle empty;
        EXPECT_EQ(empty.Get(), nullptr);
    } // destroying an empty handle does nothing
    EXPECT_TRUE(mgr_.disposed.empty());

    Widget* w = MakeWidget(1);
    EXPECT_EQ(w->GetRefCount(), 0); // a new object is held by nobody
    // Kept on the heap so that the first handle can go before the second, which scopes alone would
    // not allow.
    auto first = std::make_unique<WidgetHandle>(w);
    EXPECT_EQ(w->GetRefCount(), 1);
    {
        WidgetHandle second(*first);
        EXPECT_EQ(w->GetRefCount(), 2);
        EXPECT_EQ(second.Get(), w);
        EXPECT_EQ(second->id, 1);
        first.reset();
        EXPECT_EQ(w->GetRefCount(), 1);
        EXPECT_TRUE(mgr_.disposed.empty());
    }
    EXPECT_EQ(mgr_.disposed, std::vector<int>{1});
}

// Each row gets two empty handles and two new widgets at count 0, so a widget the row leaves alone
// is expected at 0.
TEST_F(CountedHandleTest, AssignmentTable)
{
    struct Case
    {
        const char* name;
        // Builds the situation, assigns, and reports the target's object.
        Widget* (*run)(WidgetHandle& target, WidgetHandle& source, Widget* a, Widget* b);
        int countA;                // A's count afterwards (-1: disposed)
        int countB;                // B's count afterwards (-1: disposed)
        std::vector<int> disposed; // in order
    };
    const Case cases[] = {
        {"copy into empty",
         [](WidgetHandle& t, WidgetHandle& s, Widget* a, Widget*)
         {
             s = WidgetHandle(a);
             // The temporary is gone by now, so s holds the one reference and this copy makes it
             // 2.
             t = s;
             return t.Get();
         },
         2,
         0,
         {}},
        {"replace the only reference to another object",
         [](WidgetHandle& t, WidgetHandle& s, Widget* a, Widget* b)
         {
             t = WidgetHandle(a);
             s = WidgetHandle(b);
             // A falls from 1 to 0 and is disposed, while B rises from 1 to 2.
             t = s;
             return t.Get();
         },
         -1,
         2,
         {1}},
        {"assign empty to the only reference",
         [](WidgetHandle& t, WidgetHandle& s, Widget* a, Widget*)
         {
             t = WidgetHandle(a);
             s = WidgetHandle();
             t = s;
             return t.Get();
         },
         -1,
         0,
         {1}},
        {"assign a handle on the same object",
         [](WidgetHandle& t, WidgetHandle& s, Widget* a, Widget*)
         {
             t = WidgetHandle(a);
             s = t;
             t = s;
             return t.Get();
         },
         2,
         0,
         {}},
        {"self-assign the only reference",
         [](WidgetHandle& t, WidgetHandle&, Widget* a, Widget*)
         {
             t = WidgetHandle(a);
             WidgetHandle& alias = t;
             // Letting go before taking the new reference would bring the count from 1 to 0 and
             // dispose A on the way; the empty list rules that out.
             t = alias;
             return t.Get();
         },
         1,
         0,
         {}},
        {"assign through the base class",
         [](WidgetHandle& t, WidgetHandle& s, Widget* a, Widget* b)
         {
             t = WidgetHandle(a);
             s = WidgetHandle(b);
             Handle<Widget>& base = t;
             // This picks the base class's assignment, yet the hook of WidgetHandle must still run
             // for A.
             base = s;
             return t.Get();
         },
         -1,
         2,
         {1}},
        {"free-function assign",
         [](WidgetHandle& t, WidgetHandle& s, Widget* a, Widget* b)
         {
             t = WidgetHandle(a);
             s = WidgetHandle(b);
             // The source comes first and the target second, so t ends up on B.
             Assign<Widget>(s, t);
             return t.Get();
         },
         -1,
         2,
         {1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mgr_.disposed.clear();
        Widget* a = MakeWidget(1);
        Widget* b = MakeWidget(2);
        {
            WidgetHandle target;
            WidgetHandle source;
            Widget* held = c.run(target, source, a, b);
            auto alive = [&](int id)
            { return std::find(mgr_.disposed.begin(), mgr_.disposed.end(), id) == mgr_.disposed.end(); };
            // Compared while both handles are alive. Their destructors add more ids at the end of
            // the scope, and the clear at the top of the next row drops those.
            EXPECT_EQ(mgr_.disposed, c.disposed);
            if (c.countA >= 0)
            {
                ASSERT_TRUE(alive(1));
                EXPECT_EQ(a->GetRefCount(), c.countA);
            }
            if (c.countB >= 0)
            {
                ASSERT_TRUE(alive(2));
                EXPECT_EQ(b->GetRefCount(), c.countB);
            }
            // Null passes, since the row that assigns an empty handle ends with no object.
            if (held != nullptr)
            {
                EXPECT_TRUE(held == a || held == b);
            }
            mgr_.disposed.clear();
        }
    }
}

TEST_F(CountedHandleTest, AttachReplacesTheHeldObject)
{
    Widget* a = MakeWidget(1);
    Widget* b = MakeWidget(2);
    WidgetHandle h(a);
    // b rises from 0 to 1, and a loses its only reference and is disposed.
    h.Attach(b);
    EXPECT_EQ(mgr_.disposed, std::vector<int>{1});
    EXPECT_EQ(b->GetRefCount(), 1);
    h.Attach(b); // the same object again keeps it
    EXPECT_EQ(b->GetRefCount(), 1);
    h.Attach(nullptr);
    EXPECT_EQ(mgr_.disposed, (std::vector<int>{1, 2}));
    EXPECT_EQ(h.Get(), nullptr);
}

} // namespace
} // namespace zr
