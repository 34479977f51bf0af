#pragma once
// The sixteen user settings, loaded from the INI profile "Default" when the manager is created
// and written back when it is destroyed. Readers and writers use the setting objects directly;
// a change made during the run reaches the file only at exit.
//
//     zr::ConfigurationMgr* config = zr::ConfigurationMgr::Instance();
//     int width = config->ScreenWidth().value;
//     config->Shadows().value = false;
#include "Foundation/Memory.h"
#include "Foundation/Singleton.h"

#include <cstddef>

namespace zr
{

class ConfigurationMgr : public QF::Singleton<ConfigurationMgr>, public QF::PoolObject
{
public:
    // Section and key are texts with static storage (the manager passes literals).
    class SettingBase
    {
    public:
        SettingBase(const char* section, const char* key) : section_(section), key_(key) {}
        virtual ~SettingBase() = default;
        SettingBase(const SettingBase&) = delete;
        SettingBase& operator=(const SettingBase&) = delete;

        const char* GetSection() const { return section_; }
        const char* GetKey() const { return key_; }

    private:
        const char* section_;
        const char* key_;
    };

    // int, bool and float settings: the value is read and written in place.
    template <typename T> class GeneralSetting : public SettingBase
    {
    public:
        GeneralSetting(const char* section, const char* key, T def)
            : SettingBase(section, key), value(def), defaultValue(def)
        {
        }

        T value;
        T defaultValue;
    };

    class StringSettingBase : public SettingBase
    {
    public:
        using SettingBase::SettingBase;

        virtual void SetValue(const char* text) = 0; // keeps what fits, always terminated
        virtual char* GetValue() = 0;                // the value's buffer, terminated
        virtual const char* GetDefault() const = 0;
        virtual std::size_t GetCapacity() const = 0; // buffer size, terminator included
    };

    // A text of at most N characters in a buffer of its own.
    template <std::size_t N> class StringSetting : public StringSettingBase
    {
    public:
        StringSetting(const char* section, const char* key, const char* def)
            : StringSettingBase(section, key), default_(def != nullptr ? def : "")
        {
            SetValue(default_);
        }

        void SetValue(const char* text) override
        {
            std::size_t n = 0;
            if (text != nullptr)
                while (n < N && text[n] != '\0')
                {
                    value_[n] = text[n];
                    ++n;
                }
            for (; n <= N; ++n)
                value_[n] = '\0';
        }
        char* GetValue() override { return value_; }
        const char* GetDefault() const override { return default_; }
        std::size_t GetCapacity() const override { return N + 1; }

    private:
        char value_[N + 1] = {};
        const char* default_;
    };

    using IntSetting = GeneralSetting<int>;
    using BoolSetting = GeneralSetting<bool>;
    using FloatSetting = GeneralSetting<float>;
    using TextSetting = StringSetting<20>;

    // Whatever the profile says, the window opens no smaller than the minimum and no larger than
    // the largest back buffer the graphics devices take (as they report it before one is made).
    static constexpr int kMinScreenWidth = 320;
    static constexpr int kMinScreenHeight = 240;
    static const int kMaxScreenWidth;
    static const int kMaxScreenHeight;

    // Clears away what an interrupted save left beside the profile, then defaults and Load("Default").
    ConfigurationMgr();
    ~ConfigurationMgr() override; // Save("Default")
    ConfigurationMgr(const ConfigurationMgr&) = delete;
    ConfigurationMgr& operator=(const ConfigurationMgr&) = delete;

    // Read from "Config\\<name>.ini"; a missing file, section or key leaves that default.
    // False only for a missing name.
    bool Load(const char* profileName);
    // Written to "config\\<name>.ini" (the same file) in one atomic replace, creating the folder
    // "Config" when needed. False for a missing name or when the profile could not be written
    // (logged with the reason: a read-only file, say, is left as it is).
    bool Save(const char* profileName);

    // The settings, in slot order ("Display"/"Graphics"/"Audio"/"UI" keys as in the profile).
    IntSetting& ScreenWidth() { return screenWidth_; }                      // "Screen Width", 640
    IntSetting& ScreenHeight() { return screenHeight_; }                    // "Screen Height", 480
    IntSetting& ColorDepth() { return colorDepth_; }                        // "Color Depth", 32
    IntSetting& VillageLOD() { return villageLOD_; }                        // "Village LOD", 1
    IntSetting& RefreshRate() { return refreshRate_; }                      // "Refresh Rate", 0
    BoolSetting& StartWindowed() { return startWindowed_; }                 // "Start Windowed", false
    BoolSetting& VSync() { return vsync_; }                                 // "VSync", false
    BoolSetting& Shadows() { return shadows_; }                             // "Shadows", true
    BoolSetting& Fog() { return fog_; }                                     // "Fog", true
    BoolSetting& Reflections() { return reflections_; }                     // "Reflections", true
    BoolSetting& Specular() { return specular_; }                           // "Specular", false
    BoolSetting& FPS() { return fps_; }                                     // "FPS", false
    FloatSetting& MusicVolume() { return musicVolume_; }                    // "Music Volume", 0.05
    FloatSetting& SFXVolume() { return sfxVolume_; }                        // "SFX Volume", 1.0
    TextSetting& DerivedImplementation() { return derivedImplementation_; } // "fMod"
    TextSetting& SkinName() { return skinName_; }                           // "Skin Name", "Default"

private:
    template <typename Visitor> void ForEachSetting(Visitor&& visit);

    IntSetting screenWidth_;
    IntSetting screenHeight_;
    IntSetting colorDepth_;
    IntSetting villageLOD_;
    IntSetting refreshRate_;
    BoolSetting startWindowed_;
    BoolSetting vsync_;
    BoolSetting shadows_;
    BoolSetting fog_;
    BoolSetting reflections_;
    BoolSetting specular_;
    BoolSetting fps_;
    FloatSetting musicVolume_;
    FloatSetting sfxVolume_;
    TextSetting derivedImplementation_;
    TextSetting skinName_;
};

} // namespace zr
