/*
 * Keeps two X-macro lists of asset names and turns each into an array of C strings that code can
 * loop over. A list takes the name of another macro as its argument and applies it to every entry,
 * so one list can yield other forms without being copied. The same entries feed the arrays at the
 * bottom, and a name added to a list reaches its array with no further edit. The two lists have
 * different roots: model names start below the model folder, while texture names already begin
 * with Resources. Names keep the game's backslashes and mixed letter case, and Slashed converts
 * the separators when a path with forward slashes is needed.
 */
#pragma once
// Every model and texture file the game loads by name, each once, as the game writes it.
// The build generates exactly these (CMake reads the lists from this file to know its
// outputs), and the content test checks that each is there and readable.
// Models, relative to the model folder "Resources\\Models\\".
#define GLIMRA_MODEL_FILES(MODEL)                                                                            \
    MODEL("Exterior\\Rock_1.x")                                                                              \
    MODEL("Exterior\\Rock_1_shadow.x")                                                                       \
    MODEL("Exterior\\Rock_2.x")                                                                              \
    MODEL("Exterior\\Rock_2_shadow.x")                                                                       \
    MODEL("Exterior\\Shrub.x")                                                                               \
    MODEL("Exterior\\Shrub_Shadow.x")                                                                        \
    MODEL("Exterior\\tree.x")                                                                                \
    MODEL("Exterior\\tree_Shadow.x")                                                                         \
    MODEL("Items\\Wood_1.x")                                                                                 \
    MODEL("Items\\Wood_2.x")                                                                                 \
    MODEL("Items\\Wood_3.x")                                                                                 \
    MODEL("Items\\Wood_4.x")                                                                                 \
    MODEL("Items\\Wood_5.x")                                                                                 \
    MODEL("Items\\Wood_Shadow.x")                                                                            \
    MODEL("Interior\\IglooInterior.x")                                                                       \
    MODEL("Exterior\\igloo.X")                                                                               \
    MODEL("Exterior\\igloo_shadow.x")                                                                        \
    MODEL("Exterior\\FishingHut.x")                                                                          \
    MODEL("Exterior\\FishingHut_shadow.x")                                                                   \
    MODEL("Exterior\\Forest.x")                                                                              \
    MODEL("Exterior\\Forest_shadow.x")                                                                       \
    MODEL("Exterior\\SnowMine.x")                                                                            \
    MODEL("Exterior\\SnowMine_shadow.x")                                                                     \
    MODEL("Items\\Fish_1.x")                                                                                 \
    MODEL("Items\\Fish_2.x")                                                                                 \
    MODEL("Items\\Fish_3.x")                                                                                 \
    MODEL("Items\\Fish_4.x")                                                                                 \
    MODEL("Items\\Fish_5.x")                                                                                 \
    MODEL("Items\\Fish_1_Shadow.x")                                                                          \
    MODEL("Items\\Fish_2_Shadow.x")                                                                          \
    MODEL("Items\\Fish_3_Shadow.x")                                                                          \
    MODEL("Items\\Fish_4_Shadow.x")                                                                          \
    MODEL("Items\\Fish_5_Shadow.x")                                                                          \
    MODEL("Items\\Plate_1.x")                                                                                \
    MODEL("Items\\Plate_2.x")                                                                                \
    MODEL("Items\\Plate_3.x")                                                                                \
    MODEL("Items\\Plate_4.x")                                                                                \
    MODEL("Items\\Plate_5.x")                                                                                \
    MODEL("Items\\plate_1_Shadow.x")                                                                         \
    MODEL("Items\\plate_2345_Shadow.x")                                                                      \
    MODEL("Items\\Snow_1.x")                                                                                 \
    MODEL("Items\\Snow_2.x")                                                                                 \
    MODEL("Items\\Snow_3.x")                                                                                 \
    MODEL("Items\\Snow_4.x")                                                                                 \
    MODEL("Items\\Snow_5.x")                                                                                 \
    MODEL("Items\\Snow_Shadow.x")                                                                            \
    MODEL("Items\\Cup_1.x")                                                                                  \
    MODEL("Items\\Cup_2.x")                                                                                  \
    MODEL("Items\\Cup_3.x")                                                                                  \
    MODEL("Items\\Cup_4.x")                                                                                  \
    MODEL("Items\\Cup_5.x")                                                                                  \
    MODEL("Items\\Cup_Shadow.x")                                                                             \
    MODEL("Interior\\ExitMat.x")                                                                             \
    MODEL("Interior\\fireplace_1.x")                                                                         \
    MODEL("Interior\\fireplace_2.x")                                                                         \
    MODEL("Interior\\fireplace_3.x")                                                                         \
    MODEL("Interior\\fireplace_4.x")                                                                         \
    MODEL("Interior\\fireplace_5.x")                                                                         \
    MODEL("Interior\\fireplace_1_shadow.x")                                                                  \
    MODEL("Interior\\fireplace_2_shadow.x")                                                                  \
    MODEL("Interior\\fireplace_3_shadow.x")                                                                  \
    MODEL("Interior\\fireplace_4_shadow.x")                                                                  \
    MODEL("Interior\\fireplace_5_shadow.x")                                                                  \
    MODEL("Interior\\TrophyCase.x")                                                                          \
    MODEL("Interior\\Bed_1.x")                                                                               \
    MODEL("Interior\\Bed_2.x")                                                                               \
    MODEL("Interior\\Bed_3.x")                                                                               \
    MODEL("Interior\\Bed_4.x")                                                                               \
    MODEL("Interior\\Bed_5.x")                                                                               \
    MODEL("Interior\\Bed_1_Shadow.x")                                                                        \
    MODEL("Interior\\Bed_2_Shadow.x")                                                                        \
    MODEL("Interior\\Bed_3_Shadow.x")                                                                        \
    MODEL("Interior\\Bed_4_Shadow.x")                                                                        \
    MODEL("Interior\\Bed_5_Shadow.x")                                                                        \
    MODEL("Interior\\shelf_1.x")                                                                             \
    MODEL("Interior\\Shelf_2.x")                                                                             \
    MODEL("Interior\\Shelf_3.x")                                                                             \
    MODEL("Interior\\Shelf_4.x")                                                                             \
    MODEL("Interior\\Shelf_5.x")                                                                             \
    MODEL("Interior\\Shelf_1_Shadow.x")                                                                      \
    MODEL("Interior\\Shelf_2_Shadow.x")                                                                      \
    MODEL("Interior\\Shelf_3_Shadow.x")                                                                      \
    MODEL("Interior\\Shelf_4_Shadow.x")                                                                      \
    MODEL("Interior\\Shelf_5_Shadow.x")                                                                      \
    MODEL("Animated\\Human.x")                                                                               \
    MODEL("Animated\\Human_Shadow.x")                                                                        \
    MODEL("Morph\\face_female.x")                                                                            \
    MODEL("Morph\\face_male.x")

