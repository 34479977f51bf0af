// Meshes, their layouts and queries, and skin conversion checked against a reference skinner.
#include "MeshTestSupport.h"

#include "Platform/Graphics/NullDevice.h"
#include "Platform/Mesh/Mesh.h"
#include "Platform/Mesh/SkinInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{

using plat::DeclType;
using plat::DeclUsage;
using plat::Vec3;

// Copies sizeof(T) bytes from the vertex's start plus a byte offset. Going through memcpy means
// the element needn't be aligned for T, but T must be trivially copyable and match the stored
// type.
template <typename T> T Read(const plat::Mesh& mesh, std::uint32_t vertex, int offset)
{
    T value;
    std::memcpy(&value, mesh.Vertices() + vertex * mesh.GetNumBytesPerVertex() + offset, sizeof value);
    return value;
}

// Counterpart of Read. The size of T decides how many bytes are overwritten, so a type wider than
// the element would run into the next one.
template <typename T> void Write(plat::Mesh& mesh, std::uint32_t vertex, int offset, const T& value)
{
    std::memcpy(mesh.Vertices() + vertex * mesh.GetNumBytesPerVertex() + offset, &value, sizeof value);
}

// Two triangles forming the square (0,0)-(1,1) at z = 0, and one more at z = 2 over it.
plat::MeshRef Stack(std::uint32_t fvf)
{
    plat::MeshRef mesh = plat::Mesh::CreateFVF(3, 7, plat::kMeshManaged, fvf, nullptr);
    const Vec3 p[7] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 2}, {1, 0, 2}, {0, 1, 2}};
    for (std::uint32_t v = 0; v < 7; ++v)
        Write(*mesh, v, 0, p[v]);
    const std::uint32_t idx[9] = {0, 1, 2, 0, 2, 3, 4, 5, 6};
    for (std::uint32_t i = 0; i < 9; ++i)
        mesh->SetIndex(i, idx[i]);
    // Faces start with attribute 0 here. Tests that change an attribute afterwards sort again, so
    // that the attribute table matches.
    mesh->SortByAttribute();
    return mesh;
}

TEST(Mesh, CloneConvertsSharedElementsAndZeroesNewOnes)
{
    plat::MeshRef mesh = Stack(plat::kFvfXyz | plat::kFvfDiffuse | plat::kFvfTex1);
    // Offset 12 follows the three position floats, and the texture coordinate follows the four
    // colour bytes at 16. The colour is packed as alpha, red, green, blue: 0x80, 0xFF, 0x40, 0x00.
    // As floats in red, green, blue, alpha order that is 1, 64/255, 0, 128/255.
    Write<std::uint32_t>(*mesh, 1, 12, 0x80FF4000u);
    Write(*mesh, 1, 16, plat::Vec2{0.25f, 0.75f});
    mesh->Attributes()[2] = 4;
    mesh->SortByAttribute();

    // Widening the colour from 4 to 16 bytes moves the texture coordinate from 16 to 28. Tangent
    // and BlendIndices do not exist in the source and so must come out as zero. The last element
    // ends at 48 + 4 = 52, the expected vertex size.
    const plat::VertexElement layout[] = {{0, 0, DeclType::Float3, 0, DeclUsage::Position, 0},
                                          {0, 12, DeclType::Float4, 0, DeclUsage::Color, 0},
                                          {0, 28, DeclType::Float2, 0, DeclUsage::TexCoord, 0},
                                          {0, 36, DeclType::Float3, 0, DeclUsage::Tangent, 0},
                                          {0, 48, DeclType::UByte4, 0, DeclUsage::BlendIndices, 0},
                                          plat::kDeclEnd};
    plat::MeshRef clone = mesh->Clone(mesh->GetOptions(), layout, nullptr);
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->GetNumBytesPerVertex(), 52u);
    EXPECT_EQ(clone->GetFVF(), 0u); // a float colour has no flexible format
    EXPECT_EQ(Read<Vec3>(*clone, 2, 0), (Vec3{1, 1, 0}));
    const plat::Vec4 colour = Read<plat::Vec4>(*clone, 1, 12);
    EXPECT_FLOAT_EQ(colour.x, 1.0f);
    EXPECT_FLOAT_EQ(colour.y, 64.0f / 255.0f);
    EXPECT_FLOAT_EQ(colour.z, 0.0f);
    EXPECT_FLOAT_EQ(colour.w, 128.0f / 255.0f);
    EXPECT_EQ(Read<plat::Vec2>(*clone, 1, 28), (plat::Vec2{0.25f, 0.75f}));
    EXPECT_EQ(Read<Vec3>(*clone, 1, 36), (Vec3{0, 0, 0}));
    EXPECT_EQ(clone->GetAttributeTable(), mesh->GetAttributeTable());
    ASSERT_EQ(clone->GetAttributeTable().size(), 2u);
    // Attribute 4 starts at face 2 with one face, and that face uses three vertices from vertex 4
    // on.
    EXPECT_EQ(clone->GetAttributeTable()[1], (plat::AttributeRange{4, 2, 1, 4, 3}));

    // And back through a flexible format: the colour survives the round trip.
    plat::MeshRef back = clone->CloneFVF(0, plat::kFvfXyz | plat::kFvfDiffuse, nullptr);
    ASSERT_TRUE(back);
    EXPECT_EQ(Read<std::uint32_t>(*back, 1, 12), 0x80FF4000u);

    // Retyping keeps the bytes; a layout larger than the vertex is refused.
    std::vector<plat::VertexElement> retyped(layout, layout + 6);
    // The copy took six entries, the five elements and kDeclEnd, so the list is still terminated.
    // UByte4 and Color both take four bytes, so the stride stays the same.
    retyped[4].type = DeclType::Color;
    EXPECT_EQ(clone->UpdateSemantics(retyped.data()), plat::kOk);
    EXPECT_EQ(clone->GetDeclaration()[4].type, DeclType::Color);
    // Four bytes at offset 52 would end at 56, past the 52-byte vertex.
    retyped[4].offset = 52;
    EXPECT_EQ(clone->UpdateSemantics(retyped.data()), plat::kInvalidCall);
}

