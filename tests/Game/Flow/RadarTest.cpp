// The radar over a new village of the whole program: which blips it makes from its templates,
// where it puts them around the viewed villager (range, rim, centre, the camera's turn), and
// its blips going with each hide and coming back fresh with each show.
#include "Game/Flow/Radar.h"

#include "Foundation/Log.h"
#include "Game/Objects/ComponentLinks.h"
#include "Game/Objects/Descriptions.h"
#include "Game/Objects/ObjectMgr.h"
#include "GameUiSupport.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{

using test::Object;
using VQ::OBJ::ObjectMgr;
using VQ::UI::Radar;

// Design units 1.33 wide for 1 high: the radar's box is (0.1, 0.1) to (0.3, 0.3) on screen, its
// rim 0.1 from the centre (0.2, 0.2), and its blips 0.01 square. A copy is baked afresh and
// loses its name, so each template tells its copies apart by a tooltip of its name.
std::string RadarObject(const std::vector<std::string>& templates)
{
    std::string children;
    for (const std::string& name : templates)
        children +=
            Object("Plain", "Name = " + name + "\nToolTip = " + name + "\nHitBoxSize = (0.0133, 0.01)\n");
    return Object("Radar",
                  "Name = Map\nHitBoxPos = (0.133, 0.1)\nHitBoxSize = (0.266, 0.2)\nContext = 0.133\n",
                  children);
}

const std::vector<std::string> kAllTemplates = {"MaleVondri", "FemaleVondri", "LargeIgloo", "SmallIgloo",
                                                "FishingHut", "SnowMine",     "Forest"};
constexpr float kCentre = 0.2f;
constexpr float kNear = 1e-4f;

class RadarTest : public test::GameUiTest
{
protected:
    void SetUp() override
    {
        GameUiTest::SetUp();
        Run("Game_SetNewVillageName Glimmersby");
        Run("Game_SetState NewGame");
        objects_ = ObjectMgr::Instance();
        ASSERT_NE(objects_->GetViewVondri().Get(), nullptr);
        places_ = VQ::OBJ::FindComponent<VQ::OBJ::VillageDescription>(objects_->GetVillage().Get(),
                                                                      VQ::OBJ::kDataVillageDescription);
        ASSERT_NE(places_, nullptr);
        ASSERT_NE(places_->fishingHut.Get(), nullptr);
    }
    // How often the application log said the line since the last call.
    static long Said(const std::string& line)
    {
        const std::vector<std::string> said = test::TakeLogLines(kRing, QF::kLogApplication);
        return std::count(said.begin(), said.end(), line);
    }
    Radar& MakeRadar(const std::vector<std::string>& templates = kAllTemplates)
    {
        VQ::UI::ObjectBase* root = ShowMenu("Hud", RadarObject(templates), "(1.33, 1)");
        auto* radar = root != nullptr ? dynamic_cast<Radar*>(root->FindByName("Map")) : nullptr;
        EXPECT_NE(radar, nullptr);
        return *radar;
    }
    // The centre of the blip that stands for the object.
    static std::vector<float> BlipCentre(const Radar& radar, const VQ::OBJ::Object* object)
    {
        for (const Radar::Blip& blip : radar.GetBlips())
        {
            if (blip.object.Get() != object)
                continue;
            float at[2];
            blip.widget->GetAbsolutePosition(at);
            return {at[0] + blip.widget->GetSize()[0] / 2, at[1] + blip.widget->GetSize()[1] / 2};
        }
        ADD_FAILURE() << "no blip for the object";
        return {0.0f, 0.0f};
    }
    // A place `east` and `north` world units from the viewed villager's place.
    void PutNear(VQ::OBJ::Object* place, float east, float north) const
    {
        const VQ::OBJ::Vector3 centre = Radar::PlacePosition(*objects_->GetViewVondri().Get());
        place->position.x = centre.x + east;
        place->position.y = centre.y + north;
    }

    ObjectMgr* objects_ = nullptr;
    VQ::OBJ::VillageDescription* places_ = nullptr;
};

#define EXPECT_AT(centre, x, y)                                                                              \
    do                                                                                                       \
    {                                                                                                        \
        const std::vector<float> c_ = (centre);                                                              \
        EXPECT_NEAR(c_[0], (x), kNear);                                                                      \
        EXPECT_NEAR(c_[1], (y), kNear);                                                                      \
    } while (false)

TEST_F(RadarTest, BlipsStandForThePlacesEveryVillagerAndEveryHome)
{
    Radar& radar = MakeRadar();
    EXPECT_NEAR(radar.GetRadius(), 0.1f, kNear);
    EXPECT_NEAR(radar.GetAspect(), 1.33f, kNear);
    EXPECT_EQ(radar.GetRange(), 25.0f);

    const VQ::OBJ::ObjectHandle viewed = objects_->GetViewVondri();
    std::vector<std::string> kinds;
    for (const Radar::Blip& blip : radar.GetBlips())
    {
        EXPECT_TRUE(blip.widget->IsVisible());
        EXPECT_EQ(blip.widget->GetParent(), nullptr);
        kinds.emplace_back(blip.widget->GetParamText(VQ::UI::kParamToolTip).CStr());
    }
    std::vector<std::string> expected = {"FishingHut", "SnowMine", "Forest"};
    int villagers = 0;
    for (int slot = 0; slot < VQ::OBJ::ControllerLink::kVillagerCount; ++slot)
    {
        const auto* controller = VQ::OBJ::FindComponent<VQ::OBJ::ControllerLink>(
            objects_->GetVillager(slot).Get(), VQ::OBJ::kDataController);
        if (controller == nullptr)
            continue;
        ++villagers;
        expected.push_back(controller->IsMale() ? "MaleVondri" : "FemaleVondri");
    }
    expected.push_back("LargeIgloo");
    expected.insert(expected.end(), static_cast<std::size_t>(villagers - 1), "SmallIgloo");
    EXPECT_EQ(kinds, expected);
    // The templates themselves are never shown.
    EXPECT_FALSE(radar.FindByName("MaleVondri")->IsVisible());

    // Inside its igloo the viewed villager and its home are both at the centre.
    Step();
    const auto* home =
        VQ::OBJ::FindComponent<VQ::OBJ::ControllerLink>(viewed.Get(), VQ::OBJ::kDataController)->GetHome();
    ASSERT_NE(home, nullptr);
    ASSERT_EQ(viewed->container, home);
    EXPECT_AT(BlipCentre(radar, viewed.Get()), kCentre, kCentre);
    EXPECT_AT(BlipCentre(radar, home), kCentre, kCentre);
}