// Textures: the game's own, the menu skin's images and the models' material textures.
#define GLIMRA_TEXTURE_FILES(TEXTURE)                                                                        \
    TEXTURE("Resources\\Models\\Vondri_suit1.jpg")                                                           \
    TEXTURE("Resources\\Models\\Vondri_suit2.jpg")                                                           \
    TEXTURE("Resources\\Models\\Vondri_suit3.jpg")                                                           \
    TEXTURE("Resources\\Models\\Vondri_suit4.jpg")                                                           \
    TEXTURE("Resources\\Models\\Vondri_suit5.jpg")                                                           \
    TEXTURE("Resources\\Textures\\lightColor.dds")                                                           \
    TEXTURE("Resources\\Textures\\ambientLightColor.dds")                                                    \
    TEXTURE("Resources\\Textures\\noiseNormalMap0c.dds")                                                     \
    TEXTURE("Resources\\Textures\\noiseNormalMap1c.dds")                                                     \
    TEXTURE("Resources\\Textures\\noiseNormalMap2c.dds")                                                     \
    TEXTURE("Resources\\Textures\\noiseNormalMap3c.dds")                                                     \
    TEXTURE("Resources\\Textures\\noiseNormalMap4c.dds")                                                     \
    TEXTURE("Resources\\Textures\\noiseNormalMap5c.dds")                                                     \
    TEXTURE("Resources\\Textures\\noiseNormalMap6c.dds")                                                     \
    TEXTURE("Resources\\Textures\\noiseNormalMap7c.dds")                                                     \
    TEXTURE("Resources\\Textures\\noiseNormalMap8c.dds")                                                     \
    TEXTURE("Resources\\Textures\\noiseNormalMap9c.dds")                                                     \
    TEXTURE("Resources\\Textures\\noiseNormalMap10c.dds")                                                    \
    TEXTURE("Resources\\Textures\\noiseNormalMap11c.dds")                                                    \
    TEXTURE("Resources\\Textures\\noiseNormalMap12c.dds")                                                    \
    TEXTURE("Resources\\Textures\\noiseNormalMap13c.dds")                                                    \
    TEXTURE("Resources\\Textures\\noiseNormalMap14c.dds")                                                    \
    TEXTURE("Resources\\Textures\\noiseNormalMap15c.dds")                                                    \
    TEXTURE("Resources\\Textures\\maleface1.tga")                                                            \
    TEXTURE("Resources\\Textures\\maleface2.tga")                                                            \
    TEXTURE("Resources\\Textures\\maleface3.tga")                                                            \
    TEXTURE("Resources\\Textures\\maleface4.tga")                                                            \
    TEXTURE("Resources\\Textures\\maleface5.tga")                                                            \
    TEXTURE("Resources\\Textures\\girlface1.tga")                                                            \
    TEXTURE("Resources\\Textures\\girlface2.tga")                                                            \
    TEXTURE("Resources\\Textures\\girlface3.tga")                                                            \
    TEXTURE("Resources\\Textures\\girlface4.tga")                                                            \
    TEXTURE("Resources\\Textures\\girlface5.tga")                                                            \
    TEXTURE("Resources\\Textures\\humaneye1.tga")                                                            \
    TEXTURE("Resources\\Textures\\humaneye2.tga")                                                            \
    TEXTURE("Resources\\Textures\\humaneye3.tga")                                                            \
    TEXTURE("Resources\\Textures\\malehair1.tga")                                                            \
    TEXTURE("Resources\\Textures\\malehair2.tga")                                                            \
    TEXTURE("Resources\\Textures\\malehair3.tga")                                                            \
    TEXTURE("Resources\\Textures\\malehair4.tga")                                                            \
    TEXTURE("Resources\\Textures\\girlhair1.tga")                                                            \
    TEXTURE("Resources\\Textures\\girlhair2.tga")                                                            \
    TEXTURE("Resources\\Textures\\girlhair3.tga")                                                            \
    TEXTURE("Resources\\Textures\\girlhair4.tga")                                                            \
    TEXTURE("Resources\\Textures\\girlhair5.tga")                                                            \
    TEXTURE("Resources\\Textures\\gossip_icons.tga")                                                         \
    TEXTURE("Resources\\Textures\\FootPrintNormalMap.dds")                                                   \
    TEXTURE("Resources\\Textures\\Tree_Dirt.tga")                                                            \
    TEXTURE("Resources\\Textures\\IglooLight.dds")                                                           \
    TEXTURE("Resources\\Textures\\console_bg.bmp")                                                           \
    TEXTURE("Resources\\Textures\\Particles.dds")                                                            \
    TEXTURE("Resources\\Textures\\Flame.dds")                                                                \
    TEXTURE("Resources\\Textures\\PointSprite.dds")                                                          \
    TEXTURE("Resources\\UI\\Default\\Images\\Border.tga")                                                    \
    TEXTURE("Resources\\UI\\Default\\Images\\Button.tga")                                                    \
    TEXTURE("Resources\\UI\\Default\\Images\\HeartBG.tga")                                                   \
    TEXTURE("Resources\\UI\\Default\\Images\\HeartFill.tga")                                                 \
    TEXTURE("Resources\\UI\\Default\\Images\\Cursor.tga")                                                    \
    TEXTURE("Resources\\UI\\Default\\Images\\Meter.tga")                                                     \
    TEXTURE("Resources\\UI\\Default\\Images\\Radar.tga")                                                     \
    TEXTURE("Resources\\UI\\Default\\Images\\RadarIcons.tga")                                                \
    TEXTURE("Resources\\UI\\Default\\Images\\Checkbox.tga")                                                  \
    TEXTURE("Resources\\UI\\Default\\Images\\Slider.tga")                                                    \
    TEXTURE("Resources\\Models\\Snow.dds")                                                                   \
    TEXTURE("Resources\\Models\\SnowNormal.dds")                                                             \
    TEXTURE("Resources\\Models\\Ice.dds")                                                                    \
    TEXTURE("Resources\\Models\\Rock.jpg")                                                                   \
    TEXTURE("Resources\\Models\\Bark.tga")                                                                   \
    TEXTURE("Resources\\Models\\Needles.tga")                                                                \
    TEXTURE("Resources\\Models\\Wood.jpg")                                                                   \
    TEXTURE("Resources\\Models\\Fish.tga")                                                                   \
    TEXTURE("Resources\\Models\\Plank.png")                                                                  \
    TEXTURE("Resources\\Models\\Cloth.tga")                                                                  \
    TEXTURE("Resources\\Models\\Ember.tga")                                                                  \
    TEXTURE("Resources\\Models\\Vondri_face.tga")

