#pragma once
// Layout values that are read as words: a marker anywhere in the text, in any case.
#include "Platform/System/Text.h"

#include <string_view>

namespace VQ::UI
{

inline bool ContainsNoCase(std::string_view text, std::string_view word)
{
    if (word.size() > text.size())
        return false;
    for (std::size_t at = 0; at + word.size() <= text.size(); ++at)
    {
        if (plat::EqualNoCase(text.substr(at, word.size()), word))
            return true;
    }
    return false;
}

} // namespace VQ::UI
