#include "Game/Flow/GameMgr.h"

#include "Application/CommandMgr.h"
#include "Application/InputMgr.h"
#include "Game/Objects/ObjectMgr.h"
#include "Game/Objects/StandIns.h"
#include "Game/Villagers/VondriController.h"
#include "Game/World/VillageMgr.h"
#include "Game/World/WorldComponents.h"
#include "Particles/ParticleMgr.h"
#include "Tools/DebugMgr.h"

namespace VQ
{

GameMgr::GameMgr()
{
    VQ::OBJ::SetGameLink(this);
    zr::VillageMgr::AddRef();
    VQ::OBJ::ObjectMgr::AddRef();
    // The object manager has just filled the data-kind table: the world's components go in, and
    // the kinds no part of the game builds yet get their stand-ins, so a village can be made.
    VQ::OBJ::InstallWorldComponents();
    zr::VillageMgr::InstallComponents();
    VQ::OBJ::InstallVillagerComponents();
    VQ::OBJ::InstallStandIns();
    // Blended particles need the far ones drawn first.
    if (zr::ParticleMgr* particles = zr::ParticleMgr::Instance())
        particles->SetSortedDrawing(true);
}

// The objects may still ask about the tutorial while they go.
GameMgr::~GameMgr()
{
    VQ::OBJ::ObjectMgr::Release();
    zr::VillageMgr::Release();
    VQ::OBJ::SetGameLink(nullptr);
}

bool GameMgr::IsRewardLogging() const
{
    const VQ::DebugMgr* debug = VQ::DebugMgr::Instance();
    return debug != nullptr && debug->RewardLogging;
}

void GameMgr::Update(float step)
{
    if (zr::InputMgr* input = zr::InputMgr::Instance(); input != nullptr && input->IsInputEnabled())
        input->Snapshot();
    if (zr::CommandMgr* commands = zr::CommandMgr::Instance())
        commands->Update(step);
    if (VQ::OBJ::ObjectMgr* objects = VQ::OBJ::ObjectMgr::Instance())
        objects->Update(step);
    // After the objects, which mark and emit into their systems.
    if (zr::ParticleMgr* particles = zr::ParticleMgr::Instance())
        particles->UpdateAll(step);
}

void GameMgr::Render(float interpolation)
{
    if (VQ::OBJ::ObjectMgr* objects = VQ::OBJ::ObjectMgr::Instance())
        objects->Draw(interpolation);
    if (zr::ParticleMgr* particles = zr::ParticleMgr::Instance())
        particles->DrawAll(interpolation);
}

} // namespace VQ
