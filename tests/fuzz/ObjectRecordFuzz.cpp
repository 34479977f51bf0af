// Save records of objects and components: any bytes either load or fail with a log line, and a
// record that loads writes back out and loads again to the same bytes.
#include "FuzzSupport.h"

#include "Game/Objects/Clothing.h"
#include "Game/Objects/DataKind.h"
#include "Game/Objects/DataType.h"
#include "Game/Objects/EnergySystem.h"
#include "Game/Objects/Inventory.h"
#include "Game/Objects/Object.h"
#include "Game/Objects/ObjectTypeTable.h"
#include "Game/Objects/Time.h"
#include "Platform/System/File.h"
#include "Support/StandIns.h"
#include "Support/TestLog.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace
{

struct Setup
{
    test::TestLog log;

    Setup()
    {
        VQ::OBJ::InitDataKindTable();
        VQ::OBJ::ObjectTypeTable::Build();
        // Every type builds, so inventory records can hold any object.
        VQ::OBJ::InstallStandIns();
    }
};

// A component with no owner: the records here never reach beyond their own fields.
template <typename Component> std::unique_ptr<Component> Fresh()
{
    if constexpr (std::is_constructible_v<Component, VQ::OBJ::Object*>)
        return std::make_unique<Component>(nullptr);
    else
        return std::make_unique<Component>();
}

// Loads the input into a fresh component; one that loads must save and reload to the same bytes.
template <typename Component> void RoundTrip(const std::string& in, const std::string& out)
{
    const std::unique_ptr<Component> first = Fresh<Component>();
    {
        std::unique_ptr<plat::File> file = plat::File::Open(in, "rb");
        FUZZ_REQUIRE(file != nullptr);
        if (!first->Load(*file))
            return;
    }
    {
        std::unique_ptr<plat::File> file = plat::File::Open(out, "wb");
        FUZZ_REQUIRE(file != nullptr && first->Save(*file));
    }
    const std::string saved = fuzz::ReadFile(out);
    const std::unique_ptr<Component> second = Fresh<Component>();
    {
        std::unique_ptr<plat::File> file = plat::File::Open(out, "rb");
        FUZZ_REQUIRE(file != nullptr && second->Load(*file));
    }
    {
        std::unique_ptr<plat::File> file = plat::File::Open(out, "wb");
        FUZZ_REQUIRE(file != nullptr && second->Save(*file));
    }
    FUZZ_REQUIRE(fuzz::ReadFile(out) == saved);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Setup setup;
    static const std::string in = fuzz::TempPath("record.bin");
    static const std::string out = fuzz::TempPath("again.bin");
    fuzz::WriteFile(in, data, size);

    RoundTrip<VQ::OBJ::DataType<unsigned int>>(in, out);
    RoundTrip<VQ::OBJ::DataType<float>>(in, out);
    RoundTrip<VQ::OBJ::DataType<QF::String>>(in, out);
    RoundTrip<VQ::OBJ::Time>(in, out);
    RoundTrip<VQ::OBJ::EnergySystem>(in, out);
    RoundTrip<VQ::OBJ::Clothing>(in, out);
    RoundTrip<VQ::OBJ::Inventory>(in, out);

    // Bare poses, and a villager and a shelf with their needs and inventories.
    for (int type :
         {VQ::OBJ::kTypeInvisible, VQ::OBJ::kTypeTrophy, VQ::OBJ::kTypeVondri, VQ::OBJ::kTypeItemShelf})
    {
        VQ::OBJ::Object* object = VQ::OBJ::Object::Create(type);
        FUZZ_REQUIRE(object != nullptr);
        std::unique_ptr<plat::File> file = plat::File::Open(in, "rb");
        FUZZ_REQUIRE(file != nullptr);
        if (object->Load(*file))
            FUZZ_REQUIRE(object->GetType() == type);
        delete object;
    }
    return 0;
}
