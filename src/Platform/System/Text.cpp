/*
 * Parses and formats numbers under one cached "C" locale, or the current locale if that could not
 * be created.
 */
#include "Platform/System/Text.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace plat
{
namespace
{

locale_t CLocale()
{
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

} // namespace

double ParseDoubleC(const char* text, char** end)
{
    if (locale_t c = CLocale())
        return strtod_l(text, end, c);
    return std::strtod(text, end);
}

std::string FormatC(const char* format, ...)
{
    locale_t previous = static_cast<locale_t>(nullptr);
    // uselocale switches the calling thread alone, so other threads keep their decimal separator.
    if (locale_t c = CLocale())
        previous = uselocale(c);
    std::va_list args;
    va_start(args, format);
    // The measuring pass uses up args, so the writing pass needs its own copy.
    std::va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    std::string text;
    // A formatting error (negative) gives an empty string.
    if (n > 0)
    {
        text.resize(static_cast<std::size_t>(n));
        std::vsnprintf(text.data(), text.size() + 1, format, again);
    }
    va_end(again);
    va_end(args);
    if (previous != static_cast<locale_t>(nullptr))
        uselocale(previous);
    return text;
}

} // namespace plat
