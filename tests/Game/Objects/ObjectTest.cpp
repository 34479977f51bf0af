/*
 * Checks the life of a single object: creation from its type, components in slot order, updating
 * and drawing, the saved record, and deletion by the last handle. Fake components replace the
 * class components and report into one shared log, so a test can compare call order and bytes with
 * the type's kind list. The fakes have to be installed after the fixture's set-up and before
 * Object::Create, which builds the components. Save tests go through real files in the temporary
 * folder.
 */
#include "Game/Objects/Object.h"
#include "Game/Objects/DataKind.h"
#include "Game/Objects/DataType.h"
#include "Game/Objects/GameLinks.h"
#include "Game/Objects/ObjectHandle.h"
#include "Game/Objects/ObjectTypeTable.h"
#include "Game/Objects/RecordIO.h"
#include "ObjectsTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace VQ::OBJ;
using objtest::U32Bytes;

namespace
{

// Stands in for the component classes other subsystems build: records each call and writes its
// kind as its save record, so slot order shows in the calls and the bytes.
struct FakeLog
{
    // One entry per call, the operation's letter followed by the kind: U7 is an Update of kind 7,
    // D9 a Draw of kind 9.
    std::vector<std::string> calls;
    int destroyed = 0;
};
// Global because the creators are plain functions that receive nothing but the owner; SetUp clears
// it for each test.
FakeLog g_fakes;

class FakeComponent : public Data
{
public:
    FakeComponent(int kind, Object* owner) : kind(kind), owner(owner) {}
    ~FakeComponent() override { ++g_fakes.destroyed; }
    void Update(float) override { Note('U'); }
    void Draw(float, const Vector3&, const Quaternion&) override { Note('D'); }
    // The payload of a fake is the fake itself, so GetDataAs<FakeComponent> gives back the
    // component.
    void* Get() override { return this; }
    const void* GetConst() const override { return this; }
    bool Save(plat::File& file) override { return WriteU32(file, std::uint32_t(kind)); }
    bool Load(plat::File& file) override
    {
        // Left unset: the && below reads it only once ReadU32 has succeeded. A stored kind other
        // than the fake's own makes the load fail, which the refusal test relies on.
        std::uint32_t stored;
        return ReadU32(file, stored) && stored == std::uint32_t(kind);
    }

    int kind;
    Object* owner;

private:
    // Appended rather than concatenated: g++ 12's -Wrestrict misreads "U" + to_string at -O2.
    void Note(char operation) const
    {
        std::string call(1, operation);
        call += std::to_string(kind);
        g_fakes.calls.push_back(call);
    }
};

// A creator is not told which kind it builds, so each kind gets its own instance with the number
// baked in.
template <int Kind> Data* CreateFake(Object* owner)
{
    return new FakeComponent(Kind, owner);
}

// The value kinds and the clock keep their own classes; every class component is a fake.
constexpr bool KeepsItsClass(int kind)
{
    // The last test is a range over the enum, so a kind inserted between its two ends also keeps
    // its class.
    return kind == kDataTime || kind == kDataTableRow || kind == kDataName || kind == kDataBedQuality ||
           kind == kDataFuelValue || (kind >= kDataFishQuality && kind <= kDataMeltingFactor);
}

// The comma fold visits the kinds in ascending order and skips those that keep their class; void()
// gives both branches of the conditional the same type.
template <int... Kinds> void InstallFakes(std::integer_sequence<int, Kinds...>)
{
    ((KeepsItsClass(Kinds) ? void() : SetDataKindCreator(Kinds, &CreateFake<Kinds>)), ...);
}

// The float's bit pattern, low byte first: 1.0f is 0x3F800000 and becomes 00 00 80 3F.
std::string F32Bytes(float v)
{
    return U32Bytes(std::bit_cast<std::uint32_t>(v));
}

// Text is stored as a 32-bit length without terminator, then the characters: "2" takes 4 + 1 = 5
// bytes.
std::string Record(const std::string& text)
{
    return U32Bytes(std::uint32_t(text.size())) + text;
}

// All values are exact in binary, so they can be compared with ==. The quaternion is not of unit
// length, so normalising it on save or load would show up as a difference.
void SetPose(Object& object)
{
    object.position = {1.0f, 2.0f, 3.0f};
    object.orientation = {0.0f, 0.0f, 0.5f, 0.75f};
    object.bounds = {{-0.5f, -0.25f, 0.0f}, {0.5f, 0.25f, 2.0f}};
}

// Type, position, orientation as x y z w, then the bounds' min and max: 14 words, 56 bytes. It
// must match the values in SetPose.
std::string PoseBytes(std::uint32_t type)
{
    return U32Bytes(type) + F32Bytes(1.0f) + F32Bytes(2.0f) + F32Bytes(3.0f) + F32Bytes(0.0f) +
           F32Bytes(0.0f) + F32Bytes(0.5f) + F32Bytes(0.75f) + F32Bytes(-0.5f) + F32Bytes(-0.25f) +
           F32Bytes(0.0f) + F32Bytes(0.5f) + F32Bytes(0.25f) + F32Bytes(2.0f);
}

std::string SaveObject(const Object& object, const std::string& name)
{
    const std::string path = objtest::TempFile(name);
    {
        // The inner scope closes the file, so that everything written can be read back below.
        auto file = objtest::OpenFile(path, "wb");
        if (!file)
            return {};
        EXPECT_TRUE(object.Save(*file));
    }
    return objtest::ReadBytes(path);
}

// False means either a refused record or a file that did not open; OpenFile reports the second as
// a test failure, so it cannot pass for a refusal.
bool LoadObject(Object& object, const std::string& bytes, const std::string& name)
{
    const std::string path = objtest::TempFile(name);
    objtest::WriteBytes(path, bytes);
    auto file = objtest::OpenFile(path, "rb");
    return file && object.Load(*file);
}

class ObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The kinds are set up before the type table, whose update and draw lists depend on the
        // kinds' flags.
        InitDataKindTable();
        ObjectTypeTable::Build();
        g_fakes = {};
        SetLogicFrame(0);
    }
    void TearDown() override
    {
        // Run again so that fake creators installed by a test do not reach the next one.
        InitDataKindTable();
        ObjectTypeTable::Release();
        SetLogicFrame(0);
    }
    static void UseFakes() { InstallFakes(std::make_integer_sequence<int, kDataKindCount>{}); }
};

