#pragma once
// Text helpers the game's files and commands share: ASCII case folding (names of commands,
// sections, keys and path components compare without regard to case) and numbers in the C
// locale, whatever the user's locale says the decimal separator is.
#include <cstddef>
#include <string>
#include <string_view>

namespace plat
{

inline char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

inline bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    }
    return true;
}

// Whether the needle occurs anywhere in the text, letters compared without regard to case.
inline bool ContainsNoCase(std::string_view text, std::string_view needle)
{
    if (needle.size() > text.size())
        return false;
    for (std::size_t at = 0; at + needle.size() <= text.size(); ++at)
        if (EqualNoCase(text.substr(at, needle.size()), needle))
            return true;
    return false;
}

// strtod in the C locale: "0.5" is one half even under a decimal-comma locale.
double ParseDoubleC(const char* text, char** end = nullptr);

// printf in the C locale ("%f" gives "0.050000", never "0,050000").
std::string FormatC(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace plat
