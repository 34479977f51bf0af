#include "Platform/System/SdlCalls.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace
{

bool SdlIsLoaded()
{
    void* handle = ::dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr)
        ::dlclose(handle);
    return handle != nullptr;
}

TEST(SdlCalls, TheLibraryComesWithTheFirstCallAndNotBefore)
{
    // This program links no SDL of its own: only a call through the platform brings it in, so a
    // start that opens no window never loads it and its many libraries.
    ASSERT_FALSE(SdlIsLoaded());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    EXPECT_TRUE(SdlIsLoaded());
    SDL_SetError("%s", "set through the loaded library");
    EXPECT_STREQ(SDL_GetError(), "set through the loaded library");
}

} // namespace