// Creation stops at a kind that has no class, logs one line and returns null. A Village gets past
// kind 0, its clock, and is refused at kind 1. Types outside 0 to 21 are refused by number.
TEST_F(ObjectTest, TypesWhoseKindsHaveNoClassYetAreRefused)
{
    struct Case
    {
        int type;
        std::string expected;
    };
    const Case cases[] = {
        {kTypeVillage,
         "Cannot build a Village object: data kind 1 (VQ::OBJ::OutdoorWeather) has no component "
         "class in this build."},
        {kTypeVondri,
         "Cannot build a Vondri object: data kind 5 (VQ::OBJ::Physics) has no component class in "
         "this build."},
        {kTypeWood,
         "Cannot build a Wood object: data kind 5 (VQ::OBJ::Physics) has no component class in this "
         "build."},
        {kObjectTypeCount, "Cannot build an object of unknown type 22."},
        {-1, "Cannot build an object of unknown type -1."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        objtest::LogCapture log;
        EXPECT_EQ(Object::Create(c.type), nullptr);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].channel, 7);
        EXPECT_EQ(log.lines()[0].text, c.expected);
    }

    // An Invisible object needs no components, yet without the type table even that type is
    // refused. TearDown then releases the table a second time.
    ObjectTypeTable::Release();
    objtest::LogCapture log;
    EXPECT_EQ(Object::Create(kTypeInvisible), nullptr);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(ObjectTest, ComponentlessTypesSaveThePoseAlone)
{
    for (int type : {kTypeInvisible, kTypeTrophy})
    {
        SCOPED_TRACE(type);
        ObjectHandle object(Object::Create(type));
        ASSERT_TRUE(object);
        EXPECT_EQ(object->GetComponentCount(), 0);
        EXPECT_EQ(object->GetData(kDataName), nullptr);
        SetPose(*object.Get());
        object->Update(1.0f);
        object->Draw(0.0f, {}, {});
        const std::string bytes = SaveObject(*object.Get(), "bare.obj");
        EXPECT_EQ(bytes, PoseBytes(std::uint32_t(type)));

        ObjectHandle loaded(Object::Create(type));
        ASSERT_TRUE(LoadObject(*loaded.Get(), bytes, "bare_in.obj"));
        EXPECT_EQ(loaded->position.y, 2.0f);
        EXPECT_EQ(loaded->orientation.w, 0.75f);
        EXPECT_EQ(loaded->bounds.min.y, -0.25f);
        EXPECT_EQ(loaded->bounds.max.z, 2.0f);
    }
}

TEST_F(ObjectTest, FreshObjectState)
{
    ObjectHandle object(Object::Create(kTypeInvisible));
    ASSERT_TRUE(object);
    EXPECT_EQ(object->GetType(), kTypeInvisible);
    EXPECT_EQ(object->GetRefCount(), 1);
    EXPECT_EQ(object->container, nullptr);
    EXPECT_EQ(object->traversalMark, 0u);
    EXPECT_EQ(object->overlapMark, 0u);
    // The stamp starts at the same 0 that the fixture gives the logic frame, so the update test
    // moves on to frame 1 before its first Update.
    EXPECT_EQ(object->updateStamp, 0u);
}

