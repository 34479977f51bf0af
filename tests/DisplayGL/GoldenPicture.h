#pragma once
// Pictures the GL tests compare, in the shared picture helpers. Stored pictures live in golden/
// beside the tests; Support/Golden.h says how they are compared and renewed.
#include "Support/Golden.h"
#include "Support/Picture.h"

#include <filesystem>

namespace zr::test
{

inline const std::filesystem::path kGolden = std::filesystem::path(GLIMRA_TEST_SOURCE_DIR) / "golden";

using ::test::ChannelDifference;
using ::test::DecodePicture;
using ::test::MatchesGolden;
using ::test::Picture;
using ::test::UpdatingGoldens;
using ::test::WritePng;

} // namespace zr::test
