/*
 * Checks where ShowMessageBox takes its answer from: an installed responder if there is one,
 * otherwise, in a headless environment, the default button, with title and text going to stderr.
 * The responder outlives a single call and is shared by the tests, so the fixture clears it after
 * each one.
 */
#include "Platform/System/MessageBox.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

namespace
{

class MessageBoxTest : public ::testing::Test
{
protected:
    // The scripted responder refers to local variables of its test, which are gone once the body
    // returns. Left installed, it would touch them at the next message box.
    void TearDown() override { plat::SetMessageBoxResponder({}); }
};

TEST_F(MessageBoxTest, ScriptedAnswersReplaceThePerson)
{
    struct Seen
    {
        std::string title, text;
        plat::MessageBoxButtons buttons;
    };
    std::vector<Seen> seen;
    // Answers are taken from the front, one per box, so the script needs at least as many entries
    // as there are calls.
    std::vector<int> script = {plat::kIdNo, plat::kIdCancel, plat::kIdOk};
    plat::SetMessageBoxResponder(
        [&](std::string_view title, std::string_view text, plat::MessageBoxButtons b)
        {
            // Title and text arrive as views, so they are copied to remain valid after the call.
            seen.push_back({std::string(title), std::string(text), b});
            const int answer = script.front();
            script.erase(script.begin());
            return answer;
        });
    EXPECT_EQ(plat::ShowMessageBox("Quit", "Really quit?", plat::MessageBoxButtons::YesNo), plat::kIdNo);
    EXPECT_EQ(plat::ShowMessageBox("Save", "Save first?", plat::MessageBoxButtons::YesNoCancel, 1),
              plat::kIdCancel);
    EXPECT_EQ(plat::ShowMessageBox("File Not Found Error", "x.dds", plat::MessageBoxButtons::Ok),
              plat::kIdOk);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].title, "Quit");
    EXPECT_EQ(seen[1].text, "Save first?");
    EXPECT_EQ(seen[1].buttons, plat::MessageBoxButtons::YesNoCancel);
    EXPECT_EQ(seen[2].buttons, plat::MessageBoxButtons::Ok);
}

TEST_F(MessageBoxTest, HeadlessAnswersWithTheDefaultButtonAndLogs)
{
    // The test environment is headless; make sure of it even on a desktop.
    ::setenv("GLIMRA_VIDEO", "headless", 1);
    struct Case
    {
        plat::MessageBoxButtons buttons;
        // Counted from zero: 1 of YesNo is No, and 2 of YesNoCancel is Cancel.
        int defaultButton;
        int answer;
    };
    const Case cases[] = {
        {plat::MessageBoxButtons::Ok, 0, plat::kIdOk},
        {plat::MessageBoxButtons::YesNo, 0, plat::kIdYes},
        {plat::MessageBoxButtons::YesNo, 1, plat::kIdNo},
        {plat::MessageBoxButtons::YesNoCancel, 2, plat::kIdCancel},
        {plat::MessageBoxButtons::YesNoCancel, 9, plat::kIdYes}, // out of range: the first button
    };
    for (const Case& c : cases)
    {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(plat::ShowMessageBox("Title", "Body text", c.buttons, c.defaultButton), c.answer);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("Title"), std::string::npos);
        EXPECT_NE(err.find("Body text"), std::string::npos);
    }

    // An empty responder restores this behaviour.
    plat::SetMessageBoxResponder([](auto, auto, auto) { return plat::kIdNo; });
    // The responder just replaced says No, so the Yes below can come only from the default button.
    plat::SetMessageBoxResponder({});
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(plat::ShowMessageBox("t", "b", plat::MessageBoxButtons::YesNo), plat::kIdYes);
    ::testing::internal::GetCapturedStderr();
}

} // namespace
