// The text X reader: what it builds from the templates the game's models use, what it hands the
// user-data callbacks, and that a file it refuses leaves nothing allocated.
#include "MeshTestSupport.h"
#include "Support/TempDir.h"

#include "Platform/Math/Quaternion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace meshtest;

// Steps to vertex v by the mesh's own stride and copies the three floats at its start, which
// relies on the position being the first element of the layout. memcpy avoids reading floats
// through a byte pointer. v is not checked against the vertex count.
plat::Vec3 PositionOf(const plat::Mesh& mesh, std::uint32_t v)
{
    plat::Vec3 p;
    std::memcpy(&p, mesh.Vertices() + v * mesh.GetNumBytesPerVertex(), 12);
    return p;
}

TEST(XReader, BuildsFramesMeshesAndMaterials)
{
    // Root holds a child with a quad and an empty second child, and a second quad lies outside it,
    // so that child links, sibling links and the frame made for a loose mesh appear in one tree.
    const std::string text = std::string(kHeader) +
                             "Frame Root {\n"
                             " FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 5,6,7,1;; }\n"
                             " Frame Child { " +
                             QuadMesh() +
                             " }\n"
                             " Frame Second { }\n"
                             "}\n" +
                             QuadMesh("Loose");
    CountingAllocator allocator;
    Loaded loaded = Load(text, allocator);
    ASSERT_EQ(loaded.result, plat::kOk) << loaded.error;
    // The text has no animation set, and so no controller is made.
    EXPECT_EQ(loaded.controller, nullptr);

    plat::Frame* root = loaded.root;
    EXPECT_EQ(root->name, "Root");
    // The sixteen numbers fill the matrix row by row, which puts the translation 5, 6, 7 in the
    // first three places of row 3.
    EXPECT_EQ(root->transformation.m[3][0], 5.0f);
    EXPECT_EQ(root->transformation.m[3][2], 7.0f);
    ASSERT_NE(root->firstChild, nullptr);
    EXPECT_EQ(root->firstChild->name, "Child");
    ASSERT_NE(root->firstChild->sibling, nullptr);
    EXPECT_EQ(root->firstChild->sibling->name, "Second");
    // A mesh outside every frame gets an unnamed frame of its own beside the top frame.
    ASSERT_NE(root->sibling, nullptr);
    EXPECT_EQ(root->sibling->name, "");
    ASSERT_NE(root->sibling->meshContainer, nullptr);
    EXPECT_EQ(root->sibling->meshContainer->name, "Loose");
    EXPECT_EQ(plat::FrameFind(root, "Second"), root->firstChild->sibling);
    EXPECT_EQ(plat::FrameFind(root, "Nowhere"), nullptr);

    const plat::MeshContainer* quad = root->firstChild->meshContainer;
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->name, "Quad");
    const plat::Mesh& mesh = *quad->mesh;
    EXPECT_EQ(mesh.GetFVF(), plat::kFvfXyz | plat::kFvfNormal | plat::kFvfTex1);
    EXPECT_EQ(mesh.GetNumVertices(), 4u);
    EXPECT_EQ(mesh.GetNumFaces(), 2u); // the four-cornered face as a fan of two
    // The corners 0,1,2,3 become the triangles 0,1,2 and 0,2,3. Indices 3 to 5 are the second of
    // them, which starts again at corner 0.
    EXPECT_EQ(mesh.GetIndex(3), 0u);
    EXPECT_EQ(mesh.GetIndex(4), 2u);
    EXPECT_EQ(mesh.GetIndex(5), 3u);
    EXPECT_EQ(PositionOf(mesh, 2), (plat::Vec3{1, 1, 0}));
    float uv[2];
    // Position and normal take 12 bytes each, so the coordinates of a vertex start at byte 24 and
    // are 8 bytes long. Vertex 2 has the third pair in the file, 1 and 0.
    std::memcpy(uv, mesh.Vertices() + 2 * mesh.GetNumBytesPerVertex() + 24, 8);
    EXPECT_EQ(uv[0], 1.0f);
    EXPECT_EQ(uv[1], 0.0f);
    ASSERT_EQ(mesh.GetAttributeTable().size(), 1u);
    // One material gives one range, which spans both triangles and the four vertices.
    EXPECT_EQ(mesh.GetAttributeTable()[0], (plat::AttributeRange{0, 0, 2, 0, 4}));
    // The two halves of the quad share their diagonal.
    EXPECT_EQ(quad->adjacency,
              (std::vector<std::uint32_t>{plat::kNoBone, plat::kNoBone, 1, 0, plat::kNoBone, plat::kNoBone}));
    // kNoBone stands for no neighbour in the list above. Face 0 has the edges 0-1, 1-2 and 2-0,
    // and only the last meets face 1. Face 1 has 0-2, 2-3 and 3-0, and only the first meets face
    // 0.
    ASSERT_EQ(quad->materials.size(), 1u);
    EXPECT_EQ(quad->materials[0].material.diffuse, (plat::ColorValue{1, 0, 0, 1}));
    EXPECT_EQ(quad->materials[0].material.power, 8.0f);
    // The file gives three numbers for the specular colour, and the fourth, alpha, is filled in as
    // 1.
    EXPECT_EQ(quad->materials[0].material.specular, (plat::ColorValue{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ(quad->materials[0].textureFilename, "red.dds");

    // Root is the first of two top frames. The counts reach zero only if its sibling with the
    // loose mesh is released as well.
    plat::FrameDestroy(loaded.root, &allocator);
    EXPECT_EQ(allocator.liveFrames, 0);
    EXPECT_EQ(allocator.liveContainers, 0);
}

// Across an edge lies the first face that has it, or for that face the next: a fan around one
// corner joins each face to its neighbours, and an edge of three faces joins the later two to
// the first and the first to the second.
TEST(XReader, FacesMeetAcrossSharedEdgesInFaceOrder)
{
    const std::string text = std::string(kHeader) +
                             "Mesh Fan { 5; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;, 0;0;1;;\n"
                             " 5; 3;0,1,2;, 3;0,2,3;, 3;0,3,1;, 3;1,0,4;, 3;0,1,4;; }\n";
    CountingAllocator allocator;
    Loaded loaded = Load(text, allocator);
    ASSERT_EQ(loaded.result, plat::kOk) << loaded.error;
    const plat::MeshContainer* fan = loaded.root->meshContainer;
    ASSERT_NE(fan, nullptr);
    // Traced for edge 0-1: face 0 is the first to hold it and so takes the next holder, face 2,
    // while faces 2, 3 and 4 take face 0. That accounts for entries 0, 8, 9 and 12 being 2, 0, 0
    // and 0. Face 3 runs along the edge as 1-0, so the direction of an edge plays no part in the
    // match.
    const std::uint32_t none = plat::kNoBone;
    // Edges in corner order: (a,b), (b,c), (c,a). Edge 0-1 is held by faces 0, 2, 3 and 4.
    EXPECT_EQ(fan->adjacency,
              (std::vector<std::uint32_t>{2, none, 1, 0, none, 2, 1, none, 0, 0, 4, 4, 0, 3, 3}));
    plat::FrameDestroy(loaded.root, &allocator);
}

TEST(XReader, SplitsVerticesByNormalAndKeepsColoursAndMaterialsPerFace)
{
    // Two triangles sharing an edge but with a normal each: the shared corners are split.
    // Material references, colours and a face list shorter than the faces.
    const std::string text =
        std::string(kHeader) +
        "Material Blue { 0;0;1;1;; 1; 0;0;0;; 0;0;0;; }\n"
        "Mesh {\n"
        " 4; 0;0;0;, 1;0;0;, 0;1;0;, 1;1;1;;\n"
        " 2; 3;0,1,2;, 3;2,1,3;;\n"
        " MeshNormals { 2; 0;0;1;, 1;0;0;; 2; 3;0,0,0;, 3;1,1,1;; }\n"
        " MeshVertexColors { 2; 0;1;0;0;1;, 3;0;1;0;0.5;; }\n"
        " MeshMaterialList { 2; 1; 1;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } { Blue } }\n"
        "}\n";
    CountingAllocator allocator;
    Loaded loaded = Load(text, allocator);
    ASSERT_EQ(loaded.result, plat::kOk) << loaded.error;
    const plat::MeshContainer* c = loaded.root->meshContainer;
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->name, "");
    // Corners 1 and 2 are used with both normals and count twice, while corners 0 and 3 are used
    // with one: 4 + 2 = 6.
    EXPECT_EQ(c->mesh->GetNumVertices(), 6u);
    EXPECT_EQ(c->mesh->GetFVF(), plat::kFvfXyz | plat::kFvfNormal | plat::kFvfDiffuse);
    // Both faces take the last listed material.
    EXPECT_EQ(c->mesh->Attributes()[0], 1u);
    // The list holds a single index, 1, for two faces, so the second face takes over the entry of
    // the first.
    EXPECT_EQ(c->mesh->Attributes()[1], 1u);
    ASSERT_EQ(c->materials.size(), 2u);
    // Entry 0 is written out inside the list and entry 1 is a reference to Blue, defined ahead of
    // the mesh. Both kinds count in the order they are listed.
    EXPECT_EQ(c->materials[1].material.diffuse, (plat::ColorValue{0, 0, 1, 1}));
    std::uint32_t colour;
    // This layout has no coordinates before the colour, which follows position and normal at byte
    // 24.
    std::memcpy(&colour, c->mesh->Vertices() + 24, 4);
    // Colours are packed with alpha in the highest byte, then red, green and blue. Opaque red is
    // therefore FF FF 00 00.
    EXPECT_EQ(colour, 0xFFFF0000u);
    std::memcpy(&colour, c->mesh->Vertices() + 5 * c->mesh->GetNumBytesPerVertex() + 24, 4);
    // The file's alpha of 0.5 becomes 0.5 * 255 = 127.5, rounded up to 128, which is 0x80.
    EXPECT_EQ(colour, 0x8000FF00u);
    // The corners of the first face supply vertices 0 to 2 and those of the second face vertices 3
    // to 5, so the file's corner 3 ends up as number 5. The colour above was given for corner 3
    // and has to move with it.
    EXPECT_EQ(PositionOf(*c->mesh, 5), (plat::Vec3{1, 1, 1}));
    plat::FrameDestroy(loaded.root, &allocator);
}

TEST(XReader, MarkerTemplateIsKnownByItsDeclaredIdentifier)
{
    // The same template name declared with another identifier is not the marker; another name
    // with the marker's identifier is.
    auto file = [](const char* name, const char* guid)
    {
        // The name appears in the declaration and again on the data inside mesh M, so the data
        // gets its identifier through the declaration. Note is declared as well, because data of
        // an undeclared template is refused.
        return std::string(kHeader) + "template " + name + " { <" + guid + "> DWORD unused; }\n" +
               "template Note { <11111111-2222-3333-4444-555555555555> [...] }\n" + "Note { 7; }\n" +
               "Frame F { Note n { 1; }\n Mesh M { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\n" + "  " + name +
               " { 0; } } }\n";
    };
    plat::Guid marker;
    ASSERT_TRUE(plat::ParseGuid("84549005-4980-1920-6786-823452789012", &marker));
    // The first three groups are stored with their lowest byte first, so 84549005 becomes 05 90 54
    // 84 and 4980 becomes 80 49. The remaining eight bytes keep the order in which they are
    // written.
    EXPECT_EQ(marker.bytes, (std::array<std::uint8_t, 16>{0x05, 0x90, 0x54, 0x84, 0x80, 0x49, 0x20, 0x19,
                                                          0x67, 0x86, 0x82, 0x34, 0x52, 0x78, 0x90, 0x12}));
    struct Case
    {
        const char* name;
        const char* guid;
        bool isMarker;
    };
    // The third identifier differs from the first in its last digit only, so a comparison that
    // stops short of the final byte would fail here.
    for (const Case& c : {Case{"ShadowMesh", "84549005-4980-1920-6786-823452789012", true},
                          Case{"AnyName", "84549005-4980-1920-6786-823452789012", true},
                          Case{"ShadowMesh", "84549005-4980-1920-6786-823452789013", false}})
    {
        CountingAllocator allocator;
        RecordingUserData user;
        Loaded loaded = Load(file(c.name, c.guid), allocator, &user);
        ASSERT_EQ(loaded.result, plat::kOk) << loaded.error;
        // The Note at the top, the data inside the mesh and the Note inside the frame. The
        // template declarations themselves are not reported.
        ASSERT_EQ(user.seen.size(), 3u);
        EXPECT_EQ(user.seen[0].where, "top");
        EXPECT_EQ(user.seen[1].where, "mesh");
        EXPECT_EQ(user.seen[1].data.templateName, c.name);
        EXPECT_EQ(user.seen[1].data.type == marker, c.isMarker) << c.name << " " << c.guid;
        // In the text, Note n stands before mesh M, yet it is reported after the data inside the
        // mesh. A callback for frame data may therefore come when the frame's mesh is already
        // done.
        EXPECT_EQ(user.seen[2].where, "frame");
        EXPECT_EQ(user.seen[2].data.name, "n");
        plat::FrameDestroy(loaded.root, &allocator);
    }
}

TEST(XReader, ReadsAnimationSetsOfEveryKeyType)
{
    // A key block gives its type, the number of keys and then, for each key, a time, a count of
    // values and the values. Type 0 is a rotation of four values, 1 a scale of three, 2 a
    // translation of three and 4 a matrix of sixteen.
    const std::string text =
        std::string(kHeader) +
        "AnimTicksPerSecond { 30; }\n"
        "Frame Bone { }\n"
        "AnimationSet Walk {\n"
        " Animation { { Bone }\n"
        "  AnimationKey { 0; 2; 0;4;1,0,0,0;;, 10;4;0.5,0.5,0.5,0.5;;; }\n"
        "  AnimationKey { 1; 1; 0;3;2,2,2;;; }\n"
        "  AnimationKey { 2; 1; 5;3;1,2,3;;; }\n"
        "  AnimationOptions { 1; 0; }\n"
        " }\n"
        "}\n"
        "AnimationSet Wave {\n"
        " Animation { AnimationKey { 4; 1; 0;16; 2,0,0,0, 0,2,0,0, 0,0,2,0, 4,5,6,1;;; } { Bone } }\n"
        "}\n";
    CountingAllocator allocator;
    Loaded loaded = Load(text, allocator);
    ASSERT_EQ(loaded.result, plat::kOk) << loaded.error;
    ASSERT_NE(loaded.controller, nullptr);
    ASSERT_EQ(loaded.controller->GetNumAnimationSets(), 2u);
    // Newest first: the file's last set is number 0.
    const plat::KeyframedAnimationSet* walk = loaded.controller->GetAnimationSet(1);
    const plat::KeyframedAnimationSet* wave = loaded.controller->GetAnimationSet(0);
    EXPECT_STREQ(walk->GetName(), "Walk");
    EXPECT_STREQ(wave->GetName(), "Wave");
    // Asking one past the last set gives null and not a failure.
    EXPECT_EQ(loaded.controller->GetAnimationSet(2), nullptr);
    // The rate stands outside the sets, at the top of the file, and is handed on to the set that
    // follows it.
    EXPECT_EQ(walk->GetSourceTicksPerSecond(), 30.0);
    ASSERT_EQ(walk->GetNumAnimations(), 1u);
    EXPECT_STREQ(walk->GetAnimationNameByIndex(0), "Bone");
    const plat::KeyframedAnimation* a = walk->GetAnimation(0);
    ASSERT_EQ(a->rotationKeys.size(), 2u);
    EXPECT_EQ(a->rotationKeys[1].time, 10.0f);
    // The file writes w first.
    EXPECT_EQ(a->rotationKeys[0].value, (plat::Quaternion{0, 0, 0, 1}));
    // Its four parts are equal, so this key cannot show the order of the parts. The key before it,
    // written 1,0,0,0 and read as w = 1, does.
    EXPECT_EQ(a->rotationKeys[1].value, (plat::Quaternion{0.5f, 0.5f, 0.5f, 0.5f}));
    ASSERT_EQ(a->scaleKeys.size(), 1u);
    EXPECT_EQ(a->scaleKeys[0].value, (plat::Vec3{2, 2, 2}));
    ASSERT_EQ(a->translationKeys.size(), 1u);
    EXPECT_EQ(a->translationKeys[0].time, 5.0f);
    EXPECT_EQ(a->translationKeys[0].value, (plat::Vec3{1, 2, 3}));
    // A matrix key becomes one key of each kind.
    const plat::KeyframedAnimation* m = wave->GetAnimation(0);
    // In Wave the reference to Bone follows the key, so the frame's name has to be taken wherever
    // it stands in the block.
    EXPECT_EQ(m->frameName, "Bone");
    ASSERT_EQ(m->scaleKeys.size(), 1u);
    // The rows of the upper three by three have length 2, which is the scale. With that divided
    // out the rotation is the identity, and the last row gives the translation 4, 5, 6.
    EXPECT_EQ(m->scaleKeys[0].value, (plat::Vec3{2, 2, 2}));
    EXPECT_EQ(m->translationKeys[0].value, (plat::Vec3{4, 5, 6}));
    EXPECT_EQ(m->rotationKeys[0].value, (plat::Quaternion{0, 0, 0, 1}));
    plat::FrameDestroy(loaded.root, &allocator);
}

TEST(XReader, MatrixKeysGiveBackTheirRotation)
{
    // Rotation matrices of both signs of trace: the key (conjugated back, as users do) rebuilds them.
    for (float angle : {0.3f, 2.0f, 3.1f, -2.5f})
    {
        // The trace of the upper three by three is 1 + 2 * cos(angle): about 2.91 for 0.3 and 0.17
        // for 2.0, but -1.00 for 3.1 and -0.60 for -2.5. When it is negative w is small, and a
        // rotation worked out by dividing by w loses precision. The three main axes make x, y and
        // z the largest part in turn, and the slanted one mixes them.
        for (plat::Vec3 axis :
             {plat::Vec3{1, 0, 0}, plat::Vec3{0, 1, 0}, plat::Vec3{0, 0, 1}, plat::Vec3{1, 2, 3}})
        {
            plat::Matrix r = plat::RotationAxisMatrix(axis, angle);
            // to_string writes six decimals, so an element is off by at most about 0.0000005, far
            // below the tolerance of the comparison.
            std::string values;
            for (int i = 0; i < 16; ++i)
                values += std::to_string(r.m[i / 4][i % 4]) + (i < 15 ? "," : "");
            const std::string text = std::string(kHeader) + "Frame B { }\nAnimationSet S { Animation { {B} " +
                                     "AnimationKey { 4; 1; 0;16;" + values + ";;; } } }\n";
            CountingAllocator allocator;
            Loaded loaded = Load(text, allocator);
            ASSERT_EQ(loaded.result, plat::kOk) << loaded.error;
            plat::Quaternion q =
                loaded.controller->GetAnimationSet(0)->GetAnimation(0)->rotationKeys[0].value;
            // Negating w alone gives the conjugate with its overall sign turned, and a quaternion
            // and its negative stand for the same rotation.
            q.w = -q.w;
            const plat::Matrix back = plat::RotationMatrix(q);
            for (int i = 0; i < 3; ++i)
            {
                for (int j = 0; j < 3; ++j)
                    EXPECT_NEAR(back.m[i][j], r.m[i][j], 1e-4f) << angle << " " << i << j;
            }
            plat::FrameDestroy(loaded.root, &allocator);
        }
    }
}

TEST(XReader, RefusesBrokenFilesAndLeavesNothingAllocated)
{
    // The body of a sound one-triangle mesh without its closing brace, so that a case can append
    // one faulty child block to it.
    const std::string tri = "3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;";
    struct Case
    {
        std::string text;
        // A piece of the expected error text. It is searched for inside the message, so that a
        // file refused for some other reason does not pass.
        const char* why;
    };
    // 80 levels against a limit of 64. The braces are balanced, which leaves the depth as the only
    // fault.
    std::string deep = std::string(kHeader);
    for (int i = 0; i < 80; ++i)
        deep += "Frame {";
    for (int i = 0; i < 80; ++i)
        deep += "}";
    // Each text has one fault. Two cases tell the checks on counts apart: 4000000000 still fits an
    // unsigned 32-bit number but exceeds the limit, while 100000 is within the limit but more than
    // the few bytes that follow could hold.
    const Case cases[] = {
        {"xof 0303bin 0032 binary", "binary X files are not read"},
        {"xof 0303tzip0032 zipped", "compressed X files are not read"},
        {"xof 0303bzip0032 zipped", "compressed X files are not read"},
        {"xof 0201txt 0032\n", "version 0201"},
        {"xyz", "not an X file"},
        {"", "not an X file"},
        {std::string(kHeader), "no frame and no mesh"},
        {std::string(kHeader) + "Frame A { Mystery { 1; } }", "template Mystery is not declared"},
        {std::string(kHeader) + "Frame A { Mesh { " + tri + " }", "ends inside"},
        {std::string(kHeader) + "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,5;; }", "names vertex 5 of 3"},
        {std::string(kHeader) + "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 2;0,1;; }", "a face has 2 corners"},
        {std::string(kHeader) + "Mesh { 4000000000; 0;0;0;; }", "above the limit"},
        {std::string(kHeader) + "Mesh { 100000; 0;0;0;; }", "more than the rest of the file"},
        {std::string(kHeader) + "Mesh { 3; 0;0;zero;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }",
         "a number was expected"},
        {std::string(kHeader) + "Mesh { 3; 0;0;1e99;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }", "out of range"},
        {std::string(kHeader) + "Mesh { " + tri +
             " MeshMaterialList { 1; 1; 3;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } } }",
         "material 3 of 1"},
        {std::string(kHeader) + "Mesh { " + tri + " MeshMaterialList { 2; 1; 0;; { Nowhere } } }",
         "material Nowhere is not defined"},
        {std::string(kHeader) + "Mesh { " + tri + " MeshNormals { 1; 0;0;1;; 1; 3;0,0,1;; } }",
         "names vertex 1 of 1"},
        {std::string(kHeader) + "Mesh { " + tri + " MeshTextureCoords { 2; 0;0;, 1;1;; } }", "another count"},
        {std::string(kHeader) + "Mesh { " + tri +
             " SkinWeights { \"B\"; 1; 9; 1.0; 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; } }",
         "names vertex 9 of 3"},
        {std::string(kHeader) +
             "Frame B {} AnimationSet { Animation { {B} AnimationKey { 0; 1; 0;3;1,0,0;;; } } }",
         "has 3 values"},
        {std::string(kHeader) + "Frame B {} AnimationSet { Animation { {B} AnimationKey { 7; 0; } } }",
         "unknown type 7"},
        {std::string(kHeader) + "template T { <not-a-guid> }", "no valid identifier"},
        {std::string(kHeader) + "Frame A { TextureFilename { \"open ", "not closed"},
        {std::string(kHeader) + "Frame A { \x01 }", "unexpected character"},
        {deep, "nested deeper than 64"},
    };
    for (const Case& c : cases)
    {
        CountingAllocator allocator;
        Loaded loaded = Load(c.text, allocator);
        EXPECT_TRUE(plat::Failed(loaded.result)) << c.text;
        // The root stays null after a failure, so there is nothing to pass to FrameDestroy.
        // Whatever the loader made before it gave up it must have returned itself, which the two
        // counts confirm.
        EXPECT_EQ(loaded.root, nullptr);
        EXPECT_NE(loaded.error.find(c.why), std::string::npos) << "'" << loaded.error << "' for " << c.text;
        EXPECT_EQ(allocator.liveFrames, 0);
        EXPECT_EQ(allocator.liveContainers, 0);
    }
}

TEST(XReader, AllocatorRefusalMidwayGivesBackWhatWasMade)
{
    const std::string text =
        std::string(kHeader) + "Frame A { " + QuadMesh() + " Frame B { Frame C { } } }\n" + "Frame D { }\n";
    // The text asks for the four frames A, B, C and D, so refusing number 0 to 3 makes each
    // request fail once. With 4 the load would succeed.
    for (int refuse = 0; refuse < 4; ++refuse)
    {
        CountingAllocator allocator;
        allocator.refuseFrameAfter = refuse;
        Loaded loaded = Load(text, allocator);
        EXPECT_TRUE(plat::Failed(loaded.result));
        EXPECT_EQ(loaded.root, nullptr);
        EXPECT_EQ(allocator.liveFrames, 0) << refuse;
        EXPECT_EQ(allocator.liveContainers, 0) << refuse;
    }
}

TEST(XReader, LimitsAreTheCallersToSet)
{
    plat::XFileLimits tight;
    // One below the four vertices of the quad. The text of the quad is well under 4096 bytes, so
    // the first load can fail on the count alone.
    tight.maxCount = 3;
    tight.maxFileBytes = 4096;
    CountingAllocator allocator;
    EXPECT_NE(
        Load(std::string(kHeader) + QuadMesh(), allocator, nullptr, tight).error.find("above the limit of 3"),
        std::string::npos);
    // Trailing blanks push a sound file over the byte limit without giving the reader anything
    // else to object to.
    std::string big = std::string(kHeader) + "Frame A {}" + std::string(5000, ' ');
    EXPECT_NE(Load(big, allocator, nullptr, tight).error.find("larger than 4096"), std::string::npos);
    // Both loads used this allocator, so one check covers them.
    EXPECT_EQ(allocator.liveFrames, 0);
}

// What one load of a file on disk gives: its result, error and the names of its top frames.
struct FromDisk
{
    plat::Result result = plat::kFail;
    std::string error;
    std::vector<std::string> frames;
    bool animated = false;
    // Compares the four fields together, so that a load after reading ahead can be matched with a
    // plain one in one step. A field added later is compared too.
    bool operator==(const FromDisk&) const = default;
};

// Loads a file and reduces it to plain values, so the tree can be released before the return and
// two results can be compared after their frames are gone.
FromDisk LoadFile(const std::string& path, const plat::XFileLimits& limits = {})
{
    CountingAllocator allocator;
    FromDisk out;
    plat::Frame* root = nullptr;
    std::unique_ptr<plat::AnimationController> controller;
    out.result = plat::LoadMeshHierarchyFromX(path, plat::kMeshManaged, nullptr, &allocator, nullptr, &root,
                                              &controller, &out.error, limits);
    // Follows sibling links only and so lists the top frames, not their children. The names are
    // copied here because the frames are destroyed below.
    for (plat::Frame* f = root; f != nullptr; f = f->sibling)
        out.frames.push_back(f->name);
    out.animated = controller != nullptr;
    // After a failed load the root is still null and is passed on as it is.
    plat::FrameDestroy(root, &allocator);
    EXPECT_EQ(allocator.liveFrames, 0) << path;
    return out;
}

TEST(XReader, FilesReadAheadLoadAsTheyWouldHaveLoaded)
{
    const test::TempDir folder("xprefetch");
    const std::string dir = folder.Path().string() + "/";
    // Two top frames and an animation set, so that a sound load differs from a default FromDisk in
    // result, frames and the animated flag.
    const std::string good = std::string(kHeader) + "Frame Root { " + QuadMesh() + " }\nFrame Other { }\n" +
                             "AnimationSet { Animation { {Root} AnimationKey { 0; 1; 0;4;1,0,0,0;;; } } }\n";
    // QuadMesh closes its own braces, so the one missing is that of Frame A.
    const std::string broken = std::string(kHeader) + "Frame A { " + QuadMesh();
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before anything reads it.
    std::ofstream(dir + "good.x") << good;
    std::ofstream(dir + "broken.x") << broken;
    std::ofstream(dir + "later.x") << good;

    // What each gives when nothing was read ahead.
    std::map<std::string, FromDisk> plain;
    // These have to be taken before PrefetchXFiles is called, or they would not show what a plain
    // load gives.
    for (const char* name : {"good.x", "broken.x", "missing.x"})
        plain[name] = LoadFile(dir + name);
    // The plain results are checked on their own first, since two loads that go wrong in the same
    // way would compare equal below.
    ASSERT_EQ(plain["good.x"].result, plat::kOk) << plain["good.x"].error;
    ASSERT_EQ(plain["good.x"].frames, (std::vector<std::string>{"Root", "Other"}));
    ASSERT_TRUE(plain["broken.x"].error.find("ends inside") != std::string::npos) << plain["broken.x"].error;
    ASSERT_EQ(plain["missing.x"].result, plat::kNotFound);

    // Asked twice: each load takes one reading and a third reads the file. Tight limits never
    // take a reading made with the default ones.
    plat::PrefetchXFiles(
        {dir + "good.x", dir + "broken.x", dir + "missing.x", dir + "good.x", dir + "later.x"});
    // Broken and missing files are asked for ahead as well. Their loads must repeat the plain
    // result down to the error text, not merely fail.
    for (const char* name : {"good.x", "broken.x", "missing.x", "good.x", "good.x"})
        EXPECT_EQ(LoadFile(dir + name), plain[name]) << name;
    plat::XFileLimits tight;
    tight.maxCount = 3;
    // Had this load taken the reading made with the default limits, it would have succeeded, and
    // no message about a limit would be found.
    EXPECT_NE(LoadFile(dir + "later.x", tight).error.find("above the limit of 3"), std::string::npos);
    EXPECT_EQ(LoadFile(dir + "later.x"), plain["good.x"]);
    plat::EndXFilePrefetch();

    // What no load took is dropped at the end: the file is read as it is now.
    plat::PrefetchXFiles({dir + "later.x"});
    plat::EndXFilePrefetch();
    // Opening the stream empties the file, so the sound text is replaced as a whole.
    std::ofstream(dir + "later.x") << broken;
    // A reading kept past the end would still give the frames of the sound text. The comparison
    // with the result for broken.x also needs an error text that does not name the file.
    EXPECT_EQ(LoadFile(dir + "later.x"), plain["broken.x"]);
}

TEST(XReader, LargeMeshesGet32BitIndices)
{
    // A strip of 70,000 vertices: indices above 65,535 must come out whole.
    std::string text = std::string(kHeader) + "Mesh {\n70000;\n";
    // x is the number of the vertex and z alternates between 0 and 1, which makes a zigzag strip.
    // The last entry ends in two semicolons, which close the list, where the others end in a
    // comma.
    for (int i = 0; i < 70000; ++i)
        text += std::to_string(i) + ";0;" + std::to_string(i % 2) + (i + 1 < 70000 ? ";,\n" : ";;\n");
    // Each triangle takes three vertices in a row, so 70000 vertices give 70000 - 2 triangles.
    text += "69998;\n";
    for (int i = 0; i < 69998; ++i)
        text += "3;" + std::to_string(i) + "," + std::to_string(i + 1) + "," + std::to_string(i + 2) +
                (i + 1 < 69998 ? ";,\n" : ";;\n");
    text += "}\n";
    CountingAllocator allocator;
    Loaded loaded = Load(text, allocator);
    ASSERT_EQ(loaded.result, plat::kOk) << loaded.error;
    const plat::Mesh& mesh = *loaded.root->meshContainer->mesh;
    EXPECT_TRUE(mesh.Is32Bit());
    // The last corner of the last face, 69997 + 2 = 69999. Cut to 16 bits it would read 69999 -
    // 65536 = 4463.
    EXPECT_EQ(mesh.GetIndex(69997 * 3 + 2), 69999u);
    // x repeats the vertex number and so proves that the right vertex was read. A float holds
    // whole numbers of this size exactly.
    EXPECT_EQ(PositionOf(mesh, 69999).x, 69999.0f);
    plat::FrameDestroy(loaded.root, &allocator);
}

} // namespace

namespace
{

// The fuzz corpus stays meaningful: its valid files load and its broken ones do not.
TEST(XReader, FuzzCorpusFilesAreWhatTheirNamesSay)
{
    int files = 0;
    // The directory comes from a macro that the build has to define. Entries arrive in no fixed
    // order, which is why a failure message names the file.
    for (const auto& entry : std::filesystem::directory_iterator(GLIMRA_XFILE_CORPUS))
    {
        const std::string name = entry.path().filename().string();
        // Binary mode hands the loader the bytes as they are on disk, without any translation of
        // line ends.
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        meshtest::CountingAllocator allocator;
        meshtest::Loaded loaded = meshtest::Load(text, allocator);
        // rfind with position 0 can match only at the start, so this asks whether the name begins
        // with valid_. A file meant to load needs that prefix, and any other name is expected to
        // fail.
        EXPECT_EQ(plat::Succeeded(loaded.result), name.rfind("valid_", 0) == 0)
            << name << ": " << loaded.error;
        plat::FrameDestroy(loaded.root, &allocator);
        ++files;
    }
    // With an empty directory the loop checks nothing, and the test would pass without this line.
    EXPECT_GT(files, 0);
}

} // namespace
