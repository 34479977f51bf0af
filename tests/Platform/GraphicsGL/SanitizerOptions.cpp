// Mesa's GL stack keeps allocations from driver loading and shader compilation that it never
// frees. They are not ours. The fast unwinder stays on: the slow one deadlocks against the
// driver's shader compiler registering its unwind tables. Used only by sanitizer builds.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:swrast_dri.so\nleak:libLLVM\nleak:libgallium\nleak:libGLX_mesa.so\nleak:libEGL_mesa.so\n"
           "leak:libGLdispatch.so\nleak:libSDL2-2.0.so\nleak:libX11.so\nleak:libxcb.so\nleak:libdbus-1.so\n";
}
