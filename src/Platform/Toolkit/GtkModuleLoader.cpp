// The program's side of the GTK module: it is loaded the first time the GTK toolkit is asked for,
// from beside the program (wherever its folder was copied), and stays loaded for the toolkit it
// made. Without it the toolkit falls back to null.
#include "Platform/Toolkit/GtkModule.h"

#include "Platform/System/Path.h"

#include <dlfcn.h>

namespace plat::gtk
{

namespace
{

std::string& Problem()
{
    static std::string* problem = new std::string;
    return *problem;
}

const ModuleImports& Imports()
{
    static const ModuleImports imports = []
    {
        ModuleImports table;
#define GLIMRA_GTK_IMPORT(ns, name, result, parameters, arguments) table.name = &ns::name;
        GLIMRA_GTK_IMPORTS(GLIMRA_GTK_IMPORT)
#undef GLIMRA_GTK_IMPORT
        return table;
    }();
    return imports;
}

const ModuleExports* Load()
{
    const std::string path = ExecutableDirectory() + "/" + kModuleFile;
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
    {
        const char* error = ::dlerror();
        Problem() = "the GTK module could not be loaded: " + std::string(error != nullptr ? error : path);
        return nullptr;
    }
    const auto entry = reinterpret_cast<ModuleEntry>(::dlsym(module, kModuleEntry));
    const ModuleExports* exports = entry != nullptr ? entry(&Imports()) : nullptr;
    if (exports != nullptr && exports->version == kModuleVersion && exports->create != nullptr)
        return exports;
    Problem() = path + " is not the GTK module of this build";
    ::dlclose(module);
    return nullptr;
}

// Loaded once: a module that failed once is not looked for at every start of the toolkit.
const ModuleExports* Module(bool load)
{
    static bool tried = false;
    static const ModuleExports* exports = nullptr;
    if (load && !tried)
    {
        tried = true;
        exports = Load();
    }
    return exports;
}

} // namespace

std::unique_ptr<Toolkit> CreateGtkToolkit()
{
    // A module that failed to load keeps its reason for every later try.
    const ModuleExports* module = Module(true);
    if (module == nullptr)
        return nullptr;
    std::unique_ptr<Toolkit> toolkit = module->create();
    Problem() = toolkit ? "" : "GTK could not open the display";
    return toolkit;
}

const std::string& CreateProblem()
{
    return Problem();
}

// The hooks answer as with no toolkit running until the module is loaded.
#define GLIMRA_GTK_HOOK(name, result, parameters, arguments)                                                 \
    auto name parameters->result                                                                             \
    {                                                                                                        \
        const ModuleExports* module = Module(false);                                                         \
        return module != nullptr ? module->name arguments : result{};                                        \
    }
GLIMRA_GTK_HOOKS(GLIMRA_GTK_HOOK)
#undef GLIMRA_GTK_HOOK

} // namespace plat::gtk
