#pragma once
// Where an effect's #include lines find their files. The game's own handler reads game paths
// below a base folder (none: the working directory); tests give files from memory.
#include <string>
#include <string_view>

namespace plat
{

class EffectInclude
{
public:
    virtual ~EffectInclude() = default;
    // The file's text; false when there is none.
    virtual bool Open(std::string_view name, std::string* text) = 0;
};

class FileEffectInclude final : public EffectInclude
{
public:
    explicit FileEffectInclude(std::string baseFolder = {}) : baseFolder_(std::move(baseFolder)) {}
    bool Open(std::string_view name, std::string* text) override;
    const std::string& GetBaseFolder() const { return baseFolder_; }

private:
    std::string baseFolder_;
};

} // namespace plat
