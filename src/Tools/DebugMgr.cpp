/*
 * Turns console commands into debug switches, and the switches into overlay text and log lines.
 * The constructor registers the handlers, which look up the live instance at each run and flip or
 * set one public flag. Draw asks BuildOverlayTexts for the blocks whose flags are on and whose
 * data exists, puts a pale plate under each, and submits the words. The static block builders only
 * format the values handed to them. Update follows the village date and logs changes while
 * DateLogging is on. The quad tree command writes straight into the level of the grid it finds.
 */
#include "Tools/DebugMgr.h"

#include "Application/CommandMgr.h"
#include "Display/QuadMgr.h"
#include "Display/TextMgr.h"
#include "Display/TwoDimensionalMgr.h"
#include "Foundation/Log.h"
#include "Foundation/MemoryMgr.h"
#include "Platform/System/Text.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string_view>

namespace VQ
{

namespace
{

const char kBoolReply[] = "This command required either 'true' or 'false' as a parameter.";
// Shared by three paths: a query while the level is negative, an argument containing "off", and a
// negative number.
const char kQuadTreeOff[] = "QuadTree output is off";

// Colours carry opacity in the top byte, 0xFF being solid, followed by red, green and blue.
constexpr std::uint32_t kBlack = 0xFF000000u;
constexpr std::uint32_t kTaskColour = 0xFF785050u;
// Pale enough for the black and the dark red words, and just see-through.
constexpr std::uint32_t kPlateColour = 0xF0F0F0F0u;
// In fractions of the viewport like the text positions, so about 4 pixels on a side 1000 pixels
// long.
constexpr float kPlateMargin = 0.004f;

void Reply(const char* text)
{
    QF::LogLine(QF::kLogConsole, QF::kLogCommand) << text;
}

// Borrows the string's characters, so the view must not outlive the string or a change to it.
std::string_view View(const QF::String& s)
{
    return {s.CStr(), s.GetLength()};
}

// Whole-text, case-sensitive: "tRuE" is no boolean here.
std::optional<bool> ParseBool(const DebugMgr::ArgumentList& args)
{
    // The count is checked first because front() on an empty list is undefined. No argument, or
    // more than one, counts as no boolean.
    if (args.size() != 1)
        return std::nullopt;
    return zr::CommandMgr::ReadBool(args.front());
}

// Finds "off" anywhere in the text in either case, so "OFF" and "turnoff" both match.
bool ContainsOffNoCase(std::string_view text)
{
    // Written as i + 3 <= size because size() - 3 would wrap to a huge number for texts shorter
    // than three characters. The casts matter too: tolower is undefined for negative char values.
    for (std::size_t i = 0; i + 3 <= text.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) == 'o' &&
            std::tolower(static_cast<unsigned char>(text[i + 1])) == 'f' &&
            std::tolower(static_cast<unsigned char>(text[i + 2])) == 'f')
            return true;
    return false;
}

// Truncated toward zero like the C conversion, but held inside int instead of overflowing.
int ReadLevel(const QF::String& text)
{
    const double value = zr::CommandMgr::ReadNumber(text);
    // NaN has to go first: it fails both comparisons below and would reach the cast, which is
    // undefined for it.
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    // Only values strictly between the int limits arrive here, so the cast is defined. It drops
    // the fraction: 2.9 gives 2, and -0.5 gives 0, which the caller takes as level 0 and not as
    // off.
    return static_cast<int>(value);
}

DebugMgr::OverlayText Block(std::string text, float x, float y, std::uint32_t colour)
{
    DebugMgr::OverlayText block;
    block.text = std::move(text);
    block.x = x;
    block.y = y;
    block.colour = colour;
    return block;
}

struct VillageDate
{
    int year = 0;
    int month = 0;
    int day = 0;
};

// What the quad tree command needs of the environment. outputLevel points at the grid's own level,
// so the command changes it in place; null stands for an environment without a movement grid.
struct EnvironmentGrid
{
    bool environmentFound = false;
    int* outputLevel = nullptr;
    int deepestLevel = 0;
};

// names and desires run in parallel: entry i of both belongs to the same task. A null name is
// allowed and prints as nothing.
struct TaskReading
{
    const char* chosen = nullptr;
    std::array<const char*, DebugMgr::kTaskCount> names{};
    std::array<float, DebugMgr::kTaskCount> desires{};
};

// A table of plain function pointers, one for each reading. An empty optional means there is
// nothing to show, and the block is left out even with its switch on.
struct ObjectSources
{
    std::optional<VillageDate> (*villageDate)() = [] { return std::optional<VillageDate>(); };
    std::optional<DebugMgr::OverlayText> (*weather)() = [] { return std::optional<DebugMgr::OverlayText>(); };
    std::optional<DebugMgr::OverlayText> (*wallTrace)() = []
    { return std::optional<DebugMgr::OverlayText>(); };
    std::optional<DebugMgr::OverlayText> (*energy)() = [] { return std::optional<DebugMgr::OverlayText>(); };
    std::optional<DebugMgr::OverlayText> (*physics)() = [] { return std::optional<DebugMgr::OverlayText>(); };
    std::optional<DebugMgr::OverlayText> (*fire)() = [] { return std::optional<DebugMgr::OverlayText>(); };
    std::optional<TaskReading> (*task)() = [] { return std::optional<TaskReading>(); };
    EnvironmentGrid (*environment)() = [] { return EnvironmentGrid(); };
};

const ObjectSources kNoObjectMgr;

} // namespace

