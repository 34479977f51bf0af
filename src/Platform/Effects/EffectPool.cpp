/*
 * Keeps one counted value per shared parameter name for all effects that use the pool. Declare
 * creates the value or joins it and adds a user; Undeclare takes a user away and erases the value
 * with the last one. Each Declare therefore needs one matching Undeclare.
 */
#include "Platform/Effects/EffectPool.h"

#include "Platform/Graphics/GraphicsObject.h"

#include <algorithm>

namespace plat
{

EffectPool::~EffectPool()
{
    for (auto& [name, value] : values_)
        if (value->texture != nullptr)
            value->texture->Release();
}

SharedValue* EffectPool::Declare(const std::string& name, std::uint32_t bytes, const std::uint8_t* initial)
{
    auto& slot = values_[name];
    if (!slot)
    {
        slot = std::make_unique<SharedValue>();
        slot->bytes.assign(bytes, 0);
        if (initial != nullptr)
            std::copy(initial, initial + bytes, slot->bytes.begin());
    }
    else if (slot->bytes.size() != bytes)
    {
        if (mismatchLogged_.insert(name).second && log_)
            log_("Shared effect parameter " + name + " is declared with " +
                 std::to_string(slot->bytes.size()) + " and " + std::to_string(bytes) + " bytes; both use " +
                 std::to_string(std::max<std::size_t>(slot->bytes.size(), bytes)));
        // A 16-byte value declared again with 64 grows to 64, the new bytes zero. Growing can move
        // the bytes, while the SharedValue itself stays where it is.
        if (bytes > slot->bytes.size())
            slot->bytes.resize(bytes, 0);
    }
    ++slot->users;
    return slot.get();
}

void EffectPool::Undeclare(const std::string& name)
{
    auto it = values_.find(name);
    if (it == values_.end() || it->second->users == 0)
        return;
    if (--it->second->users == 0)
    {
        // Release comes before the erase because SharedValue has no destructor to give the
        // reference back.
        if (it->second->texture != nullptr)
            it->second->texture->Release();
        values_.erase(it);
    }
}

const SharedValue* EffectPool::Find(const std::string& name) const
{
    auto it = values_.find(name);
    return it == values_.end() ? nullptr : it->second.get();
}

} // namespace plat
