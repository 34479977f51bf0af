// The headless device's states go through DeviceBase; here is what it adds to them: the call log
// of every state change, and what tests script and read.
#include "Platform/Graphics/NullDevice.h"

#include "Platform/Graphics/NullResources.h"

namespace plat
{

using namespace null_detail;

// The list is copied into a vector because the record keeps the arguments after the call has
// returned.
void NullDevice::Called(const char* name, std::initializer_list<std::uint64_t> args, Result result)
{
    state_->Log(name, std::vector<std::uint64_t>(args), result);
}

// Gives 0 for an object that is not registered, including one already destroyed.
std::uint64_t NullDevice::ObjectId(const GraphicsObject* object) const
{
    return state_->Serial(object);
}

// The caller shares ownership, so the record can still be read after the device is gone.
std::shared_ptr<NullDeviceRecord> NullDevice::GetRecord() const
{
    return state_->record;
}

// Replaces the count for this kind and does not add to it: 2 followed by 1 leaves one failure, and
// 0 cancels what was pending.
void NullDevice::FailNextCreate(NullCreateKind kind, std::uint32_t count)
{
    state_->failCreates[kind] = count;
}

void NullDevice::FailNextReset(std::uint32_t count)
{
    state_->failResets = count;
}

void NullDevice::LoseDevice(std::uint32_t lostTests)
{
    // The state changes at once, without waiting for the next device call.
    state_->cooperation = Cooperation::Lost;
    state_->lostTestsLeft = lostTests;
    state_->Log("LoseDevice", {lostTests});
}

// True in the NotReset state as well as in Lost.
bool NullDevice::IsLost() const
{
    return state_->cooperation != Cooperation::Operational;
}

const PresentParameters& NullDevice::GetPresentParameters() const
{
    return state_->params;
}

std::uint32_t NullDevice::GetBehaviour() const
{
    return state_->behaviour;
}

bool NullDevice::InScene() const
{
    return state_->inScene;
}

std::size_t NullDevice::CountHeldObjects() const
{
    return HeldObjects(false).size();
}

Surface* NullDevice::GetBoundRenderTarget(std::uint32_t index) const
{
    // An index past the last target gives null, not an access outside the array.
    return index < state_->renderTargets.size() ? state_->renderTargets[index] : nullptr;
}

Surface* NullDevice::GetBoundDepthStencil() const
{
    return state_->depth;
}

BaseTexture* NullDevice::GetBoundTexture(std::uint32_t stage) const
{
    // Stages from kSamplerCount upwards give null.
    return stage < kSamplerCount ? state_->textures[stage] : nullptr;
}

VertexBuffer* NullDevice::GetBoundStream(std::uint32_t stream) const
{
    // A stream past the end gives null, as does one with no buffer bound.
    return stream < state_->streams.size() ? state_->streams[stream].buffer : nullptr;
}

IndexBuffer* NullDevice::GetBoundIndices() const
{
    return state_->indices;
}

VertexDeclaration* NullDevice::GetBoundDeclaration() const
{
    return state_->declaration;
}

} // namespace plat
