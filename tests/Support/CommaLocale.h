#pragma once
// A locale whose decimal separator is ',', to catch number parsing or printing that follows the
// user's locale. Null when none is installed (scripts/install-deps generates de_DE.UTF-8).
#include <clocale>
#include <locale.h>

#if defined(__SANITIZE_ADDRESS__)
#define GLIMRA_TEST_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GLIMRA_TEST_LSAN 1
#endif
#endif
#ifdef GLIMRA_TEST_LSAN
#include <sanitizer/lsan_interface.h>
#endif

namespace test
{

inline locale_t CommaLocale()
{
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8", "ru_RU.UTF-8",
                             "nl_NL.UTF-8", "it_IT.UTF-8", "es_ES.UTF-8", "pt_BR.UTF-8"})
    {
#ifdef GLIMRA_TEST_LSAN
        // glibc keeps (and loses track of) a little memory when it loads a locale from a path.
        __lsan::ScopedDisabler noLeakCheck;
#endif
        locale_t loc = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr));
        if (loc == static_cast<locale_t>(nullptr))
            continue;
        locale_t old = uselocale(loc);
        const bool comma = std::localeconv()->decimal_point[0] == ',';
        uselocale(old);
        if (comma)
            return loc;
        freelocale(loc);
    }
    return static_cast<locale_t>(nullptr);
}

} // namespace test