TEST(Mesh, MoreVerticesThanSixteenBitsHoldGetThirtyTwoBitIndices)
{
    // 16-bit indices asked for, but the last vertex of the larger mesh must not wrap to 0.
    for (const std::uint32_t vertices : {plat::kMax16BitVertices, plat::kMax16BitVertices + 1})
    {
        SCOPED_TRACE(vertices);
        plat::MeshRef mesh = plat::Mesh::CreateFVF(1, vertices, plat::kMeshManaged, plat::kFvfXyz, nullptr);
        ASSERT_TRUE(mesh);
        EXPECT_EQ(mesh->Is32Bit(), vertices > plat::kMax16BitVertices);
        // Slot 2 is the last corner of the single face; it gets the highest vertex number the mesh
        // has, the value most likely to be cut off by a narrow index.
        mesh->SetIndex(2, vertices - 1);
        EXPECT_EQ(mesh->GetIndex(2), vertices - 1);
        // The options again don't ask for 32-bit indices, so the clone has to widen them from its
        // vertex count.
        plat::MeshRef clone = mesh->CloneFVF(plat::kMeshManaged, plat::kFvfXyz | plat::kFvfNormal, nullptr);
        ASSERT_TRUE(clone);
        EXPECT_EQ(clone->Is32Bit(), mesh->Is32Bit());
        EXPECT_EQ(clone->GetIndex(2), vertices - 1);
    }
}

TEST(Mesh, ComputeNormalsAndIntersect)
{
    plat::MeshRef mesh = Stack(plat::kFvfXyz | plat::kFvfNormal);
    ASSERT_EQ(plat::ComputeNormals(mesh.get()), plat::kOk);
    // Each face is wound so that its normal is +z. Vertices 0 and 2 belong to two faces, but these
    // are coplanar, so their combined normal is still exactly (0, 0, 1).
    for (std::uint32_t v = 0; v < 7; ++v)
        EXPECT_EQ(Read<Vec3>(*mesh, v, 12), (Vec3{0, 0, 1})) << v;
    // Without a normal element there is nowhere to store the result. The temporary mesh lives
    // until the end of the full expression, so the raw pointer is valid during the call.
    EXPECT_EQ(plat::ComputeNormals(Stack(plat::kFvfXyz).get()), plat::kInvalidCall);

    struct Case
    {
        Vec3 origin;
        Vec3 direction;
        bool hit;
        // Measured in multiples of direction, not in units of length: from z = -5 with direction
        // (0, 0, 2), the square at z = 0 is reached at 5 / 2 = 2.5.
        float distance;
        std::uint32_t face;
        // Counts the faces in front of the origin along the ray, not just the nearest. From z = 5
        // downwards the ray meets z = 2 at distance 3 and z = 0 at 5, so two hits are counted and
        // the first is reported.
        std::uint32_t hits;
    };
    const Case cases[] = {
        {{0.3f, 0.2f, 5}, {0, 0, -1}, true, 3.0f, 2, 2}, // the upper triangle first
        {{0.3f, 0.2f, -5}, {0, 0, 2}, true, 2.5f, 0, 2}, // from below, in direction units
        {{0.9f, 0.8f, 1}, {0, 0, -1}, true, 1.0f, 0, 1}, // only the square is there
        {{0.2f, 0.8f, 1}, {0, 0, -1}, true, 1.0f, 1, 1},
        {{0.3f, 0.2f, 1}, {0, 0, 1}, true, 1.0f, 2, 1}, // behind the origin does not count
        {{2, 2, 5}, {0, 0, -1}, false, 0, 0, 0},
        {{0.2f, 0.2f, 1}, {1, 0, 0}, false, 0, 0, 0}, // parallel to every face
    };
    for (const Case& c : cases)
    {
        plat::IntersectInfo info;
        ASSERT_EQ(plat::Intersect(*mesh, c.origin, c.direction, &info), plat::kOk);
        EXPECT_EQ(info.hit, c.hit);
        EXPECT_EQ(info.hitCount, c.hits);
        // The zeros given for a miss are fillers; distance and face are compared only for hits.
        if (c.hit)
        {
            EXPECT_FLOAT_EQ(info.distance, c.distance);
            EXPECT_EQ(info.faceIndex, c.face);
        }
    }
}

