#pragma once
// The HUD's map disc. Around the viewed villager it places blips for the village's fishing hut,
// snow mine and forest, for every villager (by gender) and every villager's home igloo (a large
// one for the viewed villager's own). The blips are copies of template children the layout names;
// they are made when the radar is shown, moved every step and destroyed when it is hidden. The
// disc turns with the follow camera: up on the radar is where the camera looks.
#include "Game/Objects/ObjectHandle.h"
#include "Game/Objects/ObjectMath.h"
#include "Game/UI/ObjectBase.h"

#include <memory>
#include <vector>

namespace VQ::UI
{

class Radar : public ObjectBase
{
public:
    static constexpr float kDefaultRange = 25.0f;
    static constexpr float kDefaultAspect = 1.33f;

    // One blip: the object it stands for and its own widget, which is no child of the radar
    // (its position is absolute).
    struct Blip
    {
        OBJ::ObjectHandle object;
        std::unique_ptr<ObjectBase> widget;
    };

    Radar();
    ~Radar() override;

    bool HitTest(const float point[2]) const override;
    void Bake(const float menuScale[2]) override;
    void Update(float dt) override;
    void Render(float value) override;
    // Builds the blips, then shows them.
    void Show() override;
    // Destroys the blips.
    void Hide() override;

    const std::vector<Blip>& GetBlips() const { return blips_; }
    float GetRange() const { return range_; }
    float GetRadius() const { return radius_; }
    float GetAspect() const { return aspect_; }

    // Where an object is on the map: an igloo's place for what is in it (or in a bed in it),
    // else its own position.
    static OBJ::Vector3 PlacePosition(const OBJ::Object& object);

private:
    void BuildBlips();
    void ClearBlips();
    // A baked copy of the template for the object; nothing when the template cannot be copied.
    void AddBlip(const ObjectBase& templ, const OBJ::ObjectHandle& object);

    std::vector<Blip> blips_;
    float range_ = kDefaultRange;
    float radius_ = 0.0f;
    float aspect_ = kDefaultAspect;
};

} // namespace VQ::UI