TEST_F(RadarTest, PlacesAndHomesTheVillageGroundNoLongerHoldsStillGetTheirBlips)
{
    // The village's ground lets go of the hut and of the viewed villager's home, as it does when
    // they cannot be placed; the village still holds them, so the radar finds them alive.
    const VQ::OBJ::ObjectHandle viewed = objects_->GetViewVondri();
    VQ::OBJ::Object* home =
        VQ::OBJ::FindComponent<VQ::OBJ::ControllerLink>(viewed.Get(), VQ::OBJ::kDataController)->GetHome();
    ASSERT_NE(home, nullptr);
    VQ::OBJ::Object* hut = places_->fishingHut.Get();
    auto* ground =
        VQ::OBJ::FindComponent<VQ::OBJ::GridLink>(objects_->GetVillage().Get(), VQ::OBJ::kDataMovementGrid);
    ASSERT_NE(ground, nullptr);
    ground->RemoveObject(VQ::OBJ::ObjectHandle(hut));
    ground->RemoveObject(VQ::OBJ::ObjectHandle(home));
    EXPECT_EQ(hut->container, nullptr);
    EXPECT_EQ(home->container, nullptr);

    Radar& radar = MakeRadar();
    const auto has = [&radar](const VQ::OBJ::Object* object)
    {
        return std::any_of(radar.GetBlips().begin(), radar.GetBlips().end(),
                           [object](const Radar::Blip& blip) { return blip.object.Get() == object; });
    };
    EXPECT_TRUE(has(hut));
    EXPECT_TRUE(has(home));
    Step();
    EXPECT_AT(BlipCentre(radar, home), kCentre, kCentre);
}

TEST_F(RadarTest, DistancesScaleToTheRimAndTheDiscTurnsWithTheCamera)
{
    Radar& radar = MakeRadar();
    struct Case
    {
        const char* name;
        float yaw;
        float hutEast, hutNorth; // world units from the viewed villager
        float x, y;              // the hut's blip from the radar's centre, screen units
    } cases[] = {
        {"half the range east", 0.0f, 12.5f, 0.0f, 0.05f, 0.0f},
        {"half the range north is up", 0.0f, 0.0f, 12.5f, 0.0f, -0.05f * 1.33f},
        {"far east sits on the rim", 0.0f, 100.0f, 0.0f, 0.1f, 0.0f},
        {"far north-east on the rim", 0.0f, 300.0f, 400.0f, 0.06f, -0.08f * 1.33f},
        {"exactly the range is the rim", 0.0f, 0.0f, -25.0f, 0.0f, 0.1f * 1.33f},
        {"a quarter turn", 1.5707964f, 12.5f, 0.0f, 0.0f, -0.05f * 1.33f},
        {"a half turn", 3.1415927f, 12.5f, 0.0f, -0.05f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        game_->SetYaw(c.yaw);
        PutNear(places_->fishingHut.Get(), c.hutEast, c.hutNorth);
        Step();
        EXPECT_AT(BlipCentre(radar, places_->fishingHut.Get()), kCentre + c.x, kCentre + c.y);
    }
}

TEST_F(RadarTest, HidingDropsTheBlipsAndAMissingTemplateIsReportedAtEachShow)
{
    const char* const missing = "\"FishingHut\" object not found in radar.";
    Radar& radar = MakeRadar({"MaleVondri", "FemaleVondri", "SmallIgloo", "SnowMine", "Forest"});
    EXPECT_EQ(Said(missing), 1);
    const std::size_t count = radar.GetBlips().size();
    // Without a large igloo the viewed villager's home is a small one like every other.
    EXPECT_STREQ(radar.GetBlips().back().widget->GetParamText(VQ::UI::kParamToolTip).CStr(), "SmallIgloo");
    for (const Radar::Blip& blip : radar.GetBlips())
        EXPECT_NE(blip.object.Get(), places_->fishingHut.Get());

    ShowMenu("Elsewhere", "");
    EXPECT_TRUE(radar.GetBlips().empty());
    Run("UI_SetMenu Hud");
    EXPECT_EQ(radar.GetBlips().size(), count);
    EXPECT_EQ(Said(missing), 1);

    // Without a villager template of either gender, no villager gets a blip.
    Run("UI_ClearMenus");
    Radar& noVillagers = MakeRadar({"FemaleVondri", "SmallIgloo", "FishingHut", "SnowMine", "Forest"});
    for (const Radar::Blip& blip : noVillagers.GetBlips())
        EXPECT_NE(blip.object->GetType(), VQ::OBJ::kTypeVondri);
}

} // namespace
