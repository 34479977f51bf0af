#pragma once
// A GL window and device of the given size in a folder of its own, with the compiled effects, a
// layer file and the managers of the frame and its 2D overlay, on pinned fonts.
#include "Display/QuadSupport.h"
#include "GoldenPicture.h"
#include "Platform/GraphicsGL/GlTestSupport.h"
#include "Platform/Text/PinnedFonts.h"
#include "Support/TempDir.h"

#include "Display/DisplayDevice.h"

#include <cstring>
#include <filesystem>
#include <memory>

namespace zr::test
{

class OverlayFixture : public ::test::TempDirTest
{
protected:
    // The game's fixed screen.
    static constexpr unsigned kWidth = 800;
    static constexpr unsigned kHeight = 600;

    void Open(unsigned width, unsigned height, int layers)
    {
        original_ = std::filesystem::current_path();
        ::test::TempDirTest::SetUp();
        CopyEffects(GLIMRA_GAME_DIR);
        WriteLayerFile("layers.txt", layers);
        ASSERT_NO_FATAL_FAILURE(gltest::OpenGlDevice(width, height, &window_, &system_, &device_));
        SetDisplayDevice(device_);
        StartOverlayManagers("layers.txt");
        started_ = true;
        RenderMgr::Instance()->screenShotWindow = window_;
    }
    void TearDown() override
    {
        if (started_)
            StopOverlayManagers();
        SetDisplayDevice(nullptr);
        gltest::CloseGlDevice(&device_, &system_);
        ::test::TempDirTest::TearDown();
    }

    // The back buffer as it stands.
    Picture BackBuffer()
    {
        plat::GraphicsRef<plat::Surface> back;
        Picture p;
        if (plat::Failed(device_->GetBackBuffer(0, back.Out())))
            return p;
        const std::vector<std::uint8_t> bytes = gltest::ReadTargetBytes(device_, back.Get());
        p.width = back->GetDesc().width;
        p.height = back->GetDesc().height;
        p.argb.resize(bytes.size() / 4);
        std::memcpy(p.argb.data(), bytes.data(), p.argb.size() * 4);
        p.ok = true;
        return p;
    }

    // Written beside the test's build folder, for a look.
    void Keep(const Picture& picture, const std::string& name) const
    {
        EXPECT_TRUE(WritePng(original_ / name, picture)) << name;
    }

    std::filesystem::path original_;
    texttest::PinnedFonts pinned_;
    plat::WindowHandle window_ = plat::WindowHandle::None;
    std::unique_ptr<plat::GraphicsSystem> system_;
    plat::GraphicsDevice* device_ = nullptr;
    bool started_ = false;
};

} // namespace zr::test
