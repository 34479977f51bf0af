/*
 * Builds an effect and turns its annotations into technique, pass and texture records. Init takes
 * compiled bytes or source text, creates the effect and calls Rebuild, which scans the parameters,
 * reads the techniques and then picks one for each level. A device reset and Replace go through
 * the same Rebuild, so handles, textures and records follow the effect now held. The level table
 * points into the technique vector, so choosing has to come after reading, and technique pointers
 * handed out earlier must not be used after a rebuild.
 */
#include "Display/FXResource.h"

#include "Display/DisplayDevice.h"
#include "Display/FXResourceMgr.h"
#include "Display/TextureResourceMgr.h"
#include "Foundation/Log.h"
#include "Platform/Effects/EffectInclude.h"
#include "Platform/System/File.h"
#include "Platform/System/Text.h"

namespace zr
{

int ShaderVersionToLevel(std::uint32_t version)
{
    // The high word tells pixel from vertex shaders and is masked off, so one table serves both:
    // 0xFFFF0200 and 0xFFFE0200 each give 5.
    switch (version & 0xFFFFu)
    {
    case 0:
        return 0;
    case 0x101:
        return 1;
    case 0x102:
        return 2;
    case 0x103:
        return 3;
    case 0x104:
        return 4;
    case 0x200:
        return 5;
    default:
        return 7;
    }
}

PixelShaderLevel PixelShaderLevelOfVersion(std::uint32_t version)
{
    const std::uint32_t major = (version >> 8) & 0xFF, minor = version & 0xFF;
    if ((version & 0xFFFF) == 0)
        return 0;
    // A 1.x minor outside 1 to 4 is brought into range: 1.0 counts as level 1 and 1.5 as level 4.
    if (major == 1)
        return minor >= 1 && minor <= 4 ? static_cast<int>(minor) : (minor == 0 ? 1 : 4);
    // 0x20A gives 6, while 0x200 and 0x300 both fall through to 5. A card newer than the table
    // thus keeps a usable level, whereas a shader of an unlisted version gets 7 above.
    if (major == 2 && minor == 0xA)
        return 6;
    return 5;
}

namespace
{

struct BufferWord
{
    const char* word;
    RenderBufferId id;
};

constexpr BufferWord kRenderTargetWords[] = {
    {"FIXED_FUNCTION", 0}, {"SURFACE", 2}, {"SURFACE_DECAL", 3}, {"SPECULAR", 4},   {"PREMODULATE_ADD", 4},
    {"SHADOW", 5},         {"DIFFUSE", 6}, {"MODULATE_ZERO", 6}, {"ADD", 7},        {"AMBIENT", 7},
    {"AMBIENT_DECAL", 8},  {"FOG", 9},     {"LERP", 10},         {"REFLECTION", 11}};

// Not the same set as the targets: MAIN exists just here, and FIXED_FUNCTION and the two decal
// words are missing, so they name no input buffer.
constexpr BufferWord kBufferTypeWords[] = {
    {"MAIN", 1},    {"SURFACE", 2}, {"SPECULAR", 4},      {"PREMODULATE_ADD", 4},
    {"SHADOW", 5},  {"DIFFUSE", 6}, {"MODULATE_ZERO", 6}, {"ADD", 7},
    {"AMBIENT", 7}, {"FOG", 9},     {"LERP", 10},         {"REFLECTION", 11}};

// The caller supplies the answer for a miss because the two tables need different ones: 0 for a
// target, and -1 for an input, which can then be dropped.
template <std::size_t N>
RenderBufferId FindBuffer(const BufferWord (&words)[N], const std::string& word, RenderBufferId otherwise)
{
    for (const BufferWord& w : words)
        if (plat::EqualNoCase(w.word, word))
            return w.id;
    return otherwise;
}

// An annotation of the required type, else null.
const plat::Annotation* Typed(const std::vector<plat::Annotation>& list, const char* name,
                              plat::AnnotationType type, bool ignoreCase = false)
{
    // Nothing is converted: an int annotation of 1 asked for as a bool counts as absent.
    const plat::Annotation* a = plat::FindAnnotation(list, name, ignoreCase);
    return a != nullptr && a->type == type ? a : nullptr;
}

bool BoolAnnotation(const std::vector<plat::Annotation>& list, const char* name)
{
    // Missing, wrongly typed and empty annotations all read as false, the same as an explicit
    // false.
    const plat::Annotation* a = Typed(list, name, plat::AnnotationType::Bool);
    return a != nullptr && !a->ints.empty() && a->ints[0] != 0;
}

// Read "as a string": the first string of a string annotation, else nothing.
const std::string* StringAnnotation(const std::vector<plat::Annotation>& list, const char* name,
                                    bool ignoreCase)
{
    const plat::Annotation* a = plat::FindAnnotation(list, name, ignoreCase);
    return a != nullptr && a->type == plat::AnnotationType::String && !a->strings.empty() ? &a->strings[0]
                                                                                          : nullptr;
}

// Read "as an int": ints as they are, floats cut, anything else nothing.
bool IntAnnotation(const std::vector<plat::Annotation>& list, const char* name, bool ignoreCase, int* value)
{
    // The value is written on success alone, so a caller can store its default there first and
    // ignore the result. A float of 64.9 gives 64.
    const plat::Annotation* a = plat::FindAnnotation(list, name, ignoreCase);
    if (a == nullptr)
        return false;
    if ((a->type == plat::AnnotationType::Int || a->type == plat::AnnotationType::Bool) && !a->ints.empty())
        *value = a->ints[0];
    else if (a->type == plat::AnnotationType::Float && !a->floats.empty())
        *value = static_cast<int>(a->floats[0]);
    else
        return false;
    return true;
}

plat::EffectPool* Pool()
{
    FXResourceMgr* mgr = FXResourceMgr::Instance();
    return mgr != nullptr ? &mgr->GetPool() : nullptr;
}

int DeviceLevel()
{
    // Asking the manager first lets its level override decide which techniques are kept. With no
    // manager and no readable caps the level is 0, which admits just the passes without a pixel
    // shader.
    FXResourceMgr* mgr = FXResourceMgr::Instance();
    if (mgr != nullptr)
        return mgr->GetPixelShaderLevel();
    plat::Caps caps;
    DeviceRef device;
    if (!device || plat::Failed(device->GetDeviceCaps(&caps)))
        return 0;
    return PixelShaderLevelOfVersion(caps.pixelShaderVersion);
}

} // namespace

RenderBufferId RenderTargetWordToId(const std::string& word)
{
    return FindBuffer(kRenderTargetWords, word, 0);
}

RenderBufferId BufferTypeWordToId(const std::string& word)
{
    return FindBuffer(kBufferTypeWords, word, -1);
}

FXResource::~FXResource() = default;

void FXResource::SetFileName(const std::string& path)
{
    name_ = path;
    // Cleared first so that bytes from an earlier path are not compiled under the new name. The
    // size test keeps the subtraction from wrapping on paths shorter than three characters. While
    // compiled_ is empty, Init reads the path itself.
    compiled_.clear();
    if (path.size() >= 3 && path.compare(path.size() - 3, 3, "fxo") == 0)
        ReadWholeFile(path, &compiled_);
}

bool FXResource::ReadWholeFile(const std::string& path, std::string* data)
{
    data->clear();
    return plat::File::ReadAll(path, *data, false) && !data->empty();
}

plat::Result FXResource::Init()
{
    DeviceRef device;
    plat::FileEffectInclude include;
    std::string text;
    // Starts as a failure so that a missing device, an empty name or an unreadable file ends in
    // the same error branch as a failed compile.
    plat::Result result = plat::kFail;
    std::string errors;
    if (device && !compiled_.empty())
    {
        text = compiled_;
    }
    else if (device && !name_.empty() && !plat::File::ReadAll(name_, text, true))
    {
        // Drops anything a failed read may have left, so that the empty test below skips the
        // compile.
        text.clear();
    }
    std::unique_ptr<plat::Effect> effect;
    if (device && !text.empty())
    {
        plat::EffectOptions options;
        options.include = &include;
        options.pool = Pool();
        result = plat::Effect::Create(device.Get(), text, options, &effect, &errors);
    }
    if (plat::Failed(result))
    {
        if (!errors.empty())
            QF::LogLine(QF::kLogGraphics, QF::kLogError) << "Effect compilation failed " << errors;
        else
            QF::LogLine(QF::kLogGraphics, QF::kLogError) << "FXResource::Init failed.";
        return result;
    }
    // A failed Init returns before this point and leaves the effect already held in place.
    effect_ = std::move(effect);
    return Rebuild();
}

plat::Result FXResource::Rebuild()
{
    // The scan fails just when no effect is held, and the records then stay as they were. A
    // texture that cannot be loaded does not fail it.
    plat::Result scan = ScanParameters();
    if (plat::Failed(scan))
        return scan;
    ReadTechniques();
    ChooseTechniques();
    return plat::kOk;
}

plat::Result FXResource::OnLostDevice()
{
    return effect_ ? effect_->OnLostDevice() : plat::kFail;
}

plat::Result FXResource::OnResetDevice()
{
    if (!effect_)
        return plat::kFail;
    // The reset comes first because the rebuild sets textures on the effect and may validate its
    // techniques on the device.
    effect_->OnResetDevice();
    return Rebuild();
}

plat::Result FXResource::OnDestroyDevice()
{
    effect_.reset();
    return plat::kOk;
}

void FXResource::Replace(std::unique_ptr<plat::Effect> effect)
{
    // Keeps the former effect alive until this function returns, so it is destroyed after the
    // rebuild has put the new texture lists in place.
    std::unique_ptr<plat::Effect> old = std::move(effect_);
    effect_ = std::move(effect);
    replaced_ = true;
    Rebuild();
}

EffectHandle FXResource::GetParameter(const std::string& name) const
{
    // Matches case exactly, unlike the annotation lookups of the scan. The result is an index into
    // the effect that was scanned last.
    auto it = parameters_.find(name);
    return it == parameters_.end() ? -1 : it->second;
}

// Every scan replaces the texture lists: the new handles are taken before the old ones go, so
// a texture both lists hold is never torn down in between.
plat::Result FXResource::ScanParameters()
{
    if (!effect_)
        return plat::kFail;
    std::map<std::string, EffectHandle> parameters;
    std::vector<TextureFileHandle> fileTextures;
    std::vector<TextureHLSLHandle> hlslTextures;
    TextureResourceMgr* textures = TextureResourceMgr::Instance();
    for (std::uint32_t i = 0; i < effect_->GetParameterCount(); ++i)
    {
        const plat::ParameterDescription& p = *effect_->GetParameterDesc(static_cast<int>(i));
        // Stored before the texture test so that parameters of every type can be found by name.
        // The handle is simply the parameter's index.
        parameters[p.name] = static_cast<EffectHandle>(i);
        if (!plat::IsTextureType(p.type) || p.type == plat::ParameterType::Texture1D || textures == nullptr)
            continue;
        // The file wins: when a parameter carries both annotations, the function is ignored.
        const std::string* file = StringAnnotation(p.annotations, "name", true);
        const std::string* function = StringAnnotation(p.annotations, "function", true);
        if (file != nullptr)
        {
            TextureFileHandle handle =
                textures->LoadTexture(*file, plat::Format::Unknown, plat::Pool::Managed, 0, -1);
            // The handle kept in the list holds the texture until a later scan replaces the list.
            // A failed load is logged and leaves this parameter without a new texture, but the
            // scan goes on.
            if (handle.Get() != nullptr)
            {
                effect_->SetTexture(static_cast<int>(i), handle->GetTexture());
                fileTextures.push_back(handle);
            }
            else
            {
                QF::LogLine(QF::kLogGraphics, QF::kLogSevere) << "Could not load texture file for fx";
            }
        }
        else if (function != nullptr)
        {
            const std::string* hlslFile = StringAnnotation(p.annotations, "hlslFileName", true);
            if (hlslFile == nullptr || hlslFile->empty())
            {
                QF::LogLine(QF::kLogGraphics, QF::kLogSevere)
                    << "Texture parameter " << p.name << " names the function " << *function
                    << " but no hlslFileName; it gets no texture";
                continue;
            }
            // Defaults for annotations that are absent or not numeric: a width of 64 alone gives a
            // texture 64 by 32.
            int width = 32, height = 32, depth = 32, kind = kTexture2D;
            IntAnnotation(p.annotations, "width", true, &width);
            IntAnnotation(p.annotations, "height", true, &height);
            IntAnnotation(p.annotations, "depth", true, &depth);
            // A missing or unknown type word also ends as 2D.
            if (const std::string* type = StringAnnotation(p.annotations, "type", true))
                kind = plat::EqualNoCase(*type, "cube")     ? kTextureCube
                       : plat::EqualNoCase(*type, "volume") ? kTextureVolume
                                                            : kTexture2D;
            TextureHLSLHandle handle = textures->CreateHLSLTexture(
                *hlslFile, kind, static_cast<unsigned>(width), static_cast<unsigned>(height),
                static_cast<unsigned>(depth), *function, plat::Format::A8R8G8B8, plat::Pool::Managed);
            if (handle.Get() != nullptr)
            {
                effect_->SetTexture(static_cast<int>(i), handle->GetTexture());
                hlslTextures.push_back(handle);
            }
            else
            {
                QF::LogLine(QF::kLogGraphics, QF::kLogSevere) << "Could not initialize hlsl texture for fx";
            }
        }
    }
    parameters_ = std::move(parameters);
    fileTextures_ = std::move(fileTextures);
    hlslTextures_ = std::move(hlslTextures);
    return plat::kOk;
}

void FXResource::ReadTechniques()
{
    DeviceRef device;
    if (!device || !effect_)
        return;
    // The level table is emptied along with the vector, since its pointers would otherwise refer
    // to destroyed records.
    techniques_.clear();
    for (FXTechnique*& t : byLevel_)
        t = nullptr;
    const int deviceLevel = DeviceLevel();
    // Validation depends on the vertex processing mode, and the loop switches it for each pass
    // that needs software. The device's own mode is remembered here and put back at the end, so a
    // new early exit in between would have to restore it too.
    const bool software = device->GetSoftwareVertexProcessing();
    device->SetSoftwareVertexProcessing(false);
    const plat::EffectDescription& d = effect_->GetDescription();
    for (std::uint32_t i = 0; i < d.techniques.size(); ++i)
    {
        const plat::TechniqueDescription& t = d.techniques[i];
        const int index = static_cast<int>(i);
        FXTechnique record;
        if (const std::string* word = StringAnnotation(t.annotations, "renderTarget", false))
            record.renderBuffer = RenderTargetWordToId(*word);
        record.drawLast = BoolAnnotation(t.annotations, "drawLast");
        const bool validate = BoolAnnotation(t.annotations, "validate");
        for (std::uint32_t p = 0; p < t.passes.size(); ++p)
        {
            // A pass above the device level is skipped and leaves the record untouched; the others
            // overwrite technique, level and software, so the last of them decides. On a level 5
            // device, a 0x200 pass is weighed and a 0x300 pass, level 7, is skipped.
            const int level = ShaderVersionToLevel(effect_->GetPassPixelShaderVersion(index, p));
            if (level > deviceLevel)
                continue;
            bool passed = false;
            // The vertex shader is measured against the same device level as the pixel shader.
            // Version 0x101 is level 1, so on a level 0 device the pass is tried with software
            // vertex processing.
            if (ShaderVersionToLevel(effect_->GetPassVertexShaderVersion(index, p)) > deviceLevel)
            {
                device->SetSoftwareVertexProcessing(true);
                // Without the validate annotation the pass counts as passed and the effect is not
                // asked.
                passed = !validate || plat::Succeeded(effect_->ValidateTechnique(index));
                record.software = passed;
                device->SetSoftwareVertexProcessing(false);
            }
            else
            {
                passed = !validate || plat::Succeeded(effect_->ValidateTechnique(index));
                record.software = false;
            }
            record.technique = passed ? index : -1;
            if (passed)
                record.level = level;
            // Comes after the choice above so that the annotation forces software even where
            // hardware would do.
            if (BoolAnnotation(t.annotations, "useSoftware"))
                record.software = true;
        }
        // Still -1 when each pass was skipped, when the last one weighed failed, or when the
        // technique has no passes. Such a technique gets no record at all.
        if (record.technique < 0)
            continue;
        // Gives -1 for a name that is unknown, not a texture or a 3D texture, and the input loop
        // then passes over it.
        auto textureParameter = [&](const std::string& name) -> int
        {
            const int h = effect_->GetParameterByName(name);
            const plat::ParameterDescription* pd = effect_->GetParameterDesc(h);
            if (pd == nullptr || !plat::IsTextureType(pd->type) || pd->type == plat::ParameterType::Texture3D)
                return -1;
            return h;
        };
        // Covers all passes of a kept technique, including those skipped for their level, so
        // record.passes lines up with the effect's pass indices.
        for (const plat::PassDescription& pass : t.passes)
        {
            std::vector<std::string> inputs;
            // Strings from several such annotations are joined in order. This name is matched
            // without case, while the other pass annotations need their exact spelling.
            for (const plat::Annotation& a : pass.annotations)
                if (plat::EqualNoCase(a.name, "inputTextures") && a.type == plat::AnnotationType::String)
                    inputs.insert(inputs.end(), a.strings.begin(), a.strings.end());
            std::vector<std::pair<EffectHandle, RenderBufferId>> list;
            FXPass fxPass;
            for (const std::string& name : inputs)
            {
                const int h = textureParameter(name);
                if (h < 0)
                    continue;
                const auto& annotations = effect_->GetParameterDesc(h)->annotations;
                if (const plat::Annotation* a =
                        Typed(annotations, "bufferType", plat::AnnotationType::String))
                {
                    const RenderBufferId id = a->strings.empty() ? -1 : BufferTypeWordToId(a->strings[0]);
                    if (id >= 0)
                        list.emplace_back(h, id);
                }
                // Independent of bufferType: a parameter carrying both annotations lands in both
                // lists.
                if (const plat::Annotation* a =
                        Typed(annotations, "tempRenderTarget", plat::AnnotationType::Int))
                    if (!a->ints.empty())
                        fxPass.tempInputs.emplace_back(h, static_cast<std::uint8_t>(a->ints[0]));
            }
            // Passes without buffer inputs add no entry, so passInputs is not indexed by pass. If
            // the first pass has none and the second has one, passInputs[0] belongs to the second.
            if (!list.empty())
                record.passInputs.push_back(std::move(list));
            if (const plat::Annotation* a =
                    Typed(pass.annotations, "tempRenderTarget", plat::AnnotationType::Int))
                fxPass.tempTarget = static_cast<std::uint8_t>(a->ints.empty() ? 2 : a->ints[0]);
            fxPass.clearStencil = BoolAnnotation(pass.annotations, "clearStencil");
            // The annotation is a signed int whose bits are the colour: -1 becomes 0xFFFFFFFF.
            // Without it the default 0xFF000000 stays.
            if (const plat::Annotation* a = Typed(pass.annotations, "clearColor", plat::AnnotationType::Int))
                if (!a->ints.empty())
                    fxPass.clearColor = static_cast<std::uint32_t>(a->ints[0]);
            fxPass.clear = BoolAnnotation(pass.annotations, "clear");
            fxPass.useQuad = BoolAnnotation(pass.annotations, "useQuad");
            record.passes.push_back(std::move(fxPass));
        }
        // Growing the vector can move the records, so no pointer into it is taken until
        // ChooseTechniques runs.
        techniques_.push_back(std::move(record));
    }
    device->SetSoftwareVertexProcessing(software);
}

// The sort key is set on every choice, also when no technique is usable (fixed function then).
void FXResource::ChooseTechniques()
{
    sortKey_ = 0;
    drawnLast_ = false;
    if (techniques_.empty())
        return;
    for (FXTechnique*& t : byLevel_)
        t = nullptr;
    FXTechnique* highest = nullptr;
    for (FXTechnique& t : techniques_)
    {
        // Levels above 5 share the last slot. When two techniques have the same level the later
        // one takes the slot, and the >= below makes the later one win as highest too.
        const int level = std::min(std::max(t.level, 0), 5);
        byLevel_[level] = &t;
        if (highest == nullptr || t.level >= highest->level)
            highest = &t;
    }
    // Gaps are filled with the highest technique, even below its own level. Techniques of levels
    // 1, 2 and 2 leave the first in slot 1 and the third in every other slot.
    for (FXTechnique*& t : byLevel_)
        if (t == nullptr)
            t = highest;
    // Slot 5 cannot be null here, because at least one technique exists and the gaps are filled.
    // Sorting follows this slot even if a caller draws with the technique of a lower level.
    sortKey_ = byLevel_[5]->renderBuffer;
    drawnLast_ = byLevel_[5]->drawLast;
}

FXTechnique* FXResource::GetTechniqueForLevel(int level) const
{
    return level >= 0 && level <= 4 ? byLevel_[level] : byLevel_[5];
}

void FXHandle::OnLastReference()
{
    // The manager takes the resource out of its map and deletes it, so object_ must not be used
    // after this call.
    if (FXResourceMgr* mgr = FXResourceMgr::Instance())
        mgr->Release(object_);
}

} // namespace zr