TEST_F(ObjectTest, ComponentsFollowTheTypeInSlotOrder)
{
    UseFakes();
    ObjectHandle villager(Object::Create(kTypeVondri));
    ASSERT_TRUE(villager);
    const auto kinds = ObjectTypeTable::TypeKinds(kTypeVondri);
    ASSERT_EQ(villager->GetComponentCount(), 10);
    for (int slot = 0; slot < 10; ++slot)
    {
        SCOPED_TRACE(slot);
        Data* component = villager->GetComponent(slot);
        if (kinds[slot] == kDataName)
        {
            EXPECT_NE(dynamic_cast<DataType<QF::String>*>(component), nullptr);
            continue;
        }
        auto* fake = dynamic_cast<FakeComponent*>(component);
        ASSERT_NE(fake, nullptr);
        EXPECT_EQ(fake->kind, kinds[slot]);
        EXPECT_EQ(fake->owner, villager.Get());
    }
    EXPECT_EQ(villager->GetComponent(10), nullptr);
    EXPECT_EQ(villager->GetComponent(-1), nullptr);
}

// The second Update in a frame finds the stamp equal to the frame and adds no calls; frame 2
// brings the total to 14. Kinds 3, 5 and 6 of the villager are not on the update list and so never
// appear.
TEST_F(ObjectTest, UpdateRunsTheUpdateListOncePerLogicFrame)
{
    UseFakes();
    ObjectHandle villager(Object::Create(kTypeVondri));
    ASSERT_TRUE(villager);
    const std::vector<std::string> once = {"U7", "U9", "U11", "U12", "U31", "U32", "U33"};

    SetLogicFrame(1);
    villager->Update(0.1f);
    villager->Update(0.1f);
    EXPECT_EQ(g_fakes.calls, once);
    EXPECT_EQ(villager->updateStamp, 1u);

    SetLogicFrame(2);
    villager->Update(0.1f);
    EXPECT_EQ(g_fakes.calls.size(), 2 * once.size());

    g_fakes.calls.clear();
    villager->Draw(0.5f, {}, {});
    villager->Draw(0.5f, {}, {});
    const std::vector<std::string> drawn = {"D9", "D12", "D31", "D32", "D33"};
    std::vector<std::string> twice = drawn;
    // The source range is drawn rather than twice itself, because a vector must not insert from
    // its own elements.
    twice.insert(twice.end(), drawn.begin(), drawn.end());
    EXPECT_EQ(g_fakes.calls, twice); // drawing has no frame gate
}

// A value kind gives the address of the value inside its component, a class kind whatever its Get
// returns. Kinds that Wood lacks and numbers outside the enum give null.
TEST_F(ObjectTest, GetDataGivesEachKindsPayload)
{
    UseFakes();
    ObjectHandle wood(Object::Create(kTypeWood));
    ASSERT_TRUE(wood);
    auto* fuel = dynamic_cast<DataType<float>*>(
        wood->GetComponent(ObjectTypeTable::KindSlot(kTypeWood, kDataFuelValue)));
    ASSERT_NE(fuel, nullptr);
    EXPECT_EQ(wood->GetData(kDataFuelValue), &fuel->value);
    EXPECT_EQ(wood->GetDataAs<float>(kDataFuelValue), &fuel->value);
    auto* physics = wood->GetDataAs<FakeComponent>(kDataPhysics);
    ASSERT_NE(physics, nullptr);
    EXPECT_EQ(physics->kind, kDataPhysics);
    for (int absent : {int(kDataTime), int(kDataFishQuality), -1, int(kDataKindCount)})
        EXPECT_EQ(wood->GetData(absent), nullptr) << absent;
}

TEST_F(ObjectTest, RecordIsThePoseThenComponentRecordsInSlotOrder)
{
    UseFakes();
    ObjectHandle wood(Object::Create(kTypeWood));
    ASSERT_TRUE(wood);
    SetPose(*wood.Get());
    *wood->GetDataAs<unsigned int>(kDataTableRow) = 2;
    *wood->GetDataAs<QF::String>(kDataName) = "Birch Log";
    *wood->GetDataAs<float>(kDataFuelValue) = 0.75f;

    const std::string bytes = SaveObject(*wood.Get(), "wood.obj");
    // Values are saved as text, so 0.75 becomes a length of 4 and four characters, while each fake
    // adds its kind as 4 bytes. The whole record is 56 + 5 + 4 + 13 + 8 + 12 = 98 bytes.
    const std::string expected = PoseBytes(kTypeWood) + Record("2") + U32Bytes(kDataPhysics) +
                                 Record("Birch Log") + Record("0.75") + U32Bytes(kDataExteriorModel) +
                                 U32Bytes(kDataShadowModel) + U32Bytes(kDataDecay);
    EXPECT_EQ(bytes, expected);

    ObjectHandle loaded(Object::Create(kTypeWood));
    ASSERT_TRUE(LoadObject(*loaded.Get(), bytes, "wood_in.obj"));
    EXPECT_EQ(*loaded->GetDataAs<unsigned int>(kDataTableRow), 2u);
    EXPECT_STREQ(loaded->GetDataAs<QF::String>(kDataName)->CStr(), "Birch Log");
    EXPECT_EQ(*loaded->GetDataAs<float>(kDataFuelValue), 0.75f);
    EXPECT_EQ(loaded->position.x, 1.0f);
}

