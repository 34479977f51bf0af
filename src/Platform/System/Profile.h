#pragma once
// The INI profile calls the game makes (as GetPrivateProfileInt/String and
// WritePrivateProfileString behave). Section and key names compare without regard to case;
// files are game paths; CRLF files read like LF files.
#include <cstddef>
#include <string_view>

namespace plat
{

// Leading blanks skipped, an optional sign and "0x" prefix, digits wrap modulo 2^32
// ("4294967288" reads as -8); text with no digits gives 0; a missing or empty value gives def.
int GetProfileInt(std::string_view section, std::string_view key, int def, std::string_view file);

// Trims blanks, strips one pair of matching quotes, copies at most size - 1 characters and
// terminates; returns the number of characters copied. A missing key gives def.
std::size_t GetProfileString(std::string_view section, std::string_view key, std::string_view def, char* out,
                             std::size_t size, std::string_view file);

// Replaces the value in place as "key=value", appends a missing key at the end of its section
// and a missing section at the end of the file, keeps every other line byte for byte, creates
// the file (not its folder) and never leaves a half-written file.
bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value,
                        std::string_view file);

} // namespace plat
