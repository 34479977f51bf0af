#pragma once
// The storage of the parameters effects declare `shared`: one value per name, common to every
// effect made with the pool, so a value set through one effect is seen by all of them at once.
// Two effects that declare a name with different sizes share one storage of the larger size;
// the pool notes the mismatch once per name.
#include "Platform/Graphics/GraphicsResources.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace plat
{

struct SharedValue
{
    std::vector<std::uint8_t> bytes; // grows, never shrinks
    BaseTexture* texture = nullptr;  // texture parameters; one reference held
    std::uint32_t users = 0;         // effects that declare it
};

class EffectPool
{
public:
    EffectPool() = default;
    ~EffectPool();
    EffectPool(const EffectPool&) = delete;
    EffectPool& operator=(const EffectPool&) = delete;

    // Where the pool's notes go (one line each); none by default.
    void SetLog(std::function<void(const std::string&)> log) { log_ = std::move(log); }

    // An effect declares a shared parameter of `bytes` bytes; the first declaration sets the
    // initial value from `initial` (may be null).
    SharedValue* Declare(const std::string& name, std::uint32_t bytes, const std::uint8_t* initial);
    // An effect that declared it is gone; the value stays while another effect declares it.
    void Undeclare(const std::string& name);
    const SharedValue* Find(const std::string& name) const;
    std::size_t Size() const { return values_.size(); }

private:
    std::map<std::string, std::unique_ptr<SharedValue>> values_;
    std::set<std::string> mismatchLogged_;
    std::function<void(const std::string&)> log_;
};

} // namespace plat
