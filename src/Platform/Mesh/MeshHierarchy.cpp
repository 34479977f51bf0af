/*
 * Turns a parsed X document into linked trees of frames and mesh containers made by the caller's
 * allocator. A load parses the bytes or takes a document that a worker parsed earlier, then
 * BuildHierarchy runs a Builder over the top-level frames. For each mesh, BuildMesh splits
 * vertices by normal, triangulates, sorts by attribute and derives adjacency and skin before the
 * allocator sees the result. Failures while building unwind through FrameDestroy, so partial trees
 * go back to the same allocator. Prefetching shares one static queue, guarded by a mutex, between
 * its workers and the loading thread.
 */
#include "Platform/Mesh/MeshHierarchy.h"

#include "Platform/Mesh/XFileParser.h"
#include "Platform/System/File.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace plat
{

// Decodes the digit pairs in reading order, then reorders them into storage order. On false, *out
// is left untouched, because it is written only after the whole text has been accepted.
bool ParseGuid(std::string_view text, Guid* out)
{
    // 8-4-4-4-12 hexadecimal digits.
    static constexpr int kGroups[] = {8, 4, 4, 4, 12};
    // 32 digits and 4 dashes. This check is what lets the loops below index the text without
    // further bounds tests.
    if (text.size() != 36)
        return false;
    std::uint8_t digits[16];
    std::size_t at = 0;
    int n = 0;
    for (int group = 0; group < 5; ++group)
    {
        // Steps over the dash before every group but the first; the increment happens as part of
        // the test.
        if (group > 0 && text[at++] != '-')
            return false;
        for (int i = 0; i < kGroups[group]; i += 2)
        {
            auto hex = [](char c) -> int
            {
                if (c >= '0' && c <= '9')
                    return c - '0';
                if (c >= 'a' && c <= 'f')
                    return c - 'a' + 10;
                if (c >= 'A' && c <= 'F')
                    return c - 'A' + 10;
                return -1;
            };
            const int hi = hex(text[at]);
            const int lo = hex(text[at + 1]);
            if (hi < 0 || lo < 0)
                return false;
            digits[n++] = static_cast<std::uint8_t>(hi << 4 | lo);
            at += 2;
        }
    }
    // The first three groups are numbers stored little-endian; the last two are bytes in order.
    const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    // Text starting "01234567" gives digits 01 23 45 67, which are stored as 67 45 23 01.
    for (int i = 0; i < 16; ++i)
        out->bytes[i] = digits[order[i]];
    return true;
}

namespace
{

using xfile::XDocument;
using xfile::XFrame;
using xfile::XMesh;

// The vertices made from each position, in the order they were made: a chain through the
// vertices. A position has a vertex per normal it meets, rarely more than three, so walking its
// chain beats any map, and the lists need no allocation of their own.
struct VertexChains
{
    static constexpr std::uint32_t kNone = ~std::uint32_t{0};
    explicit VertexChains(std::size_t positions) : head(positions, kNone), tail(positions, kNone) {}
    // Vertices must be appended in number order starting at 0, since next grows by one entry per
    // call and is indexed by vertex. The tail is read only once the position has a head, so a
    // chain grows at its end without being walked.
    void Append(std::uint32_t position, std::uint32_t vertex)
    {
        next.push_back(kNone);
        if (head[position] == kNone)
            head[position] = vertex;
        else
            next[tail[position]] = vertex;
        tail[position] = vertex;
    }
    std::vector<std::uint32_t> head, tail, next; // next: per vertex
};

// Faces across each edge, by the positions the corners came from, so that split vertices
// (another normal at the same point) still join their faces. Across an edge lies the first face
// that has it, or for that face itself the next one that does. The edges are grouped by their
// lower position (a counting sort) and matched inside their group.
std::vector<std::uint32_t> Adjacency(const Mesh& mesh, const std::vector<std::uint32_t>& pointOf,
                                     std::size_t positions)
{
    const std::uint32_t faces = mesh.GetNumFaces();
    // Edge i belongs to face i / 3 and runs from corner i % 3 to the following corner. The result
    // uses the same numbering.
    const std::size_t edges = std::size_t(faces) * 3;
    // kNoBone here means that no other face has the edge.
    std::vector<std::uint32_t> adjacency(edges, kNoBone);
    std::vector<std::uint32_t> low(edges), high(edges);
    std::vector<std::uint32_t> start(positions + 1, 0);
    for (std::size_t i = 0; i < edges; ++i)
    {
        const std::uint32_t f = static_cast<std::uint32_t>(i / 3);
        std::uint32_t a = pointOf[mesh.GetIndex(static_cast<std::uint32_t>(i))];
        // The last corner wraps to the first of its own face: for i = 5, f is 1 and the other end
        // is index 3.
        std::uint32_t b = pointOf[mesh.GetIndex(f * 3 + static_cast<std::uint32_t>(i % 3 + 1) % 3)];
        // Neighbouring faces may run along an edge in opposite directions, so the ends are ordered
        // to make both give the same pair.
        if (a > b)
            std::swap(a, b);
        low[i] = a;
        high[i] = b;
        // Counted one slot further on, so that the running sum turns the counts into group starts.
        // With three positions and lower ends 0, 0, 1 the sums are 0, 2, 3, 3: group 0 is [0, 2),
        // group 1 is [2, 3) and group 2 is empty.
        ++start[a + 1];
    }
    for (std::size_t p = 0; p < positions; ++p)
        start[p + 1] += start[p];
    // Write cursors, one per group, kept apart from start because the matching below still needs
    // the group bounds.
    std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
    std::vector<std::uint32_t> grouped(edges); // edge numbers, by lower position, in face order
    for (std::size_t i = 0; i < edges; ++i)
        grouped[fill[low[i]]++] = static_cast<std::uint32_t>(i);
    // Inside a group, the edges to one higher position form a run in face order (a fan around
    // one point makes a large group, so the group is sorted rather than searched pairwise).
    for (std::size_t p = 0; p < positions; ++p)
    {
        const auto first = grouped.begin() + start[p], last = grouped.begin() + start[p + 1];
        // Ties are broken by edge number, which keeps face order inside a run and makes the choice
        // of first face deterministic.
        std::sort(first, last,
                  [&](std::uint32_t x, std::uint32_t y)
                  { return high[x] != high[y] ? high[x] < high[y] : x < y; });
        for (auto run = first; run != last;)
        {
            auto end = run;
            // Two faces are enough to answer for the whole run. If faces 2, 5 and 7 share an edge,
            // face 2 gets 5, while 5 and 7 both get 2. A border edge leaves secondFace at kNoBone,
            // and so does an edge met twice by one face alone.
            std::uint32_t firstFace = *run / 3, secondFace = kNoBone;
            for (; end != last && high[*end] == high[*run]; ++end)
                if (secondFace == kNoBone && *end / 3 != firstFace)
                    secondFace = *end / 3;
            for (auto e = run; e != end; ++e)
                adjacency[*e] = *e / 3 != firstFace ? firstFace : secondFace;
            run = end;
        }
    }
    return adjacency;
}

// What BuildMesh yields for one mesh. The skin stays null when the mesh has no bones.
struct BuiltMesh
{
    MeshRef mesh;
    std::vector<std::uint32_t> adjacency;
    SkinInfoRef skin;
};

// Vertices are made on demand from polygon corners, so a position used by no polygon gets none. On
// false, *error is set and *out is not filled in.
bool BuildMesh(const XMesh& x, std::uint32_t options, GraphicsDevice* device, BuiltMesh* out,
               std::string* error)
{
    // Vertices are split where one position has two normals.
    const bool normals = !x.normals.empty();
    std::size_t corners = 0;
    for (const std::vector<std::uint32_t>& polygon : x.polygons)
        corners += polygon.size();
    VertexChains made(x.positions.size());
    std::vector<std::uint32_t> pointOf;
    std::vector<std::uint32_t> normalOf;
    std::vector<std::uint32_t> triangles;
    std::vector<std::uint32_t> triangleMaterial;
    std::vector<std::uint32_t> cornerVertex;
    pointOf.reserve(x.positions.size());
    normalOf.reserve(x.positions.size());
    // An upper bound: a polygon of n corners yields n - 2 triangles, hence fewer than 3n indices.
    triangles.reserve(corners * 3);
    triangleMaterial.reserve(corners);
    for (std::size_t p = 0; p < x.polygons.size(); ++p)
    {
        const std::vector<std::uint32_t>& polygon = x.polygons[p];
        cornerVertex.resize(polygon.size());
        for (std::size_t c = 0; c < polygon.size(); ++c)
        {
            // Without normals every corner uses 0, so each position is found again under the same
            // key and is never split.
            const std::uint32_t normal = normals ? x.polygonNormals[p][c] : 0;
            // Looks for an earlier vertex with this position and normal. If corners pair position
            // 4 with normals 1, 2 and 1 again, two vertices are made and the third corner reuses
            // the first.
            std::uint32_t vertex = made.head[polygon[c]];
            while (vertex != VertexChains::kNone && normalOf[vertex] != normal)
                vertex = made.next[vertex];
            if (vertex == VertexChains::kNone)
            {
                vertex = static_cast<std::uint32_t>(pointOf.size());
                made.Append(polygon[c], vertex);
                pointOf.push_back(polygon[c]);
                normalOf.push_back(normal);
            }
            cornerVertex[c] = vertex;
        }
        // Fans the polygon around its first corner: corners 0 1 2 3 become (0, 1, 2) and (0, 2,
        // 3). Fewer than three corners give no triangle.
        for (std::size_t c = 1; c + 1 < cornerVertex.size(); ++c)
        {
            triangles.insert(triangles.end(), {cornerVertex[0], cornerVertex[c], cornerVertex[c + 1]});
            triangleMaterial.push_back(x.polygonMaterials.empty() ? 0 : x.polygonMaterials[p]);
        }
    }
    // Checked before the counts are narrowed to 32 bits and handed to CreateFVF.
    if (triangles.empty() || pointOf.size() > kMaxMeshVertices || triangleMaterial.size() > kMaxMeshFaces)
    {
        *error = "mesh " + (x.name.empty() ? std::string("without a name") : x.name) +
                 (triangles.empty() ? " has no faces" : " is too large");
        return false;
    }
    std::uint32_t fvf = kFvfXyz;
    if (normals)
        fvf |= kFvfNormal;
    if (x.hasColors)
        fvf |= kFvfDiffuse;
    if (!x.texCoords.empty())
        fvf |= kFvfTex1;
    MeshRef mesh = Mesh::CreateFVF(static_cast<std::uint32_t>(triangleMaterial.size()),
                                   static_cast<std::uint32_t>(pointOf.size()), options, fvf, device);
    if (!mesh)
    {
        *error = "mesh " + x.name + " cannot be made";
        return false;
    }
    const std::uint32_t stride = mesh->GetNumBytesPerVertex();
    const int normalAt = mesh->FindElement(DeclUsage::Normal, 0);
    const int colorAt = mesh->FindElement(DeclUsage::Color, 0);
    const int texAt = mesh->FindElement(DeclUsage::TexCoord, 0);
    std::uint8_t* vertices = mesh->Vertices();
    // Normals are looked up through normalOf, but colors and texture coordinates through the
    // position, so vertices split from one position share both. The position itself is written at
    // offset 0 of the vertex.
    for (std::size_t v = 0; v < pointOf.size(); ++v)
    {
        std::uint8_t* at = vertices + v * stride;
        std::memcpy(at, &x.positions[pointOf[v]], 12);
        if (normalAt >= 0)
            std::memcpy(at + normalAt, &x.normals[normalOf[v]], 12);
        if (colorAt >= 0)
            std::memcpy(at + colorAt, &x.colors[pointOf[v]], 4);
        if (texAt >= 0)
            std::memcpy(at + texAt, &x.texCoords[pointOf[v]], 8);
    }
    for (std::size_t i = 0; i < triangles.size(); ++i)
        mesh->SetIndex(static_cast<std::uint32_t>(i), triangles[i]);
    std::copy(triangleMaterial.begin(), triangleMaterial.end(), mesh->Attributes());
    // Must come before Adjacency, which reads the indices back from the mesh: its face numbers
    // then match the mesh that is handed out. pointOf is indexed by vertex, so this relies on the
    // sort leaving vertex numbers alone.
    mesh->SortByAttribute();
    out->adjacency = Adjacency(*mesh, pointOf, x.positions.size());

    if (!x.bones.empty())
    {
        // The file's vertex numbers are positions; every vertex made from a position follows it.
        std::vector<SkinInfo::Bone> bones;
        for (const SkinInfo::Bone& b : x.bones)
        {
            SkinInfo::Bone bone;
            bone.name = b.name;
            bone.offset = b.offset;
            for (std::size_t i = 0; i < b.vertices.size(); ++i)
            {
                // Each vertex split from the position gets the full weight, not a share of it: a
                // weight of 0.5 on a position with two vertices is stored twice as 0.5. A position
                // without vertices has an empty chain, and its weight is dropped.
                for (std::uint32_t v = made.head[b.vertices[i]]; v != VertexChains::kNone; v = made.next[v])
                {
                    bone.vertices.push_back(v);
                    bone.weights.push_back(b.weights[i]);
                }
            }
            bones.push_back(std::move(bone));
        }
        out->skin = std::make_shared<SkinInfo>(mesh->GetNumVertices(), std::move(bones));
    }
    out->mesh = std::move(mesh);
    return true;
}

// Builds one frame and, by recursion, everything below it. Each finished piece is linked to its
// parent before the next is begun, so a failing level need only destroy its own frame to release
// all it has made.
class Builder
{
public:
    Builder(std::uint32_t options, GraphicsDevice* device, AllocateHierarchy* allocator,
            LoadUserData* userData, std::string* error)
        : options_(options), device_(device), allocator_(allocator), userData_(userData), error_(error)
    {
    }

    // The frame with its meshes and subtree, or null (with everything made so far given back).
    Frame* BuildFrame(const XFrame& x)
    {
        // The name is only passed to CreateFrame and not written to the frame here, so FrameFind
        // depends on the allocator storing it. The link fields are expected to be null on return,
        // as Frame's defaults make them.
        Frame* frame = nullptr;
        if (Failed(allocator_->CreateFrame(x.name.empty() ? nullptr : x.name.c_str(), &frame)) ||
            frame == nullptr)
        {
            *error_ = "the allocator refused frame " + x.name;
            return nullptr;
        }
        frame->transformation = x.transformation;
        // Points at the null link to fill next, which appends in file order without a special case
        // for the first container.
        MeshContainer** link = &frame->meshContainer;
        for (const XMesh& mesh : x.meshes)
        {
            BuiltMesh built;
            MeshContainer* container = nullptr;
            if (!BuildMesh(mesh, options_, device_, &built, error_))
            {
                FrameDestroy(frame, allocator_);
                return nullptr;
            }
            // The adjacency array belongs to built and ends with this pass of the loop; the name
            // and materials belong to the parsed document. An allocator that wants to keep them
            // has to copy them.
            const Result r = allocator_->CreateMeshContainer(
                mesh.name.empty() ? nullptr : mesh.name.c_str(), built.mesh, mesh.materials.data(),
                static_cast<std::uint32_t>(mesh.materials.size()), built.adjacency.data(), built.skin,
                &container);
            if (Failed(r) || container == nullptr)
            {
                *error_ = "the allocator refused mesh " + mesh.name;
                FrameDestroy(frame, allocator_);
                return nullptr;
            }
            *link = container;
            link = &container->next;
            // The container already hangs on the frame here, so a refusal releases it together
            // with the frame.
            if (userData_ != nullptr)
            {
                for (const XFileData& data : mesh.userData)
                {
                    if (Failed(userData_->LoadMeshChildData(container, data)))
                    {
                        *error_ = "the mesh data object " + data.templateName + " was refused";
                        FrameDestroy(frame, allocator_);
                        return nullptr;
                    }
                }
            }
        }
        // Runs after the frame's meshes are attached but before its children exist, so a callback
        // sees the containers and no subtree.
        if (userData_ != nullptr)
        {
            for (const XFileData& data : x.userData)
            {
                if (Failed(userData_->LoadFrameChildData(frame, data)))
                {
                    *error_ = "the frame data object " + data.templateName + " was refused";
                    FrameDestroy(frame, allocator_);
                    return nullptr;
                }
            }
        }
        Frame** child = &frame->firstChild;
        for (const XFrame& c : x.children)
        {
            Frame* built = BuildFrame(c);
            if (built == nullptr)
            {
                // The failed child has already released its own subtree; this releases the frame,
                // its containers and the children linked earlier.
                FrameDestroy(frame, allocator_);
                return nullptr;
            }
            *child = built;
            child = &built->sibling;
        }
        return frame;
    }

private:
    std::uint32_t options_;
    GraphicsDevice* device_;
    AllocateHierarchy* allocator_;
    LoadUserData* userData_;
    std::string* error_;
};

// Walks siblings in a loop and recurses only into children. A frame's subtree goes first, then its
// containers, then the frame itself. A null frame is a no-op.
void DestroyTree(Frame* frame, AllocateHierarchy* allocator)
{
    while (frame != nullptr)
    {
        // Read before DestroyFrame, after which the frame may no longer exist; next is saved below
        // for the same reason.
        Frame* sibling = frame->sibling;
        DestroyTree(frame->firstChild, allocator);
        for (MeshContainer* c = frame->meshContainer; c != nullptr;)
        {
            MeshContainer* next = c->next;
            allocator->DestroyMeshContainer(c);
            c = next;
        }
        allocator->DestroyFrame(frame);
        frame = sibling;
    }
}

} // namespace

namespace
{

// Hands a parsed file's frames to the allocator; *root and *controller are cleared already.
Result BuildHierarchy(XDocument& doc, std::uint32_t options, GraphicsDevice* device,
                      AllocateHierarchy* allocator, LoadUserData* userData, Frame** root,
                      std::unique_ptr<AnimationController>* controller, std::string& why)
{
    if (doc.frames.empty())
    {
        why = "the file holds no frame and no mesh";
        return kFail;
    }
    // Top-level data is offered before any frame is made, so a refusal here has nothing to give
    // back.
    if (userData != nullptr)
    {
        for (const XFileData& top : doc.userData)
        {
            if (Failed(userData->LoadTopLevelData(top)))
            {
                why = "the data object " + top.templateName + " was refused";
                return kFail;
            }
        }
    }
    Builder builder(options, device, allocator, userData, &why);
    Frame* first = nullptr;
    Frame** link = &first;
    for (const XFrame& frame : doc.frames)
    {
        Frame* built = builder.BuildFrame(frame);
        if (built == nullptr)
        {
            // Releases the top-level frames finished so far, which are chained as siblings; first
            // is still null if the very first one failed. *root is set only after the loop, so it
            // stays null on failure.
            FrameDestroy(first, allocator);
            return kFail;
        }
        *link = built;
        link = &built->sibling;
    }
    *root = first;
    // Moves the animation sets out, so the document cannot be built from a second time.
    if (controller != nullptr && !doc.animationSets.empty())
        *controller = std::make_unique<AnimationController>(std::move(doc.animationSets));
    return kOk;
}

// A file read and parsed ahead of its load, or being so.
struct Prefetched
{
    // Changes only under the Prefetch mutex. A worker takes an item from Waiting through Working
    // to Done, and a load then marks it Taken; Take and End also move Waiting straight to Taken,
    // so that no worker starts it. While an item is Working, its results belong to the worker,
    // which fills them without the lock.
    enum class State
    {
        Waiting,
        Working,
        Done,
        Taken
    };
    std::string path;
    State state = State::Waiting;
    // False once Done means the file could not be read; the load then tries the file itself.
    // parsed and error matter only when this is true.
    bool read = false;
    bool parsed = false;
    XDocument doc;
    std::string error;
};

// Items are added before the workers start and removed after they are joined, so a worker's
// reference to its item stays valid without the lock. The workers vector is not covered by the
// mutex: starting and ending a prefetch belong on one thread, with no Take in progress.
struct Prefetch
{
    std::mutex mutex;
    std::condition_variable done;
    std::vector<std::unique_ptr<Prefetched>> items;
    std::vector<std::thread> workers;

    // A std::thread destroyed while joinable terminates the program, so the workers are joined
    // first.
    ~Prefetch() { End(); }

    void Work()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;)
        {
            // The first waiting item wins, which gives the order of the requested paths. With none
            // left the worker ends.
            auto next =
                std::find_if(items.begin(), items.end(),
                             [](const auto& item) { return item->state == Prefetched::State::Waiting; });
            if (next == items.end())
                return;
            Prefetched& item = **next;
            item.state = Prefetched::State::Working;
            // Reading and parsing run unlocked, so that other workers and Take can proceed
            // meanwhile.
            lock.unlock();
            std::string bytes;
            // Parsed with default limits, which is why only loads with those limits may use the
            // result.
            item.read = File::ReadAll(item.path, bytes, false);
            if (item.read)
                item.parsed =
                    xfile::ParseXFile(bytes.data(), bytes.size(), XFileLimits{}, &item.doc, &item.error);
            lock.lock();
            item.state = Prefetched::State::Done;
            // Wakes every waiter, since each waits for its own item and a single wake-up could
            // reach the wrong one.
            done.notify_all();
        }
    }

    // The parsed file for this path, or null when it was not asked for (or not begun: the
    // caller reads it itself rather than wait for a worker to reach it).
    std::unique_ptr<Prefetched> Take(std::string_view path)
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Paths are compared as text, so another spelling of the same file does not match. Taken
        // items are skipped, which lets a path listed twice serve two loads.
        auto found =
            std::find_if(items.begin(), items.end(),
                         [&](const auto& item)
                         { return item && item->path == path && item->state != Prefetched::State::Taken; });
        if (found == items.end())
            return nullptr;
        Prefetched& item = **found;
        if (item.state == Prefetched::State::Waiting)
        {
            item.state = Prefetched::State::Taken;
            return nullptr;
        }
        // The wait releases the mutex, which the worker needs to report Done. A failed read or
        // parse also ends in Done.
        done.wait(lock, [&] { return item.state == Prefetched::State::Done; });
        // The results move into a new object while the emptied item stays in the list, so other
        // items and references to them are undisturbed.
        auto taken = std::make_unique<Prefetched>();
        taken->read = item.read;
        taken->parsed = item.parsed;
        taken->doc = std::move(item.doc);
        taken->error = std::move(item.error);
        item.state = Prefetched::State::Taken;
        return taken;
    }

    // Cancels what has not begun and waits for what has. It may be called repeatedly, or with
    // nothing running.
    void End()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            for (auto& item : items)
                if (item->state == Prefetched::State::Waiting)
                    item->state = Prefetched::State::Taken;
        }
        // Joined outside the lock, because a worker must take the mutex to finish its item;
        // holding it here would deadlock. The items are cleared only afterwards, as workers still
        // refer to them until then.
        for (std::thread& worker : workers)
            worker.join();
        workers.clear();
        items.clear();
    }
};

