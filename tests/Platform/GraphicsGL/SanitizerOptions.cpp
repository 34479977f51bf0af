// Mesa's GL stack keeps allocations from driver loading and shader compilation that it never
// frees. They are not ours. The fast unwinder stays on: the slow one deadlocks against the
// driver's shader compiler registering its unwind tables. Used only by sanitizer builds.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:swrast_dri.so\nleak:libLLVM\nleak:libgallium\nleak:libGLX_mesa.so\nleak:libEGL_mesa.so\n"
           "leak:libGLdispatch.so\nleak:libSDL2-2.0.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\n";
}
// The sanitizer's own record of dynamic thread-local storage takes the size of a block it did not
// allocate from a header it guesses at, now and then reads gigabytes there and crashes the leak
// check at exit (Mesa's libraries use such storage on every thread). Without the record the blocks
// stay what they are to the leak check, heap blocks that the threads' storage points to.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
