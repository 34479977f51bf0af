/*
 * Writes single value components to temporary files and reads them back, comparing the exact bytes
 * and the values that result. A record is a four-byte length, low byte first, then that many
 * characters, and numbers are stored as text too; the two helpers and Record turn this into
 * strings the tests can compare. The later tests look at the table that maps a kind number to a
 * creator and two flags, and at DataCast, which must agree with dynamic_cast. The table tests fill
 * the table first, because the creators are looked up in it.
 */
#include "Game/Objects/DataType.h"
#include "Game/Objects/DataKind.h"
#include "Game/Objects/Time.h"
#include "ObjectsTestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>

using namespace VQ::OBJ;
using objtest::U32Bytes;

namespace
{

// Answers the bytes that Save wrote. If the file can't be opened the answer is an empty string,
// which matches no record, since even an empty text takes four bytes.
std::string SaveToBytes(Data& data, const std::string& name)
{
    const std::string path = objtest::TempFile(name);
    {
        // The file lives only in this inner scope, so it is closed before ReadBytes opens the same
        // path and sees everything that was written.
        auto file = objtest::OpenFile(path, "wb");
        if (!file)
            return {};
        EXPECT_TRUE(data.Save(*file));
    }
    return objtest::ReadBytes(path);
}

// Loads one record from the bytes; answers what Load answered.
bool LoadFromBytes(Data& data, const std::string& bytes, const std::string& name)
{
    const std::string path = objtest::TempFile(name);
    objtest::WriteBytes(path, bytes);
    auto file = objtest::OpenFile(path, "rb");
    // A file that doesn't open and a Load that fails both give false, so a test expecting false
    // can't tell the two apart.
    return file && data.Load(*file);
}

// The length counts the characters alone and no zero byte follows them: "Tikka" becomes 5, 0, 0, 0
// and five letters, nine bytes in all.
std::string Record(const std::string& text)
{
    return U32Bytes(std::uint32_t(text.size())) + text;
}

TEST(ValueComponentTest, NumbersStartAtZeroAndStringsEmpty)
{
    InitDataKindTable();
    // A creator hands back a raw pointer that the caller must delete, hence the unique_ptr. The
    // argument is the object the component belongs to; these values are made without one.
    std::unique_ptr<Data> row(GetDataKindCreator(kDataTableRow)(nullptr));
    std::unique_ptr<Data> quality(GetDataKindCreator(kDataFishQuality)(nullptr));
    std::unique_ptr<Data> name(GetDataKindCreator(kDataName)(nullptr));
    // Get answers an untyped pointer, so each cast must name the exact payload type of its kind:
    // unsigned int for the row, float for the quality, a string for the name.
    EXPECT_EQ(*static_cast<unsigned int*>(row->Get()), 0u);
    EXPECT_EQ(*static_cast<float*>(quality->Get()), 0.0f);
    EXPECT_TRUE(static_cast<QF::String*>(name->Get())->IsEmpty());
    // The payload of a value is its value, not the component.
    auto* typed = static_cast<DataType<float>*>(quality.get());
    EXPECT_EQ(quality->Get(), &typed->value);
    EXPECT_EQ(quality->GetConst(), &typed->value);
}

TEST(ValueComponentTest, SavedRecords)
{
    struct Case
    {
        const char* label;
        std::unique_ptr<Data> data;
        std::string bytes;
    };
    // The three small makers return the base pointer, so that components of different classes fit
    // in one array of cases.
    auto text = [](const char* s)
    {
        auto d = std::make_unique<DataType<QF::String>>();
        d->value = s;
        return std::unique_ptr<Data>(std::move(d));
    };
    auto number = [](unsigned int v)
    {
        auto d = std::make_unique<DataType<unsigned int>>();
        d->value = v;
        return std::unique_ptr<Data>(std::move(d));
    };
    auto real = [](float v)
    {
        auto d = std::make_unique<DataType<float>>();
        d->value = v;
        return std::unique_ptr<Data>(std::move(d));
    };
    // Floats are written with six significant digits. 123456 fits as it is, 1234567 is rounded to
    // 1.23457e+06, and one million needs a seventh digit, so it turns into 1e+06. Small values
    // switch to an exponent below 0.0001. The bytes for 3 are given with their length of 5 because
    // they contain zeros, and the literal is split before the digit because \0 followed by 3 would
    // be read as one octal escape.
    Case cases[] = {
        {"empty name", text(""), std::string(4, '\0')},
        {"name", text("Tikka"), Record("Tikka")},
        {"unsigned 3", number(3),
         std::string("\x01\0\0\0"
                     "3",
                     5)},
        {"unsigned max", number(4294967295u), Record("4294967295")},
        {"float 0.5", real(0.5f), Record("0.5")},
        {"float 0.1", real(0.1f), Record("0.1")},
        {"float one million", real(1000000.0f), Record("1e+06")},
        {"float six digits", real(123456.0f), Record("123456")},
        {"float rounded", real(1234567.0f), Record("1.23457e+06")},
        {"float small", real(0.0001f), Record("0.0001")},
        {"float smaller", real(0.00001f), Record("1e-05")},
        {"float negative", real(-2.25f), Record("-2.25")},
    };
    int index = 0;
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // The running index gives each case a file of its own.
        EXPECT_EQ(SaveToBytes(*c.data, "saved" + std::to_string(index++) + ".rec"), c.bytes);
    }
}

