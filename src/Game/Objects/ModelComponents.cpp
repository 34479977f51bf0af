/*
 * Draws objects as static, animated or morphing models and answers questions about their poses. A
 * Draw composes the owner's pose with its parent's, turns it into a scaled world matrix in render
 * axes and submits it with the effects of its appearance index. Animation runs in two parts:
 * Update moves the clock in steps, and PoseAt poses the skeleton ahead of that clock for the
 * moment being drawn. A villager's body owns the skeleton; a following shadow and the face read
 * it, so it has to be posed before they use it. Records hold just the appearance index, from which
 * loading picks the model again.
 */
#include "Game/Objects/ModelComponents.h"

#include "Display/SceneMgr.h"
#include "Game/Objects/AppearanceMgr.h"
#include "Game/Objects/GameLinks.h"
#include "Game/Objects/ObjectMgr.h"
#include "Game/Objects/RecordIO.h"

#include <cstdint>

namespace VQ::OBJ
{
namespace
{

// Bones are looked up by these names, so they must match the names in the villager skeleton.
const char* const kRightHand = "Vondri_R_Finger0";
const char* const kLeftHand = "Vondri_L_Finger0";
const char* const kHead = "Vondri_Head";

// This is the inverse rotation only for a quaternion of unit length.
Quaternion Conjugate(const Quaternion& q)
{
    return {-q.x, -q.y, -q.z, q.w};
}

// The object's pose in its container, then in the parent's frame.
void ComposedPose(const Object& owner, float t, const Vector3& parentPosition,
                  const Quaternion& parentOrientation, Vector3& position, Quaternion& orientation)
{
    // The position is interpolated for the drawn moment, while the orientation is taken as it
    // stands after the last step. The parent's rotation goes on the left, so it is applied after
    // the object's own.
    position = parentPosition + Rotate(parentOrientation, ObjectMgr::InterpolatedPosition(owner, t));
    orientation = Multiply(parentOrientation, owner.orientation);
}

// Leaves the fourth column, the translation, alone: the model changes size around its origin
// without moving.
void ScaleRotation(plat::Matrix& m, float s)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m.m[r][c] *= s;
}

// The owner's composed pose as a world matrix at the models' scale.
plat::Matrix ModelWorld(const Object& owner, float t, const Vector3& parentPosition,
                        const Quaternion& parentOrientation)
{
    Vector3 position;
    Quaternion orientation;
    ComposedPose(owner, t, parentPosition, parentOrientation, position, orientation);
    plat::Matrix world = WorldMatrix(position, orientation);
    ScaleRotation(world, kModelScale);
    return world;
}

bool IsHovered(const Object* owner)
{
    // Without the null test, a model with no owner would match an empty hover target and light up.
    return owner != nullptr && GetHoverTarget().Get() == owner;
}

void Submit(RenderableGeometry& geometry, const plat::Matrix& world, const AppearanceMgr::EffectList& effects,
            const std::vector<zr::EffectParameter>& parameters, const zr::FXHandle& highlight)
{
    zr::SceneMgr* scene = zr::SceneMgr::Instance();
    if (scene == nullptr)
        return;
    // An empty highlight is passed as null instead of as a pointer to an empty handle.
    scene->Submit(&geometry, world, effects, &parameters, highlight.Get() != nullptr ? &highlight : nullptr);
}

bool SaveAppearance(plat::File& file, int appearance)
{
    return WriteU32(file, std::uint32_t(appearance));
}

// Goes through SetAppearance so that the model is picked along with the index. When the record
// ends early the present appearance stays.
bool LoadAppearance(plat::File& file, ModelLink& model)
{
    std::uint32_t index = 0;
    if (!ReadU32(file, index))
        return false;
    model.SetAppearance(int(index));
    return true;
}

// Gives each component class a plain function of the one signature that SetDataKindCreator takes.
template <typename T> Data* Create(Object* owner)
{
    return new T(owner);
}

// The override of the first material; a model without materials has none to take it.
void OverrideFirstTexture(zr::TexturedModel& model, const zr::TextureFileHandle& texture)
{
    std::vector<zr::TextureFileHandle>& textures = model.Textures();
    if (!textures.empty())
        textures.front() = texture;
}

} // namespace

