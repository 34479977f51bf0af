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

    // link (declared by)                                        answered by
    VQ::OBJ::SetGameLink(&game);            // objects: the game manager
    VQ::UI::SetGameView(&game);             // widgets: the game manager
    VQ::UI::SetGameChoices(&game);          // widgets: the game manager
    VQ::UI::SetWorldPicker(&g_worldPicker); // widgets: the flow's GamePicker
    VQ::OBJ::SetVillageLink(village);       // objects: the village manager
    zr::SetParticleLink(village != nullptr ? &village->GetWorldParticleLink()
                                           : nullptr);          // particles: the village
    zr::SetParticleEffectSource(VQ::AppearanceMgr::Instance()); // particles: the appearance manager

    // data kinds                                                made by
    VQ::OBJ::InstallWorldComponents();    // weathers, fire, decay, physics, path finder: the world
    zr::VillageMgr::InstallComponents();  // movement grid, terrain: the village
    VQ::OBJ::InstallVillagerComponents(); // controller: the villagers' minds
    VQ::OBJ::InstallModelComponents();    // the seven model kinds: the objects' models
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
