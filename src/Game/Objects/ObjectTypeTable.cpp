/*
 * Turns one hand-written list of object types into flat lookup tables and answers questions about
 * them by plain indexing. Build first marks each row's kinds and actions as flags, then walks the
 * flags in ascending order to hand out slots, so a slot depends on the set a type has and not on
 * the order its row lists it in. The results live in one file-wide table set, which Clear resets,
 * Build fills and Release empties again. The getters only read that set, and the spans they return
 * point straight into it.
 */
#include "Game/Objects/ObjectTypeTable.h"

#include "Game/Objects/DataKind.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>

namespace VQ::OBJ
{
namespace
{

// One row per type, found by position: row 11 describes kTypeWood, so the rows must stay in the
// order of ObjectType.
struct TypeRow
{
    const char* name;
    // Build uses these numbers as array indices without checking them, so a kind must be below
    // kDataKindCount and an action below kActionIdCount. A number listed twice sets the same flag
    // twice and still gets one slot.
    std::initializer_list<int> kinds;
    std::initializer_list<int> actions;
};

// clang-format off
const TypeRow kTypeRows[kObjectTypeCount] = {
    {"Invisible", {}, {}},
    {"Village", {0, 1, 6, 10, 24, 26}, {}},
    {"Igloo", {2, 6, 10, 22, 23, 25, 27, 28, 30}, {7}},
    {"Forest", {23, 28, 30}, {9}},
    {"Ice Fishing Hut", {23, 28, 30}, {10}},
    {"Snow Mine", {23, 28, 30}, {11}},
    {"Tree", {28, 30}, {}},
    {"Rock", {28, 30}, {}},
    {"Shrub", {28, 30}, {}},
    {"Vondri", {3, 5, 6, 7, 9, 11, 12, 31, 32, 33}, {0, 1, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26}},
    {"Yeti", {5, 11, 32}, {}},
    {"Wood", {4, 5, 6, 14, 28, 30, 34}, {2, 3}},
    {"Fish", {4, 5, 6, 16, 28, 30, 34}, {2, 3}},
    {"Snow", {4, 5, 6, 17, 28, 30, 34}, {2, 3}},
    {"Food", {4, 5, 6, 18, 28, 30, 34}, {2, 3, 4}},
    {"Water", {4, 5, 6, 19, 28, 30, 34}, {2, 3, 5}},
    {"Trophy Case", {8, 28, 30}, {}},
    {"Item Shelf", {4, 6, 8, 28, 30}, {6}},
    {"Fire Place", {4, 6, 15, 20, 21, 28, 30}, {13, 14, 15}},
    {"Exit", {28}, {8}},
    {"Trophy", {}, {}},
    {"Bedding", {4, 6, 8, 13, 23, 28, 30}, {12}},
};
// clang-format on

struct Tables
{
    const char* typeName[kObjectTypeCount];
    std::uint8_t hasKind[kObjectTypeCount][kDataKindCount];
    // Kind to slot; typeKinds is the inverse, slot to kind. For Wood, kind 14 has slot 3 because
    // 4, 5 and 6 come before it, and typeKinds holds 14 at index 3.
    std::uint8_t kindSlot[kObjectTypeCount][kDataKindCount];
    std::uint8_t componentCount[kObjectTypeCount];
    int typeKinds[kObjectTypeCount][kDataKindCount];
    // Holds component slots, not kinds; only the first updateCount entries of a row mean anything.
    // drawSlots works the same way.
    std::uint8_t updateSlots[kObjectTypeCount][kDataKindCount];
    std::uint8_t updateCount[kObjectTypeCount];
    std::uint8_t drawSlots[kObjectTypeCount][kDataKindCount];
    std::uint8_t drawCount[kObjectTypeCount];
    std::uint8_t typeHasUpdate[kObjectTypeCount];
    std::uint8_t typeHasDraw[kObjectTypeCount];
    std::uint8_t offersAction[kObjectTypeCount][kActionIdCount];
    std::uint8_t actionSlot[kObjectTypeCount][kActionIdCount];
    int typeActions[kObjectTypeCount][kActionIdCount];
    std::uint8_t actionCount[kObjectTypeCount];
};

Tables g_tables;
bool g_built = false;

void Clear()
{
    // One assignment, then fills: g++ 12 at -O2 dropped the inlined per-field loops of this
    // function from Build, which left absent slots reading 0 in release builds.
    g_tables = Tables{};
    // The value-initialised table holds null names, so each is pointed at an empty text that
    // callers can read.
    for (const char*& name : g_tables.typeName)
        name = "";
    // Zero is a real slot, the first one, so absence needs a value of its own.
    for (auto& row : g_tables.kindSlot)
        std::fill(std::begin(row), std::end(row), static_cast<std::uint8_t>(kAbsentKindSlot));
    for (auto& row : g_tables.actionSlot)
        std::fill(std::begin(row), std::end(row), static_cast<std::uint8_t>(kAbsentActionSlot));
}

// The tables read as empty (absent slots included) from program start, before any build.
const bool g_clearedAtStart = (Clear(), true);

bool IsType(int type)
{
    return type >= 0 && type < kObjectTypeCount;
}
bool IsKind(int kind)
{
    return kind >= 0 && kind < kDataKindCount;
}
bool IsAction(int action)
{
    return action >= 0 && action < kActionIdCount;
}

} // namespace

// Works in two passes: the rows become flags, then the flags become numbered slots.
void ObjectTypeTable::Build()
{
    // The counts below double as the next free slot, so they must start from zero; without this a
    // second build would append to the first.
    Clear();
    for (int type = 0; type < kObjectTypeCount; ++type)
    {
        g_tables.typeName[type] = kTypeRows[type].name;
        for (int kind : kTypeRows[type].kinds)
            g_tables.hasKind[type][kind] = 1;
        for (int action : kTypeRows[type].actions)
            g_tables.offersAction[type][action] = 1;
    }
    for (int type = 0; type < kObjectTypeCount; ++type)
    {
        for (int action = 0; action < kActionIdCount; ++action)
        {
            if (!g_tables.offersAction[type][action])
                continue;
            // Actions are numbered by ascending id: Vondri's 0, 1 and 16 get slots 0, 1 and 2.
            const std::uint8_t slot = g_tables.actionCount[type]++;
            g_tables.actionSlot[type][action] = slot;
            g_tables.typeActions[type][slot] = action;
        }
        for (int kind = 0; kind < kDataKindCount; ++kind)
        {
            if (!g_tables.hasKind[type][kind])
                continue;
            const std::uint8_t slot = g_tables.componentCount[type]++;
            g_tables.kindSlot[type][kind] = slot;
            g_tables.typeKinds[type][slot] = kind;
            // The update and draw lists are filled while slots are handed out, so both run in
            // ascending slot order, and a kind that needs both appears in both.
            if (DataKindNeedsUpdate(kind))
                g_tables.updateSlots[type][g_tables.updateCount[type]++] = slot;
            if (DataKindNeedsDraw(kind))
                g_tables.drawSlots[type][g_tables.drawCount[type]++] = slot;
        }
        g_tables.typeHasUpdate[type] = g_tables.updateCount[type] > 0;
        g_tables.typeHasDraw[type] = g_tables.drawCount[type] > 0;
    }
    g_built = true;
}

void ObjectTypeTable::Release()
{
    Clear();
    g_built = false;
}

bool ObjectTypeTable::IsBuilt()
{
    return g_built;
}

const char* ObjectTypeTable::TypeName(int type)
{
    return IsType(type) ? g_tables.typeName[type] : "";
}

bool ObjectTypeTable::HasKind(int type, int kind)
{
    return IsType(type) && IsKind(kind) && g_tables.hasKind[type][kind] != 0;
}

int ObjectTypeTable::KindSlot(int type, int kind)
{
    return IsType(type) && IsKind(kind) ? g_tables.kindSlot[type][kind] : kAbsentKindSlot;
}

int ObjectTypeTable::ComponentCount(int type)
{
    return IsType(type) ? g_tables.componentCount[type] : 0;
}

// The span views the shared table, so a later Build or Release changes what it shows while its
// length stays as it was when taken.
std::span<const int> ObjectTypeTable::TypeKinds(int type)
{
    if (!IsType(type))
        return {};
    return {g_tables.typeKinds[type], g_tables.componentCount[type]};
}

std::span<const std::uint8_t> ObjectTypeTable::UpdateSlots(int type)
{
    if (!IsType(type))
        return {};
    return {g_tables.updateSlots[type], g_tables.updateCount[type]};
}

std::span<const std::uint8_t> ObjectTypeTable::DrawSlots(int type)
{
    if (!IsType(type))
        return {};
    return {g_tables.drawSlots[type], g_tables.drawCount[type]};
}

int ObjectTypeTable::UpdateCount(int type)
{
    return IsType(type) ? g_tables.updateCount[type] : 0;
}

int ObjectTypeTable::DrawCount(int type)
{
    return IsType(type) ? g_tables.drawCount[type] : 0;
}

bool ObjectTypeTable::TypeHasUpdate(int type)
{
    return IsType(type) && g_tables.typeHasUpdate[type] != 0;
}

bool ObjectTypeTable::TypeHasDraw(int type)
{
    return IsType(type) && g_tables.typeHasDraw[type] != 0;
}

bool ObjectTypeTable::OffersAction(int type, int action)
{
    return IsType(type) && IsAction(action) && g_tables.offersAction[type][action] != 0;
}

int ObjectTypeTable::ActionSlot(int type, int action)
{
    return IsType(type) && IsAction(action) ? g_tables.actionSlot[type][action] : kAbsentActionSlot;
}

std::span<const int> ObjectTypeTable::TypeActions(int type)
{
    if (!IsType(type))
        return {};
    return {g_tables.typeActions[type], g_tables.actionCount[type]};
}

int ObjectTypeTable::ActionCount(int type)
{
    return IsType(type) ? g_tables.actionCount[type] : 0;
}

} // namespace VQ::OBJ