TEST_F(ObjectTest, LoadRefusesRecordsThatDoNotFit)
{
    UseFakes();
    ObjectHandle wood(Object::Create(kTypeWood));
    ASSERT_TRUE(wood);
    SetPose(*wood.Get());
    const std::string good = SaveObject(*wood.Get(), "fit.obj");

    std::string wrongType = good;
    wrongType.replace(0, 4, U32Bytes(kTypeFish));
    std::string outOfRange = good;
    outOfRange.replace(0, 4, U32Bytes(22));
    std::string huge = good;
    // As a signed int this would be -1, so the case also covers a type number that turns negative.
    huge.replace(0, 4, U32Bytes(0xFFFFFFFFu));
    std::string badComponent = good;
    // The last four bytes belong to the Decay fake, whose Load accepts nothing but its own kind.
    badComponent.replace(good.size() - 4, 4, U32Bytes(99));

    struct Case
    {
        const char* label;
        std::string bytes;
    };
    const Case cases[] = {
        {"another type", wrongType},
        {"type 22", outOfRange},
        {"type 0xFFFFFFFF", huge},
        {"short pose", good.substr(0, 30)},
        {"short type", good.substr(0, 2)},
        {"component refuses", badComponent},
        {"component record missing", good.substr(0, good.size() - 4)},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // A new target for each row, so that whatever a refused load had already read cannot
        // affect the next.
        ObjectHandle target(Object::Create(kTypeWood));
        objtest::LogCapture log;
        EXPECT_FALSE(LoadObject(*target.Get(), c.bytes, "misfit" + std::to_string(index++) + ".obj"));
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].channel, 7);
    }

    ObjectHandle target(Object::Create(kTypeWood));
    objtest::LogCapture log;
    LoadObject(*target.Get(), outOfRange, "misfit_text.obj");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text, "An object record of type 22 does not fit a Wood object (type 11).");
}

// The count goes 1 for a, 2 with the copy b, 3 once c is assigned. Moving c hands its share to the
// new handle, so the count stays at 3, and leaving the inner scope brings it back to 1 with
// nothing destroyed.
TEST_F(ObjectTest, HandlesCountAndTheLastOneDeletes)
{
    UseFakes();
    Object* raw = Object::Create(kTypeWood); // 7 components, 3 of them values
    ASSERT_NE(raw, nullptr);
    {
        ObjectHandle a(raw);
        EXPECT_EQ(raw->GetRefCount(), 1);
        {
            ObjectHandle b(a);
            ObjectHandle c;
            c = b;
            EXPECT_EQ(raw->GetRefCount(), 3);
            EXPECT_TRUE(b == a);
            EXPECT_TRUE(c == raw);
            ObjectHandle& same = c;
            c = same; // assigning the held object again must not drop it
            EXPECT_EQ(raw->GetRefCount(), 3);
            ObjectHandle moved(std::move(c));
            EXPECT_TRUE(c.IsEmpty());
            EXPECT_EQ(raw->GetRefCount(), 3);
        }
        EXPECT_EQ(raw->GetRefCount(), 1);
        EXPECT_EQ(g_fakes.destroyed, 0);

        ObjectHandle other(Object::Create(kTypeInvisible));
        EXPECT_FALSE(other == a);
        other = a; // the Invisible object goes, the wood stays
        EXPECT_EQ(raw->GetRefCount(), 2);
        other.Reset();
        EXPECT_EQ(raw->GetRefCount(), 1);
    }
    // Only fakes count their destruction, so the 7 components less the 3 values leave 4.
    EXPECT_EQ(g_fakes.destroyed, 4); // kinds 5, 28, 30 and 34

    ObjectHandle empty;
    EXPECT_FALSE(empty);
    EXPECT_EQ(empty.Get(), nullptr);
    empty.Assign(nullptr);
    EXPECT_TRUE(empty.IsEmpty());
}

} // namespace
