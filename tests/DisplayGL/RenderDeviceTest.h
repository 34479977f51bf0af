#pragma once
// What every test of whole frames on the GL device starts from: its own folder holding the
// compiled effects of the game folder, a GL window and device of the test's size published to
// the display's managers, and the render managers on it. Teardown lets the test's drawables go
// first, then the managers, then the device, which must have no object left.
#include "Display/FixedScene.h"
#include "Platform/GraphicsGL/GlTestSupport.h"
#include "Support/TempDir.h"

#include "Display/DisplayDevice.h"

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>

namespace zr::test
{

class RenderDeviceTest : public ::test::TempDirTest
{
protected:
    void SetUp() override
    {
        ::test::TempDirTest::SetUp();
        CopyEffects(GLIMRA_GAME_DIR);
        ASSERT_NO_FATAL_FAILURE(gltest::OpenGlDevice(Width(), Height(), &window_, &system_, &device_));
        SetDisplayDevice(device_);
        StartRenderManagers();
        RenderMgr::Instance()->screenShotWindow = window_;
    }
    void TearDown() override
    {
        ReleaseDrawables();
        if (SceneMgr::Instance() != nullptr)
            StopRenderManagers();
        SetDisplayDevice(nullptr);
        gltest::CloseGlDevice(&device_, &system_);
        ::test::TempDirTest::TearDown();
    }

    // Back-buffer size.
    virtual unsigned Width() const { return 320; }
    virtual unsigned Height() const { return 240; }
    // What the test drew with goes before the managers do.
    virtual void ReleaseDrawables() {}
    // The game's own textures, copied into the test's folder where the game looks for them.
    static void CopyGameTextures(std::initializer_list<const char*> files)
    {
        std::filesystem::create_directories("Resources/Textures");
        for (const char* file : files)
            std::filesystem::copy_file(std::string(GLIMRA_GAME_DIR) + "/Resources/Textures/" + file,
                                       std::string("Resources/Textures/") + file);
    }

    gltest::WindowHandle window_ = gltest::WindowHandle::None;
    std::unique_ptr<gltest::GraphicsSystem> system_;
    gltest::GraphicsDevice* device_ = nullptr;
};

} // namespace zr::test