// Defined here and only declared in the header, so that users of the switches need not include the
// quad headers.
struct DebugMgr::Plates
{
    std::vector<zr::QuadHandle> quads;
};

// plates_ is filled here and never reset, which is why Draw dereferences it unchecked.
DebugMgr::DebugMgr() : plates_(std::make_unique<Plates>())
{
    RegisterCommands();
}

// Defaulted here and not in the header because unique_ptr can only delete Plates where the type is
// complete.
DebugMgr::~DebugMgr() = default;

void DebugMgr::RegisterCommands()
{
    // Only the constructor gets here, so the command manager must exist before this object does;
    // otherwise no "Dbg_" command is registered and nothing tries again.
    zr::CommandMgr* commands = zr::CommandMgr::Instance();
    if (commands == nullptr)
        return;
    commands->RegisterCommand("Dbg_DrawQuadTreeLevel", &OnDrawQuadTreeLevel);

    commands->RegisterCommand("Dbg_ToggleBoundingBoxes", &OnToggle<&DebugMgr::BoundingBoxes>);
    commands->RegisterCommand("Dbg_ToggleEnergySystemText", &OnToggle<&DebugMgr::EnergySystemText>);
    commands->RegisterCommand("Dbg_ToggleFireText", &OnToggle<&DebugMgr::FireText>);
    commands->RegisterCommand("Dbg_ToggleMemoryText", &OnToggle<&DebugMgr::MemoryText>);
    commands->RegisterCommand("Dbg_TogglePathingText", &OnToggle<&DebugMgr::PathingText>);
    commands->RegisterCommand("Dbg_TogglePhysicsText", &OnToggle<&DebugMgr::PhysicsText>);
    commands->RegisterCommand("Dbg_ToggleTaskText", &OnToggle<&DebugMgr::TaskText>);
    commands->RegisterCommand("Dbg_ToggleWeatherText", &OnToggle<&DebugMgr::WeatherText>);
    commands->RegisterCommand("Dbg_ToggleActionLogging", &OnToggle<&DebugMgr::ActionLogging>);
    commands->RegisterCommand("Dbg_ToggleDateLogging", &OnToggle<&DebugMgr::DateLogging>);
    commands->RegisterCommand("Dbg_ToggleRewardLogging", &OnToggle<&DebugMgr::RewardLogging>);

    commands->RegisterCommand("Dbg_SetBoundingBoxes", &OnSet<&DebugMgr::BoundingBoxes>);
    commands->RegisterCommand("Dbg_SetEnergySystemText", &OnSet<&DebugMgr::EnergySystemText>);
    commands->RegisterCommand("Dbg_SetFireText", &OnSet<&DebugMgr::FireText>);
    commands->RegisterCommand("Dbg_SetMemoryText", &OnSet<&DebugMgr::MemoryText>);
    commands->RegisterCommand("Dbg_SetPathingText", &OnSet<&DebugMgr::PathingText>);
    commands->RegisterCommand("Dbg_SetPhysicsText", &OnSet<&DebugMgr::PhysicsText>);
    commands->RegisterCommand("Dbg_SetTaskText", &OnSet<&DebugMgr::TaskText>);
    commands->RegisterCommand("Dbg_SetWeatherText", &OnSet<&DebugMgr::WeatherText>);
    commands->RegisterCommand("Dbg_SetActionLogging", &OnSet<&DebugMgr::ActionLogging>);
    commands->RegisterCommand("Dbg_SetDateLogging", &OnSet<&DebugMgr::DateLogging>);
    commands->RegisterCommand("Dbg_SetRewardLogging", &OnSet<&DebugMgr::RewardLogging>);
}