TEST(ValueComponentTest, TextIsWrittenAndReadInTheCLocaleWhateverTheProcessLocale)
{
    // A locale with a decimal comma, when the machine has one; the C locale still proves the
    // record round-trips.
    const char* const commaLocales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "sv_SE.UTF-8"};
    // The pointer setlocale returns may be overwritten by the next call, so the name is copied
    // before the loop changes the locale.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // setlocale answers null and changes nothing for a locale that isn't installed, so the loop
    // stops at the first one that took effect. Under a decimal comma, code that followed the
    // locale would write "2,5" and would stop reading "7.75" after the 7.
    for (const char* name : commaLocales)
        if (std::setlocale(LC_ALL, name) != nullptr)
            break;
    DataType<float> data;
    data.value = 2.5f;
    const std::string bytes = SaveToBytes(data, "locale.rec");
    DataType<float> loaded;
    // The answer is kept and checked later, so that the process locale is put back before anything
    // is compared.
    const bool ok = LoadFromBytes(loaded, Record("7.75"), "locale_in.rec");
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(bytes, Record("2.5"));
    EXPECT_TRUE(ok);
    EXPECT_EQ(loaded.value, 7.75f);
}

TEST(ValueComponentTest, RecordsRoundTrip)
{
    // Each of these values needs at most six significant digits, so its text gives back the same
    // float exactly. 1234567 would not do here: it would return as 1234570.
    for (float v : {0.5f, 1000000.0f, 3.0e38f, -7.5e-12f, 123456.0f, 0.0f})
    {
        SCOPED_TRACE(v);
        DataType<float> saved;
        saved.value = v;
        DataType<float> loaded;
        // A start value that is not among the cases shows up a Load that answers true without
        // storing anything, which matters most for 0.
        loaded.value = 99.0f;
        ASSERT_TRUE(LoadFromBytes(loaded, SaveToBytes(saved, "float.rec"), "float_in.rec"));
        EXPECT_EQ(loaded.value, v);
    }

    // 255 characters is the most a loaded text keeps, so this name is the longest that survives
    // the trip whole.
    const std::string longest(255, 'q');
    DataType<QF::String> name;
    name.value = longest.c_str();
    DataType<QF::String> loadedName;
    ASSERT_TRUE(LoadFromBytes(loadedName, SaveToBytes(name, "name.rec"), "name_in.rec"));
    EXPECT_EQ(std::string(loadedName.value.CStr()), longest);

    DataType<unsigned int> row;
    row.value = 4;
    DataType<unsigned int> loadedRow;
    ASSERT_TRUE(LoadFromBytes(loadedRow, SaveToBytes(row, "row.rec"), "row_in.rec"));
    EXPECT_EQ(loadedRow.value, 4u);
}

