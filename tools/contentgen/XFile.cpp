/*
 * Serialises frame trees, their meshes and animation sets as text in the DirectX X format, and
 * saves bytes to disk. WriteXFile owns a single Out and passes it down through frames and meshes,
 * so the order of the calls is the order of the text. The XMesh methods keep the vertex arrays,
 * and the index and material arrays, in step, which the writers rely on when they emit separate
 * counts for them.
 */
#include "XFile.h"

#include <charconv>
#include <cstdio>
#include <filesystem>

namespace contentgen
{

namespace
{

// The identifier the model loader looks for under a mesh to give it the shadow-volume layout.
const char* const kMarkerTemplate = "template ShadowVolumeMarker {\n"
                                    " <84549005-4980-1920-6786-823452789012>\n"
                                    " [...]\n"
                                    "}\n\n";

class Out
{
public:
    void Text(const char* s) { text_ += s; }
    void Text(const std::string& s) { text_ += s; }
    void Number(float v)
    {
        // The limit is half of the last printed digit: -0.00003 becomes 0.0000, while -0.00006
        // still prints as -0.0001.
        if (v > -0.00005f && v < 0.00005f)
            v = 0.0f; // no "-0.0000"
        char buffer[32];
        // to_chars ignores the locale, so the decimal mark is a point on every machine.
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 4);
        text_.append(buffer, ec == std::errc() ? end : buffer);
    }
    void Whole(std::uint32_t v) { text_ += std::to_string(v); }
    // "n;" then the n items, `between` after each but the last, which gets `last`.
    template <typename Item> void List(std::size_t n, const Item& item, const char* between, const char* last)
    {
        Whole(static_cast<std::uint32_t>(n));
        Text(";\n");
        for (std::size_t i = 0; i < n; ++i)
        {
            item(i);
            Text(i + 1 < n ? between : last);
        }
    }
    void Matrix16(const Matrix& m)
    {
        for (int r = 0; r < 4; ++r)
        {
            for (int c = 0; c < 4; ++c)
            {
                Number(m.m[r][c]);
                Text(r == 3 && c == 3 ? ";;" : ",");
            }
        }
    }
    std::string& Result() { return text_; }

private:
    std::string text_;
};

// The item leaves z without its semicolon because both separators start with one. Two vectors give
// "2;", then "1.0000;0.0000;0.0000;," and "0.0000;1.0000;0.0000;;".
void WriteVectors(Out& out, const std::vector<Vec3>& v)
{
    out.List(
        v.size(),
        [&](std::size_t i)
        {
            out.Number(v[i].x);
            out.Text(";");
            out.Number(v[i].y);
            out.Text(";");
            out.Number(v[i].z);
        },
        ";,\n", ";;\n");
}

// Each face starts with its corner count, so a single triangle 0, 1, 2 is written as "1;" and then
// "3;0,1,2;;".
void WriteFaces(Out& out, const std::vector<std::uint32_t>& indices)
{
    out.List(
        indices.size() / 3,
        [&](std::size_t f)
        {
            out.Text("3;");
            for (int k = 0; k < 3; ++k)
            {
                out.Whole(indices[f * 3 + k]);
                out.Text(k < 2 ? "," : "");
            }
        },
        ";,\n", ";;\n");
}

void WriteMesh(Out& out, const XMesh& mesh)
{
    out.Text("Mesh " + mesh.name + " {\n");
    WriteVectors(out, mesh.positions);
    WriteFaces(out, mesh.indices);
    out.Text("MeshNormals {\n");
    WriteVectors(out, mesh.normals);
    // Normals are stored per vertex under the same index as the position, so the face list is
    // repeated unchanged.
    WriteFaces(out, mesh.indices);
    out.Text("}\n");
    if (!mesh.uvs.empty())
    {
        out.Text("MeshTextureCoords {\n");
        out.List(
            mesh.uvs.size(),
            [&](std::size_t i)
            {
                out.Number(mesh.uvs[i].x);
                out.Text(";");
                out.Number(mesh.uvs[i].y);
            },
            ";,\n", ";;\n");
        out.Text("}\n");
    }
    out.Text("MeshMaterialList {\n");
    out.Whole(static_cast<std::uint32_t>(mesh.materials.size()));
    out.Text(";\n");
    // This count has to equal the face count written by WriteFaces; AddTriangle ensures it by
    // adding three indices and one material together.
    out.Whole(static_cast<std::uint32_t>(mesh.triangleMaterials.size()));
    out.Text(";\n");
    for (std::size_t i = 0; i < mesh.triangleMaterials.size(); ++i)
    {
        out.Whole(mesh.triangleMaterials[i]);
        out.Text(i + 1 < mesh.triangleMaterials.size() ? ",\n" : ";;\n");
    }
    for (const XMaterial& m : mesh.materials)
    {
        out.Text("Material {\n");
        for (float v : {m.r, m.g, m.b, m.a})
        {
            out.Number(v);
            out.Text(";");
        }
        // Each component already ended with its own semicolon; this extra one closes the colour,
        // giving "1.0000;1.0000;1.0000;1.0000;;" for the defaults.
        out.Text(";\n");
        out.Number(m.power);
        out.Text(";\n");
        for (int i = 0; i < 3; ++i)
        {
            out.Number(m.specular);
            out.Text(";");
        }
        // The leading semicolon closes the specular colour, and the three zeros are the emissive
        // colour, which is always black.
        out.Text(";\n0.0000;0.0000;0.0000;;\n");
        if (!m.texture.empty())
            out.Text("TextureFilename { \"" + m.texture + "\"; }\n");
        out.Text("}\n");
    }
    out.Text("}\n");
    if (!mesh.bones.empty())
    {
        out.Text("XSkinMeshHeader { 1; 1; ");
        out.Whole(static_cast<std::uint32_t>(mesh.bones.size()));
        out.Text("; }\n");
    }
    for (const XBone& bone : mesh.bones)
    {
        out.Text("SkinWeights {\n\"" + bone.name + "\";\n");
        // One count serves both lists below, so a bone needs exactly one weight per vertex, in the
        // same order.
        out.Whole(static_cast<std::uint32_t>(bone.vertices.size()));
        out.Text(";\n");
        for (std::size_t i = 0; i < bone.vertices.size(); ++i)
        {
            out.Whole(bone.vertices[i]);
            out.Text(i + 1 < bone.vertices.size() ? "," : ";\n");
        }
        for (std::size_t i = 0; i < bone.weights.size(); ++i)
        {
            out.Number(bone.weights[i]);
            out.Text(i + 1 < bone.weights.size() ? "," : ";\n");
        }
        out.Matrix16(bone.offset);
        out.Text("\n}\n");
    }
    // Written before the mesh's closing brace, so the marker becomes a child of this mesh and not
    // of the frame.
    if (mesh.shadowMarker)
        out.Text("ShadowVolumeMarker { }\n");
    out.Text("}\n");
}

// Children are written inside the parent's braces, so nesting in the text carries the hierarchy
// and each transform is relative to the parent frame.
void WriteFrame(Out& out, const XFrame& frame)
{
    out.Text("Frame " + frame.name + " {\nFrameTransformMatrix {\n");
    out.Matrix16(frame.transform);
    out.Text("\n}\n");
    for (const XMesh& mesh : frame.meshes)
        WriteMesh(out, mesh);
    for (const XFrame& child : frame.children)
        WriteFrame(out, child);
    out.Text("}\n");
}

bool HasMarker(const std::vector<XFrame>& frames)
{
    for (const XFrame& f : frames)
    {
        for (const XMesh& m : f.meshes)
        {
            if (m.shadowMarker)
                return true;
        }
        if (HasMarker(f.children))
            return true;
    }
    return false;
}

} // namespace