// Expects a unit quaternion. The game has z up and the models have y up, so the rotation is built
// in game axes first and then converted.
plat::Matrix WorldMatrix(const Vector3& p, const Quaternion& q)
{
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    const float r[3][3] = {{1.0f - 2.0f * (yy + zz), 2.0f * (xy - wz), 2.0f * (xz + wy)},
                           {2.0f * (xy + wz), 1.0f - 2.0f * (xx + zz), 2.0f * (yz - wx)},
                           {2.0f * (xz - wy), 2.0f * (yz + wx), 1.0f - 2.0f * (xx + yy)}};
    plat::Matrix m;
    // Swapping rows 1 and 2 as well as columns 1 and 2 expresses the same rotation in render axes;
    // swapping only one pair would mirror the model. The position follows suit: game (1, 2, 3)
    // becomes the translation (1, 3, 2).
    m.m[0][0] = r[0][0], m.m[0][1] = r[0][2], m.m[0][2] = r[0][1], m.m[0][3] = p.x;
    m.m[1][0] = r[2][0], m.m[1][1] = r[2][2], m.m[1][2] = r[2][1], m.m[1][3] = p.z;
    m.m[2][0] = r[1][0], m.m[2][1] = r[1][2], m.m[2][2] = r[1][1], m.m[2][3] = p.y;
    return m;
}

// The same swap of y and z as in WorldMatrix, which undoes itself when applied twice. The
// translation column keeps its place and has only its rows swapped; no scale is changed here.
BoneMatrix RenderToGame(const float m[3][4])
{
    BoneMatrix out;
    const int rows[3] = {0, 2, 1};
    for (int r = 0; r < 3; ++r)
    {
        const float* in = m[rows[r]];
        out.m[r][0] = in[0];
        out.m[r][1] = in[2];
        out.m[r][2] = in[1];
        out.m[r][3] = in[3];
    }
    return out;
}

// ---- static models

StaticModel::StaticModel(Object* owner) : owner_(owner) {}

void StaticModel::SetAppearance(int index)
{
    // Kept even when there is no appearance manager, so a later save still writes the index. The
    // model is then empty, which drawing and ray tests check for through its resource.
    appearance_ = index;
    const AppearanceMgr* looks = AppearanceMgr::Instance();
    if (looks != nullptr)
        model_.Assign(looks->GetStaticPrototype(index));
    else
        model_ = zr::TexturedModel();
}

// Uses the given pose as it is and leaves out the owner's own; ExteriorModel composes the two
// before it calls DrawAt.
void StaticModel::Draw(float, const Vector3& parentPosition, const Quaternion& parentOrientation)
{
    DrawAt(parentPosition, parentOrientation);
}

void StaticModel::DrawAt(const Vector3& position, const Quaternion& orientation)
{
    const AppearanceMgr* looks = AppearanceMgr::Instance();
    if (model_.GetResource() == nullptr || looks == nullptr)
        return;
    plat::Matrix world = WorldMatrix(position, orientation);
    float scale = kModelScale;
    // Food shrinks away during the last quarter of its freshness.
    if (const DecayLink* decay = FindComponent<DecayLink>(owner_, kDataDecay))
        scale *= Clamp01(4.0f * decay->GetFreshness());
    // Freshness 0.5 gives 2, clamped to 1, and so full size; freshness 0.1 gives 0.4 of it.
    ScaleRotation(world, scale);
    zr::FXHandle highlight;
    // The class is the same for an object's model and for its shadow, so the component in the
    // shadow slot is compared with this one to keep the hover glow off the shadow.
    const Data* shadow =
        owner_ != nullptr
            ? owner_->GetComponent(ObjectTypeTable::KindSlot(owner_->GetType(), kDataShadowModel))
            : nullptr;
    if (IsHovered(owner_) && shadow != this)
        highlight = looks->GetModelPassEffect(AppearanceMgr::kStaticGlow);
    Submit(geometry_, world, looks->GetStaticEffects(appearance_), parameters_, highlight);
}

