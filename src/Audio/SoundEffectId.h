/*
 * Keeps the sound effects in one macro list and expands it here into the enumerators that serve as
 * their indexes. The effects manager's source expands the same list into strings, so an index and
 * its name come from the same row and cannot drift apart. A row's position is the only thing that
 * sets its index, so inserting, removing or moving a row renumbers the rows after it. The list
 * macro stays defined after this header because that second expansion needs it, whereas the small
 * helper macro that forms the enumerators is dropped straight after use.
 */
#pragma once
// The 105 sound effects by fixed name and index. The indexes follow this table, which is not
// alphabetical, and index the sound-effect manager's handles; the map file's name rows must use
// exactly these names.

// X(name) once per effect, in index order.
#define GLIMRA_SOUND_EFFECTS(X)                                                                              \
    X(SFX_ANGRY_DIRECT_M_01)                                                                                 \
    X(SFX_ANGRY_DIRECT_M_02)                                                                                 \
    X(SFX_ANGRY_DIRECT_F_01)                                                                                 \
    X(SFX_ANGRY_DIRECT_F_02)                                                                                 \
    X(SFX_ANGRY_INDIRECT_M_01)                                                                               \
    X(SFX_ANGRY_INDIRECT_M_02)                                                                               \
    X(SFX_ANGRY_INDIRECT_F_01)                                                                               \
    X(SFX_ATTRACTION_M_01)                                                                                   \
    X(SFX_ATTRACTION_F_01)                                                                                   \
    X(SFX_BLOW_KISS_M_01)                                                                                    \
    X(SFX_COLD_M_01)                                                                                         \
    X(SFX_COLD_M_02)                                                                                         \
    X(SFX_COLD_F_01)                                                                                         \
    X(SFX_COLD_F_02)                                                                                         \
    X(SFX_COLD_F_03)                                                                                         \
    X(SFX_COMPLIMENT_M_01)                                                                                   \
    X(SFX_COMPLIMENT_M_02)                                                                                   \
    X(SFX_COMPLIMENT_F_01)                                                                                   \
    X(SFX_DISGUST_M_01)                                                                                      \
    X(SFX_DISGUST_F_01)                                                                                      \
    X(SFX_DRINK_M_01)                                                                                        \
    X(SFX_DRINK_F_01)                                                                                        \
    X(SFX_EAT_M_01)                                                                                          \
    X(SFX_EAT_F_01)                                                                                          \
    X(SFX_VONDRI_KISS_M_01)                                                                                  \
    X(SFX_FIRE_STRONG)                                                                                       \
    X(SFX_FIRE_WEAK)                                                                                         \
    X(SFX_GATHER_FISH_M_01)                                                                                  \
    X(SFX_GATHER_SNOW_M_01)                                                                                  \
    X(SFX_GATHER_WOOD_M_01)                                                                                  \
    X(SFX_FLIRT_M_01)                                                                                        \
    X(SFX_FLIRT_F_01)                                                                                        \
    X(SFX_BURN_M_01)                                                                                         \
    X(SFX_COOK_M_01)                                                                                         \
    X(SFX_MELT_M_01)                                                                                         \
    X(SFX_INSERT_M_01)                                                                                       \
    X(SFX_PICK_UP_M_01)                                                                                      \
    X(SFX_PICK_UP_M_02)                                                                                      \
    X(SFX_PICK_UP_M_03)                                                                                      \
    X(SFX_PICK_UP_F_01)                                                                                      \
    X(SFX_PICK_UP_F_02)                                                                                      \
    X(SFX_FAINT_M_01)                                                                                        \
    X(SFX_FAINT_M_02)                                                                                        \
    X(SFX_FAINT_F_01)                                                                                        \
    X(SFX_FAINT_F_02)                                                                                        \
    X(SFX_FOOTSTEP_ICE_01)                                                                                   \
    X(SFX_FOOTSTEP_ICE_02)                                                                                   \
    X(SFX_FOOTSTEP_ICE_03)                                                                                   \
    X(SFX_FOOTSTEP_ICE_04)                                                                                   \
    X(SFX_FOOTSTEP_ICE_05)                                                                                   \
    X(SFX_FOOTSTEP_ICE_06)                                                                                   \
    X(SFX_FOOTSTEP_ICE_07)                                                                                   \
    X(SFX_FOOTSTEP_RUG_01)                                                                                   \
    X(SFX_FOOTSTEP_RUG_02)                                                                                   \
    X(SFX_FOOTSTEP_RUG_03)                                                                                   \
    X(SFX_FOOTSTEP_RUG_04)                                                                                   \
    X(SFX_FOOTSTEP_SNOW_01)                                                                                  \
    X(SFX_FOOTSTEP_SNOW_02)                                                                                  \
    X(SFX_GOSSIP_M_01)                                                                                       \
    X(SFX_GOSSIP_M_02)                                                                                       \
    X(SFX_GOSSIP_M_03)                                                                                       \
    X(SFX_GOSSIP_F_01)                                                                                       \
    X(SFX_HAPPY_DIRECT_M_01)                                                                                 \
    X(SFX_HAPPY_DIRECT_M_02)                                                                                 \
    X(SFX_HAPPY_DIRECT_F_01)                                                                                 \
    X(SFX_HAPPY_DIRECT_F_02)                                                                                 \
    X(SFX_HAPPY_DIRECT_F_03)                                                                                 \
    X(SFX_HAPPY_INDIRECT_M_01)                                                                               \
    X(SFX_HAPPY_INDIRECT_F_01)                                                                               \
    X(SFX_HUG_M_01)                                                                                          \
    X(SFX_HUNGRY_M_01)                                                                                       \
    X(SFX_HUNGRY_M_02)                                                                                       \
    X(SFX_HUNGRY_M_03)                                                                                       \
    X(SFX_HUNGRY_F_01)                                                                                       \
    X(SFX_HUNGRY_F_02)                                                                                       \
    X(SFX_INSULT_M_01)                                                                                       \
    X(SFX_INSULT_M_02)                                                                                       \
    X(SFX_INSULT_F_01)                                                                                       \
    X(SFX_KISS_M_01)                                                                                         \
    X(SFX_REJECT_EMO_M_01)                                                                                   \
    X(SFX_REJECT_EMO_F_01)                                                                                   \
    X(SFX_REJECT_EMO_F_02)                                                                                   \
    X(SFX_REJECT_EMO_F_03)                                                                                   \
    X(SFX_REJECT_VIS_M_01)                                                                                   \
    X(SFX_REJECT_VIS_F_01)                                                                                   \
    X(SFX_REJECT_VIS_F_02)                                                                                   \
    X(SFX_SHOVE_M_01)                                                                                        \
    X(SFX_SHOVE_F_01)                                                                                        \
    X(SFX_SLEEP_M_01)                                                                                        \
    X(SFX_SLEEP_F_01)                                                                                        \
    X(SFX_THIRSTY_M_01)                                                                                      \
    X(SFX_THIRSTY_M_02)                                                                                      \
    X(SFX_THIRSTY_M_03)                                                                                      \
    X(SFX_THIRSTY_F_01)                                                                                      \
    X(SFX_THIRSTY_F_02)                                                                                      \
    X(SFX_THIRSTY_F_03)                                                                                      \
    X(SFX_WAVE_M_01)                                                                                         \
    X(SFX_WAVE_F_01)                                                                                         \
    X(SFX_WAVE_F_02)                                                                                         \
    X(SFX_GIVE_M_01)                                                                                         \
    X(SFX_GIVE_M_02)                                                                                         \
    X(SFX_GIVE_F_01)                                                                                         \
    X(SFX_WIND_STRONG)                                                                                       \
    X(SFX_WIND_WEAK)                                                                                         \
    X(SFX_VOLUME)

