#pragma once
// Pictures the GL tests compare, in the shared picture helpers. Stored pictures live in golden/
// beside the tests; GLIMRA_UPDATE_GOLDEN=1 writes them anew from the run.
#include "Support/Picture.h"

#include <filesystem>

namespace zr::test
{

inline const std::filesystem::path kGolden = std::filesystem::path(GLIMRA_TEST_SOURCE_DIR) / "golden";

using ::test::ChannelDifference;
using ::test::DecodePicture;
using ::test::Picture;
using ::test::UpdatingGoldens;
using ::test::WritePng;

} // namespace zr::test
