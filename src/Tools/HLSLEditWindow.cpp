/*
 * Adds effect-source behaviour to the text editor: word lists, the bookkeeping of unbuilt changes
 * and both ends of a build. A text change marks a build as pending and stamps the time; the build
 * key or the timer handler then calls Build, which clears the mark and notifies the observers.
 * Messages come back by a separate call to SetMessages, which turns their text into list lines.
 * Build itself returns no result, so the list changes only when someone makes that call.
 */
#include "Tools/HLSLEditWindow.h"

#include "Platform/System/Clock.h"

HLSLEditWindow::HLSLEditWindow()
{
    SetMessageHandler(plat::kMsgTimer, &HLSLEditWindow::OnTimer);
}

HLSLEditWindow::~HLSLEditWindow() = default;

// Each change moves the time forward, so the delay checked in OnTimer counts from the last edit,
// not the first.
void HLSLEditWindow::OnTextChanged()
{
    buildPending_ = true;
    lastChangeTime_ = plat::Milliseconds();
}

void HLSLEditWindow::Build()
{
    // Cleared before the observers run: a text change made while they are being told sets the mark
    // again, and it survives for a further build. Clearing it afterwards would lose that change.
    buildPending_ = false;
    Notify();
}

void HLSLEditWindow::FillKeywords()
{
    // "matrix" and "vector" come twice; the lookup does not mind.
    keywords_.insert(
        keywords_.end(),
        {"if",       "for",      "while",   "asm",         "bool",         "bool2",  "bool3",     "bool4",
         "compile",  "const",    "decl",    "do",          "double",       "else",   "extern",    "false",
         "float",    "in",       "inline",  "inout",       "int",          "int2",   "int3",      "int4",
         "matrix",   "out",      "pass",    "pixelshader", "ps_1_1",       "ps_1_2", "ps_1_3",    "ps_2_0",
         "ps_2_a",   "return",   "sampler", "shader",      "string",       "struct", "technique", "texture",
         "true",     "typedef",  "uniform", "vector",      "vertexshader", "vs_1_1", "vs_2_0",    "void",
         "volatile", "#include", "include", "float2",      "float3",       "float4", "float3x3",  "float4x4",
         "float4x3", "matrix",   "vector",  "#define"});
}

// Appends, so names already in the list stay and a second call would add them all again. The four
// names tex1D, tex2D, tex3D and texCUBE stand twice.
void HLSLEditWindow::FillIntrinsics()
{
    intrinsics_.insert(intrinsics_.end(), {"abs",         "acos",
                                           "all",         "any",
                                           "asin",        "atan",
                                           "atan2",       "ceil",
                                           "clamp",       "clip",
                                           "cos",         "cosh",
                                           "cross",       "D3DCOLORtoUBYTE4",
                                           "ddx",         "ddy",
                                           "degrees",     "determinant",
                                           "distance",    "dot",
                                           "exp",         "exp2",
                                           "faceforward", "floor",
                                           "fmod",        "frac",
                                           "frc",         "frexp",
                                           "fwidth",      "isfinite",
                                           "isinf",       "isnan",
                                           "ldexp",       "len",
                                           "length",      "lerp",
                                           "lit",         "log",
                                           "log10",       "log2",
                                           "max",         "min",
                                           "modf",        "mul",
                                           "noise",       "normalize",
                                           "pow",         "radians",
                                           "reflect",     "refract",
                                           "round",       "rsqrt",
                                           "saturate",    "sign",
                                           "sin",         "sincos",
                                           "sinh",        "smoothstep",
                                           "sqrt",        "step",
                                           "tan",         "tanh",
                                           "tex1D",       "tex1D",
                                           "tex1Dproj",   "tex1Dbias",
                                           "tex2D",       "tex2D",
                                           "tex2Dproj",   "tex2Dbias",
                                           "tex3D",       "tex3D",
                                           "tex3Dproj",   "tex3Dbias",
                                           "texCUBE",     "texCUBE",
                                           "texCUBEproj", "texCUBEbias",
                                           "transpose"});
}

void HLSLEditWindow::SetMessages(const std::optional<std::string>& text)
{
    if (!text)
    {
        // messageText_ keeps the text of an earlier call here, so HasMessages must be asked before
        // that text is used. An empty string differs from no text: it sets the flag and lists no
        // lines.
        hasMessages_ = false;
        SetMessageLines({kNoErrors});
        return;
    }
    hasMessages_ = true;
    messageText_ = *text;
    // A last line without its line feed is not shown: the compiler ends every message with one.
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text->find('\n'); end != std::string::npos; end = text->find('\n', start))
    {
        // The line feed itself is left out, and two in a row give an empty line: "ab\n\ncd\n" has
        // its line feeds at 2, 3 and 6 and lists "ab", "" and "cd".
        lines.push_back(text->substr(start, end - start));
        start = end + 1;
    }
    SetMessageLines(lines);
}

plat::LResult HLSLEditWindow::FilterKey(const plat::KeyFilterNotify& key)
{
    // The build key is used up here and does not reach the base class's filter; everything else
    // does.
    if (key.message == plat::kMsgKeyDown && key.wParam == kBuildKey)
    {
        Build();
        return 0;
    }
    return TextEditWindow::FilterKey(key);
}

plat::LResult HLSLEditWindow::OnTimer(QF::Win32_Window* window, plat::WParam wParam, plat::LParam lParam)
{
    auto* self = static_cast<HLSLEditWindow*>(window);
    if (wParam == kIdleBuildTimer)
    {
        // The delay must be exceeded, not just reached: after a change at 10000 ms, a tick at
        // 13000 does nothing and one at 13001 builds. Build clears the mark, so later ticks stay
        // idle until the text changes again.
        if (self->buildPending_ && plat::Milliseconds() - self->lastChangeTime_ > kIdleBuildDelayMs)
            self->Build();
        return 0;
    }
    return TextEditWindow::OnTimer(window, wParam, lParam);
}
