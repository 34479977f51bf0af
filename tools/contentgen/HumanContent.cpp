// The villager: one skinned figure of rigid parts, its shadow twin on the same bones, the
// animation sets in the order of their numbers, and the two faces with their six expressions.
#include "ModelContent.h"

#include <cmath>
#include <map>

namespace contentgen
{

namespace
{

constexpr float kDeg = 0.017453292f;

struct Bone
{
    const char* name;
    int parent;  // index, -1 for the root
    Vec3 offset; // from the parent, game units
};

// Feet on the ground at y 0, about 1.2 tall, facing -z; the villager's right hand is at -x.
const Bone kBones[] = {
    {"Vondri", -1, {0, 0, 0}},
    {"Vondri_Pelvis", 0, {0, 0.55f, 0}},
    {"Vondri_Spine", 1, {0, 0.12f, 0}},
    {"Vondri_Neck", 2, {0, 0.2f, 0}},
    {"Vondri_Head", 3, {0, 0.05f, 0}},
    {"Vondri_R_UpperArm", 2, {-0.2f, 0.16f, 0}},
    {"Vondri_R_Forearm", 5, {0, -0.17f, 0}},
    {"Vondri_R_Hand", 6, {0, -0.15f, 0}},
    {"Vondri_R_Finger0", 7, {0, -0.06f, -0.02f}},
    {"Vondri_L_UpperArm", 2, {0.2f, 0.16f, 0}},
    {"Vondri_L_Forearm", 9, {0, -0.17f, 0}},
    {"Vondri_L_Hand", 10, {0, -0.15f, 0}},
    {"Vondri_L_Finger0", 11, {0, -0.06f, -0.02f}},
    {"Vondri_R_Thigh", 1, {-0.09f, -0.03f, 0}},
    {"Vondri_R_Calf", 13, {0, -0.25f, 0}},
    {"Vondri_R_Foot", 14, {0, -0.22f, 0}},
    {"Vondri_L_Thigh", 1, {0.09f, -0.03f, 0}},
    {"Vondri_L_Calf", 16, {0, -0.25f, 0}},
    {"Vondri_L_Foot", 17, {0, -0.22f, 0}},
};
constexpr int kBoneCount = sizeof kBones / sizeof kBones[0];

Vec3 BindPosition(int b)
{
    Vec3 p{};
    for (; b >= 0; b = kBones[b].parent)
        p = p + kBones[b].offset;
    return p;
}

Matrix Translate(Vec3 p)
{
    return plat::TranslationMatrix(p.x * kUnit, p.y * kUnit, p.z * kUnit);
}

// The parts each bone carries, in the bone's space.
void BodyPart(int b, const Shape& s, bool shadow)
{
    const std::string name = kBones[b].name;
    auto limb = [&](float r0, float r1, float length) { s.Cylinder({0, -length, 0}, r1, r0, length, 8); };
    if (name == "Vondri_Pelvis")
        s.Ellipsoid({0, 0, 0}, {0.17f, 0.11f, 0.13f}, 12, 6);
    else if (name == "Vondri_Spine")
        s.Ellipsoid({0, 0.09f, 0}, {0.2f, 0.18f, 0.15f}, 14, 8);
    else if (name == "Vondri_Neck")
        s.Cylinder({0, -0.02f, 0}, 0.06f, 0.055f, 0.08f, 8);
    else if (name == "Vondri_Head" && shadow)
        s.Ellipsoid({0, 0.12f, 0}, {0.17f, 0.16f, 0.16f}, 12, 6); // the face model draws the head
    else if (name.find("UpperArm") != std::string::npos)
        limb(0.055f, 0.05f, 0.17f);
    else if (name.find("Forearm") != std::string::npos)
        limb(0.05f, 0.045f, 0.15f);
    else if (name.find("Hand") != std::string::npos)
        s.Ellipsoid({0, -0.04f, 0}, {0.045f, 0.055f, 0.04f}, 8, 4);
    else if (name.find("Thigh") != std::string::npos)
        limb(0.075f, 0.065f, 0.25f);
    else if (name.find("Calf") != std::string::npos)
        limb(0.065f, 0.055f, 0.22f);
    else if (name.find("Foot") != std::string::npos)
        s.Box({0, -0.01f, -0.04f}, {0.06f, 0.04f, 0.1f});
}

std::vector<XFrame> Skeleton(XMesh mesh)
{
    std::vector<XFrame> frames(kBoneCount);
    for (int b = 0; b < kBoneCount; ++b)
    {
        frames[b].name = kBones[b].name;
        frames[b].transform = Translate(kBones[b].offset);
    }
    // Children before their parents are folded in: every parent has a lower index.
    for (int b = kBoneCount - 1; b > 0; --b)
        frames[kBones[b].parent].children.insert(frames[kBones[b].parent].children.begin(),
                                                 std::move(frames[b]));
    frames[0].meshes.push_back(std::move(mesh));
    return {std::move(frames[0])};
}

// A pose: rotations in degrees about x, then y, then z, per bone, and the root's move.
struct Pose
{
    std::map<std::string, Vec3> turn;
    Vec3 move{};
    Pose& T(const char* bone, float x, float y = 0, float z = 0)
    {
        turn[bone] = {x, y, z};
        return *this;
    }
    Pose& Arms(float x, float z, float elbow)
    {
        return T("Vondri_R_UpperArm", x, 0, -z)
            .T("Vondri_L_UpperArm", x, 0, z)
            .T("Vondri_R_Forearm", elbow)
            .T("Vondri_L_Forearm", elbow);
    }
    Pose& Legs(float r, float l, float rKnee = 0, float lKnee = 0)
    {
        return T("Vondri_R_Thigh", r)
            .T("Vondri_L_Thigh", l)
            .T("Vondri_R_Calf", rKnee)
            .T("Vondri_L_Calf", lKnee);
    }
    Pose& Move(float x, float y, float z)
    {
        move = {x, y, z};
        return *this;
    }
};

Pose Stand()
{
    return Pose().Arms(0, 8, 10);
}
Pose Carry()
{
    return Pose().Arms(55, 12, 45);
}
Pose Sit()
{
    return Pose().Arms(20, 8, 30).Legs(90, 90, -90, -90).Move(0, -0.27f, 0.1f);
}
Pose LieBack()
{
    return Pose().T("Vondri", 90).Arms(0, 12, 10).Move(0, 0.14f, 0);
}
// The villager gets into bed from the point 1.5 in front of the bed's middle, facing it; the bed
// is 2 deep and 3 wide. Lying down carries the body over there, along the bed's width, the head
// on the right.
constexpr float kBedAhead = 1.5f;
Pose InBed()
{
    return Pose().T("Vondri", 90, 90).Arms(0, 12, 10).Move(-0.55f, 0.14f, -kBedAhead);
}
Pose OnBedEdge()
{
    return Sit().Move(0, -0.27f, 0.1f - 0.6f * kBedAhead);
}
Pose LieSide()
{
    return Pose().T("Vondri", 0, 0, 90).Arms(40, 0, 60).Legs(30, 20, -40, -30).Move(0.15f, 0.12f, 0);
}
Pose Bend()
{
    return Pose()
        .T("Vondri_Spine", -45)
        .T("Vondri_Head", -10)
        .Arms(70, 10, 10)
        .Legs(35, 35, -50, -50)
        .Move(0, -0.06f, 0);
}
Pose HandToMouth()
{
    return Stand().T("Vondri_R_UpperArm", 60, 0, -5).T("Vondri_R_Forearm", 120);
}

struct Animation
{
    const char* name;
    std::vector<std::pair<float, Pose>> keys; // seconds
};

Pose Walk(float phase, bool carry)
{
    const float s = std::sin(phase * 6.2831853f);
    const float lift = std::fabs(std::cos(phase * 6.2831853f));
    Pose p = carry ? Carry()
                   : Stand()
                         .Arms(0, 8, 15)
                         .T("Vondri_R_UpperArm", -28 * s, 0, -8)
                         .T("Vondri_L_UpperArm", 28 * s, 0, 8);
    // The right leg swings forward while the left goes back, then the other way round.
    p.Legs(30 * s, -30 * s, -20 - 20 * std::max(0.0f, -s), -20 - 20 * std::max(0.0f, s));
    p.Move(0, -0.02f + 0.03f * lift, 0);
    return p;
}

std::vector<Animation> Animations()
{
    auto loop = [](const char* name, float period, std::vector<Pose> poses)
    {
        Animation a{name, {}};
        for (std::size_t i = 0; i <= poses.size(); ++i)
            a.keys.push_back(
                {period * static_cast<float>(i) / static_cast<float>(poses.size()), poses[i % poses.size()]});
        return a;
    };
    auto line = [](const char* name, std::vector<std::pair<float, Pose>> keys) {
        return Animation{name, std::move(keys)};
    };
    std::vector<Pose> walk, walkCarry;
    for (int i = 0; i < 4; ++i)
    {
        walk.push_back(Walk(static_cast<float>(i) / 4.0f, false));
        walkCarry.push_back(Walk(static_cast<float>(i) / 4.0f, true));
    }
    const Pose wave = Stand().T("Vondri_R_UpperArm", 0, 0, -160);
    const Pose hug = Pose()
                         .T("Vondri_Spine", -10)
                         .T("Vondri_R_UpperArm", 80, 30)
                         .T("Vondri_L_UpperArm", 80, -30)
                         .T("Vondri_R_Forearm", 0, 60)
                         .T("Vondri_L_Forearm", 0, -60);
    // In the order of the animation numbers: the file's first set is number 0.
    return {
        line("BlowKiss", {{0, Stand()},
                          {0.5f, HandToMouth()},
                          {0.8f, HandToMouth()},
                          {1.2f, Stand().T("Vondri_R_UpperArm", 95, 0, -10)},
                          {1.6f, Stand()}}),
        line("PutDown", {{0, Carry()}, {0.6f, Bend()}, {1.2f, Stand()}}),
        loop("EatDrink", 2.0f, {Stand(), HandToMouth().T("Vondri_Head", 10), HandToMouth()}),
        line("Collapse", {{0, Stand()}, {0.4f, Bend()}, {1.2f, LieBack()}}),
        line("PickUp", {{0, Stand()}, {0.6f, Bend()}, {1.2f, Carry()}}),
        line("Shove", {{0, Stand()},
                       {0.3f, Stand().Arms(60, 10, 90)},
                       {0.5f, Pose().T("Vondri_Spine", -15).Arms(90, 5, 0)},
                       {1.0f, Stand()}}),
        line("StandUp", {{0, Sit()}, {0.6f, Bend()}, {1.2f, Stand()}}),
        line("SitDown", {{0, Stand()}, {0.6f, Bend()}, {1.2f, Sit()}}),
        loop("Idle", 2.0f, {Stand(), Stand().T("Vondri_Spine", 3).T("Vondri_Head", -3).Arms(0, 10, 12)}),
        loop("IdleCarry", 2.0f, {Carry(), Carry().T("Vondri_Spine", 3)}),
        loop("Talk", 2.0f,
             {Stand(),
              Stand().T("Vondri_R_UpperArm", 30, 0, -15).T("Vondri_R_Forearm", 60).T("Vondri_Head", 8),
              Stand().T("Vondri_L_UpperArm", 30, 0, 15).T("Vondri_L_Forearm", 60).T("Vondri_Head", -5, 10)}),
        loop("Walk", 1.0f, walk),
        loop("WalkCarry", 1.0f, walkCarry),
        loop("Wave", 1.0f,
             {Pose(wave).T("Vondri_R_Forearm", 0, 0, 25), Pose(wave).T("Vondri_R_Forearm", 0, 0, -25)}),
        loop("Sitting", 2.0f, {Sit(), Sit().T("Vondri_Spine", 4)}),
        loop("SleepBed", 3.0f, {InBed(), InBed().T("Vondri_Spine", 4)}),
        line("GetOutOfBed", {{0, InBed()}, {0.7f, OnBedEdge()}, {1.4f, Bend()}, {2.0f, Stand()}}),
        line("GetIntoBed", {{0, Stand()}, {0.6f, Bend()}, {1.3f, OnBedEdge()}, {2.0f, InBed()}}),
        loop("SleepFloor", 3.0f, {LieSide(), LieSide().T("Vondri_Spine", 4)}),
        line("Reject", {{0, Stand()},
                        {0.25f, Stand().Arms(40, 15, 80).T("Vondri_Head", 0, 25)},
                        {0.5f, Stand().Arms(40, 15, 80).T("Vondri_Head", 0, -25)},
                        {1.0f, Stand()}}),
        line("Kiss", {{0, Stand()},
                      {0.5f, Stand().T("Vondri_Spine", -15).T("Vondri_Head", -15)},
                      {1.0f, Stand().T("Vondri_Spine", -15).T("Vondri_Head", -15)},
                      {1.5f, Stand()}}),
        line("Hug", {{0, Stand()}, {0.5f, hug}, {1.2f, hug}, {1.6f, Stand()}}),
        line("VondriKiss", {{0, Stand()},
                            {0.6f, Pose(hug).T("Vondri_Head", -20)},
                            {1.6f, Pose(hug).T("Vondri_Head", -20)},
                            {2.2f, Stand()}}),
    };
}

std::vector<XAnimationSet> AnimationSets()
{
    std::vector<XAnimationSet> sets;
    for (const Animation& a : Animations())
    {
        XAnimationSet set{a.name, {}};
        // Every bone has a track, the root first: the set's period is read off the first track.
        for (int b = 0; b < kBoneCount; ++b)
        {
            XTrack track{kBones[b].name, {}};
            for (const auto& [seconds, pose] : a.keys)
            {
                auto found = pose.turn.find(kBones[b].name);
                const Vec3 t = found != pose.turn.end() ? found->second * kDeg : Vec3{};
                Vec3 offset = kBones[b].offset;
                if (b == 0)
                    offset = offset + pose.move;
                const Matrix m = plat::RotationXMatrix(t.x) * plat::RotationYMatrix(t.y) *
                                 plat::RotationZMatrix(t.z) * Translate(offset);
                track.keys.push_back({static_cast<std::uint32_t>(std::lround(seconds * 4800.0f)), m});
            }
            set.tracks.push_back(std::move(track));
        }
        sets.push_back(std::move(set));
    }
    return sets;
}

} // namespace

std::string HumanFile(bool shadow)
{
    XMesh mesh;
    mesh.name = "VondriBody";
    XMaterial suit;
    suit.texture = shadow ? "" : "Vondri_suit1.jpg";
    mesh.materials = {suit};
    for (int b = 0; b < kBoneCount; ++b)
    {
        const std::uint32_t first = static_cast<std::uint32_t>(mesh.positions.size());
        const Vec3 at = BindPosition(b);
        BodyPart(b, Shape{&mesh, 0, Translate(at)}, shadow);
        XBone bone;
        bone.name = kBones[b].name;
        for (std::uint32_t v = first; v < mesh.positions.size(); ++v)
        {
            bone.vertices.push_back(v);
            bone.weights.push_back(1.0f);
        }
        bone.offset = Translate(at * -1.0f);
        mesh.bones.push_back(std::move(bone));
    }
    if (shadow)
    {
        mesh.uvs.clear();
        mesh.shadowMarker = true;
    }
    // The shadow follows the body's skeleton and needs no animations of its own.
    return WriteXFile(Skeleton(std::move(mesh)), shadow ? std::vector<XAnimationSet>{} : AnimationSets());
}

std::string FaceFile(bool male)
{
    // Six expressions in the morph order: (miserable, content, talking) x (eyes shut, open).
    // Every one is the same head, lids and mouth, so all share one topology; they sit in the
    // head bone's space.
    const Vec3 centre{0, 0.12f, 0};
    const Vec3 radii = male ? Vec3{0.17f, 0.16f, 0.16f} : Vec3{0.16f, 0.16f, 0.155f};
    auto surface = [&](float u, float v, float lift)
    {
        const float lon = (u - 0.5f) * 6.2831853f, lat = (0.5f - v) * 3.14159265f;
        const Vec3 d{std::cos(lat) * std::sin(lon), std::sin(lat), -std::cos(lat) * std::cos(lon)};
        return centre + Vec3{d.x * radii.x, d.y * radii.y, d.z * radii.z} * (1.0f + lift);
    };
    std::vector<XFrame> frames;
    for (int target = 0; target < 6; ++target)
    {
        const bool open = target % 2 == 1;
        const int mood = target / 2; // 0 miserable, 1 content, 2 talking
        XMesh mesh;
        mesh.name = "Face" + std::to_string(target);
        XMaterial skin;
        skin.texture = "Vondri_face.tga";
        mesh.materials = {skin};
        Shape head{&mesh, 0, {}};
        head.Ellipsoid(centre, radii, 20, 12);
        // Lids: over the eyes when shut, sunk inside the head when open.
        for (float u : {0.445f, 0.555f})
        {
            const std::size_t first = mesh.positions.size();
            Shape lid{&mesh, 0, {}};
            lid.Ellipsoid(surface(u, 0.48f, open ? -0.25f : 0.0f), {0.03f, 0.022f, 0.015f}, 8, 4);
            for (std::size_t v = first; v < mesh.uvs.size(); ++v)
                mesh.uvs[v] = {0.5f, 0.36f}; // the forehead's skin
        }
        // The mouth: corners down when miserable, up when content, wide open when talking.
        const std::size_t first = mesh.positions.size();
        Shape mouth{&mesh, 0, {}};
        const Vec3 lips = surface(0.5f, 0.64f, -0.02f);
        mouth.Ellipsoid(lips, {0.05f, mood == 2 ? 0.03f : 0.012f, 0.02f}, 10, 4);
        const float curve = mood == 0 ? -6.0f : mood == 1 ? 6.0f : 0.0f;
        for (std::size_t v = first; v < mesh.positions.size(); ++v)
        {
            const float x = mesh.positions[v].x / kUnit;
            mesh.positions[v].y += curve * x * x * kUnit;
            mesh.uvs[v] = {0.5f, 0.64f};
        }
        XFrame frame;
        frame.name = mesh.name;
        frame.meshes.push_back(std::move(mesh));
        frames.push_back(std::move(frame));
    }
    return WriteXFile(frames, {});
}

} // namespace contentgen
