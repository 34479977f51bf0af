/*
 * Checks that a singleton lives exactly as long as it has users: the first AddRef builds it, later
 * ones share it, and the Release that brings the count to 0 deletes it. Count and instance belong
 * to the type, so tests that share a type must each end with no users.
 */
#include "Foundation/Singleton.h"

#include <gtest/gtest.h>
#include <new>
#include <string>

namespace
{

struct Counted : QF::Singleton<Counted>
{
    // Shows that the object was really destroyed, not just that the instance pointer was cleared.
    static inline int alive = 0;
    Counted() { ++alive; }
    ~Counted() override { --alive; }
};

struct WithArgs : QF::Singleton<WithArgs>
{
    WithArgs(int n, std::string s) : n(n), s(std::move(s)) {}
    int n;
    std::string s;
};

struct Failing : QF::Singleton<Failing>
{
    // Static, because AddRef constructs the object itself and the test has no instance to set
    // beforehand.
    static inline bool fail = true;
    Failing()
    {
        if (fail)
            throw std::bad_alloc();
    }
};

TEST(SingletonTest, LastReleaseDeletesTheInstance)
{
    Counted* first = Counted::AddRef();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Counted::AddRef(), first) << "a second user shares the instance";
    EXPECT_EQ(Counted::UserCount(), 2);
    Counted::Release();
    EXPECT_EQ(Counted::Instance(), first);
    EXPECT_EQ(Counted::alive, 1);
    Counted::Release();
    EXPECT_EQ(Counted::Instance(), nullptr);
    EXPECT_EQ(Counted::alive, 0);
    EXPECT_EQ(Counted::UserCount(), 0);
}

TEST(SingletonTest, AReleaseTooManyDoesNotBlockTheNextAcquire)
{
    Counted::Release();
    Counted::Release();
    EXPECT_EQ(Counted::UserCount(), 0) << "the count never goes below 0";
    ASSERT_NE(Counted::AddRef(), nullptr) << "so the next user still gets an instance";
    EXPECT_EQ(Counted::alive, 1);
    Counted::Release();
    EXPECT_EQ(Counted::alive, 0);
}

TEST(SingletonTest, ArgumentsReachTheConstructorOfTheFirstUserOnly)
{
    WithArgs* w = WithArgs::AddRef(7, std::string("seven"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->n, 7);
    // The second set of arguments is dropped, but the call still counts as a user, hence two
    // releases.
    EXPECT_EQ(WithArgs::AddRef(8, std::string("eight"))->s, "seven");
    WithArgs::Release();
    WithArgs::Release();
    EXPECT_EQ(WithArgs::Instance(), nullptr);
}

TEST(SingletonTest, AFailedConstructionLeavesNullButCounts)
{
    EXPECT_EQ(Failing::AddRef(), nullptr);
    // A caller that got null is counted too and owes a Release.
    EXPECT_EQ(Failing::UserCount(), 1);
    Failing::fail = false;
    EXPECT_NE(Failing::AddRef(), nullptr) << "the next user tries again";
    EXPECT_EQ(Failing::UserCount(), 2);
    Failing::Release();
    Failing::Release();
    EXPECT_EQ(Failing::Instance(), nullptr);
}

} // namespace
