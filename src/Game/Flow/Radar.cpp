/*
 * Shows the village around the viewed villager with blips that are separate widgets, each tied to
 * an object. Bake works out the disc's radius and aspect, which Update needs for its scaling. Show
 * clones the laid-out templates into blips, Update moves them by the objects' current places and
 * the camera's heading, and Hide or the destructor throws them away. Objects that appear after
 * Show get no blip until the next Show.
 */
#include "Game/Flow/Radar.h"

#include "Foundation/Log.h"
#include "Game/Links/GameView.h"
#include "Game/Objects/ComponentLinks.h"
#include "Game/Objects/Descriptions.h"
#include "Game/Objects/ObjectMgr.h"

#include <cmath>

namespace VQ::UI
{

namespace
{

// Below this distance from the centre a blip is put exactly on it.
constexpr float kCentreDistance = 0.0001f;

void LogMissing(const char* name)
{
    QF::LogLine(QF::kLogApplication, QF::kLogWarning) << '"' << name << "\" object not found in radar.";
}

// Wraps a home pointer, null included, so that AddBlip's test for an empty handle covers villagers
// without a home.
OBJ::ObjectHandle Handle(OBJ::Object* object)
{
    return OBJ::ObjectHandle(object);
}

const OBJ::ControllerLink* ControllerOf(const OBJ::ObjectHandle& villager)
{
    return OBJ::FindComponent<OBJ::ControllerLink>(villager.Get(), OBJ::kDataController);
}

} // namespace

Radar::Radar() : ObjectBase(false) {}

Radar::~Radar()
{
    ClearBlips();
}

// The disc never reports a hit, so the cursor does not count as being over it.
bool Radar::HitTest(const float*) const
{
    return false;
}

void Radar::Bake(const float menuScale[2])
{
    ObjectBase::Bake(menuScale);
    float context = 0.0f;
    // A context parameter gives the radius in the menu's own units: 80 with a menu scale of 800
    // becomes 0.1. Without it half the width serves, read after the base class has baked.
    radius_ = GetParamFloat(kParamContext, context) ? context / menuScale[0] : GetSize()[0] * 0.5f;
    aspect_ = menuScale[0] / menuScale[1];
}

// Looks at most two containers up: something in an igloo takes the igloo's place, something in a
// bed takes that of whatever holds the bed. Without this, villagers indoors would be placed by
// their own position.
OBJ::Vector3 Radar::PlacePosition(const OBJ::Object& object)
{
    const OBJ::Object* container = object.container;
    if (container != nullptr && container->GetType() == OBJ::kTypeIgloo)
        return container->position;
    if (container != nullptr && container->GetType() == OBJ::kTypeBedding && container->container != nullptr)
        return container->container->position;
    return object.position;
}

void Radar::AddBlip(const ObjectBase& templ, const OBJ::ObjectHandle& object)
{
    // A place the village does not have, or an empty villager slot, would only leave a stray
    // blip where its template was laid out.
    if (!object)
        return;
    std::unique_ptr<ObjectBase> widget(templ.Clone());
    if (!widget)
        return;
    // The copy is no child of the radar, so it is baked here, with the radar's own menu scale.
    widget->Bake(MenuScale());
    blips_.push_back({object, std::move(widget)});
}

void Radar::BuildBlips()
{
    // Starting from an empty list keeps a second Show from doubling the blips.
    ClearBlips();
    OBJ::ObjectMgr* objects = OBJ::ObjectMgr::Instance();
    if (objects == nullptr)
        return;
    const OBJ::ObjectHandle village = objects->GetVillage();
    const auto* places =
        OBJ::FindComponent<OBJ::VillageDescription>(village.Get(), OBJ::kDataVillageDescription);
    const ObjectBase* male = FindByName("MaleVondri");
    const ObjectBase* female = FindByName("FemaleVondri");
    const ObjectBase* largeIgloo = FindByName("LargeIgloo");
    const ObjectBase* smallIgloo = FindByName("SmallIgloo");

    // The table below holds references, so the empty handle has to be a named object that outlives
    // it.
    const OBJ::ObjectHandle none;
    const struct
    {
        const char* name;
        const OBJ::ObjectHandle& place;
    } resources[] = {
        {"FishingHut", places != nullptr ? places->fishingHut : none},
        {"SnowMine", places != nullptr ? places->snowMine : none},
        {"Forest", places != nullptr ? places->forest : none},
    };
    for (const auto& resource : resources)
    {
        if (const ObjectBase* templ = FindByName(resource.name))
            AddBlip(*templ, resource.place);
        else
            LogMissing(resource.name);
    }

    constexpr int kSlots = OBJ::ControllerLink::kVillagerCount;
    // Both templates must be there, or no villager gets a blip. A villager without a controller
    // takes the female one.
    if (male != nullptr && female != nullptr)
    {
        for (int slot = 0; slot < kSlots; ++slot)
        {
            const OBJ::ObjectHandle villager = objects->GetVillager(slot);
            const OBJ::ControllerLink* controller = ControllerOf(villager);
            AddBlip(controller != nullptr && controller->IsMale() ? *male : *female, villager);
        }
    }

    const OBJ::ObjectHandle viewed = objects->GetViewVondri();
    const OBJ::ControllerLink* viewedController = ControllerOf(viewed);
    if (viewedController != nullptr)
    {
        // The viewed villager's home falls back to the small template when the layout has no large
        // one.
        if (const ObjectBase* own = largeIgloo != nullptr ? largeIgloo : smallIgloo)
            AddBlip(*own, Handle(viewedController->GetHome()));
    }
    if (smallIgloo != nullptr)
    {
        for (int slot = 0; slot < kSlots; ++slot)
        {
            const OBJ::ObjectHandle villager = objects->GetVillager(slot);
            // The viewed villager's home already has its blip. Other homes are not checked for
            // repeats, so villagers who share one add a blip each.
            if (villager == viewed)
                continue;
            const OBJ::ControllerLink* controller = ControllerOf(villager);
            AddBlip(*smallIgloo, Handle(controller != nullptr ? controller->GetHome() : nullptr));
        }
    }
}

void Radar::ClearBlips()
{
    blips_.clear();
}

void Radar::Update(float)
{
    const OBJ::ObjectMgr* objects = OBJ::ObjectMgr::Instance();
    const OBJ::ObjectHandle viewed = objects != nullptr ? objects->GetViewVondri() : OBJ::ObjectHandle();
    // Without a viewed villager there is no centre to measure from, and the blips stay where they
    // were.
    if (!viewed)
        return;
    const OBJ::Vector3 centre = PlacePosition(*viewed.Get());
    const float h = -GetCameraHeading();
    const float c = std::cos(h);
    const float s = std::sin(h);
    float origin[2];
    GetAbsolutePosition(origin);
    for (Blip& blip : blips_)
    {
        if (!blip.object)
            continue;
        const OBJ::Vector3 p = PlacePosition(*blip.object.Get());
        // Screen y grows downwards, world y upwards.
        float a = p.x - centre.x;
        float b = centre.y - p.y;
        const float d = std::sqrt(a * a + b * b);
        // With a range of 25 and a radius of 0.1, an offset of (30, 40) is 50 away and lands on
        // the rim at (0.06, 0.08), keeping its direction. An offset of (3, 4) is in range and is
        // scaled by 0.1 / 25 to (0.012, 0.016).
        if (d >= range_)
        {
            a *= radius_ / d;
            b *= radius_ / d;
        }
        else if (d < kCentreDistance)
        {
            a = 0.0f;
            b = 0.0f;
        }
        else
        {
            a *= radius_ / range_;
            b *= radius_ / range_;
        }
        const float x = a * c - b * s;
        // The aspect is applied after the turn; applied before it, the disc would become a slanted
        // ellipse as the camera turns.
        const float y = (a * s + b * c) * aspect_;
        const float* size = blip.widget->GetSize();
        // Half the radar's size leads to its middle, and half the blip's size back to the blip's
        // corner, so the blip is centred on its point.
        const float at[2] = {origin[0] + GetSize()[0] * 0.5f - size[0] * 0.5f + x,
                             origin[1] + GetSize()[1] * 0.5f - size[1] * 0.5f + y};
        blip.widget->SetPosition(at);
    }
}

// The radar draws nothing itself; what is seen are the blips' own widgets.
void Radar::Render(float) {}

void Radar::Show()
{
    BuildBlips();
    for (Blip& blip : blips_)
        blip.widget->ShowWidget();
}

void Radar::Hide()
{
    ClearBlips();
}

} // namespace VQ::UI
