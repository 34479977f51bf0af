#pragma once
// The render, sampler and texture stage states an effect pass may set, by the names effect files use, with
// the words their values may take. Names and words are matched without regard to case.
#include "Platform/Graphics/RenderStates.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace plat
{

enum class StateTarget
{
    Render,
    Sampler,
    TextureStage,
};

struct StateName
{
    StateTarget target = StateTarget::Render;
    std::uint32_t state = 0; // a RenderState, SamplerState or TextureStageState number
};

// False for a name the device does not know.
bool FindStateName(std::string_view name, StateName* found);

// Reads a state's value from an effect word ("SrcAlpha", "true", "LessEqual") or number text;
// false for a value the state cannot take.
bool ParseStateValue(const StateName& state, std::string_view text, bool isNumber, std::uint32_t* value);

// The state's name as effect files write it.
std::string StateNameOf(const StateName& state);

} // namespace plat
