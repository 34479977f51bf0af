// Each row of the table below sets up a scene that fails exactly one precondition and expects
// that precondition's sentence.
#include "Game/Villagers/ActionTable.h"
#include "Game/Objects/ItemFactories.h"
#include "MindsFixture.h"

namespace minds
{
namespace
{

// Adds a second household to the scene MindsTest builds: beta_, who lives in otherIgloo_. The rows
// can then set what is alpha_'s own against what is another's. The base class supplies alpha_,
// igloo_ and village_.
class ActionTableTest : public MindsTest
{
protected:
    void SetUp() override
    {
        // Comes first because the base fills village_, whose grid takes the new igloo below.
        MindsTest::SetUp();
        // The igloo is made and stored inside the argument list, so otherIgloo_ is filled by the
        // time the next line places it.
        beta_ = Villager(1, otherIgloo_ = Make(kTypeIgloo), "Beta", false);
        Part<GridLink>(village_, kDataMovementGrid).PlaceObject(otherIgloo_, {30.0f, 10.0f, 0.0f}, {});
    }

    // Puts a new item straight into the villager's inventory without performing an action, so no
    // precondition can refuse it. The item is returned because many scenes use it as their target
    // as well.
    ObjectHandle Hold(const ObjectHandle& villager, int type)
    {
        ObjectHandle item = Make(type);
        Part<Inventory>(villager, kDataVillagerInventory).AddItem(item, {}, {});
        return item;
    }