TEST(ValueComponentTest, NumberParsingAsAFormattedStreamReads)
{
    struct Case
    {
        const char* text;
        float floatValue;   // 42 when nothing parses
        unsigned uintValue; // 42 when nothing parses
    };
    // Reading skips leading white space and stops at the first character that can't belong to the
    // number: "7.5xyz" gives 7.5 as a float and 7 as an unsigned. What doesn't fit the type leaves
    // the old value: 1e50 is too large for a float, 99999999999 exceeds 4294967295, and a minus
    // sign is refused for an unsigned. Load answers true in all these cases, since the record
    // itself is whole.
    const Case cases[] = {
        {"abc", 42.0f, 42u},   {"", 42.0f, 42u},    {"  12", 12.0f, 12u}, {"7.5xyz", 7.5f, 7u},
        {"1e+06", 1.0e6f, 1u}, {"+3", 3.0f, 3u},    {"-4", -4.0f, 42u},   {"99999999999", 1.0e11f, 42u},
        {"1e50", 42.0f, 1u},   {"\t\n5", 5.0f, 5u},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        DataType<float> f;
        f.value = 42.0f;
        ASSERT_TRUE(LoadFromBytes(f, Record(c.text), "parse_f" + std::to_string(index) + ".rec"));
        EXPECT_EQ(f.value, c.floatValue);
        DataType<unsigned int> u;
        u.value = 42;
        // The index moves on only here, so both files of a case share its number and differ by
        // prefix.
        ASSERT_TRUE(LoadFromBytes(u, Record(c.text), "parse_u" + std::to_string(index++) + ".rec"));
        EXPECT_EQ(u.value, c.uintValue);
    }
}

TEST(ValueComponentTest, OverlongRecordKeeps255CharactersAndLeavesTheStreamAligned)
{
    const std::string path = objtest::TempFile("overlong.rec");
    std::string text(300, 'x');
    // A running alphabet instead of one repeated letter, so that keeping the wrong 255 characters
    // would be noticed.
    for (int i = 0; i < 300; ++i)
        text[i] = char('a' + i % 26);
    // Three records lie back to back. After keeping 255 of the 300 characters, the first Load must
    // still skip the other 45; otherwise the second would take four letters for its length.
    objtest::WriteBytes(path, Record(text) + Record("Next") + Record("3.25"));

    auto file = objtest::OpenFile(path, "rb");
    ASSERT_NE(file, nullptr);
    DataType<QF::String> first, second;
    DataType<float> third;
    ASSERT_TRUE(first.Load(*file));
    ASSERT_TRUE(second.Load(*file));
    ASSERT_TRUE(third.Load(*file));
    EXPECT_EQ(std::string(first.value.CStr()), text.substr(0, 255));
    EXPECT_EQ(std::string(second.value.CStr()), "Next");
    EXPECT_EQ(third.value, 3.25f);
}

TEST(ValueComponentTest, TextEndsAtTheFirstZeroByte)
{
    DataType<QF::String> name;
    // The record holds five bytes and all are consumed, but the string ends before the embedded
    // zero, which leaves a length of 2. The explicit 5 is needed because the literal contains that
    // zero.
    ASSERT_TRUE(LoadFromBytes(name, Record(std::string("ab\0cd", 5)), "zero.rec"));
    EXPECT_EQ(std::string(name.value.CStr()), "ab");
    EXPECT_EQ(name.value.GetLength(), 2u);
}

