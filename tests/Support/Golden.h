#pragma once
// Render tests compare their pictures with stored ones ("goldens") through this one check.
//
// A picture matches when no more than `strayPixels` of its pixels differ from the golden's by more
// than `channels` in red, green or blue. When it does not, the run's picture and a difference
// picture are written to <build>/golden-failures/<golden name>.actual.png and .diff.png (the
// difference is red where a pixel is over the tolerance, over a dimmed copy of the golden), and
// the failure names both files.
//
// To renew the goldens after a deliberate change of the picture, run the render tests with
// GLIMRA_UPDATE_GOLDEN=1 (for example `GLIMRA_UPDATE_GOLDEN=1 ctest -L render` in build/release),
// look at every changed picture in tests/**/golden/, and commit them with the change.
#include "Support/Picture.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>

namespace test
{

struct GoldenTolerance
{
    int channels = 6;            // the largest difference of red, green or blue that still matches
    std::size_t strayPixels = 0; // how many pixels may differ by more
};

inline std::filesystem::path GoldenFailureFolder()
{
#ifdef GLIMRA_GOLDEN_FAILURES_DIR
    return GLIMRA_GOLDEN_FAILURES_DIR;
#else
    return std::filesystem::temp_directory_path() / "glimra-golden-failures";
#endif
}

// GLIMRA_UPDATE_GOLDEN set: the golden is written anew from the picture, and the check passes.
inline ::testing::AssertionResult MatchesGolden(const Picture& picture, const std::filesystem::path& golden,
                                                GoldenTolerance tolerance = {})
{
    if (!picture.ok || picture.argb.size() != std::size_t{picture.width} * picture.height)
        return ::testing::AssertionFailure() << "no picture to compare with " << golden;
    if (UpdatingGoldens())
    {
        if (!WritePng(golden, picture))
            return ::testing::AssertionFailure() << "could not write the golden " << golden;
        return ::testing::AssertionSuccess();
    }
    const Picture stored = DecodePicture(golden.string());
    if (!stored.ok)
        return ::testing::AssertionFailure() << "no readable golden at " << golden
                                             << " (renew it with GLIMRA_UPDATE_GOLDEN=1)";
    if (stored.width != picture.width || stored.height != picture.height)
        return ::testing::AssertionFailure() << "the picture is " << picture.width << " x " << picture.height
                                             << ", its golden " << golden << " " << stored.width << " x "
                                             << stored.height;

    Picture difference = stored;
    int worst = 0;
    std::size_t over = 0;
    for (std::size_t i = 0; i < picture.argb.size(); ++i)
    {
        const int d = ChannelDifference(picture.argb[i], stored.argb[i]);
        worst = std::max(worst, d);
        const std::uint32_t dim = static_cast<std::uint32_t>(Luma(stored.argb[i]) / 12);
        difference.argb[i] = 0xFF000000u | (dim << 16) | (dim << 8) | dim;
        if (d > tolerance.channels)
        {
            ++over;
            difference.argb[i] = 0xFF000000u | (static_cast<std::uint32_t>(std::min(255, 96 + d)) << 16);
        }
    }
    if (over <= tolerance.strayPixels)
        return ::testing::AssertionSuccess();

    const std::filesystem::path folder = GoldenFailureFolder();
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    const std::string stem = golden.stem().string();
    const std::filesystem::path actualPath = folder / (stem + ".actual.png");
    const std::filesystem::path differencePath = folder / (stem + ".diff.png");
    const bool kept = WritePng(actualPath, picture) && WritePng(differencePath, difference);
    auto failure = ::testing::AssertionFailure();
    failure << over << " pixels differ from " << golden << " by more than " << tolerance.channels
            << " (at most " << tolerance.strayPixels << " may; the largest difference is " << worst << ")";
    if (kept)
        failure << "; the picture is in " << actualPath << ", the difference in " << differencePath;
    return failure;
}

} // namespace test