TEST(Mesh, DrawSubsetUploadsOnceAndDrawsTheSubsetsFaces)
{
    plat::NullGraphicsSystem system;
    plat::PresentParameters params;
    plat::GraphicsDevice* device = nullptr;
    ASSERT_EQ(system.CreateDevice(plat::DeviceType::Hal, plat::WindowHandle::None,
                                  plat::kCreateHardwareVertexProcessing, &params, &device),
              plat::kOk);
    {
        plat::MeshRef mesh = Stack(plat::kFvfXyz)->CloneFVF(plat::kMeshManaged, plat::kFvfXyz, device);
        // Face 2 becomes subset 1 and faces 0 and 1 stay in subset 0. The draws below give 1 + 2 =
        // 3 triangles in two calls; subset 9 has no faces, so it draws nothing and still returns
        // kOk. One vertex buffer serves both draws.
        mesh->Attributes()[2] = 1;
        mesh->SortByAttribute();
        device->BeginScene();
        EXPECT_EQ(mesh->DrawSubset(1), plat::kOk);
        EXPECT_EQ(mesh->DrawSubset(0), plat::kOk);
        EXPECT_EQ(mesh->DrawSubset(9), plat::kOk);
        device->EndScene();
        auto record = system.GetLastDeviceRecord();
        EXPECT_EQ(record->CountCalls("CreateVertexBuffer"), 1u);
        EXPECT_EQ(record->CountCalls("DrawIndexedPrimitive"), 2u);
        EXPECT_EQ(record->primitivesDrawn, 3u);
        EXPECT_TRUE(record->violations.empty()) << record->DescribeViolations();
    }
    // The mesh went out of scope with the block above, before the device is let go; a count of 0
    // shows that no reference to the device is left.
    EXPECT_EQ(device->Release(), 0u);
}

// --- Skinning ---

// A strip of quads along x, one bone per quad; each vertex between two quads is shared by
// both bones, and every third vertex also by a third one.
struct Rig
{
    plat::MeshRef mesh;
    plat::SkinInfoRef skin;
    // Indexed by bone number. A vertex goes through the bone's offset first and this matrix
    // second, as offset * boneWorld[b].
    std::vector<plat::Matrix> boneWorld;
};