// The commands outlive the manager, so a line run after release must find no instance.
template <bool DebugMgr::*Switch> void DebugMgr::OnToggle(const ArgumentList&)
{
    // The switch is a template argument, so each command gets its own plain function with no state
    // to carry. Arguments are ignored.
    if (DebugMgr* self = Instance())
        self->*Switch = !(self->*Switch);
}

template <bool DebugMgr::*Switch> void DebugMgr::OnSet(const ArgumentList& args)
{
    // Parsed before the instance is looked up, so a bad argument gets its reply even when there is
    // no manager to change. The switch then keeps its value.
    const std::optional<bool> value = ParseBool(args);
    if (!value)
    {
        Reply(kBoolReply);
        return;
    }
    if (DebugMgr* self = Instance())
        self->*Switch = *value;
}

void DebugMgr::OnDrawQuadTreeLevel(const ArgumentList& args)
{
    const EnvironmentGrid grid = kNoObjectMgr.environment();
    if (!grid.environmentFound)
    {
        Reply("There is no active environment object!");
        return;
    }
    if (grid.outputLevel == nullptr)
    {
        Reply("The environment object does not have a movement grid.");
        return;
    }
    ApplyQuadTreeLevel(args, *grid.outputLevel, grid.deepestLevel);
}

// Anything but exactly one argument is a query and leaves the level alone. A negative level means
// output is off.
void DebugMgr::ApplyQuadTreeLevel(const ArgumentList& args, int& level, int deepestLevel)
{
    if (args.size() != 1)
    {
        if (level < 0)
            Reply(kQuadTreeOff);
        else
            QF::LogLine(QF::kLogConsole, QF::kLogCommand) << "QuadTree output level is " << level;
        return;
    }
    const QF::String& arg = args.front();
    // Tested before the number is read, so a word containing "off" never reaches ReadLevel.
    if (ContainsOffNoCase(View(arg)))
    {
        level = -1;
        Reply(kQuadTreeOff);
        return;
    }
    const int requested = ReadLevel(arg);
    if (requested < 0)
    {
        // Each negative request is stored as the same -1, so "-7" and "off" leave the same state.
        level = -1;
        Reply(kQuadTreeOff);
        return;
    }
    // Held to the deepest level: with a deepest level of 5, a request for 9 stores 5 and a request
    // for 3 stores 3.
    level = requested < deepestLevel ? requested : deepestLevel;
    QF::LogLine(QF::kLogConsole, QF::kLogCommand) << "QuadTree output level set to " << requested;
}

void DebugMgr::Update()
{
    // Without a date the remembered one stays, so a gap in the readings does not count as a
    // change.
    const std::optional<VillageDate> date = kNoObjectMgr.villageDate();
    if (!date)
        return;
    CheckDate(date->year, date->month, date->day);
}

