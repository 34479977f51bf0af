// The movement grid's save record: any bytes either load or fail with a log line, and a record
// that loads writes back out and loads into another area to the same bytes.
#include "FuzzSupport.h"

#include "Game/Objects/DataKind.h"
#include "Game/Objects/ObjectHandle.h"
#include "Game/Objects/ObjectTypeTable.h"
#include "Game/World/MovementGrid.h"
#include "Platform/System/File.h"
#include "Support/StandIns.h"
#include "Support/TestLog.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace
{

struct Setup
{
    test::TestLog log;

    Setup()
    {
        VQ::OBJ::InitDataKindTable();
        VQ::OBJ::SetDataKindCreator(VQ::OBJ::kDataMovementGrid, &VQ::OBJ::CreateMovementGridData);
        VQ::OBJ::ObjectTypeTable::Build();
        VQ::OBJ::InstallStandIns();
    }
};

// A village area of its own for each load.
struct Area
{
    Area() : village(VQ::OBJ::Object::Create(VQ::OBJ::kTypeVillage))
    {
        FUZZ_REQUIRE(village);
        grid = VQ::OBJ::FindComponent<VQ::OBJ::MovementGrid>(village.Get(), VQ::OBJ::kDataMovementGrid);
        FUZZ_REQUIRE(grid != nullptr);
        grid->Allocate(3, 2, 20.0f);
    }
    bool Load(const std::string& path)
    {
        std::unique_ptr<plat::File> file = plat::File::Open(path, "rb");
        FUZZ_REQUIRE(file != nullptr);
        return grid->Load(*file);
    }
    void Save(const std::string& path)
    {
        std::unique_ptr<plat::File> file = plat::File::Open(path, "wb");
        FUZZ_REQUIRE(file != nullptr && grid->Save(*file));
    }

    VQ::OBJ::ObjectHandle village;
    VQ::OBJ::MovementGrid* grid = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Setup setup;
    static const std::string in = fuzz::TempPath("grid.bin");
    static const std::string out = fuzz::TempPath("grid-again.bin");
    fuzz::WriteFile(in, data, size);

    Area first;
    if (!first.Load(in))
        return 0;
    first.Save(out);
    const std::string saved = fuzz::ReadFile(out);
    Area second;
    FUZZ_REQUIRE(second.Load(out));
    second.Save(out);
    FUZZ_REQUIRE(fuzz::ReadFile(out) == saved);
    return 0;
}
