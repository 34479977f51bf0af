#pragma once
// The game layer's hold on the world: the village with its eight villagers, the villager the
// player controls and the one the camera follows, the time scale that turns real time into game
// time, and the logic-frame count that keeps every object to one update per sub-step. It runs
// the world at the logic rate, draws it at the render rate and answers the "Obj_" commands.
#include "Foundation/Memory.h"
#include "Foundation/Singleton.h"
#include "Foundation/String.h"
#include "Game/Objects/ObjectHandle.h"
#include "Game/Objects/ObjectMath.h"

#include <cstdint>
#include <list>

namespace plat
{
class File;
}

namespace VQ::OBJ
{

class Object;
struct SaveHeader;

class ObjectMgr : public QF::Singleton<ObjectMgr>, public QF::PoolObject
{
public:
    using ArgumentList = std::list<QF::String>;

    static constexpr int kVillagerSlots = 8;
    // Game seconds per real second of a village in play.
    static constexpr float kPlayTimeScale = 192.0f;
    // While the watched villager rests the world runs in sub-steps this much longer.
    static constexpr float kRestingStepScale = 2.5f;
    static constexpr int kSittingStepCount = 2;
    static constexpr int kSleepingStepCount = 15;
    // The longest world step (game seconds per step scale) the drag integrates without
    // overshooting: the step at 384 times the play speed, 30 steps a second. Longer steps are
    // split into equal parts no longer than this, at most kMostWorldSplits of them.
    static constexpr float kLongestWorldStep = 12.8f;
    // The longest resting sub-step: no longer than any other. The 16 s of a resting step at the
    // play speed turn a walker back each sub-step (drag times step above one), and twice that
    // (384 times) flings the walkers about; a resting step at the play speed now runs as two.
    static constexpr float kLongestRestingStep = kLongestWorldStep;
    static constexpr int kMostWorldSplits = 16;
    // Into how many parts no longer than `longest` a step of so many game seconds is split.
    static int WorldSplitCount(float gameSeconds, float longest = kLongestWorldStep);

    // Fills the data-kind and type tables and registers the "Obj_" commands.
    ObjectMgr();
    // Destroys the village and empties the type table.
    ~ObjectMgr() override;
    ObjectMgr(const ObjectMgr&) = delete;
    ObjectMgr& operator=(const ObjectMgr&) = delete;

    // Counted copies; empty when there is none.
    ObjectHandle GetVillage() const { return village_; }
    ObjectHandle GetVillager(int slot) const;
    ObjectHandle GetViewVondri() const { return viewVondri_; }
    ObjectHandle GetHumanVondri() const { return humanVondri_; }

    void SetVillage(const ObjectHandle& village) { village_ = village; }
    // A slot outside 0..7 (a file or a command can name any) is refused with a log line.
    void SetVillager(int slot, const ObjectHandle& villager);
    void SetViewVondri(const ObjectHandle& villager) { viewVondri_ = villager; }
    void SetHumanVondri(const ObjectHandle& villager) { humanVondri_ = villager; } // empty clears

    float GetVillageTimeScale() const { return villageTimeScale_; }
    // Logs the new scale on the object channel, then stores it.
    void SetVillageTimeScale(float scale);
    std::uint32_t GetLogicFrame() const { return logicFrame_; }

    // 2.5 and 2 (sitting) or 15 (sleeping) sub-steps while the viewed villager rests and may get
    // up, being the player's villager or with no player's villager; else 1.0 and 1.
    float GetStepScale() const;
    int GetStepCount() const;

    // One logic step of dt real seconds: GetStepCount sub-steps of the village, each of
    // dt × time scale × GetStepScale game seconds, each split in equal parts no longer than
    // kLongestWorldStep (kLongestRestingStep while resting). Nothing without a village or while
    // paused.
    void Update(float dt);
    // Draws the active environment; t is the render interpolation in real seconds.
    void Draw(float t);

    // The area the viewed villager is in: its nearest enclosing object with a movement grid
    // (an igloo or the village), else its outermost container, else the villager itself.
    ObjectHandle GetActiveEnvironment() const;
    // The first villager slot whose name equals the name exactly (case counts); empty when none.
    ObjectHandle FindVondriByName(const QF::String& name) const;

    // Destroys the old village and generates a new one through the village world, its clock at
    // 10:00 of today, running at the play time scale.
    void NewVillage(const QF::String& villageName, const QF::String& villagerName, float attribute,
                    bool isMale);
    // Stops every villager, lets go of the village and the villagers and clears the world's
    // terrain and decals; the objects go with their last handles.
    void DestroyVillage();

    // The whole game into the file, put together in full before it replaces the old file in one
    // step, so a failed save leaves the old one whole. False, with its lines, when there is no
    // village to save or the file cannot be written.
    bool SaveVillageFile(const QF::String& fileName);
    // A saved game, read from the folder "Saves" unless the name holds "Saves" itself. A file
    // that cannot be opened or is refused leaves the game in play as it was.
    bool LoadVillageFile(const QF::String& fileName);
    // The header and body of the save file.
    bool WriteVillage(plat::File& file);
    // Destroys the village in play and reads the saved one in its place.
    bool ReadVillage(plat::File& file);

    // Where an object stands for drawing at render interpolation t (game seconds since the last
    // step): a body is drawn between where the step began and where it ended.
    static Vector3 InterpolatedPosition(const Object& object, float t);

    // The console commands.
    static void CmdSetTimeScale(const ArgumentList& args);
    static void CmdBumpObjects(const ArgumentList& args);
    static void CmdCycleViewVondri(const ArgumentList& args);
    static void CmdSetViewVondri(const ArgumentList& args);
    static void CmdSetHumanVondri(const ArgumentList& args);
    static void CmdClearHumanVondri(const ArgumentList& args);
    static void CmdListVondris(const ArgumentList& args);
    static void CmdGetAttraction(const ArgumentList& args);
    static void CmdSetAttraction(const ArgumentList& args);
    static void CmdGiveReward(const ArgumentList& args);
    static void CmdSaveVillage(const ArgumentList& args);
    static void CmdLoadVillage(const ArgumentList& args);

private:
    void RegisterCommands();
    // Everything after the header: the village generated again with the saved villagers and
    // igloos, the village's own record, the places and the bed performs.
    bool ReadVillageBody(plat::File& file, const SaveHeader& header, bool restoreTutorial);
    // Condition of the time acceleration: the resting state's index, or -1.
    int RestingState() const;

    ObjectHandle village_;
    ObjectHandle viewVondri_;
    ObjectHandle humanVondri_;
    ObjectHandle villagers_[kVillagerSlots];
    float villageTimeScale_ = 0.0f;
    std::uint32_t logicFrame_ = 0;
};

} // namespace VQ::OBJ
