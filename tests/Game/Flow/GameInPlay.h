#pragma once
// A new game of one village inside the whole program, started in process on the headless back
// ends, with the handful of objects the interact menu and the tutorial speak of: the player's
// villager, its igloo, shelf, bed and exit, and the other villagers.
#include "Application/Window/ApplicationMgr.h"
#include "Application/CommandMgr.h"
#include "Application/Window/InputMgr.h"
#include "Game/Flow/GameMgr.h"
#include "Game/Objects/ComponentLinks.h"
#include "Game/Objects/Descriptions.h"
#include "Game/Objects/Inventory.h"
#include "Game/Objects/ObjectMgr.h"
#include "Game/Villagers/VondriController.h"
#include "Platform/Window/Window.h"
#include "InProcessGame.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace flowtest
{

using VQ::OBJ::Object;
using VQ::OBJ::ObjectHandle;

class GameInPlay : public test::InProcessGameTest
{
protected:
    static constexpr float kStep = 1.0f / 30.0f;

    // Only read: the build's own content, so that the objects have models that answer rays.
    void FillFolder() override
    {
        namespace fs = std::filesystem;
        const fs::path game = GLIMRA_GAME_DIR;
        fs::create_directories("Resources");
        for (const char* folder : {"Models", "FX Files", "Textures", "UI"})
            if (fs::exists(game / "Resources" / folder))
                fs::create_directory_symlink(game / "Resources" / folder, fs::path("Resources") / folder);
    }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(InProcessGameTest::SetUp());
        game_ = VQ::GameMgr::Instance();
        ASSERT_NE(game_, nullptr);
        Run("Game_SetNewVillageName Glimmersby");
        Run("Game_SetState NewGame");
        objects_ = VQ::OBJ::ObjectMgr::Instance();
        ASSERT_NE(objects_->GetHumanVondri().Get(), nullptr);
        ASSERT_NE(Igloo(), nullptr);
    }

    static void Run(const char* line) { zr::CommandMgr::Instance()->ExecuteLine(QF::String(line)); }
    void Step(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            zr::InputMgr::Instance()->Update();
            game_->Update(kStep);
        }
    }

    Object* Player() const { return objects_->GetHumanVondri().Get(); }
    VQ::OBJ::VondriController& Mind(const Object* villager) const { return *VQ::OBJ::ControllerOf(villager); }
    Object* Igloo() const { return Mind(Player()).home; }
    VQ::OBJ::IglooDescription& Furniture(const Object* igloo) const
    {
        return *VQ::OBJ::FindComponent<VQ::OBJ::IglooDescription>(igloo, VQ::OBJ::kDataIglooDescription);
    }
    Object* Shelf() const { return Furniture(Igloo()).shelf; }
    Object* Bed() const { return Furniture(Igloo()).bed; }
    Object* Exit() const { return Furniture(Igloo()).exit; }
    Object* Fireplace() const { return Furniture(Igloo()).fireplace; }
    static VQ::OBJ::Inventory& Held(const Object* holder, int kind)
    {
        return *VQ::OBJ::FindComponent<VQ::OBJ::Inventory>(holder, kind);
    }
    VQ::OBJ::Inventory& Carried() const { return Held(Player(), VQ::OBJ::kDataVillagerInventory); }
    VQ::OBJ::Inventory& OnShelf() const { return Held(Shelf(), VQ::OBJ::kDataFurnitureInventory); }
    // The first item of the type on the player's shelf, taken into its hands.
    ObjectHandle TakeFromShelf(int type) const
    {
        const ObjectHandle item = OnShelf().FindItemOfType(type);
        if (item)
        {
            OnShelf().RemoveItem(item);
            Carried().AddItem(item, {}, {});
        }
        return item;
    }
    // The first villager other than the player whose gender is (or is not) the player's.
    Object* OtherVillager(bool sameGender, int skip = 0) const
    {
        for (int slot = 0; slot < VQ::OBJ::ObjectMgr::kVillagerSlots; ++slot)
        {
            Object* villager = objects_->GetVillager(slot).Get();
            if (villager == nullptr || villager == Player())
                continue;
            if ((Mind(villager).isMale == Mind(Player()).isMale) == sameGender && skip-- == 0)
                return villager;
        }
        return nullptr;
    }

    VQ::GameMgr* game_ = nullptr;
    VQ::OBJ::ObjectMgr* objects_ = nullptr;
};

} // namespace flowtest
