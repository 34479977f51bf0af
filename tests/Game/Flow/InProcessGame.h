#pragma once
// The whole program started in process on the headless back ends, inside a test's own folder
// with a layer list for the overlay, and shut down in order after the test. It starts through the
// program's own start-up, so the game is wired by the program's own table (WireGame).
#include "Application/Frame/ApplicationFrame.h"
#include "Application/Window/ApplicationMgr.h"
#include "Platform/Window/Window.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

namespace test
{

class InProcessGameTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        Put("Resources/2D Layering/2DLayers.txt", "ENUM_TAG(LAYER_MENU)\nENUM_TAG(LAYER_TOP)\n");
        app_ = ApplicationMgr::AddRef();
        ASSERT_TRUE(InitializeApplication(*app_, plat::kSwShowNoActivate, nullptr));
    }
    void TearDown() override
    {
        ShutdownApplication();
        ApplicationMgr::Release();
        plat::ClearMessageQueue();
        TempDirTest::TearDown();
    }

    ApplicationMgr* app_ = nullptr;
};

} // namespace test
