#include "Audio/AudioMgr.h"

#include "Audio/FModAudioMgr.h"

namespace zr
{

AudioMgr* AudioMgr::Create()
{
    // The profile's "DerivedImplementation" may name "fMod", "DirectMusic", "OpenAL" or anything
    // else: every name gets the one back end there is, and its destructor writes "fMod" back.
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
