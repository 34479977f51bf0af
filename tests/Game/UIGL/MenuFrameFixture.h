#pragma once
// What the menu pictures share: the GL overlay at 800 x 600 with the log, the command bus and the
// menu manager over it, one frame of the menus over white, and the comparison with a stored
// picture.
#include "DisplayGL/OverlayFixture.h"

#include "Application/CommandMgr.h"
#include "Support/TestLog.h"
#include "Game/UI/MenuMgr.h"
#include "Support/Golden.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <optional>

namespace zr::test
{

class MenuFrameFixture : public OverlayFixture
{
protected:
    std::optional<::test::TestLog> log_;
    void Start(int layers)
    {
        ASSERT_NO_FATAL_FAILURE(Open(kWidth, kHeight, layers));
        log_.emplace();
        commands_ = zr::CommandMgr::AddRef();
        menus_ = VQ::UI::MenuMgr::AddRef();
    }
    void TearDown() override
    {
        // The widgets' quads go before the quad manager.
        if (menus_ != nullptr)
        {
            VQ::UI::MenuMgr::Release();
            zr::CommandMgr::Release();
            log_.reset();
        }
        OverlayFixture::TearDown();
    }

    // One frame of the menus over white, read back from the back buffer.
    Picture Frame()
    {
        EXPECT_EQ(device_->BeginScene(), gltest::kOk);
        EXPECT_EQ(device_->Clear(gltest::kClearTarget | gltest::kClearZBuffer, 0xFFFFFFFF, 1.0f, 0),
                  gltest::kOk);
        menus_->Render(0.0f);
        zr::QuadMgr::Instance()->Rebuild();
        zr::TwoDimensionalMgr::Instance()->Draw();
        const Picture p = BackBuffer();
        device_->EndScene();
        return p;
    }

    static std::uint32_t At(const Picture& p, unsigned x, unsigned y) { return p.argb[y * kWidth + x]; }

    // The whole frame against golden/<name>, or stored there when asked to.
    static void ExpectGolden(const Picture& frame, const std::string& name)
    {
        EXPECT_TRUE(MatchesGolden(frame, kGolden / name, {8}));
    }

    zr::CommandMgr* commands_ = nullptr;
    VQ::UI::MenuMgr* menus_ = nullptr;
};

} // namespace zr::test