#include <algorithm>
#include <string>

namespace contentgen
{

// The comma belongs to this helper because the list entries have none between them. Without it the
// neighbouring literals would be joined by the compiler into one long string: "Items\\Cup_1.x"
// followed by "Items\\Cup_2.x" would become a single array element instead of two. The comma left
// after the last entry is legal in a braced initializer. Macros ignore namespaces, so the helper
// is undefined again once both arrays are built, which keeps it from reaching the files that
// include this header.
#define GLIMRA_CONTENT_NAME(name) name,
// The array takes its length from the list, so loop over it with a range-for or std::size; there
// is no null entry at the end to stop at. Being inline, it is one shared object even when several
// source files include this header. Elements keep the list's order and point to string literals,
// which live for the whole program and must not be freed or written to. An element is not a
// complete path from the game folder: "Exterior\\Rock_1.x" still needs the model folder in front
// of it.
inline const char* const kModelFiles[] = {GLIMRA_MODEL_FILES(GLIMRA_CONTENT_NAME)};
// Unlike the model names, these need no folder put in front, even for the textures that lie beside
// the models. The material textures appear here with their folder, as in
// "Resources\\Models\\Vondri_face.tga", whereas the mesh code in HumanContent.cpp writes just
// "Vondri_face.tga" into its material. A texture renamed in one place therefore has to be renamed
// in the other, and comparing the two strings directly would not match.
inline const char* const kTextureFiles[] = {GLIMRA_TEXTURE_FILES(GLIMRA_CONTENT_NAME)};
#undef GLIMRA_CONTENT_NAME

// A game name as a path below the game folder.
inline std::string Slashed(std::string name)
{
    // The doubled backslash in the source is one character at run time, so each separator is
    // swapped one for one and the length stays the same: "Interior\\Bed_1.x" becomes
    // "Interior/Bed_1.x". Letter case is left alone, which matters on a case-sensitive file
    // system, where "Exterior\\igloo.X" must be written and opened with its capital X. An empty
    // name, or one that already uses forward slashes, comes back unchanged, so applying this twice
    // does no harm.
    std::replace(name.begin(), name.end(), '\\', '/');
    // The parameter was taken by value, so the edit touches the function's own string and never
    // the caller's or the literals in the arrays. Returning it moves the string out instead of
    // copying it. No folder is added here: a converted model name is still relative to the model
    // folder, and the caller has to supply that part, while a converted texture name is already
    // relative to the game folder.
    return name;
}

} // namespace contentgen