// The owner's own position and orientation are undone without any parent's, so the ray must be
// given in the frame the owner is placed in. Returns -1 when there is nothing to hit.
float StaticModel::IntersectRay(const Vector3& origin, const Vector3& direction)
{
    if (owner_ == nullptr || model_.GetResource() == nullptr)
        return -1.0f;
    // Both scaled alike, so the ray parameter stays in game units.
    const Quaternion back = Conjugate(owner_->orientation);
    const Vector3 o = Rotate(back, origin - owner_->position) * 84.0f;
    const Vector3 d = Rotate(back, direction) * 84.0f;
    // The y and z components change places because the model's geometry has y up.
    return model_.GetResource()->IntersectRay({o.x, o.z, o.y}, {d.x, d.z, d.y});
}

bool StaticModel::Save(plat::File& file)
{
    return SaveAppearance(file, appearance_);
}

bool StaticModel::Load(plat::File& file)
{
    return LoadAppearance(file, *this);
}

void ExteriorModel::Draw(float t, const Vector3& parentPosition, const Quaternion& parentOrientation)
{
    // Draws nothing while the owner is the active environment: the view is then inside it, and
    // InteriorModel takes over. An object with both models therefore shows at most one of them at
    // a time.
    const ObjectMgr* objects = ObjectMgr::Instance();
    const ObjectHandle environment = objects != nullptr ? objects->GetActiveEnvironment() : ObjectHandle();
    if (!environment || environment.Get() == owner_ || owner_ == nullptr)
        return;
    Vector3 position;
    Quaternion orientation;
    ComposedPose(*owner_, t, parentPosition, parentOrientation, position, orientation);
    DrawAt(position, orientation);
}

void InteriorModel::Draw(float, const Vector3& parentPosition, const Quaternion& parentOrientation)
{
    const ObjectMgr* objects = ObjectMgr::Instance();
    if (objects == nullptr || owner_ == nullptr || objects->GetActiveEnvironment().Get() != owner_)
        return;
    // The owner's own position and orientation are left out, so the interior lies at the parent's
    // origin wherever its object stands outside.
    DrawAt(parentPosition, parentOrientation);
}

// ---- animated models

AnimatedModel::AnimatedModel(Object* owner) : owner_(owner) {}

void AnimatedModel::SetAppearance(int index)
{
    appearance_ = index;
    const AppearanceMgr* looks = AppearanceMgr::Instance();
    model_.Assign(looks != nullptr ? looks->GetAnimatedModel(index) : zr::AnimatedModel());
    // Forgets that a pose was made this frame; otherwise PoseAt could return early and leave the
    // new model unposed.
    poseStamp_.Reset();
}

void AnimatedModel::FollowSkeleton(const ModelLink* body)
{
    // The body is a component of the same object, so it lives exactly as long as this one.
    follows_ = const_cast<AnimatedModel*>(dynamic_cast<const AnimatedModel*>(body));
    // A model following itself would make PoseAt call itself without end.
    if (follows_ == this)
        follows_ = nullptr;
}

zr::AnimationCommandBuffer* AnimatedModel::GetSkeleton()
{
    return follows_ != nullptr ? &follows_->model_.Animation() : &model_.Animation();
}

void AnimatedModel::Update(float dt)
{
    // The body alone moves the shared skeleton on; a follower doing it too would run the animation
    // twice in each step.
    if (follows_ != nullptr || model_.GetResource() == nullptr)
        return;
    zr::AnimationCommandBuffer& a = model_.Animation();
    const float elapsed = dt * kVisualTimeScale * a.speed;
    // The clock, the commands and the blend move by the same amount, so a change of speed
    // stretches all three alike.
    a.clock += elapsed;
    a.Advance(elapsed);
    // The blend moves on with the steps alone, so the pose a frame shows follows from the step.
    a.AdvanceBlend(elapsed);
}

void AnimatedModel::PoseAt(float visualTime)
{
    // Passed on to the body, so whichever part is drawn first poses the skeleton and the others
    // find it done.
    if (follows_ != nullptr)
    {
        follows_->PoseAt(visualTime);
        return;
    }
    if (model_.GetResource() == nullptr)
        return;
    // Once per frame and time: a step asking for a bone sees the step's own pose, never the
    // one a frame drew between two steps, so what it places follows from the steps alone.
    if (!poseStamp_.Take() && visualTime == posedAt_)
        return;
    // Remembered together with the frame stamp: a later call in the same frame for the same time
    // returns early, and one for another time poses again.
    posedAt_ = visualTime;
    zr::AnimationCommandBuffer& a = model_.Animation();
    const float ahead = visualTime * a.speed;
    // The clock itself is not moved; that is left to Update. With the clock at 10, speed 2 and a
    // visual time of 0.5, the pose is that of 11 and the clock stays at 10.
    a.PoseAhead(a.clock + ahead, ahead);
}

