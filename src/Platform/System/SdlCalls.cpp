#include "Platform/System/SdlCalls.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

namespace plat::sdl_detail
{

namespace
{

// SDL 2's name on every Linux; loaded once and kept to the process's end.
constexpr const char* kLibrary = "libSDL2-2.0.so.0";

[[noreturn]] void Stop(const char* what)
{
    const char* error = ::dlerror();
    std::fprintf(stderr, "glimra: %s: %s\n", what, error != nullptr ? error : kLibrary);
    std::abort();
}

} // namespace

void* Function(const char* name)
{
    static void* const library = []
    {
        void* handle = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            Stop("SDL could not be loaded");
        return handle;
    }();
    void* function = ::dlsym(library, name);
    if (function == nullptr)
        Stop(name);
    return function;
}

} // namespace plat::sdl_detail
