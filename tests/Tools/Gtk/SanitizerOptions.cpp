// GTK, GLib, Pango and fontconfig keep caches for the life of the process that they never free.
// They are not ours. Used only by sanitizer builds.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libgtk-3.so\nleak:libgdk-3.so\nleak:libglib-2.0.so\nleak:libgobject-2.0.so\n"
           "leak:libgio-2.0.so\nleak:libpango\nleak:libfontconfig.so\nleak:libcairo.so\nleak:libX11.so\n"
           "leak:libgdk_pixbuf\nleak:libatk\nleak:libharfbuzz\n";
}
extern "C" const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}
