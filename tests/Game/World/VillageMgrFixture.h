#pragma once
// The village manager over the object manager and the stand-ins, made in the game manager's
// order, in a folder of its own.
#include "Application/ConfigurationMgr.h"
#include "Display/DisplayDevice.h"
#include "Display/TextureResourceMgr.h"
#include "Game/Objects/GameLinks.h"
#include "Game/Objects/ObjectsTestSupport.h"
#include "Game/Objects/StandInObjects.h"
#include "Game/World/MovementGrid.h"
#include "Game/World/VillageMgr.h"
#include "Particles/ParticleLinks.h"
#include "Platform/Graphics/NullDevice.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace objtest
{

class VillageTest : public StandInObjectsTest
{
protected:
    void SetUp() override
    {
        folder_ = std::make_unique<test::TempDir>("village", test::TempDir::kEnter);
        zr::ConfigurationMgr::AddRef();
        // The game manager's order: the village manager, then the object manager.
        StandInObjectsTest::SetUp();
        // The base has just made an object manager, which is too early. It is released here and
        // objects_ is taken anew below, after the village manager exists.
        ObjectMgr::Release();
        villages_ = zr::VillageMgr::AddRef();
        objects_ = ObjectMgr::AddRef();
        VQ::OBJ::SetVillageLink(villages_);
        zr::SetParticleLink(&villages_->GetWorldParticleLink());
        zr::VillageMgr::InstallComponents();
        InstallStandIns();
    }

    void TearDown() override
    {
        ObjectMgr::Release();
        zr::VillageMgr::Release();
        ObjectMgr::AddRef(); // StandInObjectsTest releases its own
        StandInObjectsTest::TearDown();
        zr::ConfigurationMgr::Release();
        folder_.reset();
    }

    ObjectHandle Generate(const char* name)
    {
        objects_->NewVillage(QF::String(name), QF::String("Alpha"), 0.5f, true);
        return objects_->GetVillage();
    }

    std::vector<float> Heights() const
    {
        const ObjectHandle village = villages_->GetVillage();
        const auto& grid = Part<MovementGrid>(village, kDataMovementGrid);
        // The 129 × 129 = 16641 heights are copied, so a test can still compare them after the
        // next Generate has replaced the village. A village must exist when this is called.
        return {grid.GetHeights(), grid.GetHeights() + 129 * 129};
    }

    std::vector<int> NoiseMaps() const
    {
        std::vector<int> numbers;
        // The result is flat: with four numbers per section, number k of section s is at 4 s + k.
        // GetSections() is null without a village, so Generate must come first.
        for (int s = 0; s < zr::VillageSection::kSectionCount; ++s)
            for (int n : villages_->GetSections()[s].GetNoiseMapNumbers())
                numbers.push_back(n);
        return numbers;
    }

    std::unique_ptr<test::TempDir> folder_;
    zr::VillageMgr* villages_ = nullptr;
};

// The village over a headless device and the texture manager, as the running game has them.
class VillageDeviceTest : public VillageTest
{
protected:
    void SetUp() override
    {
        plat::PresentParameters params;
        plat::GraphicsDevice* device = nullptr;
        ASSERT_EQ(system_.CreateDevice(plat::DeviceType::Hal, plat::WindowHandle::None,
                                       plat::kCreateMixedVertexProcessing, &params, &device),
                  plat::kOk);
        device_ = static_cast<plat::NullDevice*>(device);
        zr::SetDisplayDevice(device_);
        zr::TextureResourceMgr::AddRef();
        VillageTest::SetUp();
    }

    void TearDown() override
    {
        VillageTest::TearDown();
        zr::TextureResourceMgr::Release();
        zr::SetDisplayDevice(nullptr);
        // A remaining count of 0 shows that no texture or manager still holds the device after
        // everything above it has been released.
        EXPECT_EQ(device_->Release(), 0u);
    }

    plat::NullGraphicsSystem system_;
    plat::NullDevice* device_ = nullptr;
};

} // namespace objtest