TEST(ValueComponentTest, ShortRecordFailsTheLoad)
{
    // The three ways to run short: inside the length itself, inside the text (three of five
    // characters), and inside the part beyond 255 that is only skipped. The last has enough
    // characters to fill the string, yet it must fail, because 400 were announced and 300 are
    // there.
    const std::string shortRecords[] = {std::string("\x05\0", 2), U32Bytes(5) + "abc",
                                        U32Bytes(400) + std::string(300, 'z')};
    int index = 0;
    for (const std::string& bytes : shortRecords)
    {
        DataType<QF::String> name;
        EXPECT_FALSE(LoadFromBytes(name, bytes, "short" + std::to_string(index++) + ".rec"));
    }
}

TEST(ValueComponentTest, NeverCalledOperationsLogTheirLineOnTheObjectChannel)
{
    struct Case
    {
        std::unique_ptr<Data> data;
        bool update;
        std::string text;
    };
    // The expected lines spell the type names out in full, including the word class and the space
    // between the closing brackets, and are compared letter by letter.
    Case cases[] = {
        {std::make_unique<DataType<unsigned int>>(), true,
         "VQ::OBJ::DataType<unsigned int>::Update should never get called."},
        {std::make_unique<DataType<unsigned int>>(), false,
         "VQ::OBJ::DataType<unsigned int>::Draw should never get called."},
        {std::make_unique<DataType<float>>(), true,
         "VQ::OBJ::DataType<float>::Update should never get called."},
        {std::make_unique<DataType<float>>(), false,
         "VQ::OBJ::DataType<float>::Draw should never get called."},
        {std::make_unique<DataType<QF::String>>(), true,
         "VQ::OBJ::DataType<class QF::String<char,0> >::Update should never get called."},
        {std::make_unique<DataType<QF::String>>(), false,
         "VQ::OBJ::DataType<class QF::String<char,0> >::Draw should never get called."},
        {std::make_unique<Time>(), false, "VQ::OBJ::Time::Draw should never get called."},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // A new capture for each case, so the count of one line belongs to this call alone.
        objtest::LogCapture log;
        if (c.update)
            c.data->Update(1.0f);
        else
            c.data->Draw(0.5f, Vector3{}, Quaternion{});
        // Stops the test when nothing was logged, because the checks below index the first line.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].channel, 7);
        EXPECT_EQ(log.lines()[0].level, 2);
        EXPECT_EQ(log.lines()[0].text, c.text);
    }

    // The stub changes nothing.
    DataType<float> value;
    value.value = 0.75f;
    value.Update(5.0f);
    EXPECT_EQ(value.value, 0.75f);
}

TEST(DataKindTableTest, CreatorsAndFlags)
{
    InitDataKindTable();
    struct Case
    {
        int kind;
        bool hasCreator;
        bool update;
        bool draw;
    };
    // The flags don't depend on a creator being there: the decay kind has none and still asks for
    // both update and draw, while the table row has one and asks for neither.
    const Case cases[] = {
        {kDataTime, true, true, false},
        {kDataOutdoorWeather, false, true, true},
        {kDataIndoorWeather, false, true, false},
        {kDataTableRow, true, false, false},
        {kDataPhysics, false, false, false},
        {kDataName, true, false, false},
        {kDataFurnitureInventory, true, true, true},
        {kDataBedQuality, true, false, false},
        {kDataMeltingFactor, true, false, false},
        {kDataIglooDescription, true, true, false},
        {kDataOutsideEntrance, true, false, false},
        {kDataInteriorModel, false, false, true},
        {kDataVillagerShadowModel, false, true, true},
        {kDataDecay, false, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(GetDataKindCreator(c.kind) != nullptr, c.hasCreator);
        EXPECT_EQ(DataKindNeedsUpdate(c.kind), c.update);
        EXPECT_EQ(DataKindNeedsDraw(c.kind), c.draw);
    }
    // The number just below the table and the one just past its end are answered with null instead
    // of being looked up.
    EXPECT_EQ(GetDataKindCreator(-1), nullptr);
    EXPECT_EQ(GetDataKindCreator(kDataKindCount), nullptr);

    // Each value kind makes the class its payload needs.
    for (int kind : {kDataFuelValue, kDataFishQuality, kDataSnowQuality, kDataFoodQuality, kDataWaterQuality,
                     kDataCookingFactor})
    {
        std::unique_ptr<Data> data(GetDataKindCreator(kind)(nullptr));
        EXPECT_NE(dynamic_cast<DataType<float>*>(data.get()), nullptr) << kind;
    }
    std::unique_ptr<Data> clock(GetDataKindCreator(kDataTime)(nullptr));
    EXPECT_NE(dynamic_cast<Time*>(clock.get()), nullptr);
    // Unlike the plain values, a Time is its own payload: Get answers the component itself.
    EXPECT_EQ(clock->Get(), clock.get());
}

} // namespace

