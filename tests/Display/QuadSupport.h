#pragma once
// What overlay tests set up: the managers of the 2D overlay over those of the frame, and in their
// working folder a layer file, the compiled effects of the game folder and small PNG textures.
#include "Display/FixedScene.h"
#include "Display/QuadMgr.h"
#include "Display/TextMgr.h"
#include "Display/TwoDimensionalMgr.h"
#include "Platform/Image/ImageData.h"
#include "Platform/System/File.h"
#include "Support/Picture.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zr::test
{

// The overlay's own managers, over render managers already started, with the layers of the
// file given.
inline void StartOverlayLayers(const std::string& layerFile)
{
    TwoDimensionalMgr::AddRef(layerFile);
    QuadMgr::AddRef();
    TextMgr::AddRef();
}

inline void StopOverlayLayers()
{
    TextMgr::Release();
    QuadMgr::Release();
    TwoDimensionalMgr::Release();
}

// In the game's order, on the published device.
inline void StartOverlayManagers(const std::string& layerFile)
{
    StartRenderManagers();
    StartOverlayLayers(layerFile);
}

inline void StopOverlayManagers()
{
    StopOverlayLayers();
    StopRenderManagers();
}

// `count` layers L0, L1, ... in a layer file of that name.
inline void WriteLayerFile(const std::string& name, int count)
{
    std::ofstream out(name);
    for (int i = 0; i < count; ++i)
        out << "ENUM_TAG(L" << i << ")\n";
}

inline bool WritePng(const std::string& path, unsigned width, unsigned height,
                     const std::vector<std::uint32_t>& argb)
{
    return ::test::WritePng(path, ::test::Picture{width, height, argb, true});
}

// A texture of one colour.
inline bool WriteSolidPng(const std::string& path, std::uint32_t argb)
{
    return WritePng(path, 4, 4, std::vector<std::uint32_t>(16, argb));
}

} // namespace zr::test
