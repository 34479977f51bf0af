#include "Game/Villagers/ActionInitiation.h"

#include "Audio/SoundFXMgr.h"
#include "Foundation/Log.h"
#include "Game/Objects/ComponentLinks.h"
#include "Game/Objects/EnergySystem.h"
#include "Game/Objects/Inventory.h"
#include "Game/Objects/ItemFactories.h"
#include "Game/Objects/ObjectMgr.h"
#include "Game/Objects/ObjectQueries.h"
#include "Game/Villagers/VondriController.h"
#include "Game/World/MovementGrid.h"
#include "Tools/DebugMgr.h"

#include <cmath>

namespace VQ::OBJ
{
namespace
{

const char* NameOf(const Object* object)
{
    if (object == nullptr)
        return "";
    if (const auto* name = object->GetDataAs<QF::String>(kDataName))
        return name->CStr();
    return ObjectTypeTable::TypeName(object->GetType());
}

void Sit(Object& actor, Object&)
{
    if (VondriController* c = ControllerOf(&actor))
        c->RequestState(kStateSitting);
}

void Stand(Object& actor, Object&)
{
    if (VondriController* c = ControllerOf(&actor))
        c->RequestState(kStateStanding);
}

template <int Perform> void StartPerform(Object& actor, Object& target)
{
    if (VondriController* c = ControllerOf(&actor))
        c->SetPerform(Perform, ObjectHandle(&target));
}

void InsertItem(Object& actor, Object& target)
{
    Inventory* hands = FindComponent<Inventory>(&actor, kDataVillagerInventory);
    if (hands == nullptr || hands->GetCount() == 0)
        return;
    const ObjectHandle item = *hands->GetContents().begin();
    hands->RemoveItem(item);
    if (!PlaceItemInFreeSlot(item, target))
        hands->AddItem(item, item->orientation, item->position); // no slot: it stays in the hands
    if (IsAudible(actor))
        if (const VondriController* c = ControllerOf(&actor))
            PlayObjectSound(35, c->GetSpeechPosition());
    if (VondriController* c = ControllerOf(&actor))
    {
        c->PlayAnimationThenAtSpeed(kAnimPutDown, 8, 0.1f, 0.1f, 1.0f);
        c->SetPerform(kPerformIndexWait, ObjectHandle(&target));
    }
}

} // namespace

ActionHandler HandlerFor(int action)
{
    switch (action)
    {
    case kActionSit:
        return &Sit;
    case kActionStand:
        return &Stand;
    case kActionInsertItem:
        return &InsertItem;
    case kActionEnter:
        return &StartPerform<kPerformIndexEnterIgloo>;
    case kActionExit:
        return &StartPerform<kPerformIndexExitIgloo>;
    case kActionSleepOn:
        return &StartPerform<kPerformIndexGetIntoBed>;
    default:
        return nullptr; // items, fire, gathering and the social actions come with their performs
    }
}

void InitiateAction(Object* target, int action, Object& actor)
{
    const ActionTableRow* row = GetActionRow(action);
    if (row == nullptr)
        return;
    const DebugMgr* debug = DebugMgr::Instance();
    if (debug != nullptr && debug->ActionLogging)
        QF::LogLine(QF::kLogObject, QF::kLogCommand)
            << "\"" << NameOf(&actor) << "\" initiated \"" << row->name << "\" through \"" << NameOf(target)
            << "\"";
    if (row->handler == nullptr || target == nullptr)
    {
        // Nothing was done, so nothing is spent.
        QF::LogLine(QF::kLogObject, QF::kLogWarning)
            << "Tried to initiate an unimplemented action: \"" << row->name << "\"";
        return;
    }
    row->handler(actor, *target);
    if (EnergySystem* e = FindComponent<EnergySystem>(&actor, kDataEnergySystem))
    {
        e->SpendBodyEnergy(row->bodyEnergyCost);
        e->SpendMindEnergy(row->mindEnergyCost);
    }
}

float OpinionBell(float a, float b, float c, float t)
{
    const float m = (a + b) * 0.5f;
    if (t < a)
        return t / a - 1.0f;
    if (t < m)
        return c * (t - a) / (m - a);
    if (t < b)
        return c + (t - m) / (b - m) * -c;
    return 0.0f;
}

bool ApplyActionEffects(int, Object&, Object&)
{
    // The social effects come with the social performs and the relationships they change.
    return true;
}

bool FindDropPlacement(Object& item, const Object& actor, Quaternion& orientation, Vector3& position)
{
    Vector3 f = Rotate(actor.orientation, {0.0f, -1.0f, 0.0f});
    f.z = 0.0f;
    const float l2 = f.x * f.x + f.y * f.y;
    if (l2 < 0.0001f)
        f = {1.0f, 0.0f, 0.0f};
    else
        f = f * (1.0f / std::sqrt(l2));
    float angle = std::atan2(f.y, f.x);
    if (angle < 0.0f)
        angle += 6.2831855f;
    // A facing on a border belongs to the lower sector.
    int s = int(std::ceil((angle - 0.39269909f) / 0.78539819f));
    s = ((s % 8) + 8) % 8;
    orientation = Multiply(item.orientation, actor.orientation);
    static const float D[8][2] = {{1.1f, 0.0f},  {1.1f, 1.1f},   {0.0f, 1.1f},  {-1.1f, 1.1f},
                                  {-1.1f, 0.0f}, {-1.1f, -1.1f}, {0.0f, -1.1f}, {1.1f, -1.1f}};
    const int order[8] = {0, 1, -1, 2, -2, 3, -3, 4};
    MovementGrid* grid = FindComponent<MovementGrid>(actor.container, kDataMovementGrid);
    const Vector3 actorCentre = (actor.bounds.min + actor.bounds.max) * 0.5f;
    const Vector3 itemCentre = (item.bounds.min + item.bounds.max) * 0.5f;
    for (int k : order)
    {
        const int d = ((s + k) % 8 + 8) % 8;
        Vector3 p = actor.position + actorCentre;
        p.x += ((item.bounds.max.x - item.bounds.min.x) + (actor.bounds.max.x - actor.bounds.min.x)) * 0.5f *
               D[d][0];
        p.y += ((item.bounds.max.y - item.bounds.min.y) + (actor.bounds.max.y - actor.bounds.min.y)) * 0.5f *
               D[d][1];
        p = p - itemCentre;
        if (grid == nullptr || !grid->IsFootprintBlocked(p, item))
        {
            position = p;
            return true;
        }
    }
    return false;
}

void PlayObjectSound(int index, const Vector3& position, short volume)
{
    zr::SoundFXMgr* effects = zr::SoundFXMgr::Instance();
    if (effects == nullptr)
        return;
    if (index < 0 || index >= zr::SoundFXMgr::kEffectCount || !effects->HasSound(index))
    {
        QF::LogLine(QF::kLogSound, QF::kLogWarning) << "Tried to play a sound with an invalid handle.";
        return;
    }
    const zr::AudioMgr::Vector at{position.x, position.z, position.y};
    effects->Play(index, kAudioPlay, &at, nullptr, volume, -1);
}

bool IsAudible(const Object& villager)
{
    const ObjectMgr* objects = ObjectMgr::Instance();
    const ObjectHandle viewed = objects != nullptr ? objects->GetViewVondri() : ObjectHandle();
    if (!viewed)
        return false;
    return IsNearObject(&villager, viewed.Get(), 25.0f) || InSameIgloo(&villager, viewed.Get());
}

} // namespace VQ::OBJ
