// Mesa's GL stack (loaded by SDL for an offscreen or X window, and for the GL device) keeps
// allocations from driver loading and shader compilation that it never frees; GTK, GLib, Pango and
// fontconfig keep caches for the life of the process. They are not ours. Read only by sanitizer
// builds; linked into the test binaries that open such windows.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:swrast_dri.so\nleak:libLLVM\nleak:libgallium\nleak:libGLX_mesa.so\nleak:libEGL_mesa.so\n"
           "leak:libGLdispatch.so\nleak:libSDL2-2.0.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\n"
           "leak:libgtk-3.so\nleak:libgdk-3.so\nleak:libglib-2.0.so\nleak:libgobject-2.0.so\nleak:libgio-2.0.so\n"
           "leak:libpango\nleak:libfontconfig.so\nleak:libcairo.so\nleak:libgdk_pixbuf\nleak:libatk\nleak:libharfbuzz\n";
}

// The sanitizer's own record of dynamic thread-local storage takes the size of a block it did not
// allocate from a header it guesses at, now and then reads gigabytes there and crashes the leak
// check at exit (Mesa's libraries use such storage on every thread). Without the record the blocks
// stay what they are to the leak check, heap blocks that the threads' storage points to.
//
// The full unwinder sees the SDL frames beneath the driver's, where the fast one stops. Binaries that
// compile shaders keep the fast one: the slow one deadlocks against the driver's shader compiler
// registering its unwind tables, and the suppressions above name the driver's libraries instead.
extern "C" const char* __asan_default_options()
{
#ifdef GLIMRA_TEST_FAST_UNWIND
    return "intercept_tls_get_addr=0";
#else
    return "intercept_tls_get_addr=0:fast_unwind_on_malloc=0";
#endif
}
