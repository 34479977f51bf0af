#include "Game/Flow/GameMgr.h"

#include "Application/CommandMgr.h"
#include "Application/InputMgr.h"

namespace VQ
{

GameMgr::GameMgr() = default;

GameMgr::~GameMgr() = default;

void GameMgr::Update(float step)
{
    if (zr::InputMgr* input = zr::InputMgr::Instance(); input != nullptr && input->IsInputEnabled())
        input->Snapshot();
    if (zr::CommandMgr* commands = zr::CommandMgr::Instance())
        commands->Update(step);
}

void GameMgr::Render(float /*interpolation*/) {}

} // namespace VQ