// Grows the three vertex arrays together and returns the new vertex's index for use in
// AddTriangle; the first call on an empty mesh returns 0. The normal may have any non-zero length.
std::uint32_t XMesh::AddVertex(const Vec3& p, const Vec3& n, const Vec2& uv)
{
    positions.push_back(p);
    normals.push_back(plat::Normalize(n));
    uvs.push_back(uv);
    return static_cast<std::uint32_t>(positions.size() - 1);
}

void XMesh::AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t material)
{
    indices.insert(indices.end(), {a, b, c});
    triangleMaterials.push_back(material);
}

// Rebuilds the index and material lists without the flagged triangles. With three triangles and
// closingTriangles holding 1, indices 0-2 and 6-8 stay, and old triangle 2 becomes triangle 1.
// Vertices are left in place, so the remaining indices stay valid. Each listed number must be
// below the triangle count; a duplicate does no harm.
void XMesh::DropClosingTriangles()
{
    std::vector<bool> drop(triangleMaterials.size(), false);
    for (std::uint32_t t : closingTriangles)
        drop[t] = true;
    std::vector<std::uint32_t> keptIndices, keptMaterials;
    for (std::size_t t = 0; t < triangleMaterials.size(); ++t)
    {
        if (drop[t])
            continue;
        keptIndices.insert(keptIndices.end(), indices.begin() + static_cast<std::ptrdiff_t>(t * 3),
                           indices.begin() + static_cast<std::ptrdiff_t>(t * 3 + 3));
        keptMaterials.push_back(triangleMaterials[t]);
    }
    indices = std::move(keptIndices);
    triangleMaterials = std::move(keptMaterials);
    // The numbers refer to the old order; if they stayed, a second call would drop visible
    // triangles.
    closingTriangles.clear();
}