    ObjectHandle otherIgloo_;
    ObjectHandle beta_;
};

// Declared ahead of the parameterised fixture, which needs it as its parameter type. That is why
// the scene takes the plain ActionTableTest and T() casts it back. The scene is a bare function
// pointer, so its lambda can capture nothing and reaches the villagers through its argument.
struct Case
{
    const char* what;
    int action;
    // Builds the scene and returns the target.
    ObjectHandle (*scene)(ActionTableTest&);
    const char* message; // null: every precondition holds
};

// The scenes are free lambdas and cannot reach protected fixture members, so this class opens what
// they need through public wrappers.
class PreconditionTable : public ActionTableTest, public ::testing::WithParamInterface<Case>
{
public:
    using ActionTableTest::Hold;
    ObjectHandle A() { return alpha_; }
    ObjectHandle B() { return beta_; }
    ObjectHandle MyIgloo() { return igloo_; }
    ObjectHandle TheirIgloo() { return otherIgloo_; }
    void Outside(const ObjectHandle& o, Vector3 at) { PutOutside(o, at); }
    static ObjectHandle New(int type) { return Make(type); }
    // Switches the state directly and does not go through a request, which the current state could
    // turn down.
    void State(const ObjectHandle& v, int s) { Mind(v).SwitchState(s); }
};

// The cast is valid only because scenes run from the TEST_P below, where the object is a
// PreconditionTable. Calling a scene from a TEST_F on ActionTableTest would be undefined
// behaviour.
PreconditionTable& T(ActionTableTest& t)
{
    return static_cast<PreconditionTable&>(t);
}

// In each row alpha_ is the one acting and the scene's return value is the target. A scene changes
// only what its row needs and leaves the rest as SetUp made it.
const Case kCases[] = {
    {"sit while sitting", kActionSit,
     [](ActionTableTest& t)
     {
         // Sitting is a self action, so the actor is passed as the target too.
         T(t).State(T(t).A(), kStateSitting);
         return T(t).A();
     },
     "You are not standing."},
    {"stand while sleeping", kActionStand,
     [](ActionTableTest& t)
     {
         // Sleeping is not sitting: a sleeper cannot simply stand up.
         T(t).State(T(t).A(), kStateSleeping);
         return T(t).A();
     },
     "You are not sitting."},
    {"drop what is not carried", kActionDrop,
     [](ActionTableTest&) { return PreconditionTable::New(kTypeWood); }, "You are not carrying the item."},
    {"drop inside an igloo", kActionDrop, [](ActionTableTest& t) { return T(t).Hold(T(t).A(), kTypeWood); },
     "You cannot drop items in an igloo."},
    {"drop outdoors", kActionDrop,
     [](ActionTableTest& t)
     {
         // Alpha starts in its igloo, where the row above is refused for the same wood. Moving it
         // out is what turns the answer to null.
         T(t).Outside(T(t).A(), {50.0f, 50.0f, 0.0f});
         return T(t).Hold(T(t).A(), kTypeWood);
     },
     nullptr},
    {"pick up what is carried", kActionPickUp,
     [](ActionTableTest& t) { return T(t).Hold(T(t).A(), kTypeWood); }, "You are already carrying the item."},
    {"pick up from another's hands", kActionPickUp,
     [](ActionTableTest& t) { return T(t).Hold(T(t).B(), kTypeWood); }, "You shouldn't steal."},
    {"eat wood", kActionEat, [](ActionTableTest& t) { return T(t).Hold(T(t).A(), kTypeWood); },
     "That isn't for eating."},
    {"drink food", kActionDrink, [](ActionTableTest& t) { return T(t).Hold(T(t).A(), kTypeFood); },
     "That isn't for drinking."},
    {"insert with empty hands", kActionInsertItem,
     [](ActionTableTest& t)
     { return ObjectHandle(Part<IglooDescription>(T(t).MyIgloo(), kDataIglooDescription).shelf); },
     "You are not carrying an item."},
    {"insert into another's shelf", kActionInsertItem,
     [](ActionTableTest& t)
     {
         // With empty hands the rule of the row before would fail too, and ownership would no
         // longer be the only thing at fault.
         T(t).Hold(T(t).A(), kTypeWood);
         return ObjectHandle(Part<IglooDescription>(T(t).TheirIgloo(), kDataIglooDescription).shelf);
     },
     "You can only place objects in your own igloo."},
    {"gather with full hands", kActionGatherWood,
     [](ActionTableTest& t)
     {
         // A fish and not wood: whatever is carried blocks gathering, not just the thing to be
         // gathered.
         T(t).Hold(T(t).A(), kTypeFish);
         return PreconditionTable::New(kTypeForest);
     },
     "You are already carrying an item."},
    {"sleep carrying", kActionSleepOn,
     [](ActionTableTest& t)
     {
         // The bed is alpha's own, which keeps the ownership sentence of the next row out of this
         // one.
         T(t).Hold(T(t).A(), kTypeFish);
         return ObjectHandle(Part<IglooDescription>(T(t).MyIgloo(), kDataIglooDescription).bed);
     },
     "You can't sleep while carrying an item."},
    {"sleep in another's bed", kActionSleepOn,
     [](ActionTableTest& t)
     { return ObjectHandle(Part<IglooDescription>(T(t).TheirIgloo(), kDataIglooDescription).bed); },
     "You can only sleep in your own igloo."},
    {"burn with empty hands", kActionBurnWood,
     [](ActionTableTest& t)
     { return ObjectHandle(Part<IglooDescription>(T(t).MyIgloo(), kDataIglooDescription).fireplace); },
     "You are not carrying wood."},
    {"burn a fish", kActionBurnWood,
     [](ActionTableTest& t)
     {
         // The hands are full, yet the sentence is the one for empty hands: the rule looks at the
         // kind of item, not only at whether there is one.
         T(t).Hold(T(t).A(), kTypeFish);
         return ObjectHandle(Part<IglooDescription>(T(t).MyIgloo(), kDataIglooDescription).fireplace);
     },
     "You are not carrying wood."},
    {"cook in another's igloo without fire", kActionCookFish,
     [](ActionTableTest& t)
     {
         // No fire is lit in this scene either, so the row also expects the sentence about the
         // igloo ahead of the one about the fire.
         T(t).Hold(T(t).A(), kTypeFish);
         return ObjectHandle(Part<IglooDescription>(T(t).TheirIgloo(), kDataIglooDescription).fireplace);
     },
     "You can only cook fish in your own igloo."},
    {"cook over no fire", kActionCookFish,
     [](ActionTableTest& t)
     {
         // A loose piece of wood is the target in place of a fireplace. It is in nobody else's
         // igloo, so the missing fire is left to answer.
         T(t).Hold(T(t).A(), kTypeFish);
         return PreconditionTable::New(kTypeWood);
     },
     "There is no fire to cook over."},
    {"melt wood", kActionMeltSnow,
     [](ActionTableTest& t)
     {
         // Own fireplace and full hands, so only the kind of item is wrong.
         T(t).Hold(T(t).A(), kTypeWood);
         return ObjectHandle(Part<IglooDescription>(T(t).MyIgloo(), kDataIglooDescription).fireplace);
     },
     "You are not carrying snow."},
    {"insult a sleeper", kActionInsult,
     [](ActionTableTest& t)
     {
         // The target's state counts here; alpha itself stays awake.
         T(t).State(T(t).B(), kStateSleeping);
         return T(t).B();
     },
     "You cannot insult others while they are sleeping."},
    {"gossip without news", kActionGossip, [](ActionTableTest& t) { return T(t).B(); },
     "You don't have anything to tell that person."},
    {"give to a carrying sleeper", kActionGiveItem,
     [](ActionTableTest& t)
     {
         // Alpha needs something to give, or the empty-hands sentence of the next row would apply.
         // Beta is then both carrying and asleep, and the row expects the sentence about carrying.
         T(t).Hold(T(t).A(), kTypeFish);
         T(t).Hold(T(t).B(), kTypeWood);
         T(t).State(T(t).B(), kStateSleeping);
         return T(t).B();
     },
     "You can only give items to villagers that are not carrying anything."},
    {"give with empty hands", kActionGiveItem, [](ActionTableTest& t) { return T(t).B(); },
     "You are not carrying anything to give."},
    {"flirt with own gender", kActionFlirt, [](ActionTableTest& t) { return T(t).A(); },
     "You cannot flirt with villagers of your gender."},
    {"hug a sleeper", kActionHug,
     [](ActionTableTest& t)
     {
         T(t).State(T(t).B(), kStateSleeping);
         return T(t).B();
     },
     "You cannot hug others while they are sleeping."},
    {"vondri kiss own gender", kActionVondriKiss, [](ActionTableTest& t) { return T(t).A(); },
     "You cannot Vondri Kiss villagers of your gender."},
    {"enter", kActionEnter, [](ActionTableTest& t) { return T(t).TheirIgloo(); }, nullptr},
    {"exit", kActionExit, [](ActionTableTest& t) { return T(t).B(); }, nullptr},
    {"shove", kActionShove, [](ActionTableTest& t) { return T(t).A(); }, nullptr},
    {"kiss the other gender awake", kActionKiss, [](ActionTableTest& t) { return T(t).B(); }, nullptr},
};

// Each row runs as a test of its own on a fresh fixture, so no scene sees items or states left by
// another.
TEST_P(PreconditionTable, AnswersTheFirstFailingSentence)
{
    const Case& c = GetParam();
    // The scene has to run before the question is asked, since it alters alpha_ and the world as
    // well as choosing the target.
    const ObjectHandle target = c.scene(*this);
    const char* answer = CanPerformAction(c.action, alpha_.Get(), target.Get());
    // A null answer means the action is allowed. EXPECT_STREQ accepts null, so an action wrongly
    // allowed fails its row without a crash.
    if (c.message == nullptr)
        EXPECT_EQ(answer, nullptr) << c.what << ": " << (answer != nullptr ? answer : "");
    else
        EXPECT_STREQ(answer, c.message) << c.what;
}

// Tests are numbered by position in kCases, from 0: "drop outdoors" is number 4. A row inserted in
// the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Rows, PreconditionTable, ::testing::ValuesIn(kCases));

// Samples six rows of the table. Each of the three flags is set in at least one of them and clear
// in others.
TEST_F(ActionTableTest, RowsCarryTheirDistancesCostsAndFlags)
{
    struct RowCase
    {
        int action;
        const char* name;
        float distance, body, mind;
        // These stand for isSelfAction, waitsForIdleTarget and mustCarryTarget, in that order; the
        // rows are filled by position, so swapped flags would still compile.
        bool self, waits, carry;
    };
    const RowCase rows[] = {
        {kActionSit, "Sit", 0.0f, 0.0f, 0.0f, true, false, false},
        {kActionEat, "Eat", 1.0f, 0.0f, 0.0f, false, false, true},
        {kActionEnter, "Enter", 0.25f, 0.0f, 0.0f, false, false, false},
        {kActionGiveItem, "Give Item", 0.5f, 0.05f, 0.05f, false, true, false},
        {kActionVondriKiss, "Vondri Kiss", 1.0f, 0.35f, 0.35f, false, true, false},
        {kActionCookFish, "Cook Fish", 1.0f, 0.001f, 0.01f, false, false, false},
    };
    for (const RowCase& r : rows)
    {
        const ActionTableRow* row = GetActionRow(r.action);
        // Stops the test here, because the lines below read through the pointer.
        ASSERT_NE(row, nullptr);
        EXPECT_STREQ(row->name, r.name);
        EXPECT_FLOAT_EQ(row->interactionDistance, r.distance) << r.name;
        EXPECT_FLOAT_EQ(row->bodyEnergyCost, r.body) << r.name;
        EXPECT_FLOAT_EQ(row->mindEnergyCost, r.mind) << r.name;
        EXPECT_EQ(row->isSelfAction, r.self) << r.name;
        EXPECT_EQ(row->waitsForIdleTarget, r.waits) << r.name;
        EXPECT_EQ(row->mustCarryTarget, r.carry) << r.name;
    }
    // Both ends of the range: one past the last action and a negative number give null, not a
    // neighbouring row.
    EXPECT_EQ(GetActionRow(kActionCount), nullptr);
    EXPECT_EQ(GetActionRow(-1), nullptr);
}

} // namespace
} // namespace minds
