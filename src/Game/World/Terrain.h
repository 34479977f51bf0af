#pragma once
// A stand-in until the village ground draws: the two questions the frame asks of it.
#include "Game/Objects/Data.h"

namespace VQ::OBJ
{

class Terrain : public ClassComponent
{
public:
    void Update(float) override {}
    void Draw(float, const Vector3&, const Quaternion&) override {}
    // Whether the lake is in the culling camera's view; the reflection pass needs it.
    bool IsInView() const { return false; }
    // Queues the lake surface before the rest of the scene.
    void Submit() {}
};

} // namespace VQ::OBJ
