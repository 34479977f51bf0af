#include "Platform/System/Text.h"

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

std::string FormatDoubleC(const char* format, double value)
{
    char text[128];
    locale_t previous = static_cast<locale_t>(nullptr);
    if (locale_t c = CLocale())
        previous = uselocale(c);
    std::snprintf(text, sizeof text, format, value);
    if (previous != static_cast<locale_t>(nullptr))
        uselocale(previous);
    return text;
}

} // namespace plat
