#pragma once
// A sound: its file, kind, 3D and looping flags. The same record is the key callers load by and
// the cached, loaded sound that handles share; only the cached one owns a back-end object.
#include "Foundation/CountedHandle.h"
#include "Foundation/Memory.h"

#include <memory>
#include <string>

namespace zr
{

// What a back end keeps for one loaded sound (a sample, a stream).
class AudioResourceBackEnd
{
public:
    virtual ~AudioResourceBackEnd() = default;
};

// Counted through the engine's handle protocol: the count never deletes, the last handle
// gives the sound back to the audio manager.
class AudioResource : public HandleRef<AudioResource>, public QF::PoolObject
{
public:
    // Kinds; kAnyKind only as the match value of the group and stop operations.
    static constexpr int kStatic = 0;
    static constexpr int kStream = 1;
    static constexpr int kReserved = 2;
    static constexpr int kAnyKind = 3;

    AudioResource() = default;
    AudioResource(std::string fileName, int kind, int is3D, bool looping);
    // Copies the descriptor fields only: the count starts at 0 and the copy owns `backEnd`.
    AudioResource(const AudioResource& other, std::unique_ptr<AudioResourceBackEnd> backEnd);
    AudioResource(const AudioResource& other) : AudioResource(other, nullptr) {}
    AudioResource& operator=(const AudioResource&) = delete;
    ~AudioResource() override;

    AudioResourceBackEnd* GetBackEnd() const { return backEnd_.get(); }
    bool Is3D() const { return is3D == 1; }

    // Descriptor order: file name (case-sensitive), then 3D, looping, kind. The back end and
    // the count take no part.
    static int Compare(const AudioResource& a, const AudioResource& b);
    friend bool operator<(const AudioResource& a, const AudioResource& b) { return Compare(a, b) < 0; }
    friend bool operator==(const AudioResource& a, const AudioResource& b) { return Compare(a, b) == 0; }

    std::string fileName; // relative to the working directory, game path
    int kind = kStatic;
    int is3D = 0; // only 1 means positioned in 3D
    bool looping = false;

private:
    std::unique_ptr<AudioResourceBackEnd> backEnd_;
};

} // namespace zr
