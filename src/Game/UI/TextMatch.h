#pragma once
// How the interface matches its words: layout keys, type names, state words and marker words in
// values compare without regard to case, and a marker counts wherever it stands in the text.
#include "Foundation/String.h"
#include "Platform/System/Text.h"

#include <string_view>

namespace VQ::UI
{

inline std::string_view View(const QF::String& s)
{
    return {s.CStr(), s.GetLength()};
}

inline bool ContainsNoCase(std::string_view text, std::string_view word)
{
    for (std::size_t at = 0; at + word.size() <= text.size(); ++at)
    {
        if (plat::EqualNoCase(text.substr(at, word.size()), word))
            return true;
    }
    return false;
}

} // namespace VQ::UI
