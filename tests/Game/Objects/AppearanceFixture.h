#pragma once
// The appearance manager's world: a copy of the game folder's models and effects (once per test
// binary), the headless device with the render managers and the model manager, the message
// boxes answered and kept, and optionally the object manager with the model components.
#include "Application/CommandMgr.h"
#include "Application/ConfigurationMgr.h"
#include "Display/DisplayTestFixture.h"
#include "Display/FixedScene.h"
#include "Support/TestLog.h"
#include "Game/Objects/AppearanceMgr.h"
#include "Models/ModelMgr.h"
#include "Platform/System/MessageBox.h"
#include "Support/TempDir.h"

#include <filesystem>
#include <string>
#include <vector>
#include <optional>

namespace objtest
{

struct AskedBox
{
    std::string title;
    std::string text;
};

inline std::vector<AskedBox>& AskedBoxes()
{
    static std::vector<AskedBox> boxes;
    return boxes;
}

inline void AnswerBoxes()
{
    AskedBoxes().clear();
    plat::SetMessageBoxResponder(
        [](std::string_view title, std::string_view text, plat::MessageBoxButtons)
        {
            AskedBoxes().push_back({std::string(title), std::string(text)});
            return plat::kIdOk;
        });
}

// The game folder's models, effects and textures. The game does not ship every effect yet; the missing
// ones (named by the boxes of a first load) get a working effect under their own name, so the
// copy has every file the appearances ask for.
inline const std::filesystem::path& AppearanceFolder()
{
    static const test::TempDir folder("appearances");
    static const bool filled = []
    {
        namespace fs = std::filesystem;
        const fs::path game = GLIMRA_GAME_DIR;
        const fs::path resources = folder.Path() / "Resources";
        fs::create_directories(resources);
        fs::copy(game / "Resources" / "Models", resources / "Models", fs::copy_options::recursive);
        fs::copy(game / "Resources" / "FX Files", resources / "FX Files", fs::copy_options::recursive);
        // Only read, and large: the textures stay where the build made them.
        fs::create_directory_symlink(game / "Resources" / "Textures", resources / "Textures");
        return true;
    }();
    (void)filled;
    return folder.Path();
}

class AppearanceTest : public zr::test::DisplayTest
{
protected:
    std::optional<::test::TestLog> log_;
    static constexpr const char* kStubEffect = "TextureSurfaceDiffuseSpecular.fxo";

    void SetUp() override
    {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(AppearanceFolder());
        zr::test::DisplayTest::SetUp();
        log_.emplace();
        zr::CommandMgr::AddRef();
        zr::ConfigurationMgr::AddRef();
        zr::test::StartRenderManagers();
        zr::ModelMgr::AddRef();
        AnswerBoxes();
        static const bool stubbed = [] { return FillMissingEffects(); }();
        (void)stubbed;
        AskedBoxes().clear();
        zr::test::CapturedLog().clear();
    }

    void TearDown() override
    {
        while (VQ::AppearanceMgr::UserCount() > 0)
            VQ::AppearanceMgr::Release();
        plat::SetMessageBoxResponder({});
        zr::ModelMgr::Release();
        zr::test::StopRenderManagers();
        zr::ConfigurationMgr::Release();
        zr::CommandMgr::Release();
        log_.reset();
        zr::test::DisplayTest::TearDown();
        std::filesystem::current_path(previous_);
    }

    static bool FillMissingEffects()
    {
        namespace fs = std::filesystem;
        VQ::AppearanceMgr::AddRef();
        VQ::AppearanceMgr::Release();
        const std::string prefix = "Resources\\FX Files\\";
        for (const AskedBox& box : AskedBoxes())
        {
            const std::size_t at = box.text.find(prefix);
            if (at == std::string::npos)
                continue;
            const std::size_t end = box.text.find('\n', at);
            const std::string name = box.text.substr(at + prefix.size(), end - at - prefix.size());
            const fs::path to = fs::path("Resources") / "FX Files" / name;
            if (!fs::exists(to))
                fs::copy_file(fs::path("Resources") / "FX Files" / kStubEffect, to);
        }
        return true;
    }

    static zr::FXHandle Effect(const std::string& name)
    {
        return zr::FXResourceMgr::Instance()->LoadFX("Resources\\FX Files\\" + name);
    }

    // Lines of any channel whose text starts with the prefix, in the order logged.
    static std::vector<zr::test::CapturedLine> LinesStartingWith(const std::string& prefix)
    {
        std::vector<zr::test::CapturedLine> lines;
        for (const zr::test::CapturedLine& line : zr::test::CapturedLog())
            if (line.text.rfind(prefix, 0) == 0)
                lines.push_back(line);
        return lines;
    }

    std::filesystem::path previous_;
};

// Hides a file of the copied folder for the life of the object.
class HiddenFile
{
public:
    explicit HiddenFile(std::filesystem::path path) : path_(std::move(path))
    {
        std::filesystem::rename(path_, Hidden());
    }
    ~HiddenFile() { std::filesystem::rename(Hidden(), path_); }
    HiddenFile(const HiddenFile&) = delete;
    HiddenFile& operator=(const HiddenFile&) = delete;

private:
    std::filesystem::path Hidden() const { return path_.string() + ".hidden"; }
    std::filesystem::path path_;
};

} // namespace objtest
