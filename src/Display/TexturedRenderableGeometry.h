/*
 * Pairs sampler stage numbers with texture handles, in one list for file textures and another for
 * render targets, which derived classes and callers read or change directly. Because the pairs
 * hold counted handles, a texture stays alive while a drawable lists it.
 */
#pragma once
// A drawable with textures on sampler stages: file textures and render-manager targets.
#include "Display/RenderableGeometry.h"
#include "Display/TextureResource.h"

#include <cstdint>
#include <utility>
#include <vector>

class TexturedRenderableGeometry : public RenderableGeometry
{
public:
    using FileStage = std::pair<std::uint32_t, zr::TextureFileHandle>;
    using RenderTargetStage = std::pair<std::uint32_t, zr::TextureRenderTargetHandle>;

    TexturedRenderableGeometry() = default;
    ~TexturedRenderableGeometry() override
    {
        // Each handle is emptied while the list is still whole; where it was the last one, this
        // gives the texture back to its manager.
        for (FileStage& stage : fileStages_)
            stage.second = zr::TextureFileHandle();
        renderTargetStages_.clear();
        fileStages_.clear();
    }

    void AddTexture(std::uint32_t stage, const zr::TextureFileHandle& texture)
    {
        // Appends without looking for the stage: adding twice to stage 0 keeps both entries, in
        // call order.
        fileStages_.emplace_back(stage, texture);
    }
    void AddTexture(std::uint32_t stage, const zr::TextureRenderTargetHandle& target)
    {
        renderTargetStages_.emplace_back(stage, target);
    }

    std::vector<FileStage>& GetFileStages() { return fileStages_; }
    const std::vector<FileStage>& GetFileStages() const { return fileStages_; }
    std::vector<RenderTargetStage>& GetRenderTargetStages() { return renderTargetStages_; }
    const std::vector<RenderTargetStage>& GetRenderTargetStages() const { return renderTargetStages_; }

protected:
    std::vector<FileStage> fileStages_;
    std::vector<RenderTargetStage> renderTargetStages_;
};
