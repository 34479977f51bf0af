/*
 * Lets tests steer the particle code and read back what it did. SetUp installs the link, then
 * creates the manager and hands it the device; tests change the public members of link_ and
 * device_ to set up a case and read the device's lists afterwards. Errors on the application log
 * channel land in BatchLog, which is shared by the tests of a process and so is cleared for each
 * one.
 */
#pragma once
// A particle manager with a pinned eye, clock and random table, a batch device that records what
// it would draw, and the log lines the particles wrote.
#include "Application/CommandMgr.h"
#include "Foundation/Log.h"
#include "Foundation/LogMgr.h"
#include "Particles/ParticleLinks.h"
#include "Particles/ParticleMgr.h"
#include "Support/TestLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <optional>

namespace zr::test
{

struct FixtureLink : ParticleLink
{
    plat::Vec3 eye;
    bool hasVillager = false;
    float villagerHeight = 0.0f;
    VillageClock clock;
    float random = 0.5f;
    plat::Vec3 GetEyePosition() const override { return eye; }
    // Writes the height even when there is no villager, so callers must go by the return value.
    bool GetViewedVillagerHeight(float* height) const override
    {
        *height = villagerHeight;
        return hasVillager;
    }
    VillageClock GetVillageClock() const override { return clock; }
    float GetRandomValue(std::uint32_t) const override { return random; }
};

// BeginRange notes the key and vertex format and Draw files them with each call, since a draw call
// alone does not say which key it serves. With one pass per range, nothing is recorded twice.
struct RecordingDevice : ParticleBatchDevice
{
    struct Call
    {
        BatchKey key;
        std::uint32_t fvf;
        ParticleDrawCall call;
    };
    std::vector<Call> calls;
    std::vector<BatchKey> ranges;
    BatchKey current;
    std::uint32_t currentFVF = 0;
    int passesLeft = 0;
    std::uint32_t maxPrimitives = 0;
    unsigned refuseVerticesAbove = ~0u;

    bool CreateVertexBuffer(const ParticleBatch&, unsigned count) override
    {
        return count <= refuseVerticesAbove;
    }
    std::uint32_t GetMaxPrimitiveCount() const override { return maxPrimitives; }
    void BeginRange(const ParticleBatch& batch, const BatchKey& key) override
    {
        current = key;
        currentFVF = batch.GetFVF();
        ranges.push_back(key);
        passesLeft = 1;
    }
    bool NextPass() override { return passesLeft-- > 0; }
    void Draw(const ParticleBatch&, const ParticleDrawCall& call) override
    {
        calls.push_back({current, currentFVF, call});
    }
};

// Static storage, because the log sink is a plain function and cannot reach the fixture's members.
inline std::vector<std::string>& BatchLog()
{
    static std::vector<std::string> lines;
    return lines;
}

inline void CaptureBatchLog(const QF::LogEntry& entry)
{
    if (entry.GetChannel() == QF::kLogApplication && entry.GetLevel() == QF::kLogError)
        BatchLog().emplace_back(entry.GetCStr());
}

class ParticleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        log_.emplace();
        BatchLog().clear();
        QF::SetLogWindowSink(&CaptureBatchLog);
        CommandMgr::AddRef();
        SetParticleLink(&link_);
        mgr_ = ParticleMgr::AddRef();
        mgr_->GetBatchSet().SetDevice(&device_);
    }

    // Undoes SetUp in reverse: the manager goes while its link is still installed, and device_, a
    // member, outlives it.
    void TearDown() override
    {
        ParticleMgr::Release();
        SetParticleLink(nullptr);
        CommandMgr::Release();
        QF::SetLogWindowSink(nullptr);
        log_.reset();
    }

    static std::size_t LogCount(const std::string& text)
    {
        std::size_t n = 0;
        for (const std::string& line : BatchLog())
            n += line == text;
        return n;
    }

    FixtureLink link_;
    RecordingDevice device_;
    std::optional<::test::TestLog> log_;
    ParticleMgr* mgr_ = nullptr;
};

} // namespace zr::test
