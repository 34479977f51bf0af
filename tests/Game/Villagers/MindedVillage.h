#pragma once
// A generated village whose eight villagers live on their own minds over the real world
// components, on a fixed winter date and from a fixed seed, so that every run is the same run.
// Shared by the headless day and the world-step benchmark.
#include "Foundation/String.h"
#include "Game/Objects/GameLinks.h"
#include "Game/Objects/ObjectMgr.h"
#include "Game/Villagers/GatheringPerforms.h"
#include "Game/Villagers/VondriController.h"
#include "Game/World/Noise.h"
#include "Game/World/VillageMgr.h"
#include "Game/World/WorldComponents.h"
#include "Particles/ParticleLinks.h"
#include "Platform/System/Clock.h"
#include "Platform/System/Random.h"
#include "Support/StandIns.h"
#include "Support/TestLog.h"

#include <optional>

namespace minds
{

class MindedVillage
{
public:
    // The log keeps the last `logHistory` lines for the caller to read.
    explicit MindedVillage(unsigned logHistory = 0)
    {
        plat::SetCalendar(&MidwinterMorning);
        log_.emplace(logHistory);
        zr::VillageMgr* villages = zr::VillageMgr::AddRef();
        objects_ = VQ::OBJ::ObjectMgr::AddRef();
        VQ::OBJ::SetVillageLink(villages);
        zr::SetParticleLink(&villages->GetWorldParticleLink());
        VQ::OBJ::InstallWorldComponents();
        zr::VillageMgr::InstallComponents();
        VQ::OBJ::InstallVillagerComponents();
        VQ::OBJ::InstallStandIns();
        plat::SRand(1234);
        // The first village of a process fills the noise tables, which reseeds the generator:
        // filled again here, every village of the process draws the numbers the first one does.
        InitNoiseTables();
        VQ::OBJ::ResetGatheringDraws();
        objects_->NewVillage(QF::String("Snowhaven"), QF::String("Alpha"), 0.5f, true);
        objects_->SetHumanVondri({});
    }
    ~MindedVillage()
    {
        objects_->DestroyVillage();
        VQ::OBJ::ObjectMgr::Release();
        zr::VillageMgr::Release();
        log_.reset();
        plat::SetCalendar(nullptr);
    }
    MindedVillage(const MindedVillage&) = delete;
    MindedVillage& operator=(const MindedVillage&) = delete;

    VQ::OBJ::ObjectMgr& Objects() { return *objects_; }
    const test::TestLog& Log() const { return *log_; }

private:
    std::optional<test::TestLog> log_;
    static plat::LocalTime MidwinterMorning()
    {
        plat::LocalTime t;
        t.year = 2026;
        t.month = 1;
        t.day = 15;
        t.hour = 9;
        return t;
    }

    VQ::OBJ::ObjectMgr* objects_ = nullptr;
};

} // namespace minds
