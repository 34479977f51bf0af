#pragma once
// Reads an effect file into its description. Errors name the place in the file they were found
// at, "(line,col): error: ..." for the effect itself and "<include>(line,col): error: ..." for a
// file it includes; a file the effect gave its own name through "#line <n> \"name\"" is named
// that way too.
#include "Platform/Effects/EffectDescription.h"
#include "Platform/Effects/EffectInclude.h"

#include <string>
#include <string_view>

namespace plat
{

// Includes nest at most this deep; deeper ones (and an include of itself) fail the read.
inline constexpr int kMaxIncludeDepth = 16;

// `include` may be null: every #include then fails. `errors` (may be null) receives one line per
// fault, each ending in '\n'.
bool ParseEffect(std::string_view text, EffectInclude* include, EffectDescription* effect,
                 std::string* errors);

// "(line,col): " with the file's name before it when it is not the effect itself.
std::string DescribePlace(const EffectDescription& effect, const SourcePlace& place);

// The text of the effect with every include put in its place; #line lines keep the places of
// errors in the original files. False (with errors) when an include cannot be read.
bool InlineIncludes(std::string_view text, EffectInclude* include, std::string* out, std::string* errors);

} // namespace plat
