#pragma once
// What describes the places of a village: the village's three resource places and its igloos,
// and each igloo's resident, furniture, head count and the upgrades it has been given but not
// yet put in. The village holds its places and igloos by handle, so whoever reads them (the
// radar, a villager's home) finds them alive for as long as the village lives, placed or not;
// an igloo's links own nothing, the areas and inventories that hold those objects do.
#include "Game/Objects/ComponentLinks.h"

#include <deque>
#include <vector>

namespace VQ::OBJ
{

// Data kind 24, on the village.
class VillageDescription : public ClassComponent
{
public:
    // Never called (the kind neither updates nor draws); each call only warns.
    void Update(float dt) override;
    void Draw(float t, const Vector3& parentPosition, const Quaternion& parentOrientation) override;

    ObjectHandle forest;     // where wood is gathered
    ObjectHandle snowMine;   // snow
    ObjectHandle fishingHut; // fish
    std::vector<ObjectHandle> igloos;
};

struct Reward
{
    int type;  // RewardType
    int level; // 0 to 4
};

constexpr int kRewardLevelCount = 5;

// Data kind 25, on each igloo.
class IglooDescription : public IglooLink
{
public:
    explicit IglooDescription(Object* owner) : owner(owner) {}

    // Puts in every reward queued before this update, oldest first.
    void Update(float dt) override;
    void Draw(float t, const Vector3& parentPosition, const Quaternion& parentOrientation) override;
    // The occupants, one 32-bit integer; the links and the queue are found or made again. The
    // igloo's grid is read before this record, so Load finds the furniture it re-created.
    bool Save(plat::File& file) override;
    bool Load(plat::File& file) override;
    // Each furniture link from the first object of its type on the igloo's grid; a type not
    // found leaves its link empty, so no link outlives the objects it named.
    void FindFurnitureAgain();

    Object* GetBed() const override { return bed; }
    Object* GetFireplace() const override { return fireplace; }
    void QueueReward(int type, int level) override { pendingRewards.push_back({type, level}); }

    // One reward now: a new suit for the resident, or a new piece of furniture that takes over
    // what the old one held. A type or a level outside its table is refused with a log line.
    void ApplyReward(int type, int level);

    Object* owner;
    std::deque<Reward> pendingRewards;
    int occupants = 0;
    Object* resident = nullptr;
    Object* exit = nullptr;
    Object* shelf = nullptr;
    Object* trophyCase = nullptr;
    Object* fireplace = nullptr;
    Object* bed = nullptr;
};

Data* CreateVillageDescriptionData(Object* owner);
Data* CreateIglooDescriptionData(Object* owner);

} // namespace VQ::OBJ
