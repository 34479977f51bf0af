/*
 * Moves 32-bit integers and floats between memory and a file byte by byte, so the stored form does
 * not depend on the host's byte order. Floats travel as their bit pattern through the integer
 * functions.
 */
#include "Game/Objects/RecordIO.h"

#include "Platform/System/File.h"

#include <bit>
#include <cstdio>

namespace VQ::OBJ
{

bool WriteU32(plat::File& file, std::uint32_t value)
{
    // The lowest byte goes first: 0x01020304 is stored as 04 03 02 01.
    const unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                    static_cast<unsigned char>(value >> 16),
                                    static_cast<unsigned char>(value >> 24)};
    return file.Write(bytes, sizeof bytes) == sizeof bytes;
}

bool WriteF32(plat::File& file, float value)
{
    return WriteU32(file, std::bit_cast<std::uint32_t>(value));
}

bool ReadU32(plat::File& file, std::uint32_t& value)
{
    unsigned char bytes[4];
    // On a short read the caller's value keeps what it held.
    if (file.Read(bytes, sizeof bytes) != sizeof bytes)
        return false;
    value = std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
            std::uint32_t(bytes[3]) << 24;
    return true;
}

bool ReadF32(plat::File& file, float& value)
{
    std::uint32_t bits;
    if (!ReadU32(file, bits))
        return false;
    value = std::bit_cast<float>(bits);
    return true;
}

std::uint64_t BytesLeft(plat::File& file)
{
    // The position is remembered because measuring means seeking to the end; the caller goes on
    // reading from where it was.
    const std::int64_t here = file.Tell();
    if (here < 0 || !file.Seek(0, SEEK_END))
        return 0;
    const std::int64_t end = file.Tell();
    file.Seek(here, SEEK_SET);
    return end > here ? std::uint64_t(end - here) : 0;
}

} // namespace VQ::OBJ
