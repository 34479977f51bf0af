/*
 * Gives tests a headless device and a short way to build effects on it from text in memory. SetUp
 * creates the device, Make compiles effects against it with the includes held in a map, and
 * TearDown releases it and expects no object left over. Effects and textures must therefore be
 * gone before a test's body ends.
 */
#pragma once
// Effects on a headless device, with includes from memory.
#include "Platform/Effects/Effect.h"
#include "Platform/Graphics/NullDevice.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace efftest
{

class MemoryInclude final : public plat::EffectInclude
{
public:
    bool Open(std::string_view name, std::string* text) override
    {
        // The map needs a std::string as its key, hence the copy. An unknown name returns false
        // and leaves the text as it was.
        auto it = files.find(std::string(name));
        if (it == files.end())
            return false;
        *text = it->second;
        return true;
    }
    std::map<std::string, std::string> files;
};

class HeadlessEffectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plat::PresentParameters pp;
        pp.enableAutoDepthStencil = true;
        pp.autoDepthStencilFormat = plat::Format::D24S8;
        plat::GraphicsDevice* device = nullptr;
        ASSERT_EQ(system_.CreateDevice(plat::DeviceType::Hal, plat::WindowHandle::None,
                                       plat::kCreateMixedVertexProcessing, &pp, &device),
                  plat::kOk);
        device_ = static_cast<plat::NullDevice*>(device);
    }
    void TearDown() override { EXPECT_EQ(device_->Release(), 0u); }

    // Without an errors string a failed build fails the test; with one, the caller gets the
    // messages and judges the result, which may be null.
    std::unique_ptr<plat::Effect> Make(const std::string& text, plat::EffectPool* pool = nullptr,
                                       std::string* errors = nullptr)
    {
        std::unique_ptr<plat::Effect> effect;
        std::string messages;
        plat::EffectOptions options;
        options.include = &include_;
        options.pool = pool;
        plat::Effect::Create(device_, text, options, &effect, &messages);
        if (errors != nullptr)
            *errors = messages;
        else
            EXPECT_TRUE(effect) << messages;
        return effect;
    }

    plat::NullGraphicsSystem system_;
    plat::NullDevice* device_ = nullptr;
    MemoryInclude include_;
};

} // namespace efftest
