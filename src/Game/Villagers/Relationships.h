#pragma once
// What villagers make of each other's doings: the record of one observed event, the news a
// villager remembers of it (ranked by how much it matters to that villager), the notices of
// changed feelings, and the ways news travels: seen with one's own eyes or told.
#include <cstdint>

namespace plat
{
class File;
}

namespace VQ::OBJ
{

class Object;
class VondriController;

enum OutcomeKind : std::int32_t
{
    kOutcomeGiveItem = 0,
    kOutcomeCompliment = 1,
    kOutcomeInsult = 2,
    kOutcomeWave = 3,
    kOutcomeShove = 5,
    kOutcomeFlirt = 6,
    kOutcomeHug = 7,
    kOutcomeBlowKiss = 8,
    kOutcomeKiss = 9,
    kOutcomeVondriKiss = 10,
    kOutcomeSleepingOutside = 11,
    kOutcomeNone = 13
};

// The type of a participant that is not there.
constexpr std::int32_t kParticipantNone = 23;
// Its index: no villager has it, so two records of the same event always compare equal.
constexpr std::int32_t kParticipantIndexNone = -1;

struct ActionOutcome
{
    std::int32_t actorType = kParticipantNone;
    std::int32_t actorIndex = kParticipantIndexNone;
    std::int32_t result = 0; // 1: the target rejected it
    std::int32_t kind = kOutcomeNone;
    std::int32_t targetType = kParticipantNone;
    std::int32_t targetIndex = kParticipantIndexNone;
    std::int32_t thirdType = kParticipantNone;
    std::int32_t thirdIndex = kParticipantIndexNone;
    std::uint32_t year = 0;
    std::uint32_t month = 0;
    std::uint32_t day = 0;

    // The same event: the eight participant and kind fields agree (the date is compared as an
    // age by the caller).
    bool SameEvent(const ActionOutcome& other) const;
};

struct GossipItem
{
    static constexpr int kRecordSize = 52;
    float score = 0.0f;
    ActionOutcome outcome;
    std::uint16_t heardFrom = 0; // bit i: learnt from villager i (its own bit: seen)
    std::uint16_t toldTo = 0;

    bool Save(plat::File& file) const;
    bool Load(plat::File& file);
};

struct RelationshipChange
{
    std::int32_t villager = 0;
    float change = 0.0f;
    bool direct = false;
    bool visual = false;
    bool audible = false;
};

// An outcome of kind `kind` between the two (either may be null), dated by the village clock.
ActionOutcome MakeOutcome(const Object* actor, int kind, const Object* target);

float OutcomeKindWeight(int kind);
// 0 today, 1 yesterday, 2 this month, 3 last month, 4 this year, 5 last year, 6 older.
int NewsAge(const ActionOutcome& outcome);
float NewsAgeWeight(int age);
float ScoreNews(const VondriController& receiver, const ActionOutcome& outcome);
void ReactToNews(VondriController& receiver, const ActionOutcome& outcome, int source);
// The receiver learns the news from villager `source` (its own index when it saw it).
void ApplyOutcome(VondriController& receiver, const ActionOutcome& outcome, int source);
// 0 when the news is about the teller or the listener themselves.
int CaresAbout(const Object* listener, const ActionOutcome& outcome, const VondriController& teller);
// Every other awake, unbusy villager within 3 of the teller hears it.
void SpreadGossip(const Object& teller, const ActionOutcome& outcome);
// Every awake, unbusy villager within 3 of the actor (the actor too) sees it.
void WitnessOutcome(const Object& actor, const ActionOutcome& outcome);

} // namespace VQ::OBJ