// Unscoped and outside the namespace, so an effect name can be passed without a cast wherever an
// int index is taken, as in Play or GetHandle. Going from an int back to this type needs a cast.
// Numbering starts at 0 with SFX_ANGRY_DIRECT_M_01, reaches SFX_FIRE_STRONG at 25 and ends at
// SFX_VOLUME. SFX_COUNT comes right after the last effect, so it equals the number of rows; it
// sizes the handle array and is not itself a valid index. The type can hold any int, so a range
// check belongs where an index is used: HasSound and GetSoundEffectName make one, GetHandle does
// not.
enum SoundEffectId : int
{
// Turns one row into an enumerator with its trailing comma: X(SFX_FIRE_WEAK) becomes
// "SFX_FIRE_WEAK," and takes the value 26, one more than the row before it. No explicit value is
// given on purpose, because the name table is filled purely by position and a gap or jump in the
// numbering would pair indexes with the wrong names. The comma after the last row is what lets
// SFX_COUNT follow directly.
#define GLIMRA_SOUND_EFFECT_ID(name) name,
    // The helper's name is handed over as X, and the preprocessor then applies it to each row in
    // turn. The helper must therefore be defined above this line and undefined only below it. A
    // name listed twice fails to compile here as a redefined enumerator, a mistake the string
    // table alone would accept. Each row of the list except the last needs its closing backslash,
    // or the macro ends early and the rows after it are left outside.
    GLIMRA_SOUND_EFFECTS(GLIMRA_SOUND_EFFECT_ID)
#undef GLIMRA_SOUND_EFFECT_ID
        SFX_COUNT
};

// Pins both the number of rows and the place of the last one. Removing a row makes the count 104
// and moves SFX_VOLUME to 103; adding one after SFX_VOLUME leaves that at 104 but raises the count
// to 106. Either stops the build of any source that includes this header, so a deliberate change
// to the list has to update these numbers too. Two rows swapped in the middle, such as 25 and 26,
// pass unnoticed, since neither the count nor the last index changes.
static_assert(SFX_COUNT == 105 && SFX_VOLUME == 104);

namespace zr
{

// The effect's name ("SFX_FIRE_STRONG" for 25); null outside 0..104.
const char* GetSoundEffectName(int id);

} // namespace zr
