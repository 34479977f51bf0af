// Effect files: the reader refuses what it cannot trust with a message that names a place, and
// an effect it accepts can be made on the headless device and drawn pass by pass.
#include "FuzzSupport.h"

#include "Platform/Effects/Effect.h"
#include "Platform/Effects/EffectParser.h"
#include "Platform/Graphics/NullDevice.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace
{

// Every include names the same small file, so nesting and self-inclusion get exercised.
class LoopInclude final : public plat::EffectInclude
{
public:
    // The text is filled in before the name is judged, so it is set even when the open is refused.
    bool Open(std::string_view name, std::string* text) override
    {
        // This file includes itself, so only the parser can end the nesting. Other names yield a
        // single declaration.
        if (name == "Self.fxh")
            *text = "#include \"Self.fxh\"\n";
        else
            *text = "float Included;\n";
        // Names of 64 characters or more fail to open, which takes the parser down its
        // failed-include path as well.
        return name.size() < 64;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    LoopInclude include;
    plat::EffectDescription description;
    std::string errors;
    if (!plat::ParseEffect(text, &include, &description, &errors))
    {
        FUZZ_REQUIRE(!errors.empty() && errors.back() == '\n');
        FUZZ_REQUIRE(errors.find("): error: ") != std::string::npos);
        return 0;
    }
    // An accepted text must leave no message at all, not even a warning.
    FUZZ_REQUIRE(errors.empty());

    // The system lives across inputs, while each accepted input gets a device of its own that is
    // released at the end.
    static plat::NullGraphicsSystem system;
    plat::PresentParameters pp;
    plat::GraphicsDevice* device = nullptr;
    FUZZ_REQUIRE(plat::Succeeded(system.CreateDevice(plat::DeviceType::Hal, plat::WindowHandle::None,
                                                     plat::kCreateMixedVertexProcessing, &pp, &device)));
    {
        // The pool is declared before the effect, so the effect is destroyed first. The block ends
        // both before the device's reference count is checked.
        plat::EffectPool pool;
        std::unique_ptr<plat::Effect> effect;
        plat::EffectOptions options;
        options.include = &include;
        options.pool = &pool;
        FUZZ_REQUIRE(plat::Succeeded(plat::Effect::Create(device, text, options, &effect, &errors)));
        device->BeginScene();
        for (std::uint32_t t = 0; t < effect->GetTechniqueCount(); ++t)
        {
            FUZZ_REQUIRE(plat::Succeeded(effect->SetTechnique(static_cast<int>(t))));
            // The result is ignored on purpose of coverage: a technique that fails validation is
            // still begun and run through its passes.
            effect->ValidateTechnique(static_cast<int>(t));
            std::uint32_t passes = 0;
            FUZZ_REQUIRE(plat::Succeeded(effect->Begin(&passes, 0)));
            for (std::uint32_t p = 0; p < passes; ++p)
            {
                FUZZ_REQUIRE(plat::Succeeded(effect->BeginPass(p)));
                effect->CommitChanges();
                effect->EndPass();
            }
            effect->End();
        }
        device->EndScene();
        // 256 zero bytes are offered to each parameter whatever its type or size, so SetValue may
        // refuse them and its result is not checked.
        const float junk[64] = {};
        for (std::uint32_t i = 0; i < effect->GetParameterCount(); ++i)
            effect->SetValue(static_cast<int>(i), junk, sizeof junk);
    }
    // Release must report zero references, which shows that neither the effect nor the pool kept
    // the device alive.
    FUZZ_REQUIRE(device->Release() == 0);
    return 0;
}
