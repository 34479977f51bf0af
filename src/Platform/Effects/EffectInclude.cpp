/*
 * Reads an include's text from the file at the base folder plus name.
 */
#include "Platform/Effects/EffectInclude.h"

#include "Platform/System/File.h"

namespace plat
{

bool FileEffectInclude::Open(std::string_view name, std::string* text)
{
    std::string path = baseFolder_ + std::string(name);
    return File::ReadAll(path, *text, true);
}

} // namespace plat
