/*
 * Turns what one villager does into what others remember and feel about it. MakeOutcome dates a
 * deed by the village clock; WitnessOutcome passes it to villagers close enough to see it and
 * SpreadGossip to those close to a teller, both through ApplyOutcome. There a deed already
 * remembered at the same age gains another source, while a new one first moves feelings through
 * ReactToNews and is then scored for the receiver's gossip list. That list is kept in falling
 * order of score and capped, and VondriController::HasGossipFor searches it from the front.
 */
#include "Game/Villagers/Relationships.h"

#include "Foundation/Calendar.h"
#include "Game/Objects/ObjectMgr.h"
#include "Game/Objects/ObjectQueries.h"
#include "Game/Objects/RecordIO.h"
#include "Game/Objects/Time.h"
#include "Game/Villagers/VondriController.h"
#include "Platform/System/File.h"

#include <algorithm>

namespace VQ::OBJ
{
namespace
{

constexpr float kNewsRadius = 3.0f;

// Null when there is no object manager, village or Time data. MakeOutcome then leaves the date at
// zero and NewsAge answers with the oldest age.
const Time* VillageClock()
{
    const ObjectMgr* objects = ObjectMgr::Instance();
    const ObjectHandle village = objects != nullptr ? objects->GetVillage() : ObjectHandle();
    return village ? village->GetDataAs<Time>(kDataTime) : nullptr;
}

Object* VillagerInSlot(int index)
{
    const ObjectMgr* objects = ObjectMgr::Instance();
    return objects != nullptr && index >= 0 && index < ObjectMgr::kVillagerSlots
               ? objects->GetVillager(index).Get()
               : nullptr;
}

bool IsVillagerIndex(std::int32_t type, std::int32_t index, int wanted)
{
    // The type has to match as well: participants without a controller carry index -1, and
    // CaresAbout looks up a listener without one by -1 too.
    return type == kTypeVondri && index == wanted;
}

// Awake and not in one of the performs that take a villager out of the crowd.
bool CanTakeNews(const Object* v)
{
    const VondriController* c = ControllerOf(v);
    // SpreadGossip and WitnessOutcome dereference the controller as soon as this is true, so the
    // null test must stay part of it.
    return c != nullptr && c->stateIndex != kStateSleeping && !IsBusyPerforming(v);
}

bool WriteI32(plat::File& file, std::int32_t value)
{
    return WriteU32(file, std::uint32_t(value));
}

bool ReadI32(plat::File& file, std::int32_t& value)
{
    std::uint32_t u = 0;
    if (!ReadU32(file, u))
        return false;
    value = std::int32_t(u);
    return true;
}

bool WriteU16(plat::File& file, std::uint16_t value)
{
    // Low byte first whatever the machine's own byte order, as ReadU16 expects: 0x1234 is stored
    // as 34 12.
    const unsigned char b[2] = {static_cast<unsigned char>(value & 0xFF),
                                static_cast<unsigned char>(value >> 8)};
    return file.Write(b, 2) == 2;
}

bool ReadU16(plat::File& file, std::uint16_t& value)
{
    unsigned char b[2];
    if (file.Read(b, 2) != 2)
        return false;
    value = std::uint16_t(b[0] | (b[1] << 8));
    return true;
}

} // namespace

bool ActionOutcome::SameEvent(const ActionOutcome& o) const
{
    return actorType == o.actorType && actorIndex == o.actorIndex && result == o.result && kind == o.kind &&
           targetType == o.targetType && targetIndex == o.targetIndex && thirdType == o.thirdType &&
           thirdIndex == o.thirdIndex;
}

bool GossipItem::Save(plat::File& file) const
{
    const ActionOutcome& o = outcome;
    // The order is the file format and must match Load: one float, eight signed and three unsigned
    // 32-bit fields and two 16-bit masks, 4 + 32 + 12 + 4 = 52 bytes, which is kRecordSize.
    return WriteF32(file, score) && WriteI32(file, o.actorType) && WriteI32(file, o.actorIndex) &&
           WriteI32(file, o.result) && WriteI32(file, o.kind) && WriteI32(file, o.targetType) &&
           WriteI32(file, o.targetIndex) && WriteI32(file, o.thirdType) && WriteI32(file, o.thirdIndex) &&
           WriteU32(file, o.year) && WriteU32(file, o.month) && WriteU32(file, o.day) &&
           WriteU16(file, heardFrom) && WriteU16(file, toldTo);
}

bool GossipItem::Load(plat::File& file)
{
    // Filled on the side and copied at the end, so a short read leaves this item as it was.
    GossipItem item;
    ActionOutcome& o = item.outcome;
    if (!(ReadF32(file, item.score) && ReadI32(file, o.actorType) && ReadI32(file, o.actorIndex) &&
          ReadI32(file, o.result) && ReadI32(file, o.kind) && ReadI32(file, o.targetType) &&
          ReadI32(file, o.targetIndex) && ReadI32(file, o.thirdType) && ReadI32(file, o.thirdIndex) &&
          ReadU32(file, o.year) && ReadU32(file, o.month) && ReadU32(file, o.day) &&
          ReadU16(file, item.heardFrom) && ReadU16(file, item.toldTo)))
        return false;
    *this = item;
    return true;
}

ActionOutcome MakeOutcome(const Object* actor, int kind, const Object* target)
{
    ActionOutcome o;
    o.kind = kind;
    if (actor != nullptr)
    {
        o.actorType = actor->GetType();
        const VondriController* c = ControllerOf(actor);
        // A participant without a controller keeps its real type but gets index -1, for which
        // GetOpinion returns 0.
        o.actorIndex = c != nullptr ? c->index : kParticipantIndexNone;
    }
    if (target != nullptr)
    {
        o.targetType = target->GetType();
        const VondriController* c = ControllerOf(target);
        o.targetIndex = c != nullptr ? c->index : kParticipantIndexNone;
    }
    if (const Time* clock = VillageClock())
    {
        o.year = clock->year;
        o.month = clock->month;
        o.day = clock->day;
    }
    return o;
}

float OutcomeKindWeight(int kind)
{
    switch (kind)
    {
    case kOutcomeGiveItem:
        return 0.4f;
    case kOutcomeCompliment:
    case kOutcomeInsult:
    case kOutcomeShove:
        return 0.5f;
    case kOutcomeWave:
        return 0.3f;
    case kOutcomeFlirt:
        return 0.6f;
    case kOutcomeHug:
        return 0.7f;
    case kOutcomeBlowKiss:
        return 0.8f;
    case kOutcomeKiss:
        return 0.9f;
    case kOutcomeVondriKiss:
        return 1.0f;
    case kOutcomeSleepingOutside:
        return 0.95f;
    default:
        return 0.0f;
    }
}

int NewsAge(const ActionOutcome& o)
{
    const Time* clock = VillageClock();
    if (clock == nullptr)
        return 6;
    const std::uint32_t Y = clock->year, M = clock->month, D = clock->day;
    if (o.year == Y && o.month == M && o.day == D)
        return 0;
    // The day before may lie in the previous month or year. GetDaysInMonth is given a month
    // counted from 0: in March M is 3, the argument is 1 and the answer is February's length for
    // year Y.
    const bool yesterday = D > 1 ? (o.year == Y && o.month == M && o.day == D - 1)
                           : M > 1
                               ? (o.year == Y && o.month == M - 1 && o.day == GetDaysInMonth(int(M) - 2, Y))
                               : (o.year == Y - 1 && o.month == 12 && o.day == 31);
    if (yesterday)
        return 1;
    // From here the spans widen, so the order of the tests matters. On 1 March of a common year,
    // news of 28 February has already returned 1, while news of 27 February fails this test and
    // gets 3 from the next.
    if (o.year == Y && o.month == M)
        return 2;
    if (M > 1 ? (o.year == Y && o.month == M - 1) : (o.year == Y - 1 && o.month == 12))
        return 3;
    if (o.year == Y)
        return 4;
    if (o.year == Y - 1)
        return 5;
    return 6;
}

float NewsAgeWeight(int age)
{
    static const float weights[7] = {1.0f, 0.9f, 0.7f, 0.5f, 0.4f, 0.3f, 0.1f};
    return age >= 0 && age < 7 ? weights[age] : 0.0f;
}

float ScoreNews(const VondriController& receiver, const ActionOutcome& o)
{
    float sum = 0.0f;
    const std::int32_t types[3] = {o.actorType, o.targetType, o.thirdType};
    const std::int32_t indices[3] = {o.actorIndex, o.targetIndex, o.thirdIndex};
    for (int k = 0; k < 3; ++k)
        if (types[k] == kTypeVondri)
            sum += receiver.GetOpinion(indices[k]);
    // Opinions of the villagers involved are added up, then scaled by age and kind. A hug seen
    // today between villagers held at 0.5 and 0.3 scores 0.8 * 1.0 * 0.7 = 0.56; a kind without a
    // weight scores 0.
    return sum * NewsAgeWeight(NewsAge(o)) * OutcomeKindWeight(o.kind);
}

void ReactToNews(VondriController& r, const ActionOutcome& o, int source)
{
    const int actor = o.actorIndex;
    const int target = o.targetIndex;
    // Handled before the tests below because this deed has no target and its kind lies above the
    // range they accept.
    if (o.kind == kOutcomeSleepingOutside)
    {
        r.DecreaseEmotionalAttraction(actor, 0.7f, false, true);
        return;
    }
    // Gifts and rejected advances move no feelings here, though ApplyOutcome may still remember
    // them as news.
    if (o.kind < kOutcomeCompliment || o.kind > kOutcomeVondriKiss || o.result != 0)
        return;
    // Whoever took part does not react to the news of its own deed.
    if (IsVillagerIndex(o.actorType, actor, r.index) || IsVillagerIndex(o.targetType, target, r.index))
        return;
    // Trust in the source scales the changes below. For something seen, source is the receiver's
    // own index and GetOpinion returns its emotional value for itself.
    const float t = r.GetOpinion(source);
    const float opA = r.GetOpinion(actor);
    const float opB = r.GetOpinion(target);
    const Object* crush = r.FindCrush().Get();
    // Without the null test, a missing crush would equal an empty slot or an index of -1.
    const bool crushIsActor = crush != nullptr && crush == VillagerInSlot(actor);
    const bool crushIsTarget = crush != nullptr && crush == VillagerInSlot(target);
    auto up = [&](int i, float amount) { r.IncreaseEmotionalAttraction(i, amount, false, true); };
    auto down = [&](int i, float amount) { r.DecreaseEmotionalAttraction(i, amount, false, true); };
    switch (o.kind)
    {
    case kOutcomeCompliment:
        // Being kind to someone the receiver likes raises the actor, and less so the nearer it
        // already is to 1. With opA 0.4, opB 0.5 and t 0.8 the gain is 0.6 * 0.5 * 0.1 * 0.8 =
        // 0.024.
        up(actor, (1.0f - opA) * opB * 0.1f * t);
        return;
    case kOutcomeWave:
        up(actor, (1.0f - opA) * opB * 0.15f * t);
        return;
    case kOutcomeInsult:
        // The loss grows with the opinion of both: opA 0.5, opB 0.8 and t 1 give 0.28, while an
        // insult to someone held at 0 costs the actor nothing.
        down(actor, opA * opB * 0.7f * t);
        return;
    case kOutcomeShove:
        down(actor, opA * opB * 0.6f * t);
        return;
    case kOutcomeFlirt:
    case kOutcomeBlowKiss:
    {
        const float s = o.kind == kOutcomeFlirt ? 0.5f : 0.7f;
        // A crush that flirts with another falls further the less that other is liked; a rival
        // that flirts with the crush falls further the more the crush is liked.
        if (crushIsActor)
            down(actor, (1.0f - opB) * s * t);
        else if (crushIsTarget)
            down(actor, opB * s * t);
        else
            up(actor, (1.0f - opA) * opB * 0.1f * t);
        return;
    }
    case kOutcomeHug:
    case kOutcomeKiss:
    case kOutcomeVondriKiss:
    {
        const float s = o.kind == kOutcomeHug ? 0.6f : o.kind == kOutcomeKiss ? 0.8f : 0.9f;
        // These contacts involve both sides, so the target's standing moves along with the
        // actor's. The opinions were read beforehand, so the first change does not alter the
        // second.
        if (crushIsActor)
        {
            down(actor, (1.0f - opB) * s * t);
            down(target, opA * s * t);
        }
        else if (crushIsTarget)
        {
            down(actor, opB * s * t);
            down(target, (1.0f - opA) * s * t);
        }
        else
        {
            up(actor, (1.0f - opA) * opB * 0.1f * t);
            up(target, (1.0f - opB) * opA * 0.1f * t);
        }
        return;
    }
    default:
        return;
    }
}

void ApplyOutcome(VondriController& r, const ActionOutcome& o, int source)
{
    // The masks hold 16 villagers; a source outside 0 to 15 sets no bit and avoids an invalid
    // shift.
    const std::uint16_t bit = source >= 0 && source < 16 ? std::uint16_t(1u << source) : 0;
    const int age = NewsAge(o);
    for (GossipItem& item : r.gossip)
        if (item.outcome.SameEvent(o) && NewsAge(item.outcome) == age)
        {
            item.heardFrom |= bit;
            return;
        }
    // Feelings move before the list limit is looked at, so news too weak to be kept still has its
    // effect.
    ReactToNews(r, o, source);
    GossipItem news;
    news.score = ScoreNews(r, o);
    news.outcome = o;
    news.heardFrom = bit;
    if (r.gossip.size() >= VondriController::kGossipLimit && news.score <= r.gossip.back().score)
        return;
    // Inserting before the first lower score keeps the falling order and puts equal scores behind
    // older items. The last item is therefore the weakest, the one a full list compares with and
    // drops.
    const auto at = std::find_if(r.gossip.begin(), r.gossip.end(),
                                 [&](const GossipItem& item) { return item.score < news.score; });
    r.gossip.insert(at, news);
    if (r.gossip.size() > VondriController::kGossipLimit)
        r.gossip.pop_back();
}

int CaresAbout(const Object* listener, const ActionOutcome& o, const VondriController& teller)
{
    const VondriController* l = ControllerOf(listener);
    const int listenerIndex = l != nullptr ? l->index : kParticipantIndexNone;
    // The third participant is not looked at, so news that merely involves the teller or listener
    // as third can still be passed on.
    for (int who : {teller.index, listenerIndex})
        if (IsVillagerIndex(o.actorType, o.actorIndex, who) ||
            IsVillagerIndex(o.targetType, o.targetIndex, who))
            return 0;
    return 1;
}

void SpreadGossip(const Object& teller, const ActionOutcome& outcome)
{
    const VondriController* t = ControllerOf(&teller);
    if (t == nullptr)
        return;
    for (int i = 0; i < ObjectMgr::kVillagerSlots; ++i)
    {
        Object* v = VillagerInSlot(i);
        // The teller is skipped by slot number, which relies on a villager's index being its slot.
        if (i == t->index || v == nullptr || !IsNearObject(v, &teller, kNewsRadius) || !CanTakeNews(v))
            continue;
        ApplyOutcome(*ControllerOf(v), outcome, t->index);
    }
}

void WitnessOutcome(const Object& actor, const ActionOutcome& outcome)
{
    // An actor that is itself in a busy perform is witnessed by nobody, not even itself.
    if (IsBusyPerforming(&actor))
        return;
    for (int i = 0; i < ObjectMgr::kVillagerSlots; ++i)
    {
        Object* v = VillagerInSlot(i);
        if (v == nullptr || !CanTakeNews(v))
            continue;
        if (v != &actor && !IsNearObject(v, &actor, kNewsRadius))
            continue;
        VondriController* c = ControllerOf(v);
        // The witness is its own source, so its own bit in heardFrom marks the news as seen.
        ApplyOutcome(*c, outcome, c->index);
    }
}

} // namespace VQ::OBJ
