#pragma once
// For tests that bring in the GL driver (GL devices, SDL windows).
#include <dlfcn.h>
#include <link.h>

#include <string>

namespace test
{

// Keeps the GL driver's libraries loaded once a device has brought them in: the leak checker can
// then name them in its suppressions (an unloaded library's leaks have no name), and later tests
// do not load the driver again.
inline void KeepGlDriverLoaded()
{
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*)
        {
            std::string name = info->dlpi_name != nullptr ? info->dlpi_name : "";
            for (const char* part : {"_dri.so", "libLLVM", "gallium", "_mesa.so", "libGLdispatch"})
                if (name.find(part) != std::string::npos)
                    dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

} // namespace test