Rig MakeRig(std::uint32_t bones)
{
    Rig rig;
    // Quads in a row share their edges, so n quads need n + 1 columns. Column c holds vertices 2c
    // (y = 0) and 2c + 1 (y = 1); three bones give 4 columns, 8 vertices and 6 faces.
    const std::uint32_t columns = bones + 1;
    rig.mesh = plat::Mesh::CreateFVF(bones * 2, columns * 2, plat::kMeshManaged,
                                     plat::kFvfXyz | plat::kFvfNormal | plat::kFvfTex1, nullptr);
    for (std::uint32_t c = 0; c < columns; ++c)
    {
        for (std::uint32_t r = 0; r < 2; ++r)
        {
            Write(*rig.mesh, c * 2 + r, 0, Vec3{float(c), float(r), 0});
            Write(*rig.mesh, c * 2 + r, 12, Vec3{0, 0, 1});
            Write(*rig.mesh, c * 2 + r, 24, plat::Vec2{float(c) / columns, float(r)});
        }
    }
    for (std::uint32_t q = 0; q < bones; ++q)
    {
        const std::uint32_t a = q * 2;
        const std::uint32_t idx[6] = {a, a + 2, a + 3, a, a + 3, a + 1};
        for (int i = 0; i < 6; ++i)
            rig.mesh->SetIndex(q * 6 + i, idx[i]);
        // The first quarter of the quads, rounded down, gets material 0 and the rest material 1.
        // With 40 bones that is 10 and 30 quads; with 3 bones 3 / 4 is 0, so there is one
        // material. Faces are thus already in ascending material order before the sort.
        rig.mesh->Attributes()[q * 2] = rig.mesh->Attributes()[q * 2 + 1] = q < bones / 4 ? 0 : 1;
    }
    rig.mesh->SortByAttribute();
    std::vector<plat::SkinInfo::Bone> list(bones);
    for (std::uint32_t b = 0; b < bones; ++b)
    {
        list[b].name = "Bone" + std::to_string(b);
        // Moves the bone's pivot at x = b to the origin, so that boneWorld turns the vertex about
        // that pivot before moving it back out.
        list[b].offset = plat::TranslationMatrix(-float(b), 0, 0);
        for (std::uint32_t v = 0; v < columns * 2; ++v)
        {
            const std::uint32_t c = v / 2;
            float w = 0;
            // Quad b lies between columns b and b + 1, so its bone pulls on both with 0.5.
            if (c == b || c == b + 1)
                w = 0.5f;
            // In every third column the bones one step further out join in, where they exist.
            // Column 3 gets bones 2 and 3 at 0.5 and bones 1 and 4 at 0.25, a total of 1.5; column
            // 0 gets only 0.5 + 0.25. The totals differ from 1 on purpose of the check: skinning
            // has to normalise them.
            if (c % 3 == 0 && (b + 2 == c || b == c + 1))
                w = 0.25f;
            if (w > 0)
            {
                list[b].vertices.push_back(v);
                list[b].weights.push_back(w);
            }
        }
        rig.boneWorld.push_back(plat::RotationZMatrix(0.05f * b) *
                                plat::TranslationMatrix(float(b), 0.1f * b, 0));
    }
    rig.skin = std::make_shared<plat::SkinInfo>(columns * 2, std::move(list));
    return rig;
}

// The oracle: straight from the skin's weights, normalised per vertex.
Vec3 ReferenceSkin(const Rig& rig, std::uint32_t v)
{
    Vec3 sum;
    float total = 0;
    const Vec3 p = Read<Vec3>(*rig.mesh, v, 0);
    for (std::uint32_t b = 0; b < rig.skin->GetNumBones(); ++b)
    {
        const plat::SkinInfo::Bone& bone = rig.skin->GetBone(b);
        for (std::size_t i = 0; i < bone.vertices.size(); ++i)
        {
            if (bone.vertices[i] == v)
            {
                sum = sum + plat::TransformCoord(p, bone.offset * rig.boneWorld[b]) * bone.weights[i];
                total += bone.weights[i];
            }
        }
    }
    // Dividing by the total needs at least one weight on the vertex; MakeRig gives each column one
    // from a neighbouring quad.
    return sum * (1.0f / total);
}