void AnimatedModel::Draw(float t, const Vector3& parentPosition, const Quaternion& parentOrientation)
{
    const AppearanceMgr* looks = AppearanceMgr::Instance();
    if (model_.GetResource() == nullptr || owner_ == nullptr || looks == nullptr)
        return;
    // A follower takes its whole pose from the body: without the body's model it has none.
    if (follows_ != nullptr && follows_->model_.GetResource() == nullptr)
        return;
    plat::Matrix world = ModelWorld(*owner_, t, parentPosition, parentOrientation);
    // Scaled by the same factor as dt in Update, so both count in the same time.
    PoseAt(t * kVisualTimeScale);
    // Set anew on each draw, so a change made through FollowSkeleton shows at the next one. The
    // body passes null, having no other skeleton to take its pose from.
    geometry_.SetPoseFrom(follows_ != nullptr ? GetSkeleton() : nullptr);
    zr::FXHandle highlight;
    // As with static models, the shadow shares this class and is recognised by its slot, so that
    // it does not glow.
    const Data* shadow =
        owner_->GetComponent(ObjectTypeTable::KindSlot(owner_->GetType(), kDataVillagerShadowModel));
    if (IsHovered(owner_) && shadow != this)
        highlight = looks->GetAnimatedPassEffect(AppearanceMgr::kAnimatedGlow);
    Submit(geometry_, world, looks->GetAnimatedEffects(appearance_), parameters_, highlight);
}

// Asks this model's own commands, so for a follower the answer says nothing about the body it
// follows.
bool AnimatedModel::IsAnimationPlaying(int animation) const
{
    return model_.Animation().IsPlaying(animation);
}

void AnimatedModel::BoneAt(const char* bone, BoneMatrix& out, float visualTime)
{
    // Leaves the matrix untouched without a model, so callers should give it a usable value
    // beforehand.
    if (model_.GetResource() == nullptr)
        return;
    PoseAt(visualTime);
    float m[3][4];
    GetSkeleton()->GetBoneMatrix(bone, m);
    // Converted to game axes first; then only the offset is scaled to game units, which keeps the
    // rotation part free of the model scale. The owner's pose is not applied.
    out = RenderToGame(m);
    for (auto& row : out.m)
        row[3] *= kModelScale;
}

void AnimatedModel::GetRightHandMatrix(BoneMatrix& out, float visualTime)
{
    BoneAt(kRightHand, out, visualTime);
}

void AnimatedModel::GetLeftHandMatrix(BoneMatrix& out, float visualTime)
{
    BoneAt(kLeftHand, out, visualTime);
}

void AnimatedModel::GetFootMatrix(bool right, BoneMatrix& out, float visualTime)
{
    BoneAt(right ? "Vondri_R_Foot" : "Vondri_L_Foot", out, visualTime);
}

void AnimatedModel::SetFirstTexture(const zr::TextureFileHandle& texture)
{
    OverrideFirstTexture(model_, texture);
}

zr::AnimationCommandBuffer* AnimatedModel::QueueFor(int animation, float speed)
{
    if (model_.GetResource() == nullptr)
        return nullptr;
    zr::AnimationCommandBuffer& a = model_.Animation();
    // Set before the test for a repeat, so asking again for a running animation changes its speed
    // without restarting it. Null means either no model or nothing left to queue.
    a.speed = speed;
    // Asked again every step while it runs: an animation on its way is not queued twice.
    return a.IsPlaying(animation) ? nullptr : &a;
}

void AnimatedModel::PlayAnimation(int animation, float delay, float blend, float speed)
{
    if (zr::AnimationCommandBuffer* a = QueueFor(animation, speed))
    {
        zr::AnimationCommand command;
        command.delayConstant = delay;
        command.blendConstant = blend;
        a->Queue(command, animation);
    }
}

