// The effect compiler of the build: turns an effect source (.fx) into the compiled file the game
// loads (.fxo), which is the same text with every include put in its place. It checks the result
// by reading it and by compiling every pass on the offscreen GL device; where there is no GL it
// checks by reading only and says so. A fault fails the build with "<file>(line,col): error: ...".
//
//     fxc <source.fx> <output.fxo>
#include "Platform/Effects/Effect.h"
#include "Platform/Effects/EffectParser.h"
#include "Platform/Graphics/GraphicsFactory.h"
#include "Platform/Graphics/NullDevice.h"
#include "Platform/System/Environment.h"
#include "Platform/Window/Window.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace
{

using namespace plat;

// Includes are read beside the source first, as the editor's rebuild reads them.
class FolderInclude final : public EffectInclude
{
public:
    explicit FolderInclude(std::filesystem::path folder) : folder_(std::move(folder)) {}
    bool Open(std::string_view name, std::string* text) override
    {
        std::ifstream in(folder_ / std::string(name), std::ios::binary);
        if (!in)
            return false;
        std::ostringstream s;
        s << in.rdbuf();
        *text = s.str();
        return true;
    }

private:
    std::filesystem::path folder_;
};

LResult Proc(WindowHandle w, std::uint32_t m, WParam wp, LParam lp)
{
    return DefWindowProc(w, m, wp, lp);
}

// A small offscreen GL device, or null where there is none.
struct GlContext
{
    std::unique_ptr<GraphicsSystem> system;
    GraphicsDevice* device = nullptr;
    bool windowSystem = false;

    bool Open()
    {
        if (!InitWindowSystem(VideoBackend::Offscreen))
            return false;
        windowSystem = true;
        if (!RegisterWindowClass({"EffectCompiler", 0, &Proc, {}}))
            return false;
        CreateParams params;
        params.className = "EffectCompiler";
        params.title = "fxc";
        params.style = kWsPopup;
        params.width = 16;
        params.height = 16;
        WindowHandle window = CreateWindow(params);
        if (window == WindowHandle::None)
            return false;
        system = CreateGraphicsSystem(VideoBackend::Offscreen);
        PresentParameters pp;
        pp.backBufferWidth = 16;
        pp.backBufferHeight = 16;
        pp.deviceWindow = window;
        return system && Succeeded(system->CreateDevice(DeviceType::Hal, window, kCreateMixedVertexProcessing,
                                                        &pp, &device));
    }
    ~GlContext()
    {
        if (device != nullptr)
            device->Release();
        system.reset();
        if (windowSystem)
        {
            ShutdownWindowSystem();
            UnregisterWindowClass("EffectCompiler");
        }
    }
};

// Messages name the effect by its path; those of includes by the include's path.
void Report(const std::filesystem::path& source, const std::string& errors)
{
    std::istringstream lines(errors);
    std::string line;
    while (std::getline(lines, line))
    {
        if (!line.empty() && line[0] == '(')
            std::cerr << source.string() << line << "\n";
        else
            std::cerr << (source.parent_path() / line).string() << "\n";
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: fxc <source.fx> <output.fxo>\n";
        return 2;
    }
    const std::filesystem::path source = argv[1], output = argv[2];
    std::ifstream in(source, std::ios::binary);
    if (!in)
    {
        std::cerr << source.string() << ": error: cannot read the effect source\n";
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();

    FolderInclude include(source.parent_path());
    std::string inlined, errors;
    if (!InlineIncludes(text.str(), &include, &inlined, &errors))
    {
        Report(source, errors);
        return 1;
    }
    EffectDescription description;
    if (!ParseEffect(inlined, nullptr, &description, &errors))
    {
        Report(source, errors);
        return 1;
    }

    GlContext gl;
    if (gl.Open())
    {
        std::unique_ptr<Effect> effect;
        if (Failed(Effect::Create(gl.device, inlined, {}, &effect, &errors)))
        {
            Report(source, errors);
            return 1;
        }
    }
    else
    {
        std::cout << "fxc: no GL device here; " << source.filename().string()
                  << " is checked by parsing only\n";
    }

    std::filesystem::create_directories(output.parent_path());
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out << inlined;
    if (!out)
    {
        std::cerr << output.string() << ": error: cannot write the compiled effect\n";
        return 1;
    }
    return 0;
}
