#include "Application/Frame/GameWiring.h"

#include "Game/Flow/GameMgr.h"
#include "Game/Flow/InteractMenu.h"
#include "Game/Links/GameChoices.h"
#include "Game/Links/GameView.h"
#include "Game/Links/WorldPicker.h"
#include "Game/Objects/AppearanceMgr.h"
#include "Game/Objects/DataKind.h"
#include "Game/Objects/GameLinks.h"
#include "Game/Objects/ModelComponents.h"
#include "Game/Villagers/VondriController.h"
#include "Game/World/VillageMgr.h"
#include "Game/World/WorldComponents.h"
#include "Particles/ParticleEffectSource.h"
#include "Particles/ParticleLinks.h"

namespace
{

VQ::GamePicker g_worldPicker;

} // namespace

void WireGame(VQ::GameMgr& game)
{
    zr::VillageMgr* village = zr::VillageMgr::Instance();
    zr::ParticleLink* villageParticles = village != nullptr ? &village->GetWorldParticleLink() : nullptr;

    // Each link: the library that declares it -> the class that answers it.
    VQ::OBJ::SetGameLink(&game);                                // objects -> GameMgr
    VQ::UI::SetGameView(&game);                                 // widgets -> GameMgr
    VQ::UI::SetGameChoices(&game);                              // widgets -> GameMgr
    VQ::UI::SetWorldPicker(&g_worldPicker);                     // widgets -> GamePicker (flow)
    VQ::OBJ::SetVillageLink(village);                           // objects -> VillageMgr
    zr::SetParticleLink(villageParticles);                      // particles -> WorldParticleLink (world)
    zr::SetParticleEffectSource(VQ::AppearanceMgr::Instance()); // particles -> AppearanceMgr (objects)

    // Each set of data kinds the object manager leaves to others -> the library that makes them.
    VQ::OBJ::InstallWorldComponents();    // weathers, fire, decay, physics, path finder -> world
    zr::VillageMgr::InstallComponents();  // movement grid, terrain -> world (VillageMgr)
    VQ::OBJ::InstallVillagerComponents(); // controller (and its action table) -> villagers
    VQ::OBJ::InstallModelComponents();    // the seven model kinds -> objects (ModelComponents)
    // A kind left without a creator is a fault of the build, said at start.
    VQ::OBJ::LogMissingDataKindCreators();
}

void UnwireGame()
{
    zr::SetParticleEffectSource(nullptr);
    zr::SetParticleLink(nullptr);
    VQ::OBJ::SetVillageLink(nullptr);
    VQ::UI::SetWorldPicker(nullptr);
    VQ::UI::SetGameChoices(nullptr);
    VQ::UI::SetGameView(nullptr);
    VQ::OBJ::SetGameLink(nullptr);
}
