/*
 * Carries systems from creation to drawing through lists of shared, counted handles. CreateSystem
 * files a system as active or pending; UpdateAll advances the active ones, starts the pending ones
 * whose delay has run out and rebuilds the draw lists, which DrawAll renders into the batch set. A
 * new system is therefore not drawn before the next update. While particles are disabled, updating
 * and drawing return at once, so start delays stand still too.
 */
#include "Particles/ParticleMgr.h"

#include "Foundation/Log.h"
#include "Particles/ParticleLinks.h"

#include <string_view>

namespace zr
{
namespace
{

// Returns whether the word was recognised, not the switch's state; an unknown word leaves the
// value untouched.
bool ParseSwitch(std::string_view text, bool* value)
{
    for (std::string_view on : {"1", "true", "True", "TRUE"})
        if (text == on)
            return *value = true;
    for (std::string_view off : {"0", "false", "False", "FALSE"})
        if (text == off)
            return !(*value = false);
    return false;
}

// Enough for ordering without a square root: distances 3 and 5 compare as 9 and 25.
float SquaredDistance(const plat::Vec3& a, const plat::Vec3& b)
{
    const plat::Vec3 d = a - b;
    return plat::Dot(d, d);
}

} // namespace

ParticleMgr::ParticleMgr()
{
    Reset();
    if (ParticleDisplayDevice::IsDisplayReady())
        batches_.SetDevice(&display_);
    if (CommandMgr* commands = CommandMgr::Instance())
        commands->RegisterCommand("Gfx_SetParticles", &CmdSetParticles);
    PreallocateParticles(ParticleClass::PointSprite, kPointSprites);
    PreallocateParticles(ParticleClass::BillboardImage, kBillboards);
    PreallocateParticles(ParticleClass::AxialBillboardImage, kAxialBillboards);
    PreallocateParticles(ParticleClass::VariableBillboardImage, kVariableBillboards);
}

ParticleMgr::~ParticleMgr()
{
    Reset();
    DestroyFreeParticles();
}

void ParticleMgr::Reset()
{
    main_.clear();
    firstPass_.clear();
    // Only the manager's references go: a system an owner still holds lives on with it.
    active_.clear();
    pending_.clear();
    particlesEnabled_ = true;
    clockFactor_ = 1.0f;
    batches_.Clear();
}

ParticleSystemHandle ParticleMgr::CreateSystem(const ParticleSystemDesc& desc)
{
    ParticleSystemHandle handle;
    // Nothing gives the reserved word a meaning: a descriptor that sets it makes no system.
    if (desc.reserved != 0)
        return handle;
    auto* system = new ParticleSystem();
    handle.Attach(system);
    system->Initialize(desc);
    // A delay this close to zero starts at once. A negative one also waits in the pending list,
    // and its first update is longer by that amount.
    if (desc.startDelay > -0.0001f && desc.startDelay < 0.0001f)
        active_.push_back(handle);
    else
        pending_.push_back({handle, desc.startDelay});
    return handle;
}

void ParticleMgr::UpdateAll(float dt)
{
    if (!particlesEnabled_)
        return;
    // The draw lists must let go of their handles before the loop below, or the reference count of
    // a system held by nobody else would exceed 1.
    main_.clear();
    firstPass_.clear();
    const VillageClock clock = GetParticleLink().GetVillageClock();
    // The last constant is about 1/192, so the default clock (1, 1, 192) gives a factor of 1.
    clockFactor_ =
        clock.stepScale * float(unsigned(clock.stepCount)) * (clock.villageTimeScale * 0.0052083335f);

    for (auto it = active_.begin(); it != active_.end();)
    {
        ParticleSystem& system = *it->Get();
        bool alive = system.Update(dt);
        // A paused system nobody else holds can never be drawn again, so it could never wake to
        // finish: it goes now rather than sit in the list for the rest of the run.
        if (alive && (system.stateBits & kStatePaused) && system.GetRefCount() == 1)
            alive = false;
        if (alive)
        {
            ++it;
            continue;
        }
        system.KillAll();
        it = active_.erase(it);
    }

    for (auto it = pending_.begin(); it != pending_.end();)
    {
        // With a delay of 0.05 and steps of 0.02, three steps bring it to -0.01; the fourth starts
        // the system with 0.03, the time since it was due. Running after the active loop keeps a
        // newly started system from updating twice in one step.
        if (it->delay > 0.0f)
        {
            it->delay -= dt;
            ++it;
            continue;
        }
        ParticleSystem& system = *it->system.Get();
        if (system.Update(dt - it->delay))
            active_.push_back(it->system);
        else
            system.KillAll();
        it = pending_.erase(it);
    }
    BuildDrawLists();
}

// Only appends, so both draw lists must be empty on entry, as UpdateAll leaves them; otherwise
// systems would be listed twice.
void ParticleMgr::BuildDrawLists()
{
    const plat::Vec3 eye = GetParticleLink().GetEyePosition();
    for (const ParticleSystemHandle& handle : active_)
    {
        ParticleSystem& system = *handle.Get();
        if (system.stateBits & kStateHidden)
            continue;
        system.cameraDistance = SquaredDistance(system.position, eye);
        // Without sorting, first-pass systems join the main list, which then keeps the active
        // list's order.
        if ((system.stateBits & kStateFirstPass) && sortedDrawing_)
            firstPass_.push_back(handle);
        else
            main_.push_back(handle);
    }
    // Farthest first, so that blended systems cover what lies behind them.
    if (sortedDrawing_)
        main_.sort([](const ParticleSystemHandle& a, const ParticleSystemHandle& b)
                   { return a.Get()->cameraDistance > b.Get()->cameraDistance; });
}

void ParticleMgr::DrawAll(float t)
{
    if (!particlesEnabled_)
        return;
    batches_.GetDevice().SetWorldIdentity();
    if (sortedDrawing_)
        for (const ParticleSystemHandle& handle : firstPass_)
            handle.Get()->Render(t, batches_);
    for (const ParticleSystemHandle& handle : main_)
    {
        ParticleSystem& system = *handle.Get();
        // Geometry queued by earlier systems goes out first, which keeps the main list's order.
        if (!system.IsBatchable())
            batches_.Flush();
        system.Render(t, batches_);
    }
    batches_.Flush();
}

void ParticleMgr::CmdSetParticles(const CommandMgr::ArgumentList& args)
{
    ParticleMgr* self = Instance();
    if (self == nullptr)
        return;
    if (args.empty())
    {
        QF::LogLine(QF::kLogConsole, QF::kLogCommand)
            << "Particles: " << (self->particlesEnabled_ ? "1" : "0");
        return;
    }
    const QF::String& first = args.front();
    bool value = false;
    if (ParseSwitch(std::string_view(first.CStr(), first.GetLength()), &value))
        self->particlesEnabled_ = value;
}

} // namespace zr
