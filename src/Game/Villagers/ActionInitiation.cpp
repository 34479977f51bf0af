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
