#include "Application/ConfigurationMgr.h"

#include "Foundation/Log.h"
#include "Platform/Graphics/GraphicsTypes.h"
#include "Platform/System/File.h"
#include "Platform/System/Path.h"
#include "Platform/System/Profile.h"
#include "Platform/System/Text.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace zr
{

// The largest back buffer the graphics devices take, as they report it before one is made.
const int ConfigurationMgr::kMaxScreenWidth = static_cast<int>(plat::Caps{}.maxTextureWidth);
const int ConfigurationMgr::kMaxScreenHeight = static_cast<int>(plat::Caps{}.maxTextureHeight);

namespace
{

constexpr const char kDefaultProfile[] = "Default";
// Both name the same file: the resolver matches folder names without regard to case.
constexpr const char kReadFolder[] = "Config\\";
constexpr const char kWriteFolder[] = "config\\";
constexpr const char kFolder[] = "Config";

// What a missing boolean key reads as: neither "TRUE" nor "FALSE", so the default holds.
constexpr const char kMissingBool[] = "NotABool";
constexpr std::size_t kTextBuffer = 260;

// The profile must read the same whatever the user's locale.
std::string FormatFloat(float value)
{
    return plat::FormatC("%f", static_cast<double>(value));
}

float ParseFloat(const char* text)
{
    // "nan" and "inf" are text the profile's C runtime reads as no number, that is as 0, and a
    // number past a float's range has no float to be; kept, they would be written back and read
    // again at every start.
    const double value = plat::ParseDoubleC(text);
    if (!std::isfinite(value) || std::fabs(value) > double(FLT_MAX))
        return 0.0f;
    return static_cast<float>(value);
}

std::string ProfilePath(const char* folder, const char* profileName)
{
    return std::string(folder) + profileName + ".ini";
}

} // namespace

ConfigurationMgr::ConfigurationMgr()
    : screenWidth_("Display", "Screen Width", 640), screenHeight_("Display", "Screen Height", 480),
      colorDepth_("Display", "Color Depth", 32), villageLOD_("Graphics", "Village LOD", 1),
      refreshRate_("Display", "Refresh Rate", 0), startWindowed_("Display", "Start Windowed", false),
      vsync_("Display", "VSync", false), shadows_("Graphics", "Shadows", true), fog_("Graphics", "Fog", true),
      reflections_("Graphics", "Reflections", true), specular_("Graphics", "Specular", false),
      fps_("Display", "FPS", false), musicVolume_("Audio", "Music Volume", 0.05f),
      sfxVolume_("Audio", "SFX Volume", 1.0f),
      derivedImplementation_("Audio", "DerivedImplementation", "fMod"),
      skinName_("UI", "Skin Name", "Default")
{
    // What a save cut short by a kill left beside the profile would otherwise stay for good.
    plat::File::RemoveStaleTemporaries(ProfilePath(kWriteFolder, kDefaultProfile));
    Load(kDefaultProfile);
}

ConfigurationMgr::~ConfigurationMgr()
{
    Save(kDefaultProfile);
}

template <typename Visitor> void ConfigurationMgr::ForEachSetting(Visitor&& visit)
{
    visit(screenWidth_);
    visit(screenHeight_);
    visit(colorDepth_);
    visit(villageLOD_);
    visit(refreshRate_);
    visit(startWindowed_);
    visit(vsync_);
    visit(shadows_);
    visit(fog_);
    visit(reflections_);
    visit(specular_);
    visit(fps_);
    visit(musicVolume_);
    visit(sfxVolume_);
    visit(derivedImplementation_);
    visit(skinName_);
}

namespace
{

struct SettingReader
{
    const plat::Profile& profile;

    void operator()(ConfigurationMgr::IntSetting& s) const
    {
        s.value = profile.GetInt(s.GetSection(), s.GetKey(), s.defaultValue);
    }

    void operator()(ConfigurationMgr::BoolSetting& s) const
    {
        char text[kTextBuffer];
        profile.GetString(s.GetSection(), s.GetKey(), kMissingBool, text, sizeof text);
        if (std::strstr(text, "TRUE") != nullptr)
            s.value = true;
        else if (std::strstr(text, "FALSE") != nullptr)
            s.value = false;
        else
            s.value = s.defaultValue;
    }

    void operator()(ConfigurationMgr::FloatSetting& s) const
    {
        char text[kTextBuffer];
        const std::string fallback = FormatFloat(s.defaultValue);
        profile.GetString(s.GetSection(), s.GetKey(), fallback, text, sizeof text);
        s.value = ParseFloat(text);
    }

    void operator()(ConfigurationMgr::StringSettingBase& s) const
    {
        profile.GetString(s.GetSection(), s.GetKey(), s.GetDefault(), s.GetValue(), s.GetCapacity());
    }
};

struct SettingWriter
{
    plat::Profile& profile;
    bool ok = true;

    void Write(const ConfigurationMgr::SettingBase& s, const std::string& text)
    {
        if (!profile.WriteString(s.GetSection(), s.GetKey(), text))
            ok = false;
    }

    void operator()(ConfigurationMgr::IntSetting& s) { Write(s, std::to_string(s.value)); }
    void operator()(ConfigurationMgr::BoolSetting& s) { Write(s, s.value ? "TRUE" : "FALSE"); }
    void operator()(ConfigurationMgr::FloatSetting& s) { Write(s, FormatFloat(s.value)); }
    void operator()(ConfigurationMgr::StringSettingBase& s) { Write(s, s.GetValue()); }
};

void KeepInRange(ConfigurationMgr::IntSetting& s, int minimum, int maximum)
{
    const int kept = s.value < minimum ? minimum : s.value > maximum ? maximum : s.value;
    if (kept == s.value)
        return;
    QF::LogLine(QF::kLogApplication, QF::kLogWarning)
        << s.GetKey() << " " << s.value << " in the profile is too " << (kept == minimum ? "small" : "large")
        << "; using " << kept;
    s.value = kept;
}

} // namespace

bool ConfigurationMgr::Load(const char* profileName)
{
    if (profileName == nullptr || profileName[0] == '\0')
        return false;
    const plat::Profile profile(ProfilePath(kReadFolder, profileName));
    ForEachSetting(SettingReader{profile});
    // A tiny or negative size in a hand-edited profile would open a window nobody can use; a
    // huge one gets no device, and near INT_MAX it overflows the window's frame arithmetic.
    KeepInRange(screenWidth_, kMinScreenWidth, kMaxScreenWidth);
    KeepInRange(screenHeight_, kMinScreenHeight, kMaxScreenHeight);
    return true;
}

bool ConfigurationMgr::Save(const char* profileName)
{
    if (profileName == nullptr || profileName[0] == '\0')
        return false;
    // An existing folder in any letter case is reused (the resolver finds it).
    if (!plat::DirectoryExists(kFolder))
        plat::CreateDirectory(kFolder);
    // One read and one write for all sixteen keys: the file is replaced whole, once.
    plat::Profile profile(ProfilePath(kWriteFolder, profileName));
    SettingWriter writer{profile};
    ForEachSetting(writer);
    if (!writer.ok || !profile.Flush())
    {
        QF::LogLine(QF::kLogApplication, QF::kLogWarning)
            << "The configuration could not be written to " << profile.GetFile() << " (" << profile.GetError()
            << "); the settings of this run are lost";
        return false;
    }
    return true;
}

} // namespace zr
