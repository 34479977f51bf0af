/*
 * Encodes float samples to Vorbis through libsndfile, then loads the finished file into memory,
 * patches its page headers and writes it back over itself. WriteOgg drives this and must close the
 * encoder before reading, because closing flushes the last pages. Once the encoder has opened the
 * file, any later failure deletes it, so callers see a complete file or none.
 */
#include "OggStream.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cstdio>

namespace contentgen
{

namespace
{

// The OGG page checksum: CRC-32, polynomial 0x04c11db7, not reflected, zero start.
std::uint32_t OggCrc(const unsigned char* p, std::size_t n)
{
    // Built on the first call and kept. Entry 1 starts as 1 << 24, reaches the top bit after seven
    // shifts, and the eighth turns it into 0x04c11db7.
    static const std::array<std::uint32_t, 256> table = []
    {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i)
        {
            std::uint32_t r = i << 24;
            for (int k = 0; k < 8; ++k)
                r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < n; ++i)
        crc = (crc << 8) ^ table[((crc >> 24) ^ p[i]) & 0xff];
    return crc;
}

void Store32(unsigned char* p, std::uint32_t v)
{
    // Low byte first whatever the host's byte order, as OGG header fields require.
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xff);
}

bool ReadAll(const std::string& path, std::vector<unsigned char>& out)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    out.clear();
    unsigned char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.insert(out.end(), buf, buf + n);
    // fread returns 0 both at the end of the file and on an error; only ferror tells them apart.
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

bool WriteAll(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    // fclose flushes buffered bytes and can fail itself, so it runs first and its result counts
    // too.
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace

bool RestampOggPages(std::vector<unsigned char>& bytes, std::uint32_t serial)
{
    std::size_t at = 0;
    while (at < bytes.size())
    {
        if (bytes.size() - at < 27 || bytes[at] != 'O' || bytes[at + 1] != 'g' || bytes[at + 2] != 'g' ||
            bytes[at + 3] != 'S')
            return false;
        const std::size_t segments = bytes[at + 26];
        if (bytes.size() - at < 27 + segments)
            return false;
        // The body length is the sum of the segment table: entries 255, 255 and 10 give 520, so
        // the page takes 27 + 3 + 520 = 550 bytes.
        std::size_t body = 0;
        for (std::size_t i = 0; i < segments; ++i)
            body += bytes[at + 27 + i];
        const std::size_t pageSize = 27 + segments + body;
        if (bytes.size() - at < pageSize)
            return false;
        unsigned char* page = bytes.data() + at;
        Store32(page + 14, serial);
        // The checksum covers the whole page with its own field zeroed and the new serial already
        // in place, so these three stores must keep their order.
        Store32(page + 22, 0);
        Store32(page + 22, OggCrc(page, pageSize));
        at += pageSize;
    }
    // Empty input counts as failure. A false return further in leaves the earlier pages already
    // restamped.
    return !bytes.empty();
}

bool WriteOgg(const std::string& path, const std::vector<float>& interleaved, int channels, int rate,
              std::uint32_t serial)
{
    if (channels < 1 || interleaved.size() % static_cast<std::size_t>(channels) != 0)
        return false;
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    if (!sf_format_check(&info))
        return false;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f)
        return false;
    // Transparent enough for soft acoustic sounds, and the four cues stay a few megabytes.
    double quality = 0.4;
    sf_command(f, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
    // A piece at a time: the encoder buffers whatever it is handed at once.
    const std::size_t frames = interleaved.size() / static_cast<std::size_t>(channels);
    constexpr std::size_t kChunk = 4096;
    bool wrote = true;
    // 10000 frames go out as 4096, 4096 and 1808; a short write ends the loop.
    for (std::size_t at = 0; wrote && at < frames; at += kChunk)
    {
        const auto n = static_cast<sf_count_t>(std::min(kChunk, frames - at));
        wrote = sf_writef_float(f, interleaved.data() + at * static_cast<std::size_t>(channels), n) == n;
    }
    const bool closed = sf_close(f) == 0;

    std::vector<unsigned char> bytes;
    // Evaluated left to right, so the file is read only after a good encode and overwritten only
    // after a good restamp.
    if (!wrote || !closed || !ReadAll(path, bytes) || !RestampOggPages(bytes, serial) ||
        !WriteAll(path, bytes))
    {
        std::remove(path.c_str());
        return false;
    }
    return true;
}

} // namespace contentgen
