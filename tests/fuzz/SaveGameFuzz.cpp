// Whole save files: any bytes either load into a village generated again from the stored name or
// are refused with a log line; a file that loads saves back out, and that save loads and saves
// again to the same bytes.
#include "FuzzSupport.h"

#include "Foundation/String.h"
#include "Game/Objects/ModelComponents.h"
#include "Game/Objects/ObjectMgr.h"
#include "Game/Villagers/MindedVillage.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace
{

struct Setup
{
    Setup()
    {
        // The models keep their appearance in the file, as in the game that wrote the corpus.
        VQ::OBJ::InstallModelComponents();
        // A path holding "Saves" is read as it stands.
        std::filesystem::create_directories(fuzz::TempPath("Saves"));
    }
    minds::MindedVillage world;
    VQ::OBJ::ObjectMgr* objects = &world.Objects();
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Setup setup;
    static const std::string in = fuzz::TempPath("Saves/in.sav");
    static const std::string once = fuzz::TempPath("Saves/once.sav");
    static const std::string twice = fuzz::TempPath("Saves/twice.sav");
    fuzz::WriteFile(in, data, size);
    VQ::OBJ::ObjectMgr& objects = *setup.objects;
    objects.DestroyVillage();
    if (!objects.LoadVillageFile(QF::String(in.c_str())))
    {
        FUZZ_REQUIRE(!objects.GetVillage());
        return 0;
    }
    FUZZ_REQUIRE(objects.SaveVillageFile(QF::String(once.c_str())));
    FUZZ_REQUIRE(objects.LoadVillageFile(QF::String(once.c_str())));
    FUZZ_REQUIRE(objects.SaveVillageFile(QF::String(twice.c_str())));
    FUZZ_REQUIRE(fuzz::ReadFile(once) == fuzz::ReadFile(twice));
    objects.DestroyVillage();
    return 0;
}
