#include "Audio/AudioMgr.h"

#include "Application/ConfigurationMgr.h"
#include "Audio/FModAudioMgr.h"

#include <string_view>

namespace zr
{

AudioMgr* AudioMgr::Create()
{
    std::string_view name = "fMod";
    if (ConfigurationMgr* config = ConfigurationMgr::Instance())
        name = config->DerivedImplementation().GetValue();
    // "fMod", "DirectMusic" and "OpenAL" are the names the factory knows; all of them, and
    // anything else, get the one back end that exists.
    (void)name;

    if (s_instance != nullptr)
    {
        Release();
        // Users reach the manager only through Instance(), so one that other users still count
        // is replaced as well rather than left behind unreachable; they share the new one.
        if (AudioMgr* old = s_instance)
        {
            delete old;
            s_instance = nullptr;
        }
    }
    s_instance = new FModAudioMgr();
    ++s_count;
    return s_instance;
}

void AudioMgr::Release()
{
    if (s_count <= 0)
    {
        s_count = 0;
        return;
    }
    if (--s_count == 0)
    {
        delete s_instance;
        s_instance = nullptr;
    }
}

} // namespace zr