TEST(SkinInfo, BlendedMeshMatchesTheReferenceSkinnerAcrossPalettes)
{
    // Three bones leave the 26-entry limit unused, 26 fill it exactly, and 40 force a split into
    // several palettes.
    for (std::uint32_t bones : {3u, 26u, 40u})
    {
        Rig rig = MakeRig(bones);
        plat::BlendedMesh blended;
        const std::uint32_t palette = std::min(bones, 26u);
        ASSERT_EQ(rig.skin->ConvertToIndexedBlendedMesh(*rig.mesh, plat::kMeshManaged, palette, &blended),
                  plat::kOk);
        const plat::Mesh& out = *blended.mesh;
        // Columns 3, 6, ... have four bones, the smallest rig only two.
        const std::uint32_t influences = bones > 3 ? 4u : 2u;
        EXPECT_EQ(rig.skin->GetMaxVertexInfluences(), influences);
        // With three bones, the faces between columns 1 and 2 touch bones 0, 1 and 2, yet 2 is
        // expected: the value follows the largest count at one vertex, not the union over a face.
        EXPECT_EQ(blended.maxFaceInfluences, influences);
        // Each extra blend value adds 2 to the position code. The last one holds the four packed
        // indices, so n influences leave room for n - 1 stored weights.
        EXPECT_EQ(out.GetFVF(), (plat::kFvfXyzB1 + 2 * (influences - 1)) | plat::kFvfLastBetaUByte4 |
                                    plat::kFvfNormal | plat::kFvfTex1);
        if (bones > 26)
        {
            EXPECT_GT(blended.combinations.size(), 2u); // two materials, and more bones than a palette
        }
        ASSERT_EQ(out.GetAttributeTable().size(), blended.combinations.size());

        const int weightsAt = out.FindElement(DeclUsage::BlendWeight);
        const int indicesAt = out.FindElement(DeclUsage::BlendIndices);
        // One flag per corner of the source mesh; a face that no combination lists would leave its
        // flags false and fail the count at the end.
        std::vector<bool> covered(rig.mesh->GetNumFaces() * 3);
        for (std::uint32_t g = 0; g < blended.combinations.size(); ++g)
        {
            const plat::BoneCombination& c = blended.combinations[g];
            // In the output a face's attribute is its group number; the source material is kept in
            // the combination's attribId.
            EXPECT_EQ(out.GetAttributeTable()[g].attribId, g);
            EXPECT_EQ(c.boneIds.size(), palette);
            // Faces of one group share one material of the source.
            EXPECT_EQ(c.attribId, rig.mesh->Attributes()[c.faceStart]);
            // Entries for kNoBone keep the default matrix. The others join offset and world matrix
            // in the order the reference skinner uses.
            std::vector<plat::Matrix> paletteMatrices(palette);
            for (std::uint32_t i = 0; i < palette; ++i)
            {
                if (c.boneIds[i] != plat::kNoBone)
                    paletteMatrices[i] =
                        *rig.skin->GetBoneOffsetMatrix(c.boneIds[i]) * rig.boneWorld[c.boneIds[i]];
            }
            for (std::uint32_t f = c.faceStart; f < c.faceStart + c.faceCount; ++f)
            {
                for (int k = 0; k < 3; ++k)
                {
                    const std::uint32_t v = out.GetIndex(f * 3 + k);
                    ASSERT_GE(v, c.vertexStart);
                    ASSERT_LT(v, c.vertexStart + c.vertexCount);
                    // What a vertex shader does: weights but the last, the last makes up the sum.
                    float w[4] = {1, 0, 0, 0};
                    std::memcpy(w, out.Vertices() + v * out.GetNumBytesPerVertex() + weightsAt,
                                4 * (influences - 1));
                    // The last weight isn't stored but is what remains to 1: if 1/3, 1/3 and 1/6
                    // are stored, it comes out as 1/6.
                    w[influences - 1] = 1.0f;
                    for (std::uint32_t i = 0; i + 1 < influences; ++i)
                        w[influences - 1] -= w[i];
                    std::uint8_t slot[4];
                    std::memcpy(slot, out.Vertices() + v * out.GetNumBytesPerVertex() + indicesAt, 4);
                    const Vec3 p = Read<Vec3>(out, v, 0);
                    Vec3 skinned;
                    for (std::uint32_t i = 0; i < influences; ++i)
                    {
                        // The slot must be in range even where its weight is 0, since it indexes
                        // this group's palette and not the full bone list.
                        ASSERT_LT(slot[i], palette);
                        if (w[i] != 0.0f)
                            skinned = skinned + plat::TransformCoord(p, paletteMatrices[slot[i]]) * w[i];
                    }
                    // The source vertex of this corner is the same corner of the source face.
                    const Vec3 expected = ReferenceSkin(rig, rig.mesh->GetIndex(f * 3 + k));
                    EXPECT_NEAR(skinned.x, expected.x, 1e-4f);
                    EXPECT_NEAR(skinned.y, expected.y, 1e-4f);
                    EXPECT_NEAR(skinned.z, expected.z, 1e-4f);
                    covered[f * 3 + k] = true;
                }
            }
        }
        EXPECT_EQ(std::count(covered.begin(), covered.end(), true), std::ptrdiff_t(covered.size()));
    }
}

TEST(SkinInfo, RefusesAMeshOfAnotherSizeOrAPaletteTooSmall)
{
    Rig rig = MakeRig(4);
    plat::BlendedMesh blended;
    // Stack has 7 vertices, while a rig of 4 bones has 5 columns and so a skin for 10.
    EXPECT_EQ(rig.skin->ConvertToIndexedBlendedMesh(*Stack(plat::kFvfXyz), 0, 26, &blended),
              plat::kInvalidCall);
    // Column 3 of this rig is held by bones 1, 2 and 3, so a palette of two can't serve even that
    // one vertex.
    EXPECT_EQ(rig.skin->ConvertToIndexedBlendedMesh(*rig.mesh, 0, 2, &blended), plat::kInvalidCall);
    EXPECT_EQ(rig.skin->GetBoneName(4), nullptr);
    EXPECT_STREQ(rig.skin->GetBoneName(3), "Bone3");
}

} // namespace
