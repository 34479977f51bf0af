#pragma once
// Developer switches and overlay texts, toggled from the console. Other code reads the switches
// straight from the instance:
//
//     if (VQ::DebugMgr* dbg = VQ::DebugMgr::Instance(); dbg != nullptr && dbg->ActionLogging) ...
#include "Foundation/Memory.h"
#include "Foundation/Singleton.h"
#include "Foundation/String.h"

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace VQ
{

class DebugMgr : public QF::Singleton<DebugMgr>, public QF::PoolObject
{
public:
    using ArgumentList = std::list<QF::String>;

    // One block of overlay text, placed by its top-left corner in fractions of the viewport; its
    // rectangle reaches the viewport's bottom-right corner.
    struct OverlayText
    {
        static constexpr int kCourierFont = 5;
        static constexpr int kSize = 12;
        static constexpr unsigned kFormat = 0x50; // word break and tab expansion

        std::string text;
        float x = 0.0f;
        float y = 0.0f;
        std::uint32_t colour = 0xFF000000u;
    };

    static constexpr int kTaskCount = 14;
    static constexpr int kNoTask = 15;

    DebugMgr(); // registers the "Dbg_" commands
    ~DebugMgr() override;
    DebugMgr(const DebugMgr&) = delete;
    DebugMgr& operator=(const DebugMgr&) = delete;

    void Update();
    void Draw();

    // The enabled blocks in drawing order, built from what exists right now.
    std::vector<OverlayText> BuildOverlayTexts() const;

    // The date-change rule of Update, for a village clock reading.
    void CheckDate(int year, int month, int day);

    // The argument rule of "Dbg_DrawQuadTreeLevel" once a grid is found: reports or changes
    // `level`, which never exceeds `deepestLevel`.
    static void ApplyQuadTreeLevel(const ArgumentList& args, int& level, int deepestLevel);

    static OverlayText WeatherBlock(float windSpeed, float windDir, float temperature, float cloudCover,
                                    float snowfall);
    static OverlayText WallTraceBlock(int wallTraceState);
    static OverlayText EnergyBlock(float perceivedTemp, float food, float water, float shelter, float mind,
                                   float body);
    static OverlayText PhysicsBlock(const float position[3], const float averageVelocity[3]);
    static OverlayText FireBlock(float intensity);
    static std::array<OverlayText, 2> TaskBlocks(const char* chosenTaskName,
                                                 const std::array<const char*, kTaskCount>& taskNames,
                                                 const std::array<float, kTaskCount>& desires);
    static OverlayText MemoryBlock(unsigned poolSize);

    // Public by design: objects, terrain and actions read them every frame. Off at every start.
    bool BoundingBoxes = false;
    bool WeatherText = false;
    bool MemoryText = false;
    bool PathingText = false;
    bool EnergySystemText = false;
    bool PhysicsText = false;
    bool FireText = false;
    bool TaskText = false;
    bool ActionLogging = false;
    bool DateLogging = false;
    bool RewardLogging = false;

private:
    static void RegisterCommands();
    static void OnDrawQuadTreeLevel(const ArgumentList& args);
    template <bool DebugMgr::*Switch> static void OnToggle(const ArgumentList& args);
    template <bool DebugMgr::*Switch> static void OnSet(const ArgumentList& args);

    // The light plates under the blocks' dark words, one per block drawn, so that they read over
    // the night, the dark intro and the snow alike.
    struct Plates;
    std::unique_ptr<Plates> plates_;

    int lastDay_ = 0;
    int lastMonth_ = 0;
    int lastYear_ = 0;
};

} // namespace VQ
