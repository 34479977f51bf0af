#pragma once
// The tutorial's 25 steps: one day of the player's villager from the first piece of wood to its
// first night, each step a text panel, a few values set as it starts, the only actions it lets
// the player start and the test that ends it. The state (the step and whether its start is still
// due) lives in the game manager, which runs it once per logic step of a game in play.
#include "Game/Objects/ObjectHandle.h"

#include <cstdint>

namespace VQ
{

namespace OBJ
{
class Object;
}

struct TutorialStep
{
    void (*enter)();  // null: nothing to set up
    bool (*isDone)(); // the step is complete
    bool (*permits)(int action, const OBJ::Object* target);
    float left, top, right, bottom; // the panel, in screen fractions
    const char* text;
};

constexpr std::uint32_t kTutorialStepCount = 25;

// The step's panel and its words, by name, in the in-game menu.
inline constexpr const char* kTutorialPanelName = "TutorialMenu";
inline constexpr const char* kTutorialTextName = "TutorialText";

// The step's record; steps past the last one read as the last.
const TutorialStep& GetTutorialStepRecord(std::uint32_t step);

// Where a step's words go inside its panel and how large they are drawn: bold, in the game's
// first face, broken between words.
struct TutorialWords
{
    float left, top, right, bottom; // in screen fractions
    int size;                       // the text size, in lines of a 480-line screen
};
TutorialWords GetTutorialWords(const TutorialStep& step);

// Whether the player may start the action on the target in the step; every action once the
// tutorial is finished.
bool TutorialPermits(std::uint32_t step, int action, const OBJ::Object* target);

// The villager of the other gender the player gets to know: the first one, or the last one that
// thinks well of the player. In a village of one gender, the same among all the others; empty
// without a player or anyone else.
OBJ::ObjectHandle FindTutorialNeighbour();

// Walks the villager into the igloo, or, already inside, to the igloo's door.
void CallVillagerToIgloo(OBJ::Object& villager, OBJ::Object& igloo);

} // namespace VQ