void AnimatedModel::PlayAnimationThen(int first, int then, float firstBlend, float overlap, float speed)
{
    // A gesture from idle returns to that same idle: only the gesture itself being on its way
    // already makes a repeat.
    if (zr::AnimationCommandBuffer* a = QueueFor(first, speed))
    {
        zr::AnimationCommand lead;
        lead.targetBlendFactor = firstBlend;
        a->Queue(lead, first);
        zr::AnimationCommand follow;
        // The two factors add up to 1: with an overlap of 0.25 the second animation gets a delay
        // factor of 0.75 and a blend factor of 0.25. It must be queued after the lead, which is
        // its source.
        follow.sourceDelayFactor = 1.0f - overlap;
        follow.sourceBlendFactor = overlap;
        a->Queue(follow, then);
    }
}

float AnimatedModel::GetAnimationProgress() const
{
    const zr::AnimationCommandBuffer& a = model_.Animation();
    // Measured at the step clock, not at the time last drawn, so the result does not depend on the
    // frame rate.
    return a.GetAnimationProgress(a.clock);
}

bool AnimatedModel::Save(plat::File& file)
{
    // The running animation and its clock are not part of the record.
    return SaveAppearance(file, appearance_);
}

bool AnimatedModel::Load(plat::File& file)
{
    return LoadAppearance(file, *this);
}

// ---- faces

MorphModel::MorphModel(Object* owner) : owner_(owner) {}

// The face composed for the villager replaces the prototype's.
void MorphModel::SetFirstTexture(const zr::TextureFileHandle& texture)
{
    OverrideFirstTexture(model_, texture);
}

void MorphModel::SetAppearance(int index)
{
    appearance_ = index;
    const AppearanceMgr* looks = AppearanceMgr::Instance();
    // The morph is cleared before the model it belongs to is exchanged, so no expression carries
    // over from the old face.
    model_.Morph().Clear();
    if (looks != nullptr)
        model_.Assign(looks->GetMorphPrototype(index));
    else
        model_ = zr::MorphModel();
}

void MorphModel::Draw(float t, const Vector3& parentPosition, const Quaternion& parentOrientation)
{
    const AppearanceMgr* looks = AppearanceMgr::Instance();
    // The face has no skeleton and hangs on the body's head bone, so without a body and its model
    // it is not drawn.
    AnimatedModel* body = FindComponent<AnimatedModel>(owner_, kDataBodyModel);
    if (model_.GetResource() == nullptr || looks == nullptr || body == nullptr ||
        body->GetModel().GetResource() == nullptr)
        return;
    plat::Matrix world = ModelWorld(*owner_, t, parentPosition, parentOrientation);
    // The head's frame is read right after this, so the body has to be posed for this moment
    // first, whichever of the two is drawn earlier.
    body->PoseAt(t * kVisualTimeScale);
    // The head frame stands on the right, so it applies before the owner's world matrix, whose
    // scale then covers the head's offset too. Both are in render axes and need no conversion.
    world = world * body->GetSkeleton()->GetFrameMatrix(kHead);
    zr::FXHandle highlight;
    if (IsHovered(owner_))
        highlight = looks->GetModelPassEffect(AppearanceMgr::kStaticGlow);
    Submit(geometry_, world, looks->GetMorphEffects(appearance_), parameters_, highlight);
}

bool MorphModel::Save(plat::File& file)
{
    return SaveAppearance(file, appearance_);
}

bool MorphModel::Load(plat::File& file)
{
    return LoadAppearance(file, *this);
}

// An object's shadow is an ExteriorModel as well, so it appears and vanishes together with the
// exterior. A villager's shadow has the same class as its body, since it needs a skeleton to
// follow.
void InstallModelComponents()
{
    SetDataKindCreator(kDataInteriorModel, &Create<InteriorModel>);
    for (int kind : {kDataExteriorModel, kDataSpareExteriorModel, kDataShadowModel})
        SetDataKindCreator(kind, &Create<ExteriorModel>);
    for (int kind : {kDataVillagerShadowModel, kDataBodyModel})
        SetDataKindCreator(kind, &Create<AnimatedModel>);
    SetDataKindCreator(kDataFaceModel, &Create<MorphModel>);
}

} // namespace VQ::OBJ
