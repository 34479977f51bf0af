#pragma once
// OGG Vorbis writing through libsndfile, made byte-stable: libsndfile picks each stream's serial
// number from the clock, so the pages are rewritten with a fixed serial and fresh checksums.
#include "Synth.h"

#include <string>

namespace contentgen
{

// Encodes interleaved samples of `channels` at `rate`; false when the library cannot write OGG
// Vorbis or the file cannot be written (no file is left behind then).
bool WriteOgg(const std::string& path, const std::vector<float>& interleaved, int channels, int rate,
              std::uint32_t serial);

// Sets every page's stream serial to `serial` and recomputes the page checksums; false on bytes
// that are not a sequence of whole OGG pages.
bool RestampOggPages(std::vector<unsigned char>& bytes, std::uint32_t serial);

} // namespace contentgen
