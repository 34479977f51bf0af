#pragma once
// A temp game folder with the managers the audio code leans on (log ring, configuration,
// commands), WAV writing and log reading. Audio runs on the loopback output unless a test asks
// for another; nothing reaches a sound card.
#include "Application/CommandMgr.h"
#include "Application/ConfigurationMgr.h"
#include "Audio/AudioMgr.h"
#include "Support/TestLog.h"
#include "Platform/Audio/Audio.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace audiotest
{

// OpenAL Soft picks its drivers once per process: keep the default output off the sound card for
// direct runs too (ctest sets it already).
inline const bool g_nullAudio = setenv("GLIMRA_AUDIO", "null", 0) == 0;

constexpr int kRate = 44100;

// A mono tone of `seconds`, silent for the first `silence` seconds.
inline std::vector<float> Tone(double seconds, double silence = 0.0, double hz = 1000.0, double amp = 0.5)
{
    const int n = static_cast<int>(seconds * kRate);
    std::vector<float> out(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        out[static_cast<std::size_t>(i)] =
            i < silence * kRate ? 0.0f
                                : static_cast<float>(amp * std::sin(2.0 * 3.14159265358979 * hz * i / kRate));
    return out;
}

class AudioFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        log_.emplace(1024);
        zr::ConfigurationMgr::AddRef();
        zr::CommandMgr::AddRef();
        plat::SetAudioOutput(plat::AudioOutput::Loopback);
    }

    void TearDown() override
    {
        ReleaseAudioManagers();
        while (zr::AudioMgr::UserCount() > 0)
            zr::AudioMgr::Release();
        zr::CommandMgr::Release();
        zr::ConfigurationMgr::Release();
        log_.reset();
        plat::SetAudioOutput(plat::AudioOutput::FromEnvironment);
    }

    // The managers a test file adds on top of the audio manager, released before it.
    virtual void ReleaseAudioManagers() {}

    void WriteFile(const std::string& name, const std::string& text)
    {
        const std::filesystem::path path = std::filesystem::path(dir_) / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    void WriteWav(const std::string& name, const std::vector<float>& mono)
    {
        const std::filesystem::path path = std::filesystem::path(dir_) / name;
        std::filesystem::create_directories(path.parent_path());
        SF_INFO info{};
        info.samplerate = kRate;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
        ASSERT_NE(f, nullptr) << path;
        sf_writef_float(f, mono.data(), static_cast<sf_count_t>(mono.size()));
        sf_close(f);
    }

    // Texts of the logged entries that start with `prefix`, oldest first.
    // The texts still in the log that start with `prefix`, oldest first.
    std::vector<std::string> LogLines(const std::string& prefix = "") const
    {
        std::vector<std::string> lines;
        for (const test::LoggedLine& line : log_->Entries())
            if (line.text.rfind(prefix, 0) == 0)
                lines.push_back(line.text);
        return lines;
    }

    // Channel and level of the newest logged entry that starts with `prefix`; -1, -1 when none.
    std::pair<int, int> LogPlace(const std::string& prefix) const
    {
        std::pair<int, int> place{-1, -1};
        for (const test::LoggedLine& line : log_->Entries())
            if (line.text.rfind(prefix, 0) == 0)
                place = {line.channel, line.level};
        return place;
    }

    std::optional<test::TestLog> log_;

    static void Command(const char* line) { zr::CommandMgr::Instance()->ExecuteLine(QF::String(line)); }

    // Mixes `frames` of the loopback output; returns the RMS of both channels together.
    static double Render(int frames)
    {
        std::vector<float> out(static_cast<std::size_t>(frames) * 2);
        plat::AudioRenderLoopback(out.data(), frames);
        double sum = 0;
        for (float s : out)
            sum += double(s) * s;
        return std::sqrt(sum / static_cast<double>(out.size()));
    }

    test::TempDir folder_{"sfx", test::TempDir::kEnter};
    std::string dir_ = folder_.Path().string();
};

} // namespace audiotest
