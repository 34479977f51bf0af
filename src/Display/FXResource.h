#pragma once
// One loaded effect: the effect object, its parameters by name, the textures its texture
// parameters ask for, and the technique records read from its annotations with the technique
// chosen for each pixel-shader level. Shared by file name through FXHandle; the last handle
// gives it back to FXResourceMgr.
#include "Display/TextureResource.h"
#include "Foundation/CountedHandle.h"
#include "Foundation/Memory.h"
#include "Platform/Effects/Effect.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zr
{

// 0 none, 1 ps_1_1, 2 ps_1_2, 3 ps_1_3, 4 ps_1_4, 5 ps_2_0 and any later profile but ps_2_a,
// 6 ps_2_a.
using PixelShaderLevel = int;
// The level of a card by its pixel-shader version (major in the high byte, minor in the low).
PixelShaderLevel PixelShaderLevelOfVersion(std::uint32_t version);
// What a pass's shader version asks of the card: 0 none, 1 to 4 for 1.1 to 1.4, 5 for 2.0 and
// 7 for anything else, which no card level reaches.
int ShaderVersionToLevel(std::uint32_t version);

// The render buffer a technique draws into (0 to 11), or kRenderBufferNone.
using RenderBufferId = int;
constexpr RenderBufferId kRenderBufferNone = 12;
// "renderTarget" words; anything else is 0 (fixed function).
RenderBufferId RenderTargetWordToId(const std::string& word);
// "bufferType" words; -1 for a word that names no buffer.
RenderBufferId BufferTypeWordToId(const std::string& word);

using EffectHandle = int; // a parameter or technique index of the effect; -1 for none

struct FXPass
{
    std::uint8_t tempTarget = 2; // 0 or 1; 2 = none
    std::vector<std::pair<EffectHandle, std::uint8_t>> tempInputs;
    bool clear = false;
    bool clearStencil = false;
    std::uint32_t clearColor = 0xFF000000u;
    bool useQuad = false;
};

struct FXTechnique
{
    PixelShaderLevel level = 0;
    bool software = false;
    EffectHandle technique = -1;
    RenderBufferId renderBuffer = 0;
    // Drawn after the rest of its class: what stands on it has laid its depth by then, so the
    // depth test rejects the hidden pixels before they are shaded.
    bool drawLast = false;
    std::vector<std::vector<std::pair<EffectHandle, RenderBufferId>>> passInputs;
    std::vector<FXPass> passes;
};

// A named value attached to queued geometry and sent to the current effect by name.
struct EffectParameter
{
    EffectParameter(const std::string& name, const void* value, int byteCount)
        : name(name), byteCount(byteCount), value(value)
    {
    }
    std::string name;
    int byteCount = 0;
    const void* value = nullptr; // not owned
    int reserved = 0;
};

class FXResource : public HandleRef<FXResource>, public QF::PoolObject
{
public:
    FXResource() = default;
    ~FXResource() override;
    FXResource(const FXResource&) = delete;
    FXResource& operator=(const FXResource&) = delete;

    // Stores the path; a path ending in exactly "fxo" reads the compiled file.
    void SetFileName(const std::string& path);
    // The whole file as bytes; false when it cannot be opened or is empty.
    static bool ReadWholeFile(const std::string& path, std::string* data);

    virtual plat::Result Init();
    virtual plat::Result OnLostDevice();
    virtual plat::Result OnResetDevice();
    virtual plat::Result OnDestroyDevice();

    plat::Result ScanParameters();
    void ReadTechniques();
    void ChooseTechniques();
    // Puts a newly built effect in place of the running one and rebuilds the records.
    void Replace(std::unique_ptr<plat::Effect> effect);
    // Built anew from a source since it was loaded (the effect editor's F7).
    bool IsReplaced() const { return replaced_; }

    plat::Effect* GetEffect() const { return effect_.get(); }
    const std::map<std::string, EffectHandle>& GetParameters() const { return parameters_; }
    EffectHandle GetParameter(const std::string& name) const;
    // The technique for level 0 to 4, the level-5 one for any other level; null without one.
    FXTechnique* GetTechniqueForLevel(int level) const;
    const std::vector<FXTechnique>& GetTechniques() const { return techniques_; }
    RenderBufferId GetSortKey() const { return sortKey_; }
    bool IsDrawnLast() const { return drawnLast_; }
    const std::string& GetName() const { return name_; }
    bool HasCompiledData() const { return !compiled_.empty(); }
    const std::vector<TextureFileHandle>& GetFileTextures() const { return fileTextures_; }
    const std::vector<TextureHLSLHandle>& GetHLSLTextures() const { return hlslTextures_; }

private:
    // The scan, the technique reading and the choice, in that order.
    plat::Result Rebuild();

    std::vector<FXTechnique> techniques_;
    FXTechnique* byLevel_[6] = {};
    RenderBufferId sortKey_ = 0;
    bool drawnLast_ = false;
    std::string name_;
    std::string compiled_;
    std::unique_ptr<plat::Effect> effect_;
    bool replaced_ = false;
    std::map<std::string, EffectHandle> parameters_;
    std::vector<TextureFileHandle> fileTextures_;
    std::vector<TextureHLSLHandle> hlslTextures_;
};

class FXHandle final : public Handle<FXResource>
{
public:
    FXHandle() = default;
    FXHandle(const FXHandle& other) : Handle(other) {}
    FXHandle& operator=(const FXHandle& other)
    {
        Assign(other);
        return *this;
    }
    ~FXHandle() override { ReleaseObject(); }

protected:
    void OnLastReference() override; // FXResourceMgr::Release
};

} // namespace zr
