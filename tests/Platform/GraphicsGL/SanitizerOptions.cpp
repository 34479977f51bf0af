// Mesa's GL stack (loaded by SDL for the offscreen GL window) keeps allocations from driver loading
// that it never frees. They are not ours; the full unwinder is needed to see the SDL frames beneath
// the driver's, where the fast one stops. Used only by sanitizer builds.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libSDL2-2.0.so\n";
}
extern "C" const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}
