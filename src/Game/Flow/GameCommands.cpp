// The game manager's console commands: the menus drive the game through these lines (the next
// game's settings, the states, pausing), and two of them are the debug lock.
#include "Application/CommandMgr.h"
#include "Application/ConfigurationMgr.h"
#include "Foundation/Log.h"
#include "Game/Flow/GameMgr.h"
#include "Game/Flow/GameState.h"
#include "Game/Flow/SaveSlots.h"
#include "Game/Flow/TestQueries.h"
#include "Game/Objects/ObjectMgr.h"

#include <cmath>
#include <string_view>

namespace VQ
{

namespace
{

QF::LogLine ConsoleLog()
{
    return QF::LogLine(QF::kLogConsole, QF::kLogCommand);
}

bool EqualsNoCase(const QF::String& text, std::string_view word)
{
    return zr::CommandMgr::NoCaseLess::Compare(zr::CommandMgr::NoCaseLess::View(text), word) == 0;
}

// The next game's settings take exactly one argument: the usage line for any other count (and
// null), else the reply with the argument and the game manager to store it in.
GameMgr* TakeOneArgument(const GameMgr::ArgumentList& args, const char* usage, const char* reply)
{
    if (args.size() != 1)
    {
        ConsoleLog() << usage;
        return nullptr;
    }
    ConsoleLog() << reply << args.front().CStr();
    return GameMgr::Instance();
}

} // namespace

void GameMgr::RegisterGameCommands()
{
    zr::CommandMgr* commands = zr::CommandMgr::Instance();
    if (commands == nullptr)
        return;
    commands->RegisterCommand("Game_SetState", &GameMgr::CmdSetState);
    commands->RegisterCommand("Game_SetNewVillageName", &GameMgr::CmdSetNewVillageName);
    commands->RegisterCommand("Game_SetNewVillagerName", &GameMgr::CmdSetNewVillagerName);
    commands->RegisterCommand("Game_SetNewVillagerAttr", &GameMgr::CmdSetNewVillagerAttr);
    commands->RegisterCommand("Game_SetNewVillagerIsMale", &GameMgr::CmdSetNewVillagerIsMale);
    commands->RegisterCommand("Dbg_ToggleFPS", &GameMgr::CmdToggleFPS);
    commands->RegisterCommand("Game_CreateNewVillage", &GameMgr::CmdCreateNewVillage);
    RegisterSaveSlotCommands(*commands);
    commands->RegisterCommand("Game_Pause", &GameMgr::CmdPause);
    commands->RegisterCommand("Game_Unpause", &GameMgr::CmdUnpause);
    commands->RegisterCommand("Tsk_Oprafe", &GameMgr::CmdOprafe);
    commands->RegisterCommand("Dbg_Lock", &GameMgr::CmdLock);
    commands->RegisterCommand("Game_FinishTutorial", &GameMgr::CmdFinishTutorial);
    RegisterTestQueries(*commands);
}

void GameMgr::CmdSetState(const ArgumentList& args)
{
    GameMgr* game = Instance();
    if (args.size() != 1)
    {
        ConsoleLog() << "Game_SetState\t[stateName]";
        ConsoleLog() << "stateName - Intro, Menu, LoadGame, NewGame";
        return;
    }
    const QF::String& name = args.front();
    std::unique_ptr<GameState> state = MakeGameState(std::string_view(name.CStr(), name.GetLength()));
    if (!state)
    {
        ConsoleLog() << name.CStr() << " is not a known state!";
        return;
    }
    if (game != nullptr)
        game->ChangeGameState(std::move(state));
}

void GameMgr::CmdSetNewVillageName(const ArgumentList& args)
{
    // The usage line has always carried the command's older name.
    if (GameMgr* game =
            TakeOneArgument(args, "Game_SetVillageName [Village Name]", "Setting Village Name to "))
        game->newVillageName_ = args.front();
}

void GameMgr::CmdSetNewVillagerName(const ArgumentList& args)
{
    if (GameMgr* game =
            TakeOneArgument(args, "Game_SetNewVillagerName [Villager Name]", "Setting Villager Name to "))
        game->newVillagerName_ = args.front();
}

void GameMgr::CmdSetNewVillagerAttr(const ArgumentList& args)
{
    constexpr const char* kUsage = "Game_SetNewVillagerAttr [float, 0-1]";
    // Not clamped: the menu's slider gives 0 to 1, and a script may mean what it says. But it must
    // say a number: a villager made from NaN or an infinity holds needs that no save can keep.
    const float value =
        args.size() == 1 ? static_cast<float>(zr::CommandMgr::ReadNumber(args.front())) : 0.0f;
    if (!std::isfinite(value))
    {
        ConsoleLog() << kUsage;
        return;
    }
    if (GameMgr* game = TakeOneArgument(args, kUsage, "Setting Villager Attributes to "))
        game->newVillagerAttribute_ = value;
}

void GameMgr::CmdSetNewVillagerIsMale(const ArgumentList& args)
{
    if (args.size() != 1)
    {
        ConsoleLog() << "Game_SetNewVillagerIsMale [true/false | male/female]";
        return;
    }
    const bool male = EqualsNoCase(args.front(), "true") || EqualsNoCase(args.front(), "male");
    ConsoleLog() << (male ? "New Human Villager will be Male" : "New Human Villager will be Female");
    if (GameMgr* game = Instance())
        game->newVillagerIsMale_ = male;
}

void GameMgr::CmdToggleFPS(const ArgumentList&)
{
    GameMgr* game = Instance();
    if (game == nullptr)
        return;
    game->showFrameRate_ = !game->showFrameRate_;
    // Kept in the profile, so the next start shows it as this one ends.
    if (zr::ConfigurationMgr* config = zr::ConfigurationMgr::Instance())
        config->FPS().value = game->showFrameRate_;
}

void GameMgr::CmdCreateNewVillage(const ArgumentList&)
{
    GameMgr* game = Instance();
    OBJ::ObjectMgr* objects = OBJ::ObjectMgr::Instance();
    if (game == nullptr || objects == nullptr)
        return;
    objects->NewVillage(game->newVillageName_, game->newVillagerName_, game->newVillagerAttribute_,
                        game->newVillagerIsMale_);
}

void GameMgr::CmdPause(const ArgumentList&)
{
    if (GameMgr* game = Instance())
        game->PauseGame();
    QueueMenuLine("UI_SetMenu InGame_Options");
}

void GameMgr::CmdUnpause(const ArgumentList&)
{
    if (GameMgr* game = Instance())
        game->UnpauseGame();
    QueueMenuLine("UI_SetMenu InGame");
}

void GameMgr::CmdOprafe(const ArgumentList&)
{
    if (GameMgr* game = Instance())
        game->debugLock_ = false;
}

void GameMgr::CmdLock(const ArgumentList&)
{
    if (GameMgr* game = Instance())
        game->debugLock_ = true;
}

void GameMgr::CmdFinishTutorial(const ArgumentList&)
{
    if (GameMgr* game = Instance())
    {
        game->tutorialStep_ = kTutorialFinished;
        game->tutorialStepEnterPending_ = true;
        game->RefreshTutorialMenu();
    }
}

} // namespace VQ