namespace
{

// Components of several classes behind one Data pointer: some are a Tagged, one carries it
// beside another base (so the Tagged lies elsewhere in the object), some are not one at all.
struct Tagged
{
    // Tagged doesn't derive from Data, so getting from a Data pointer to it is a cast across the
    // object that only the run-time type can settle.
    virtual ~Tagged() = default;
    virtual int Tag() const = 0;
};
struct Filler
{
    virtual ~Filler() = default;
    double padding[3] = {};
};
// Each N makes a separate class with its own run-time type, and Tag tells which one a cast arrived
// at.
template <int N> struct PlainTagged : ClassComponent, Tagged
{
    void Update(float) override {}
    void Draw(float, const Vector3&, const Quaternion&) override {}
    int Tag() const override { return N; }
};
// With Filler in between, the Tagged part sits at another distance from the start than in
// PlainTagged, so a distance remembered from one class would give a wrong pointer here.
struct TaggedBehindFiller : ClassComponent, Filler, Tagged
{
    void Update(float) override {}
    void Draw(float, const Vector3&, const Quaternion&) override {}
    int Tag() const override { return 99; }
};
template <int N> struct Untagged : ClassComponent
{
    void Update(float) override {}
    void Draw(float, const Vector3&, const Quaternion&) override {}
};

} // namespace

TEST(DataCastTest, AnswersAsDynamicCastForEveryClassInAnyOrder)
{
    PlainTagged<1> a;
    PlainTagged<2> b;
    PlainTagged<3> c;
    PlainTagged<4> d;
    TaggedBehindFiller e;
    Untagged<1> f;
    Untagged<2> g;
    Data* const all[] = {&a, &b, &c, &d, &e, &f, &g};
    // More classes than the cast keeps, met over and over in changing orders: a remembered
    // answer must never come back for another class.
    std::uint32_t seed = 5;
    for (int round = 0; round < 200; ++round)
    {
        // A fixed seed gives the same order on each run. The multiplication wraps as unsigned
        // arithmetic does, and the upper bits choose the object because the low bits of such a
        // generator repeat after a few steps.
        seed = seed * 1103515245u + 12345u;
        Data* data = all[(seed >> 16) % std::size(all)];
        Tagged* expected = dynamic_cast<Tagged*>(data);
        Tagged* cast = DataCast<Tagged>(data);
        // Compares addresses, so a cast that finds the right class but the wrong place in the
        // object fails too.
        ASSERT_EQ(cast, expected) << "round " << round;
        if (cast != nullptr)
        {
            EXPECT_EQ(cast->Tag(), expected->Tag());
        }
        // Asking for a second target between the Tagged casts shows that answers for one target
        // type aren't handed out for another.
        EXPECT_EQ(DataCast<ClassComponent>(data), dynamic_cast<ClassComponent*>(data));
    }
    EXPECT_EQ(DataCast<Tagged>(static_cast<Data*>(&e))->Tag(), 99);
    EXPECT_EQ(DataCast<Tagged>(nullptr), nullptr);
}
