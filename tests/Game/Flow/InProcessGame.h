#pragma once
// The whole program started in process on the headless back ends, inside a test's own folder
// with a layer list for the overlay, and shut down in order after the test. It starts through the
// program's own start-up, so the game is wired by the program's own table (WireGame). The fixtures
// that need more of the game (its widgets under the pointer and keys, a new game in play) build on it.
#include "Application/Frame/ApplicationFrame.h"
#include "Application/Window/ApplicationMgr.h"
#include "Platform/Window/Window.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace test
{

class InProcessGameTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        FillFolder();
        Put("Resources/2D Layering/2DLayers.txt", Layers());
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

    // The overlay's layer list.
    virtual std::string Layers() const { return "ENUM_TAG(LAYER_MENU)\nENUM_TAG(LAYER_TOP)\n"; }
    // What the folder holds before the program starts in it.
    virtual void FillFolder() {}

    ApplicationMgr* app_ = nullptr;
};

} // namespace test
