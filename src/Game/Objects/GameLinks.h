#pragma once
// What objects learn from the layers above them: the game manager (the tutorial, whether time
// flows), the village world (generation, its terrain and decals) and the logic-frame number.
// Each fact is read in exactly one place; the game's wiring installs each link while the layer
// that answers it lives, and without a link the objects run on the defaults below, so they can
// be driven without the rest of the game.
#include "Foundation/String.h"
#include "Game/Objects/ObjectHandle.h"
#include "Game/Objects/ObjectMath.h"

#include <cstdint>

namespace zr
{
struct CameraFrustum;
}

namespace VQ::OBJ
{

class Object;

// The tutorial's last step; from the next one on the game runs in full.
constexpr std::uint32_t kLastTutorialStep = 24;

// What the culling camera sees, for the areas that draw only what is in view.
struct CullingView
{
    const zr::CameraFrustum* frustum = nullptr; // null: nothing is culled
    Vector3 light;                              // the scene's light vector: x, up, depth
    Vector3 eye;                                // the culling camera's eye: x, up, depth
};

// Implemented by the game manager.
class GameLink
{
public:
    virtual ~GameLink() = default;
    // 0 to 24 while the tutorial runs, 25 once it is finished.
    virtual std::uint32_t GetTutorialStep() const = 0;
    // No camera yet: everything is drawn.
    virtual CullingView GetCullingView() const { return {}; }
    // The debug switch that logs each reward as it is put in.
    virtual bool IsRewardLogging() const { return false; }
    // The object under the game cursor that offers an action; the model components mark it.
    virtual ObjectHandle GetHoverTarget() const; // empty
    // Writes the game to the slot in play; false when nothing was written.
    virtual bool SaveCurrentSlot() { return false; }
    // A loaded game goes on at the tutorial step it was saved in, entering that step afresh.
    virtual void RestoreTutorialStep(std::uint32_t) {}
    // Around a load typed at the console: the menus close before it, the camera finds the viewed
    // villager after it.
    virtual void BeforeConsoleLoad() {}
    virtual void AfterConsoleLoad() {}
};

// Null removes the link.
void SetGameLink(GameLink* link);
// Null without a game manager.
GameLink* GetGameLink();

// The game manager's step; 25 (finished) without a game manager.
std::uint32_t GetTutorialStep();
// The game manager's culling view; nothing culled without a game manager.
CullingView GetCullingView();
// Off without a game manager.
bool IsRewardLogging();
// Empty without a game manager.
ObjectHandle GetHoverTarget();
// False without a game manager.
bool SaveCurrentSlot();

// Whether the world's clocks run for the object (null: for the village clock). Always after the
// tutorial; during it only while the player's villager sleeps, and then only for that villager
// or for no object in particular.
bool IsTimeFlowing(const Object* object);
inline bool IsVillageTimeFlowing()
{
    return IsTimeFlowing(nullptr);
}

// Makes the villager of an igloo slot while the village is generated and hands it back through
// the first argument: a new one for a new village, the saved one for a load (the last argument
// is then what the loader needs to read it).
using VillagerCallback = ObjectHandle& (*)(ObjectHandle& villager, ObjectHandle igloo, int slot,
                                           const QF::String& name, bool isMale, float attribute, void* file);

// What a new village is made from.
struct NewVillageRequest
{
    QF::String villageName;
    QF::String villagerName; // the player's villager
    float attribute = 0.5f;  // the player's villager's attribute, 0 to 1
    bool isMale = true;
    // Null: the villagers of a new game.
    VillagerCallback callback = nullptr;
    void* file = nullptr;
};

// Implemented by the village world.
class VillageLink
{
public:
    virtual ~VillageLink() = default;
    // Generates the village and populates it, filling the object manager's villager slots and
    // its human and viewed villager; empty when it cannot.
    virtual ObjectHandle GenerateVillage(const NewVillageRequest& request) = 0;
    // Lets go of the world's hold on the village: its handle and the terrain normals.
    virtual void ReleaseVillage() = 0;
    // Removes every ground decal.
    virtual void RemoveAllDecals() = 0;
};

// Null removes the link; without one no village can be generated.
void SetVillageLink(VillageLink* link);
VillageLink* GetVillageLink();

// The number of the current logic frame; an object updates at most once per number. The
// object manager numbers each sub-step of the world update; the main loop sets the number of
// each logic step, for objects driven without the manager.
std::uint32_t CurrentLogicFrame();
void SetLogicFrame(std::uint32_t frame);

} // namespace VQ::OBJ
