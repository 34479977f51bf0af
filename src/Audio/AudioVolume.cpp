/*
 * Converts volumes between 0..1 settings, typed numbers and the 0..255 scale.
 */
#include "Audio/AudioVolume.h"

namespace zr
{

int VolumeFromSetting(float setting)
{
    const float scaled = setting * 255.0f;
    // Written as a negated test so that NaN, which fails every comparison, also ends here.
    if (!(scaled > 0.0f))
        return 0;
    // Tested before the cast, since converting a float beyond int's range is undefined; 0.5
    // becomes 127.5, then 127.
    if (scaled >= 255.0f)
        return 255;
    return static_cast<int>(scaled);
}

int VolumeFromArgument(const QF::String& text)
{
    const char* p = text.CStr();
    const char* end = p + text.GetLength();
    while (p != end && (*p == ' ' || (*p >= '\t' && *p <= '\r')))
        ++p;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    int value = 0;
    for (; p != end && *p >= '0' && *p <= '9'; ++p)
    {
        // Saturates: past 255 every further digit keeps it past 255.
        if (value <= 255)
            value = value * 10 + (*p - '0');
    }
    if (negative)
        return 0;
    return value > 255 ? 255 : value;
}

float SettingFromVolume(int volume)
{
    return static_cast<float>(volume) * (1.0f / 255.0f);
}

} // namespace zr
