#pragma once
// Two villagers of either gender a step apart in the village, the particle manager under them as
// in the game, and an ear on every sound the villagers ask for.
#include "Game/Villagers/ActionInitiation.h"
#include "Game/Villagers/ContactPerforms.h"
#include "Game/Villagers/SocialPerforms.h"
#include "MindsFixture.h"
#include "Particles/ParticleMgr.h"

#include <cmath>
#include <vector>

namespace minds
{

class SocialTest : public MindsTest
{
protected:
    void SetUp() override
    {
        zr::ParticleMgr::AddRef()->SetParticlesEnabled(true);
        MindsTest::SetUp();
        Sounds().clear();
        SetObjectSoundListener(&Hear);
        home2_ = Make(kTypeIgloo);
        Part<GridLink>(village_, kDataMovementGrid).PlaceObject(home2_, {40.0f, 10.0f, 0.0f}, {});
        beta_ = Villager(1, home2_, "Beta", false);
        PutOutside(alpha_, {20.0f, 20.0f, 0.0f});
        PutOutside(beta_, {21.0f, 20.0f, 0.0f});
        objects_->SetViewVondri(alpha_);
        // Nobody walks off on a goal of its own while the test looks.
        Mind(alpha_).actionCooldown = Mind(beta_).actionCooldown = 1e9f;
    }

    void TearDown() override
    {
        SetObjectSoundListener(nullptr);
        beta_.Reset();
        home2_.Reset();
        MindsTest::TearDown();
        zr::ParticleMgr::Release();
    }

    static std::vector<int>& Sounds()
    {
        static std::vector<int> heard;
        return heard;
    }
    static void Hear(int index, const Vector3&) { Sounds().push_back(index); }

    static StandInBodyModel& Model(const ObjectHandle& v)
    {
        return Part<StandInBodyModel>(v, kDataBodyModel);
    }
    static StandInPhysics& Physics(const ObjectHandle& v) { return Part<StandInPhysics>(v, kDataPhysics); }

    // The ground heading the villager's face points along (the model faces its local -y).
    static Vector3 Facing(const ObjectHandle& v)
    {
        return Rotate(v->orientation, Vector3{0.0f, -1.0f, 0.0f});
    }

    static float GroundDistance(const ObjectHandle& a, const ObjectHandle& b)
    {
        const float dx = a->position.x - b->position.x;
        const float dy = a->position.y - b->position.y;
        return std::sqrt(dx * dx + dy * dy);
    }

    // Updates the villager's perform (and nothing else of its mind) until it is done; the number
    // of updates it took.
    static int RunPerform(const ObjectHandle& v, float dt, int limit = 10000)
    {
        VondriController& c = Mind(v);
        int updates = 0;
        while (c.currentPerform != kPerformIndexNone && updates < limit)
        {
            if (c.PerformAt(c.currentPerform)->Update(dt, c.GetTarget()))
            {
                c.currentPerform = kPerformIndexNone;
                c.performTarget.Reset();
            }
            ++updates;
        }
        return updates;
    }

    ObjectHandle home2_;
    ObjectHandle beta_;
};

} // namespace minds
