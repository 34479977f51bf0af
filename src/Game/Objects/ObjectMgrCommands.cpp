// The "Obj_" console commands. Every line they write goes to the console channel; a command
// that is used wrongly writes its usage lines and changes nothing.
#include "Application/CommandMgr.h"
#include "Foundation/Log.h"
#include "Game/Objects/ComponentLinks.h"
#include "Game/Objects/DataKind.h"
#include "Game/Objects/GameLinks.h"
#include "Game/Objects/ObjectMgr.h"
#include "Platform/System/Text.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <string_view>

namespace VQ::OBJ
{
namespace
{

using ArgumentList = ObjectMgr::ArgumentList;

QF::LogLine Reply()
{
    return QF::LogLine(QF::kLogConsole, QF::kLogCommand);
}

// Writes one log line per entry, as each Reply() is a line of its own.
void ReplyLines(std::initializer_list<const char*> lines)
{
    for (const char* line : lines)
        Reply() << line;
}

// The index must lie below the argument count, since nothing is checked here; callers compare
// args.size() first. The list is walked from its start, which is cheap for the few words of a
// command.
const QF::String& Arg(const ArgumentList& args, int index)
{
    return *std::next(args.begin(), index);
}

// The text belongs to the villager's own name, so it should be used while the handle is held. A
// villager without a name, or an empty handle, gives an empty string and not null, which lets
// callers write it straight into a line.
const char* NameOf(const ObjectHandle& villager)
{
    const QF::String* name = villager ? villager->GetDataAs<QF::String>(kDataName) : nullptr;
    return name != nullptr ? name->CStr() : "";
}

// Without a manager the answer is an empty handle, the same as for an unknown name, so callers
// have one failure to handle.
ObjectHandle FindVillager(const QF::String& name)
{
    const ObjectMgr* objects = ObjectMgr::Instance();
    return objects != nullptr ? objects->FindVondriByName(name) : ObjectHandle();
}

ControllerLink* ControllerOf(const ObjectHandle& villager)
{
    return FindComponent<ControllerLink>(villager.Get(), kDataController);
}

// A controller that can answer for relationships: its index names one of the eight villagers.
bool HasVillagerIndex(const ControllerLink* controller)
{
    return controller != nullptr && controller->GetIndex() >= 0 &&
           controller->GetIndex() < ControllerLink::kVillagerCount;
}

// Beyond the float range a number becomes an infinity (not a number stays one).
float Narrow(double value)
{
    // Converting a double outside the float range is undefined in C++, so such values are replaced
    // before the cast: 1e39 becomes infinity, which the callers' isfinite tests then refuse.
    // Something that is not a number fails both comparisons and passes through the cast unchanged.
    if (value > double(FLT_MAX))
        return INFINITY;
    if (value < -double(FLT_MAX))
        return -INFINITY;
    return float(value);
}

float ReadFloatArgument(const QF::String& text)
{
    return Narrow(zr::CommandMgr::ReadNumber(text));
}

// The leading decimal integer of the text, as the C conversion reads it (0 when there is none).
long ReadInteger(const QF::String& text)
{
    // Reading stops at the first character that is no digit, so "3x" gives 3. A number too large
    // for a long comes back as the largest or smallest long, which the level check in
    // CmdGiveReward turns away.
    return std::strtol(text.CStr(), nullptr, 10);
}

// The text as a float in the C locale; false when it starts with no number.
bool ReadFloat(const char* text, const char** end, float& value)
{
    char* stop = nullptr;
    const double parsed = plat::ParseDoubleC(text, &stop);
    // No progress means no number was found. The value and the end pointer are then left
    // untouched, so the caller can still use its old position.
    if (stop == text)
        return false;
    value = Narrow(parsed);
    *end = stop;
    return true;
}

const char* SkipBlanks(const char* p)
{
    // The terminating zero is no blank, so the loop stops at the end of the text at the latest.
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r')
        ++p;
    return p;
}

// Reads the text as "( x, y, z )", blanks anywhere between the parts.
bool ReadVelocity(const char* text, Vector3& velocity)
{
    const char* p = SkipBlanks(text);
    if (*p++ != '(')
        return false;
    // The parts are written as they are read, so a failure can leave some of them set: "(1, 2" has
    // stored x and y by the time the second comma is missed. The caller must reset the velocity
    // before it uses it for anything else.
    float* parts[3] = {&velocity.x, &velocity.y, &velocity.z};
    for (int i = 0; i < 3; ++i)
    {
        // The text pointer is passed by value, so p can serve as both the start and the place
        // where the end is stored.
        if (!ReadFloat(p, &p, *parts[i]))
            return false;
        if (i < 2)
        {
            p = SkipBlanks(p);
            if (*p++ != ',')
                return false;
        }
    }
    return true;
}

// Answers with the present scale instead of a format, so the command without an argument serves as
// a query. Without a manager it shows 0.
void SetTimeScaleUsage()
{
    const ObjectMgr* objects = ObjectMgr::Instance();
    Reply() << "VillageTimeScale is " << (objects != nullptr ? objects->GetVillageTimeScale() : 0.0f) << "x";
}

void BumpUsage()
{
    ReplyLines({"format: \"[params]\"", "  where [params] is either:",
                "    1) \"[val]\" where [val] is the magnitude of a verticle bump",
                "    2) \"([x],[y],[z])\" where [x], [y], and [z] are the components of the bump velocity"});
}

void NameUsage()
{
    ReplyLines({"format: \"[param1]\"", "  where [param1] is the name of the Vondri"});
}

void RewardUsage()
{
    ReplyLines({"format: \"[param1]\" \"[param2]\" \"[param3]\" ",
                "  where [param1] is the name of the Vondri",
                "  where [param2] is the item type (\"suit\", \"bed\", \"fireplace\", \"shelf\")",
                "  where [param3] is the level of the upgrade (0 to 4)"});
}

void GetAttractionUsage()
{
    ReplyLines({"format: \"[param1] [param2]\"", "  where [param1] is the name of the source Vondri",
                "        [param2] is the name of the target Vondri"});
}

void SetAttractionUsage()
{
    ReplyLines({"format: \"[param1] [param2] [param3] [param4]\"",
                "  where [param1] is the name of the source Vondri",
                "        [param2] is the name of the target Vondri",
                "        [param3] is the visual attraction", "        [param4] is the emotional attraction"});
}

// The reward type of the word, compared without regard to case; -1 for any other word.
int RewardTypeOf(const QF::String& word)
{
    const std::string_view text(word.CStr(), word.GetLength());
    // The position in this list is the reward type handed to the igloo, with "Suit" as 0 and
    // "Shelf" as 3. Reordering the words would give out other rewards.
    const char* const names[] = {"Suit", "Bed", "Fireplace", "Shelf"};
    for (int type = 0; type < int(std::size(names)); ++type)
        if (plat::EqualNoCase(text, names[type]))
            return type;
    return -1;
}

// "Obj_SetHumanVondri" and "Obj_SetViewVondri": one name that some villager has.
void SetNamedVillager(const ArgumentList& args, void (ObjectMgr::*set)(const ObjectHandle&), const char* role)
{
    ObjectMgr* objects = ObjectMgr::Instance();
    // The count is tested before front() is called, which is undefined on an empty list. A wrong
    // count and an unknown name both end as an empty handle and get the same usage lines.
    const ObjectHandle villager = args.size() == 1 ? FindVillager(args.front()) : ObjectHandle();
    if (objects == nullptr || !villager)
    {
        NameUsage();
        return;
    }
    (objects->*set)(villager);
    Reply() << "Setting \"" << args.front().CStr() << "\" as the " << role << " Vondri.";
}

} // namespace

void ObjectMgr::RegisterCommands()
{
    // The constructor calls this, so the command manager has to exist before the object manager
    // does; otherwise the commands stay unregistered. The handlers are static and look up the
    // instance when they run, so no pointer to the manager is kept in the command table.
    zr::CommandMgr* commands = zr::CommandMgr::Instance();
    if (commands == nullptr)
        return;
    commands->RegisterCommand("Obj_SetTimeScale", &CmdSetTimeScale);
    commands->RegisterCommand("Obj_BumpObjects", &CmdBumpObjects);
    commands->RegisterCommand("Obj_CycleViewVondri", &CmdCycleViewVondri);
    commands->RegisterCommand("Obj_SetViewVondri", &CmdSetViewVondri);
    commands->RegisterCommand("Obj_SetHumanVondri", &CmdSetHumanVondri);
    commands->RegisterCommand("Obj_ClearHumanVondri", &CmdClearHumanVondri);
    commands->RegisterCommand("Obj_ListVondris", &CmdListVondris);
    commands->RegisterCommand("Obj_GetAttraction", &CmdGetAttraction);
    commands->RegisterCommand("Obj_SetAttraction", &CmdSetAttraction);
    commands->RegisterCommand("Obj_GiveReward", &CmdGiveReward);
    commands->RegisterCommand("Obj_SaveVillage", &CmdSaveVillage);
    commands->RegisterCommand("Obj_LoadVillage", &CmdLoadVillage);
}

// The commands outlive the manager: a line run after its release finds no instance.
void ObjectMgr::CmdSetTimeScale(const ArgumentList& args)
{
    ObjectMgr* self = Instance();
    if (self == nullptr || args.size() != 1)
    {
        SetTimeScaleUsage();
        return;
    }
    const float scale = ReadFloatArgument(args.front());
    // Negative infinity is caught here, while a value that is not a number compares false and
    // falls to the next test. Zero is let through and pauses the village, since Update skips a
    // step that is not above zero.
    if (scale < 0.0f)
    {
        Reply() << "VillageTimeScale cannot be negative!";
        return;
    }
    // Not a number or no end: game time would stop meaning anything.
    if (!std::isfinite(scale))
    {
        SetTimeScaleUsage();
        return;
    }
    Reply() << "VillageTimeScale set to " << scale << "x";
    self->SetVillageTimeScale(scale);
}

// Takes a full velocity or a single number, and tries the bracketed form first. "5" fails there
// for want of a bracket and is then read as a plain upward bump of (0, 0, 5). Only the first
// argument is looked at.
void ObjectMgr::CmdBumpObjects(const ArgumentList& args)
{
    Vector3 velocity;
    const char* text = args.empty() ? "" : args.front().CStr();
    const char* end = nullptr;
    if (!ReadVelocity(text, velocity))
    {
        // Clears whatever the failed bracketed reading has stored, so that a single number bumps
        // straight up without leftover x or y.
        velocity = {};
        if (args.empty() || !ReadFloat(text, &end, velocity.z))
        {
            BumpUsage();
            return;
        }
    }
    // A bump without an end would throw every body out of the world.
    if (!std::isfinite(velocity.x) || !std::isfinite(velocity.y) || !std::isfinite(velocity.z))
    {
        BumpUsage();
        return;
    }
    const ObjectMgr* self = Instance();
    if (self == nullptr)
        return;
    // The bump goes to the grid of the area the viewed villager is in: with the villager inside an
    // igloo that has its own grid, it is the igloo's grid and not the village's.
    const ObjectHandle environment = self->GetActiveEnvironment();
    if (GridLink* grid = FindComponent<GridLink>(environment.Get(), kDataMovementGrid))
        grid->BumpObjects(velocity);
}

void ObjectMgr::CmdCycleViewVondri(const ArgumentList&)
{
    ObjectMgr* self = Instance();
    if (self == nullptr)
        return;
    const ControllerLink* viewed = ControllerOf(self->viewVondri_);
    // The next slot after the viewed villager's controller index, wrapped into 0..7: index 7 gives
    // 8 % 8 = 0. The second addition and remainder are for a negative index, since % keeps the
    // sign in C++: -3 gives -2, then 6. With no viewed villager, or one without a controller, the
    // cycle starts at slot 0.
    const int next =
        viewed != nullptr ? ((viewed->GetIndex() + 1) % kVillagerSlots + kVillagerSlots) % kVillagerSlots : 0;
    const ObjectHandle villager = self->villagers_[next];
    // An empty next slot leaves the view as it is; the search does not go on to a later slot.
    if (!villager)
        return;
    Reply() << "Now viewing " << NameOf(villager);
    self->SetViewVondri(villager);
}

void ObjectMgr::CmdSetViewVondri(const ArgumentList& args)
{
    SetNamedVillager(args, &ObjectMgr::SetViewVondri, "viewed");
}

void ObjectMgr::CmdSetHumanVondri(const ArgumentList& args)
{
    SetNamedVillager(args, &ObjectMgr::SetHumanVondri, "human controlled");
}

void ObjectMgr::CmdClearHumanVondri(const ArgumentList&)
{
    ObjectMgr* self = Instance();
    if (self == nullptr)
        return;
    // With no player's villager set, RestingState goes by the viewed villager alone, so time can
    // speed up whenever that one rests.
    self->SetHumanVondri(ObjectHandle());
    Reply() << "Cleared the human controlled Vondri.";
}

void ObjectMgr::CmdListVondris(const ArgumentList&)
{
    const ObjectMgr* self = Instance();
    if (self == nullptr)
        return;
    // Empty slots are passed over, but the number shown is still the real slot, so the listing may
    // have gaps.
    for (int slot = 0; slot < kVillagerSlots; ++slot)
        if (self->villagers_[slot])
            Reply() << slot << " " << NameOf(self->villagers_[slot]);
}

// Reads how the source feels about the target; the opposite direction is a separate value kept by
// the other villager's controller. A wrong argument count leaves both handles empty, so it meets
// the same usage branch as an unknown name.
void ObjectMgr::CmdGetAttraction(const ArgumentList& args)
{
    const ObjectHandle source = args.size() == 2 ? FindVillager(Arg(args, 0)) : ObjectHandle();
    const ObjectHandle target = args.size() == 2 ? FindVillager(Arg(args, 1)) : ObjectHandle();
    const ControllerLink* from = ControllerOf(source);
    const ControllerLink* toward = ControllerOf(target);
    // The source only needs a controller to ask, but the target's index picks the entry and so has
    // to be in range.
    if (from == nullptr || !HasVillagerIndex(toward))
    {
        GetAttractionUsage();
        return;
    }
    const Attraction attraction = from->GetAttraction(toward->GetIndex());
    Reply() << "Vis: " << attraction.visual;
    Reply() << "Emo: " << attraction.emotional;
}

// Changes the source's feelings toward the target and leaves the target's own feelings alone.
// Success is silent; CmdGetAttraction shows the result.
void ObjectMgr::CmdSetAttraction(const ArgumentList& args)
{
    const ObjectHandle source = args.size() == 4 ? FindVillager(Arg(args, 0)) : ObjectHandle();
    const ObjectHandle target = args.size() == 4 ? FindVillager(Arg(args, 1)) : ObjectHandle();
    ControllerLink* from = ControllerOf(source);
    const ControllerLink* toward = ControllerOf(target);
    if (from == nullptr || !HasVillagerIndex(toward))
    {
        SetAttractionUsage();
        return;
    }
    Attraction attraction;
    // Arguments 2 and 3 can be read here without another count check: a source controller was
    // found, and that is looked for only when there are four arguments.
    attraction.visual = ReadFloatArgument(Arg(args, 2));
    attraction.emotional = ReadFloatArgument(Arg(args, 3));
    // Any finite value goes in as it is; one that is not a number would poison every opinion
    // formed from it, and the save that keeps it.
    if (!std::isfinite(attraction.visual) || !std::isfinite(attraction.emotional))
    {
        SetAttractionUsage();
        return;
    }
    from->SetAttraction(toward->GetIndex(), attraction);
}

void ObjectMgr::CmdGiveReward(const ArgumentList& args)
{
    if (args.size() != 3)
    {
        RewardUsage();
        return;
    }
    const ObjectHandle villager = FindVillager(Arg(args, 0));
    const int type = RewardTypeOf(Arg(args, 1));
    const long level = ReadInteger(Arg(args, 2));
    // The level is checked as a long, before it is narrowed to int for the igloo. A word without a
    // number reads as 0 and so counts as level 0.
    if (!villager || type < 0 || level < 0 || level > 4)
    {
        RewardUsage();
        return;
    }
    const ControllerLink* controller = ControllerOf(villager);
    // A villager without a controller and one without a home both lead to a null home here, and
    // get the same reply.
    IglooLink* home = FindComponent<IglooLink>(controller != nullptr ? controller->GetHome() : nullptr,
                                               kDataIglooDescription);
    if (home == nullptr)
    {
        Reply() << NameOf(villager) << " has no home igloo to receive the reward.";
        return;
    }
    home->QueueReward(type, int(level));
}

void ObjectMgr::CmdSaveVillage(const ArgumentList& args)
{
    if (args.size() != 1)
    {
        Reply() << "Obj_SaveVillage [fileName]";
        return;
    }
    // The result is not needed here, as SaveVillageFile writes its own lines when it fails.
    if (ObjectMgr* objects = Instance())
        objects->SaveVillageFile(args.front());
}

void ObjectMgr::CmdLoadVillage(const ArgumentList& args)
{
    if (args.size() != 1)
    {
        Reply() << "Obj_LoadVillage [fileName]";
        return;
    }
    // The game is told before and after the load, and the second call follows even when the load
    // fails or there is no manager, so the two calls stay paired. The pointer is fetched once, so
    // both go to the same game object.
    GameLink* game = GetGameLink();
    if (game != nullptr)
        game->BeforeConsoleLoad();
    if (ObjectMgr* objects = Instance())
        objects->LoadVillageFile(args.front());
    if (game != nullptr)
        game->AfterConsoleLoad();
}

} // namespace VQ::OBJ