Prefetch& ThePrefetch()
{
    static Prefetch prefetch;
    return prefetch;
}

} // namespace

// Replaces any earlier prefetch: its untaken results are dropped, and the call blocks until files
// already being parsed are finished. An empty list therefore just ends the old one.
void PrefetchXFiles(const std::vector<std::string>& paths)
{
    Prefetch& prefetch = ThePrefetch();
    prefetch.End();
    if (paths.empty())
        return;
    {
        std::lock_guard<std::mutex> lock(prefetch.mutex);
        for (const std::string& path : paths)
        {
            prefetch.items.push_back(std::make_unique<Prefetched>());
            prefetch.items.back()->path = path;
        }
    }
    // The loading thread builds while these parse; a few are enough to keep ahead of it.
    const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
    // One core is left for the loading thread: 10 paths on 8 cores start min(10, 7, 4) = 4
    // workers. hardware_concurrency may return 0, which the floor of 2 above turns into one
    // worker.
    const std::size_t count = std::min<std::size_t>({paths.size(), cores - 1, 4});
    for (std::size_t i = 0; i < count; ++i)
        prefetch.workers.emplace_back([&prefetch] { prefetch.Work(); });
}

void EndXFilePrefetch()
{
    ThePrefetch().End();
}

Result LoadMeshHierarchyFromXInMemory(const void* data, std::size_t size, std::uint32_t options,
                                      GraphicsDevice* device, AllocateHierarchy* allocator,
                                      LoadUserData* userData, Frame** root,
                                      std::unique_ptr<AnimationController>* controller, std::string* error,
                                      const XFileLimits& limits)
{
    std::string ignored;
    // Gives the code below a string to write to, whether or not the caller wants the message.
    std::string& why = error != nullptr ? *error : ignored;
    why.clear();
    // The outputs are cleared before the arguments are checked, so each failing return leaves them
    // null.
    if (root != nullptr)
        *root = nullptr;
    if (controller != nullptr)
        controller->reset();
    // Null data is accepted with a size of 0; the parser then decides about the empty input.
    if (allocator == nullptr || root == nullptr || (data == nullptr && size > 0))
    {
        why = "no allocator or no place for the root";
        return kInvalidCall;
    }
    XDocument doc;
    if (!xfile::ParseXFile(static_cast<const char*>(data), size, limits, &doc, &why))
        return kFail;
    return BuildHierarchy(doc, options, device, allocator, userData, root, controller, why);
}