void DebugMgr::CheckDate(int year, int month, int day)
{
    // The remembered date starts as 0/0/0, so the first real date counts as a change.
    if (day == lastDay_ && month == lastMonth_ && year == lastYear_)
        return;
    // Remembered even while DateLogging is off. Switching it on therefore logs nothing until the
    // next change of date.
    lastDay_ = day;
    lastMonth_ = month;
    lastYear_ = year;
    if (DateLogging)
        QF::LogLine(QF::kLogObject, QF::kLogInfo) << "Date: " << month << "/" << day << "/" << year;
}

std::vector<DebugMgr::OverlayText> DebugMgr::BuildOverlayTexts() const
{
    std::vector<OverlayText> texts;
    // The source is called only when its switch is on, so a disabled block costs no reading.
    auto add = [&texts](bool on, std::optional<OverlayText> (*source)())
    {
        if (!on)
            return;
        if (std::optional<OverlayText> block = source())
            texts.push_back(std::move(*block));
    };
    add(WeatherText, kNoObjectMgr.weather);
    add(PathingText, kNoObjectMgr.wallTrace);
    add(EnergySystemText, kNoObjectMgr.energy);
    add(PhysicsText, kNoObjectMgr.physics);
    add(FireText, kNoObjectMgr.fire);
    // Task text adds two blocks, the chosen task and the list, and so takes two plates in Draw.
    if (TaskText)
        if (const std::optional<TaskReading> task = kNoObjectMgr.task())
            for (OverlayText& block : TaskBlocks(task->chosen, task->names, task->desires))
                texts.push_back(std::move(block));
    if (MemoryText)
        if (const MemoryMgr* memory = MemoryMgr::Instance())
            texts.push_back(MemoryBlock(memory->GetPoolSize()));
    return texts;
}

namespace
{

// Each block becomes one zr::Text reaching the viewport's far corner, on the default 2D layer.
zr::Text OverlayTextOf(const DebugMgr::OverlayText& block)
{
    zr::Text text(DebugMgr::OverlayText::kCourierFont, block.text);
    text.size = DebugMgr::OverlayText::kSize;
    text.colour = block.colour;
    text.format = DebugMgr::OverlayText::kFormat;
    text.x = block.x;
    text.y = block.y;
    return text;
}

// Under the words as they break, on the layer just below them; false when there is nothing to
// measure the words with or no layer below.
bool PlacePlate(const zr::Text& text, zr::QuadHandle* plate)
{
    zr::QuadMgr* quads = zr::QuadMgr::Instance();
    zr::TextMgr* texts = zr::TextMgr::Instance();
    // Start at the text's own limits; MeasureText replaces them with where the words really end.
    float right = text.right, bottom = text.bottom;
    if (quads == nullptr || texts == nullptr || text.layer < 1 || !texts->MeasureText(text, &right, &bottom))
        return false;
    // A slot keeps its quad from frame to frame. It is created and coloured once, then only moved
    // by the SetRect below.
    if (plate->Get() == nullptr)
    {
        *plate = quads->CreateQuad(text.layer - 1, zr::Quad::kPlain);
        if (plate->Get() == nullptr)
            return false;
        (*plate)->SetColor(kPlateColour);
    }
    (*plate)->SetRect(
        {text.x - kPlateMargin, text.y - kPlateMargin},
        {std::min(right, text.right) + kPlateMargin, std::min(bottom, text.bottom) + kPlateMargin}, 0.0f);
    return true;
}

} // namespace

void DebugMgr::Draw()
{
    // Without a text manager the list is empty, so the resize below drops each plate instead of
    // leaving bare ones on screen.
    const std::vector<OverlayText> blocks =
        zr::TextMgr::Instance() != nullptr ? BuildOverlayTexts() : std::vector<OverlayText>();
    std::vector<zr::QuadHandle>& plates = plates_->quads;
    // A block switched off takes its plate with it in the same frame.
    plates.resize(blocks.size());
    // Plates go with blocks by position, not by kind. When the weather block is switched off, its
    // plate serves the block that moves up, which works because PlacePlate sets the rectangle
    // every frame.
    for (std::size_t i = 0; i < blocks.size(); ++i)
    {
        zr::Text text = OverlayTextOf(blocks[i]);
        // Lets go of a plate that could not be placed, or it would stay where an earlier frame put
        // it. The words are submitted either way.
        if (!PlacePlate(text, &plates[i]))
            plates[i] = zr::QuadHandle();
        text.Submit();
    }
}

