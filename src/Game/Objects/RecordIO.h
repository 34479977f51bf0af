#pragma once
// Little-endian fields of the save records, written and read one at a time. Each call answers
// whether the whole field got through, so a short file stops a load instead of leaving garbage.
#include <cstdint>

namespace plat
{
class File;
}

namespace VQ::OBJ
{

bool WriteU32(plat::File& file, std::uint32_t value);
bool WriteF32(plat::File& file, float value);
bool ReadU32(plat::File& file, std::uint32_t& value);
bool ReadF32(plat::File& file, float& value);
// Bytes from the read position to the end of the file, so a count can be checked against what
// the file can hold before it is believed; 0 when the file cannot say.
std::uint64_t BytesLeft(plat::File& file);

} // namespace VQ::OBJ