Result LoadMeshHierarchyFromX(std::string_view path, std::uint32_t options, GraphicsDevice* device,
                              AllocateHierarchy* allocator, LoadUserData* userData, Frame** root,
                              std::unique_ptr<AnimationController>* controller, std::string* error,
                              const XFileLimits& limits)
{
    std::unique_ptr<Prefetched> ahead = limits == XFileLimits{} ? ThePrefetch().Take(path) : nullptr;
    // With a null allocator or root, or after a failed read ahead, the ordinary path below runs
    // and reports the error.
    if (ahead != nullptr && ahead->read && allocator != nullptr && root != nullptr)
    {
        std::string ignored;
        std::string& why = error != nullptr ? *error : ignored;
        why.clear();
        *root = nullptr;
        if (controller != nullptr)
            controller->reset();
        // A parse that failed ahead is final: its stored message is returned and the file is not
        // parsed again.
        if (!ahead->parsed)
        {
            why = ahead->error;
            return kFail;
        }
        return BuildHierarchy(ahead->doc, options, device, allocator, userData, root, controller, why);
    }
    std::string bytes;
    if (!File::ReadAll(path, bytes, false))
    {
        if (error != nullptr)
            *error = "cannot read " + std::string(path);
        if (root != nullptr)
            *root = nullptr;
        return kNotFound;
    }
    return LoadMeshHierarchyFromXInMemory(bytes.data(), bytes.size(), options, device, allocator, userData,
                                          root, controller, error, limits);
}

// Siblings of root are destroyed along with it, so a frame taken from inside a tree must be
// unlinked from its parent and siblings first. A null root succeeds and does nothing.
Result FrameDestroy(Frame* root, AllocateHierarchy* allocator)
{
    if (allocator == nullptr)
        return kInvalidCall;
    DestroyTree(root, allocator);
    return kOk;
}

// Searches depth first, each frame before its children and those before its next sibling. With A
// holding B, and C beside A, the order is A, B, C. Among equal names the first in that order wins.
Frame* FrameFind(Frame* root, std::string_view name)
{
    for (Frame* frame = root; frame != nullptr; frame = frame->sibling)
    {
        if (frame->name == name)
            return frame;
        if (Frame* found = FrameFind(frame->firstChild, name))
            return found;
    }
    return nullptr;
}

} // namespace plat
