#pragma once
// Pictures the GL tests compare, in the shared picture helpers. Stored pictures live in golden/
// beside the tests; GLIMRA_UPDATE_GOLDEN=1 writes them anew from the run.
#include "Support/Picture.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace zr::test
{

inline const std::filesystem::path kGolden = std::filesystem::path(GLIMRA_TEST_SOURCE_DIR) / "golden";

using ::test::ChannelDifference;
using ::test::Picture;
using ::test::WritePng;

inline Picture Decode(const std::string& path)
{
    return ::test::DecodePicture(path);
}

inline bool UpdatingGolden()
{
    return ::test::UpdatingGoldens();
}

} // namespace zr::test
