#include "Game/Flow/GameMgr.h"

#include "Application/CommandMgr.h"
#include "Application/InputMgr.h"
#include "Game/Objects/ObjectMgr.h"
#include "Game/World/WorldComponents.h"

namespace VQ
{

GameMgr::GameMgr()
{
    VQ::OBJ::SetGameLink(this);
    VQ::OBJ::ObjectMgr::AddRef();
    // The object manager's table starts with the objects' own kinds; the world adds its own.
    VQ::OBJ::InstallWorldComponents();
}

// The objects may still ask about the tutorial while they go.
GameMgr::~GameMgr()
{
    VQ::OBJ::ObjectMgr::Release();
    VQ::OBJ::SetGameLink(nullptr);
}

void GameMgr::Update(float step)
{
    if (zr::InputMgr* input = zr::InputMgr::Instance(); input != nullptr && input->IsInputEnabled())
        input->Snapshot();
    if (zr::CommandMgr* commands = zr::CommandMgr::Instance())
        commands->Update(step);
    if (VQ::OBJ::ObjectMgr* objects = VQ::OBJ::ObjectMgr::Instance())
        objects->Update(step);
}

void GameMgr::Render(float interpolation)
{
    if (VQ::OBJ::ObjectMgr* objects = VQ::OBJ::ObjectMgr::Instance())
        objects->Draw(interpolation);
}

} // namespace VQ
