#pragma once
// A headless device published to the resource managers, with the graphics log captured.
#include "Display/DisplayDevice.h"
#include "Foundation/Log.h"
#include "Platform/Graphics/NullDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zr::test
{

struct CapturedLine
{
    int channel;
    int level;
    std::string text;
};

inline std::vector<CapturedLine>& CapturedLog()
{
    static std::vector<CapturedLine> lines;
    return lines;
}

inline void CaptureLog(const QF::LogEntry& entry)
{
    CapturedLog().push_back({entry.GetChannel(), entry.GetLevel(), entry.GetCStr()});
}

class DisplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CapturedLog().clear();
        QF::SetLogWindowSink(&CaptureLog);
        params_.enableAutoDepthStencil = true;
        params_.autoDepthStencilFormat = plat::Format::D24S8;
        plat::GraphicsDevice* device = nullptr;
        ASSERT_EQ(system_.CreateDevice(plat::DeviceType::Hal, plat::WindowHandle::None,
                                       plat::kCreateMixedVertexProcessing, &params_, &device),
                  plat::kOk);
        device_ = static_cast<plat::NullDevice*>(device);
        record_ = device_->GetRecord();
        SetDisplayDevice(device_);
    }

    void TearDown() override
    {
        SetDisplayDevice(nullptr);
        std::uint32_t leaks = device_->Release();
        EXPECT_EQ(leaks, 0u);
        EXPECT_TRUE(record_->violations.empty()) << record_->DescribeViolations();
        QF::SetLogWindowSink(nullptr);
    }

    // Lines of the graphics log with this text, at any level.
    static std::size_t CountLines(const std::string& text)
    {
        std::size_t n = 0;
        for (const CapturedLine& line : CapturedLog())
            n += line.text == text && line.channel == QF::kLogGraphics;
        return n;
    }

    // Lines of the graphics log with this text; any at another channel or level fail the test.
    static std::size_t CountLines(const std::string& text, int level)
    {
        std::size_t n = 0;
        for (const CapturedLine& line : CapturedLog())
        {
            if (line.text != text)
                continue;
            EXPECT_EQ(line.channel, QF::kLogGraphics) << text;
            EXPECT_EQ(line.level, level) << text;
            n += line.channel == QF::kLogGraphics && line.level == level;
        }
        return n;
    }

    // The whole loss-and-reset sequence the display manager runs, with the managers given.
    template <typename... Mgrs> plat::Result LoseAndReset(Mgrs*... mgrs)
    {
        (mgrs->OnLostDevice(), ...);
        plat::PresentParameters p = params_;
        plat::Result r = device_->Reset(&p);
        if (plat::Succeeded(r))
            (mgrs->OnResetDevice(), ...);
        return r;
    }

    plat::NullGraphicsSystem system_;
    plat::PresentParameters params_;
    plat::NullDevice* device_ = nullptr;
    std::shared_ptr<plat::NullDeviceRecord> record_;
};

} // namespace zr::test
