// The GTK module's side of the table: the window layer's functions the toolkit calls are answered
// by the program's own, reached through the imports it handed over at load.
#include "Platform/Toolkit/GtkModule.h"

namespace
{

const plat::gtk::ModuleImports* g_imports = nullptr;

} // namespace

#define GLIMRA_GTK_FORWARD(ns, name, result, parameters, arguments)                                          \
    auto ns::name parameters->result                                                                         \
    {                                                                                                        \
        return g_imports->name arguments;                                                                    \
    }
GLIMRA_GTK_IMPORTS(GLIMRA_GTK_FORWARD)

extern "C" __attribute__((visibility("default"))) const plat::gtk::ModuleExports*
glimra_gtk_module(const plat::gtk::ModuleImports* imports)
{
    using namespace plat::gtk;
    if (imports == nullptr || imports->version != kModuleVersion)
        return nullptr;
    g_imports = imports;
    static const ModuleExports exports = []
    {
        ModuleExports table;
        table.create = &CreateGtkToolkit;
#define GLIMRA_GTK_EXPORT(name, result, parameters, arguments) table.name = &name;
        GLIMRA_GTK_HOOKS(GLIMRA_GTK_EXPORT)
#undef GLIMRA_GTK_EXPORT
        return table;
    }();
    return &exports;
}
