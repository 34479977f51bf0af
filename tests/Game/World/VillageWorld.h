#pragma once
// The village manager over the object manager and the stand-ins, made in the game manager's
// order, in a folder of its own.
#include "Application/ConfigurationMgr.h"
#include "Game/Objects/ObjectsTestSupport.h"
#include "Game/Objects/WorldTestSupport.h"
#include "Game/World/MovementGrid.h"
#include "Game/World/VillageMgr.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace objtest
{

class VillageTest : public WorldTest
{
protected:
    void SetUp() override
    {
        folder_ = std::make_unique<test::TempDir>("village", test::TempDir::kEnter);
        zr::ConfigurationMgr::AddRef();
        // The game manager's order: the village manager, then the object manager.
        WorldTest::SetUp();
        ObjectMgr::Release();
        villages_ = zr::VillageMgr::AddRef();
        objects_ = ObjectMgr::AddRef();
        zr::VillageMgr::InstallComponents();
        InstallStandIns();
    }

    void TearDown() override
    {
        ObjectMgr::Release();
        zr::VillageMgr::Release();
        ObjectMgr::AddRef(); // WorldTest releases its own
        WorldTest::TearDown();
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
        return {grid.GetHeights(), grid.GetHeights() + 129 * 129};
    }

    std::vector<int> NoiseMaps() const
    {
        std::vector<int> numbers;
        for (int s = 0; s < zr::VillageSection::kSectionCount; ++s)
            for (int n : villages_->GetSections()[s].GetNoiseMapNumbers())
                numbers.push_back(n);
        return numbers;
    }

    std::unique_ptr<test::TempDir> folder_;
    zr::VillageMgr* villages_ = nullptr;
};

} // namespace objtest