std::string WriteXFile(const std::vector<XFrame>& frames, const std::vector<XAnimationSet>& sets)
{
    Out out;
    out.Text("xof 0303txt 0032\n\n");
    // The template has to come before the first mesh that uses it, hence a search of the whole
    // tree before any frame is written.
    if (HasMarker(frames))
        out.Text(kMarkerTemplate);
    for (const XFrame& frame : frames)
        WriteFrame(out, frame);
    if (!sets.empty())
        out.Text("AnimTicksPerSecond { 4800; }\n");
    for (const XAnimationSet& set : sets)
    {
        out.Text("AnimationSet " + set.name + " {\n");
        for (const XTrack& track : set.tracks)
        {
            // The name in inner braces refers to a frame written above, so it must match that
            // frame's name exactly. Key type 4 means whole matrices.
            out.Text("Animation {\n{ " + track.frame + " }\nAnimationKey {\n4;\n");
            out.List(
                track.keys.size(),
                [&](std::size_t i)
                {
                    out.Whole(track.keys[i].tick);
                    // 16 is the number of floats in the key. A key one second in reads "4800;16;",
                    // the matrix and its ";;", then a comma or, after the last key, a semicolon.
                    out.Text(";16;");
                    out.Matrix16(track.keys[i].transform);
                },
                ",\n", ";\n");
            out.Text("}\n}\n");
        }
        out.Text("}\n");
    }
    return std::move(out.Result());
}

bool WriteFile(const std::string& gameDir, const std::string& relative, const void* data, std::size_t size)
{
    namespace fs = std::filesystem;
    const fs::path path = fs::path(gameDir) / relative;
    std::error_code ec;
    // The error code keeps this call from throwing; if the folder could not be made, the open
    // below fails and reports it.
    fs::create_directories(path.parent_path(), ec);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
    {
        std::fprintf(stderr, "contentgen: cannot write %s\n", path.c_str());
        return false;
    }
    const bool ok = std::fwrite(data, 1, size, f) == size;
    // The file is closed even after a short write, and a failed close counts as failure because
    // buffered bytes may only reach the disk then.
    return std::fclose(f) == 0 && ok;
}

} // namespace contentgen
