// The sound effects in the staged game folder as a listener meets them: below full scale, and
// without a click where they start or stop. A one-shot rises from silence and falls back to it;
// a loop (the fires and the winds) starts sounding at once when the villager comes near or goes
// out, so its first sample must sit near zero, and its end must run on into its start.
#include "Audio/SoundEffectId.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{

#define GLIMRA_SFX_NAME(name) #name,
const char* const kEffectNames[] = {GLIMRA_SOUND_EFFECTS(GLIMRA_SFX_NAME)};
#undef GLIMRA_SFX_NAME

// The first channel of a staged effect; empty when it does not read.
std::vector<float> ReadEffect(const std::string& name)
{
    const std::string path = std::string(GLIMRA_GAME_DIR) + "/Resources/Sounds/" + name + ".wav";
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f)
        return {};
    std::vector<float> all(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels));
    const sf_count_t got = sf_readf_float(f, all.data(), info.frames);
    sf_close(f);
    std::vector<float> first;
    for (sf_count_t i = 0; i < got; ++i)
        first.push_back(all[static_cast<std::size_t>(i) * static_cast<std::size_t>(info.channels)]);
    return first;
}

TEST(SoundContent, EveryEffectStaysBelowFullScaleAndStartsAndEndsWithoutAClick)
{
    for (const char* name : kEffectNames)
    {
        SCOPED_TRACE(name);
        const std::vector<float> x = ReadEffect(name);
        ASSERT_GT(x.size(), 1000u);
        double peak = 0.0, step = 0.0;
        for (std::size_t i = 0; i < x.size(); ++i)
        {
            peak = std::max(peak, static_cast<double>(std::fabs(x[i])));
            if (i > 0)
                step = std::max(step, static_cast<double>(std::fabs(x[i] - x[i - 1])));
        }
        EXPECT_LT(peak, 0.9) << "at or near full scale";
        EXPECT_GT(peak, 0.05) << "next to silent";

        const std::string n = name;
        const bool loops = n.rfind("SFX_FIRE_", 0) == 0 || n.rfind("SFX_WIND_", 0) == 0;
        if (loops)
        {
            // From silence into the first sample, and from the last round into the first: no
            // step larger than the sound makes by itself.
            EXPECT_LE(std::fabs(x.front()), step)
                << "first sample " << x.front() << ", largest step " << step;
            EXPECT_LE(std::fabs(x.front() - x.back()), step) << "across the join";
        }
        else
        {
            EXPECT_LT(std::fabs(x.front()), 1e-3) << "first sample";
            EXPECT_LT(std::fabs(x.back()), 1e-3) << "last sample";
        }
    }
}

} // namespace