// Zero padding keeps the columns steady as values change: a wind speed of 3.5 prints as 03.5000, a
// temperature of 3.5 as +3.5000.
DebugMgr::OverlayText DebugMgr::WeatherBlock(float windSpeed, float windDir, float temperature,
                                             float cloudCover, float snowfall)
{
    return Block(
        plat::FormatC("windSpeed: %07.4f  windDir: %06.4f\ntemperature: %+07.4f  cloudCover: %06.4f\n"
                      "snowfall: %06.4f",
                      double(windSpeed), double(windDir), double(temperature), double(cloudCover),
                      double(snowfall)),
        0.125f, 0.825f, kBlack);
}

DebugMgr::OverlayText DebugMgr::WallTraceBlock(int wallTraceState)
{
    static const char* const kStates[] = {"CW", "CCW", "INVALID"};
    // The range is checked before the table is indexed, so -1 or 7 reads INVALID just as state 2
    // does.
    const char* state = wallTraceState >= 0 && wallTraceState < 3 ? kStates[wallTraceState] : "INVALID";
    return Block(plat::FormatC("wall trace state: %s\n", state), 0.125f, 0.8f, kBlack);
}

DebugMgr::OverlayText DebugMgr::EnergyBlock(float perceivedTemp, float food, float water, float shelter,
                                            float mind, float body)
{
    return Block(
        plat::FormatC("perceivedTemp: %06.4f\nneeds.food: %06.4f  needs.water: %06.4f  needs.shelter: "
                      "%06.4f\nenergy.mind: %06.4f  energy.body: %06.4f",
                      double(perceivedTemp), double(food), double(water), double(shelter), double(mind),
                      double(body)),
        0.125f, 0.9f, kBlack);
}

// Both parameters are really pointers, so the caller must supply three readable floats for each;
// the sizes are not enforced.
DebugMgr::OverlayText DebugMgr::PhysicsBlock(const float position[3], const float averageVelocity[3])
{
    return Block(plat::FormatC("curPos: (%06.4f, %06.4f, %06.4f)\navgVel: (%06.4f, %06.4f, %06.4f)\n",
                               double(position[0]), double(position[1]), double(position[2]),
                               double(averageVelocity[0]), double(averageVelocity[1]),
                               double(averageVelocity[2])),
                 0.125f, 0.75f, kBlack);
}

DebugMgr::OverlayText DebugMgr::FireBlock(float intensity)
{
    return Block(plat::FormatC("fire: %06.4f\n", double(intensity)), 0.125f, 0.7f, kBlack);
}

// Returns the heading first and the list second, the list set slightly right and below. The space
// flag leaves a blank where a minus would stand, so 0.5 and -0.5 take the same width.
std::array<DebugMgr::OverlayText, 2>
DebugMgr::TaskBlocks(const char* chosenTaskName, const std::array<const char*, kTaskCount>& taskNames,
                     const std::array<float, kTaskCount>& desires)
{
    std::string list;
    // Null names become empty text because passing null to %s is undefined. The line is still
    // written, so the list has kTaskCount lines.
    for (int i = 0; i < kTaskCount; ++i)
        list +=
            plat::FormatC("%s: % 06.4f\n", taskNames[i] != nullptr ? taskNames[i] : "", double(desires[i]));
    return {Block(plat::FormatC("Cur Task = %s", chosenTaskName != nullptr ? chosenTaskName : ""), 0.6f, 0.5f,
                  kTaskColour),
            Block(std::move(list), 0.65f, 0.55f, kTaskColour)};
}

DebugMgr::OverlayText DebugMgr::MemoryBlock(unsigned poolSize)
{
    return Block(plat::FormatC("     Heap Size: %u\n", poolSize), 0.5f, 0.0f, kBlack);
}

} // namespace VQ
