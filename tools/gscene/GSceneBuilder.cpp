/*
 * Collects meshes, collision shapes and motions as plain lists, then flattens them into the tables
 * and shared buffers of a gscene file. The mesh setters work on the last mesh begun, and triangles
 * go to its last part, so the order of calls decides where data lands. Build walks the lists
 * without changing them, appends their contents to common tables and records half-open index
 * ranges; BuildBytes serialises that result and WriteFile saves it. Describe goes the other way
 * and turns a file's tables into text.
 */
#include "tools/gscene/GSceneBuilder.h"

#include <cstdio>
#include <cstring>
#include <fstream>

#include "engine/core/MemoryStream.h"

namespace gscenefix {

namespace {

// WriteVertex refuses a format with a bit outside this mask. The texture count field passes whole,
// so the limit of two sets needs its own test there.
constexpr uint32_t kSupportedFvf = GFXFVF_XYZ | GFXFVF_NORMAL | GFXFVF_DIFFUSE | GFXFVF_TEXCOUNT_MASK;

// Offset 12 follows the three floats of the position. This layout must match what WriteVertex
// emits for the declaration format: position, then uv[0], 20 bytes a vertex.
const GfxVertexElement kDeclXyzUv[] = {
    {0, 0, GFXDECLTYPE_FLOAT3, GFXDECLMETHOD_DEFAULT, GFXDECLUSAGE_POSITION, 0},
    {0, 12, GFXDECLTYPE_FLOAT2, GFXDECLMETHOD_DEFAULT, GFXDECLUSAGE_TEXCOORD, 0},
    GFXDECL_END,
};

// Copies the value's memory as it stands, in the host's byte order, so T must be a plain type
// without padding or pointers.
template <class T>
void PutBytes(std::vector<uint8_t>& out, const T& value) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), p, p + sizeof(T));
}

// Adds the values at the table's end and answers where they went, end exclusive: three values
// appended to a table of five give 5..8. An empty list gives an empty range at the current end,
// such as 5..5.
template <class T>
cGSceneRange Append(std::vector<T>& table, const std::vector<T>& values) {
    cGSceneRange r{static_cast<uint32_t>(table.size()), 0};
    table.insert(table.end(), values.begin(), values.end());
    r.end = static_cast<uint32_t>(table.size());
    return r;
}

// Stores each distinct string once. The lookup map starts empty and knows nothing of strings
// already in the tables, so Build creates this after clearing the file.
class cStrings {
public:
    explicit cStrings(cGSceneTables& t) : m_t(t) {}
    // Answers an index into stringTable, not an offset into the pool. Interning "box" and then
    // "lid" gives names 0 and 1, with pool offsets 0 and 4; "box" again gives 0 and adds nothing.
    uint32_t Intern(const std::string& s) {
        auto it = m_index.find(s);
        if (it != m_index.end())
            return it->second;
        const uint32_t name = static_cast<uint32_t>(m_t.stringTable.size());
        // The offset has to be taken before the characters are appended, while the pool's size is
        // still the string's start.
        m_t.stringTable.push_back(static_cast<uint32_t>(m_t.stringPool.size()));
        m_t.stringPool.insert(m_t.stringPool.end(), s.begin(), s.end());
        m_t.stringPool.push_back('\0');
        m_index.emplace(s, name);
        return name;
    }

private:
    cGSceneTables& m_t;
    std::map<std::string, uint32_t> m_index;
};

// Appends one vertex in the fixed FVF order: position, normal, diffuse, texture sets. XYZ, DIFFUSE
// and one set make 12 + 4 + 8 = 24 bytes. The format is judged before anything is written, so a
// refusal leaves out unchanged.
bool WriteVertex(uint32_t format, const Vertex& v, std::vector<uint8_t>& out) {
    // This format stands for a declaration rather than a set of FVF flags, so it is compared whole
    // before the flag tests below.
    if (format == kGSceneDeclarationFormat) {
        PutBytes(out, v.position);
        PutBytes(out, v.uv[0]);
        return true;
    }
    if ((format & ~kSupportedFvf) != 0 || (format & GFXFVF_XYZ) == 0)
        return false;
    // The count field can hold more than two, but a Vertex has only two coordinate pairs to read
    // from.
    const uint32_t sets = (format & GFXFVF_TEXCOUNT_MASK) >> GFXFVF_TEXCOUNT_SHIFT;
    if (sets > 2)
        return false;
    PutBytes(out, v.position);
    if (format & GFXFVF_NORMAL)
        PutBytes(out, v.normal);
    if (format & GFXFVF_DIFFUSE)
        PutBytes(out, v.diffuse);
    for (uint32_t i = 0; i < sets; ++i)
        PutBytes(out, v.uv[i]);
    return true;
}

} // namespace

// Answers the mesh the setters act on, starting one called "dummy" in the default format if none
// exists. The reference points into m_meshes, so it must not be kept across a BeginMesh, which may
// move the elements.
cGSceneBuilder::Mesh& cGSceneBuilder::Current() {
    if (m_meshes.empty())
        BeginMesh("dummy");
    return m_meshes.back();
}

void cGSceneBuilder::BeginMesh(const std::string& name, uint32_t format) {
    Mesh mesh;
    mesh.name = name;
    mesh.format = format;
    m_meshes.push_back(std::move(mesh));
}

void cGSceneBuilder::BeginPart(const std::vector<std::string>& textures, const std::vector<cGSceneAddress>& addressing) {
    Part part;
    part.textures = textures;
    part.addressing = addressing;
    Current().parts.push_back(std::move(part));
}

void cGSceneBuilder::SetPartAddressing(const std::vector<cGSceneAddress>& addressing) {
    Mesh& mesh = Current();
    if (mesh.parts.empty())
        mesh.parts.emplace_back();
    mesh.parts.back().addressing = addressing;
}

// Numbering restarts at 0 for each mesh. The count is not limited here; Build refuses a mesh that
// outgrows 16-bit indices.
uint32_t cGSceneBuilder::AddVertex(const Vertex& v) {
    Mesh& mesh = Current();
    mesh.vertices.push_back(v);
    return static_cast<uint32_t>(mesh.vertices.size() - 1);
}

// The casts keep the low 16 bits, so 65536 would become 0. An index that high obtained from
// AddVertex means the mesh has over 65536 vertices, and Build then fails.
void cGSceneBuilder::AddTriangle(uint32_t a, uint32_t b, uint32_t c) {
    Mesh& mesh = Current();
    if (mesh.parts.empty())
        mesh.parts.emplace_back();
    auto& indices = mesh.parts.back().indices;
    indices.push_back(static_cast<uint16_t>(a));
    indices.push_back(static_cast<uint16_t>(b));
    indices.push_back(static_cast<uint16_t>(c));
}

// Expects x0 < x1 and y0 < y1; reversing one pair turns the front side to +z. AddQuad(0, 0, 2, 1)
// makes (0,0), (0,1), (2,1), (2,0) with texture coordinates (0,1), (0,0), (1,0), (1,1), since v
// grows downwards while y grows upwards.
void cGSceneBuilder::AddQuad(float x0, float y0, float x1, float y1, float z, float u0, float v0, float u1, float v1) {
    // Bottom-left, top-left, top-right, bottom-right: clockwise seen from -z
    // with y up, which is the front side.
    const float xs[4] = {x0, x0, x1, x1};
    const float ys[4] = {y0, y1, y1, y0};
    const float us[4] = {u0, u0, u1, u1};
    const float vs[4] = {v1, v0, v0, v1};
    uint32_t first = 0;
    for (int i = 0; i < 4; ++i) {
        Vertex v;
        v.position = {xs[i], ys[i], z};
        v.normal = {0.0f, 0.0f, -1.0f};
        v.diffuse = m_color;
        v.uv[0] = v.uv[1] = {us[i], vs[i]};
        const uint32_t index = AddVertex(v);
        // The mesh may already hold vertices, so the triangles below count from the quad's own
        // first index.
        if (i == 0)
            first = index;
    }
    AddTriangle(first, first + 1, first + 2);
    AddTriangle(first, first + 2, first + 3);
}

// Makes 24 vertices and 12 triangles: corners are not shared between faces, because each face
// needs its own normal.
void cGSceneBuilder::AddBox(const cVector3& min, const cVector3& max) {
    // Each face: its outward axis, then four corners in an order that the
    // winding check below turns clockwise as seen from outside.
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side) {
            cVector3 normal;
            normal[axis] = side ? 1.0f : -1.0f;
            // The two axes that span the face, in cyclic order: for axis 1 (y), a is 2 (z) and b
            // is 0 (x).
            const int a = (axis + 1) % 3, b = (axis + 2) % 3;
            cVector3 corners[4];
            // Walks round the face's edge, so swapping corners 1 and 3 reverses the winding and
            // keeps 0-2 as the diagonal. With min below max, the swap happens on the max sides: at
            // x = min the cross product already points to -x, at x = max it still does and must be
            // turned.
            const int pattern[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
            for (int k = 0; k < 4; ++k) {
                cVector3 p;
                p[axis] = side ? max[axis] : min[axis];
                p[a] = pattern[k][0] ? max[a] : min[a];
                p[b] = pattern[k][1] ? max[b] : min[b];
                corners[k] = p;
            }
            // Direct3D's front faces wind clockwise, which makes the cross
            // product of the first two edges point outwards.
            if (Vec3Dot(Vec3Cross(corners[1] - corners[0], corners[2] - corners[0]), normal) < 0.0f)
                std::swap(corners[1], corners[3]);
            uint32_t first = 0;
            for (int k = 0; k < 4; ++k) {
                Vertex v;
                v.position = corners[k];
                v.normal = normal;
                v.diffuse = m_color;
                // Coordinates follow the slot k, not the corner. On swapped faces u therefore runs
                // along b and v along a, which keeps the texture from being mirrored between
                // opposite sides when seen from outside.
                v.uv[0] = v.uv[1] = {float(pattern[k][0]), float(pattern[k][1])};
                const uint32_t index = AddVertex(v);
                if (k == 0)
                    first = index;
            }
            AddTriangle(first, first + 1, first + 2);
            AddTriangle(first, first + 2, first + 3);
        }
}

void cGSceneBuilder::SetBounds(const cBoundBox& bounds) {
    Current().hasBounds = true;
    Current().bounds = bounds;
}

// An empty list counts as set too: the mesh then gets an empty picking range instead of its parts'
// triangles.
void cGSceneBuilder::SetPickIndices(const std::vector<uint16_t>& indices) {
    Current().hasPick = true;
    Current().pick = indices;
}

void cGSceneBuilder::SetKeyTimes(const std::vector<float>& times) { Current().keyTimes = times; }

void cGSceneBuilder::AddClip(const std::string& name, float start, float end, float duration, uint32_t flags) {
    Current().clips.push_back({name, start, end, duration, flags});
}

// Build stores the grid only while the mesh's kind is still frames and was not forced, so a later
// AddMorphChannel, SetSkin or SetAnimKind keeps it out of the file.
void cGSceneBuilder::SetFrameGrid(float du, float dv, uint32_t count, uint32_t perRow) {
    Mesh& mesh = Current();
    mesh.grid = {du, dv, count, perRow};
    if (!mesh.forcedKind)
        mesh.animKind = kGSceneAnimFrames;
}

void cGSceneBuilder::AddMorphChannel(uint32_t component, const std::vector<std::vector<cVector3>>& frames) {
    Mesh& mesh = Current();
    mesh.morph.push_back({component, frames});
    if (!mesh.forcedKind)
        mesh.animKind = kGSceneAnimMorph;
}

void cGSceneBuilder::SetSkin(const std::vector<SkinNode>& roots, const std::vector<SkinBone>& bones,
                             const std::vector<SkinChannel>& channels) {
    Mesh& mesh = Current();
    mesh.skinRoots = roots;
    mesh.skinBones = bones;
    mesh.skinChannels = channels;
    if (!mesh.forcedKind)
        mesh.animKind = kGSceneAnimSkin;
}

// Once forced, the kind and record number stay as given whichever data setters run before or
// after. Morph and skin data are still written, but Build no longer points the mesh at them.
void cGSceneBuilder::SetAnimKind(uint32_t kind, uint32_t record) {
    Mesh& mesh = Current();
    mesh.forcedKind = true;
    mesh.animKind = kind;
    mesh.animRecord = record;
}

// Collision shapes belong to the file, not to the current mesh, so this can be called before any
// BeginMesh.
void cGSceneBuilder::AddCollision(const std::string& name, uint32_t kind, const std::vector<cVector3>& vertices,
                                  const std::vector<uint16_t>& indices) {
    m_collisions.push_back({name, kind, vertices, indices});
}

// Corner i takes max on the axes whose bit is set: corner 5 (binary 101) is max.x, min.y, max.z.
// The index list relies on this numbering.
void cGSceneBuilder::AddCollisionBox(const std::string& name, const cVector3& min, const cVector3& max) {
    std::vector<cVector3> corners;
    for (int i = 0; i < 8; ++i)
        corners.push_back({(i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z});
    // Two triangles per face of the corner cube (bit 0 x, bit 1 y, bit 2 z).
    const std::vector<uint16_t> indices = {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                                           2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};
    AddCollision(name, 0, corners, indices);
}

void cGSceneBuilder::AddMotion(const Motion& motion) { m_motions.push_back(motion); }

void cGSceneBuilder::SetHeader(uint32_t word, uint32_t reserved0, uint32_t reserved1) {
    m_header[0] = word;
    m_header[1] = reserved0;
    m_header[2] = reserved1;
}

// Records are filled by noting a table's size before and after appending, so everything a range
// covers must be appended without other entries of that table in between.
bool cGSceneBuilder::Build(cGSceneFile& out, std::string* error) const {
    out.Clear();
    // Clears the output again, so a caller never receives a half-built file. The reason is dropped
    // when error is null.
    auto fail = [&](const std::string& text) {
        out.Clear();
        if (error)
            *error = text;
        return false;
    };
    out.headerWord = m_header[0];
    out.reserved[0] = m_header[1];
    out.reserved[1] = m_header[2];
    cGSceneTables& t = out.tables;
    cStrings strings(t);
    // Maps a format to one index that serves both vertexBuffers and indexBuffers; the two lists
    // must therefore grow together.
    std::map<uint32_t, uint32_t> bufferOfFormat;

    for (const Mesh& mesh : m_meshes) {
        auto found = bufferOfFormat.find(mesh.format);
        if (found == bufferOfFormat.end()) {
            cGSceneVertexData vb;
            vb.record.format = mesh.format;
            // Runs once per file at most, as all meshes of this format share the buffer made here.
            // The range includes the end marker: 0..3.
            if (mesh.format == kGSceneDeclarationFormat) {
                vb.record.firstElement = static_cast<uint32_t>(out.declaration.size());
                out.declaration.insert(out.declaration.end(), std::begin(kDeclXyzUv), std::end(kDeclXyzUv));
                vb.record.endElement = static_cast<uint32_t>(out.declaration.size());
            }
            found = bufferOfFormat.emplace(mesh.format, static_cast<uint32_t>(out.vertexBuffers.size())).first;
            out.vertexBuffers.push_back(std::move(vb));
            out.indexBuffers.emplace_back();
        }
        const uint32_t bufferIndex = found->second;
        // Taken only after the lists have grown for this mesh, since growing may move their
        // elements and leave references dangling.
        cGSceneVertexData& vb = out.vertexBuffers[bufferIndex];
        std::vector<uint16_t>& ib = out.indexBuffers[bufferIndex];

        // Indices 0 to 65535 reach 65536 vertices. The limit holds per mesh, not per buffer,
        // because stored indices are relative to the mesh's first vertex.
        if (mesh.vertices.size() > 0x10000)
            return fail("mesh \"" + mesh.name + "\": more vertices than 16-bit indices reach");
        cGSceneMeshRecord rec;
        rec.name = strings.Intern(mesh.name);
        rec.vertexBuffer = bufferIndex;
        rec.indexBuffer = bufferIndex;
        // Counted in vertices, not bytes: a quad followed by a box of the same format gets 0..4
        // and 4..28.
        rec.vertices.first = vb.record.vertexCount;
        for (const Vertex& v : mesh.vertices)
            if (!WriteVertex(mesh.format, v, vb.bytes))
                return fail("mesh \"" + mesh.name + "\": the builder writes no vertices of format " +
                            std::to_string(mesh.format));
        vb.record.vertexCount += static_cast<uint32_t>(mesh.vertices.size());
        rec.vertices.end = vb.record.vertexCount;
        if (mesh.hasBounds) {
            rec.bounds = mesh.bounds;
        } else {
            for (const Vertex& v : mesh.vertices)
                rec.bounds.AddPoint(v.position);
            // With no vertices no point was added to the bounds, so an explicit box of two default
            // corners is stored instead.
            if (mesh.vertices.empty())
                rec.bounds = cBoundBox(cVector3(), cVector3());
        }

        rec.parts.first = static_cast<uint32_t>(t.parts.size());
        rec.indices.first = static_cast<uint32_t>(ib.size());
        for (const Part& part : mesh.parts) {
            cGScenePart p;
            // A position in the shared buffer, while the index values themselves stay
            // mesh-relative. For a second quad of the same format firstIndex is 6, yet its indices
            // still run from 0 to 3.
            p.firstIndex = static_cast<uint32_t>(ib.size());
            // Divides evenly, because AddTriangle is what fills the list and adds three at a time.
            p.triangleCount = static_cast<uint32_t>(part.indices.size() / 3);
            ib.insert(ib.end(), part.indices.begin(), part.indices.end());
            // Names are interned first and appended in one go, so the part's stages lie side by
            // side. A texture used by two parts is listed twice but shares one string.
            std::vector<uint32_t> names;
            for (const std::string& texture : part.textures)
                names.push_back(strings.Intern(texture));
            p.textures = Append(t.textureNames, names);
            p.addressing = Append(t.addressing, part.addressing);
            t.parts.push_back(p);
        }
        rec.parts.end = static_cast<uint32_t>(t.parts.size());
        rec.indices.end = static_cast<uint32_t>(ib.size());
        // Picking triangles go behind the drawn ones and the mesh's range moves to them; the parts
        // keep their own positions. With 6 drawn and 3 picking indices the range becomes 6..9
        // instead of 0..6.
        if (mesh.hasPick) {
            rec.indices.first = static_cast<uint32_t>(ib.size());
            ib.insert(ib.end(), mesh.pick.begin(), mesh.pick.end());
            rec.indices.end = static_cast<uint32_t>(ib.size());
        }

        rec.keyTimes = Append(t.keyTimes, mesh.keyTimes);
        rec.clips.first = static_cast<uint32_t>(t.clips.size());
        for (const Clip& c : mesh.clips)
            t.clips.push_back({strings.Intern(c.name), c.start, c.end, c.duration, c.flags});
        rec.clips.end = static_cast<uint32_t>(t.clips.size());

        // The record number is provisional: unless the kind was forced, the blocks below replace
        // it with the index of the animation data they add.
        rec.animKind = mesh.animKind;
        rec.animRecord = mesh.animRecord;
        // Nested ranges: the morph entry spans channels, each channel spans keys, and each key
        // spans the values of one frame.
        if (!mesh.morph.empty()) {
            cGSceneRange channels{static_cast<uint32_t>(t.morphChannels.size()), 0};
            for (const MorphChannel& ch : mesh.morph) {
                cGSceneMorphChannel rc;
                rc.component = ch.component;
                rc.keys.first = static_cast<uint32_t>(t.morphKeys.size());
                for (const auto& frame : ch.frames) {
                    // Components from the first texture set upwards are stored as pairs, dropping
                    // z; lower ones keep all three floats. Keys of both sorts share morphKeys, so
                    // the component tells which value table a key refers to.
                    if (ch.component >= kGSceneMorphTexCoord0) {
                        std::vector<cGSceneFloat2> uv;
                        for (const cVector3& value : frame)
                            uv.push_back({value.x, value.y});
                        t.morphKeys.push_back(Append(t.float2s, uv));
                    } else {
                        t.morphKeys.push_back(Append(t.float3s, frame));
                    }
                }
                rc.keys.end = static_cast<uint32_t>(t.morphKeys.size());
                t.morphChannels.push_back(rc);
            }
            channels.end = static_cast<uint32_t>(t.morphChannels.size());
            // The index must be read before the push below, while the table's size is still the
            // new entry's position.
            if (!mesh.forcedKind)
                rec.animRecord = static_cast<uint32_t>(t.morphs.size());
            t.morphs.push_back(channels);
        }
        if (mesh.animKind == kGSceneAnimFrames && !mesh.forcedKind) {
            rec.animRecord = static_cast<uint32_t>(t.frameGrids.size());
            t.frameGrids.push_back(mesh.grid);
        }
        if (!mesh.skinRoots.empty() || !mesh.skinBones.empty()) {
            cGSceneSkin skin;
            skin.bones.first = static_cast<uint32_t>(t.bones.size());
            for (const SkinBone& b : mesh.skinBones) {
                cGSceneBone rb;
                rb.name = strings.Intern(b.name);
                rb.offset = b.offset;
                rb.weights = Append(t.weights, b.weights);
                t.bones.push_back(rb);
            }
            skin.bones.end = static_cast<uint32_t>(t.bones.size());
            // Siblings sit side by side: roots first, then each placed
            // node's children, breadth first.
            std::vector<const SkinNode*> placed;
            // Adds one group of siblings as a contiguous run and remembers each node's source in
            // placed, in the same order. So placed[i] always corresponds to t.nodes[firstNode +
            // i]. Child ranges are not known yet and are filled in by the loop below.
            auto place = [&](const std::vector<SkinNode>& nodes) {
                cGSceneRange r{static_cast<uint32_t>(t.nodes.size()), 0};
                for (const SkinNode& n : nodes) {
                    cGSceneNode rn;
                    rn.id = n.id;
                    rn.bone = n.bone;
                    rn.restScale = n.scale;
                    rn.restTranslation = n.translation;
                    rn.restRotation = n.rotation;
                    t.nodes.push_back(rn);
                    placed.push_back(&n);
                }
                r.end = static_cast<uint32_t>(t.nodes.size());
                return r;
            };
            // Earlier meshes may have nodes in the table already, so this mesh's nodes are found
            // relative to this start.
            const uint32_t firstNode = static_cast<uint32_t>(t.nodes.size());
            skin.roots = place(mesh.skinRoots);
            // The list grows while it is walked, so its size is read anew each round; the loop
            // ends once the last nodes add no children. Root A with children B and C, where B has
            // child D, gives A, B, C, D with child ranges 1..3, 3..4, 4..4, 4..4.
            for (size_t i = 0; i < placed.size(); ++i) {
                const cGSceneRange children = place(placed[i]->children);
                // Reached by index after place returns, as place may have moved the table's
                // elements.
                t.nodes[firstNode + i].children = children;
            }
            skin.channels.first = static_cast<uint32_t>(t.skinChannels.size());
            for (const SkinChannel& c : mesh.skinChannels) {
                cGSceneSkinChannel rc;
                rc.nodeId = c.nodeId;
                rc.scales = Append(t.float3s, c.scales);
                // Quaternions are copied into four-float vectors in x, y, z, w order, so they can
                // share float4s with the motions' rotations and colours.
                std::vector<cVector4> rotations;
                for (const cQuaternion& q : c.rotations)
                    rotations.push_back({q.x, q.y, q.z, q.w});
                rc.rotations = Append(t.float4s, rotations);
                rc.translations = Append(t.float3s, c.translations);
                t.skinChannels.push_back(rc);
            }
            skin.channels.end = static_cast<uint32_t>(t.skinChannels.size());
            if (!mesh.forcedKind)
                rec.animRecord = static_cast<uint32_t>(t.skins.size());
            t.skins.push_back(skin);
        }
        t.meshes.push_back(rec);
    }

    // Vertices go to float3s, which morph, skin and motion data use too; the indices have a table
    // apart from the mesh index buffers.
    for (const Collision& c : m_collisions) {
        cGSceneCollision rc;
        rc.name = strings.Intern(c.name);
        rc.kind = c.kind;
        for (const cVector3& v : c.vertices)
            rc.bounds.AddPoint(v);
        rc.vertices = Append(t.float3s, c.vertices);
        rc.indices = Append(t.collisionIndices, c.indices);
        t.collisions.push_back(rc);
    }
    // Each track gets its own range, so one left empty is stored as an empty range. Key times go
    // to the same table as those of the meshes.
    for (const Motion& m : m_motions) {
        cGSceneMotion rm;
        rm.name = strings.Intern(m.name);
        rm.keyTimes = Append(t.keyTimes, m.keyTimes);
        rm.translations = Append(t.float3s, m.translations);
        std::vector<cVector4> rotations;
        for (const cQuaternion& q : m.rotations)
            rotations.push_back({q.x, q.y, q.z, q.w});
        rm.rotations = Append(t.float4s, rotations);
        rm.scales = Append(t.float3s, m.scales);
        rm.colors = Append(t.float4s, m.colors);
        t.motions.push_back(rm);
    }

    // The ranges are judged together once all tables are complete; a failed check empties the
    // output and passes its reason on.
    std::string reason;
    if (!out.Check(&reason))
        return fail(reason);
    return true;
}

// An empty string is the sign of failure. Build has then already set the error, so only a failed
// write adds its own text.
std::string cGSceneBuilder::BuildBytes(std::string* error) const {
    cGSceneFile file;
    if (!Build(file, error))
        return {};
    cMemoryStream stream;
    if (!file.Write(stream)) {
        if (error)
            *error = "writing failed";
        return {};
    }
    // The length is passed explicitly because the data may contain zero bytes, which would end a C
    // string early.
    return std::string(reinterpret_cast<const char*>(stream.GetData()), stream.GetSize());
}

bool cGSceneBuilder::WriteFile(const std::string& path, std::string* error) const {
    // The bytes are made before the file is opened, so a failed build leaves an existing file as
    // it was.
    const std::string bytes = BuildBytes(error);
    if (bytes.empty())
        return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered and can fail itself, so the state is tested
    // afterwards; that one test covers opening, writing and closing.
    out.close();
    if (!out) {
        if (error)
            *error = "cannot write " + path;
        return false;
    }
    return true;
}

namespace {

// The animation record of a mesh: its frame grid, morph channels or skin.
template <class Add>
void DescribeAnimation(const cGSceneTables& t, const cGSceneMeshRecord& m, Add& add) {
    // animRecord indexes a different table for each kind, so the kind must be tested first. Record
    // numbers are used without range checks, so they have to be valid, as they are after a
    // successful Build. Other kinds add no line.
    if (m.animKind == kGSceneAnimFrames) {
        const cGSceneFrameGrid& g = t.frameGrids[m.animRecord];
        add("  frames: %u of %g x %g, %u a row", g.frameCount, g.du, g.dv, g.framesPerRow);
    } else if (m.animKind == kGSceneAnimMorph) {
        const cGSceneRange& channels = t.morphs[m.animRecord];
        for (uint32_t c = channels.first; c < channels.end; ++c)
            add("  morph channel: component %u, %u key frames", t.morphChannels[c].component,
                t.morphChannels[c].keys.Size());
    } else if (m.animKind == kGSceneAnimSkin) {
        const cGSceneSkin& skin = t.skins[m.animRecord];
        add("  skin: %u bones, %u root nodes, %u channels", skin.bones.Size(), skin.roots.Size(),
            skin.channels.Size());
        for (uint32_t b = skin.bones.first; b < skin.bones.end; ++b)
            add("  bone \"%s\": %u weights", t.GetString(t.bones[b].name), t.bones[b].weights.Size());
    }
}

} // namespace

// Follows names and ranges straight into the tables, so it expects a file whose references hold.
// The output order is fixed, which lets texts of two files be compared.
std::string Describe(const cGSceneFile& file) {
    const cGSceneTables& t = file.tables;
    std::string text;
    // Each line is formatted here and cut at 511 characters if longer, for instance with many long
    // texture names.
    char line[512];
    // The arguments go on to a C variadic function, so strings must be passed as char pointers and
    // each format must match its argument types, such as %zu for size_t.
    auto add = [&](const char* format, auto... args) {
        std::snprintf(line, sizeof(line), format, args...);
        text += line;
        text += '\n';
    };
    add("header %u reserved %u %u", file.headerWord, file.reserved[0], file.reserved[1]);
    // Tables without entries are left out, so the numbers shown may have gaps.
    for (uint32_t i = 0; i < kGSceneFirstRegionTables; ++i)
        if (t.GetCount(i))
            add("table %u: %u", i, t.GetCount(i));
    for (size_t i = 0; i < file.vertexBuffers.size(); ++i) {
        const cGSceneVertexData& vb = file.vertexBuffers[i];
        add("vertex buffer %zu: format 0x%X, %u vertices of %u bytes", i, vb.record.format, vb.record.vertexCount,
            vb.vertexSize);
    }
    for (size_t i = 0; i < file.indexBuffers.size(); ++i)
        add("index buffer %zu: %zu indices", i, file.indexBuffers[i].size());
    for (const cGSceneMeshRecord& m : t.meshes) {
        add("mesh \"%s\": kind %u, buffer %u vertices %u..%u, indices %u..%u, %u parts, %u clips, %u keys",
            t.GetString(m.name), m.animKind, m.vertexBuffer, m.vertices.first, m.vertices.end, m.indices.first,
            m.indices.end, m.parts.Size(), m.clips.Size(), m.keyTimes.Size());
        for (uint32_t p = m.parts.first; p < m.parts.end; ++p) {
            const cGScenePart& part = t.parts[p];
            // The number of textures varies while a format takes a fixed number of arguments, so
            // the quoted names are joined first, each with a leading space.
            std::string textures;
            for (uint32_t k = part.textures.first; k < part.textures.end; ++k)
                textures += std::string(" \"") + t.GetString(t.textureNames[k]) + "\"";
            add("  part: first index %u, %u triangles, textures%s", part.firstIndex, part.triangleCount,
                textures.c_str());
        }
        for (uint32_t c = m.clips.first; c < m.clips.end; ++c)
            add("  clip \"%s\": %g..%g in %g s, flags %u", t.GetString(t.clips[c].name), t.clips[c].start,
                t.clips[c].end, t.clips[c].duration, t.clips[c].flags);
        DescribeAnimation(t, m, add);
    }
    for (const cGSceneCollision& c : t.collisions)
        add("collision \"%s\": kind %u, %u vertices, %u indices", t.GetString(c.name), c.kind, c.vertices.Size(),
            c.indices.Size());
    for (const cGSceneMotion& m : t.motions)
        add("motion \"%s\": %u keys", t.GetString(m.name), m.keyTimes.Size());
    return text;
}

} // namespace gscenefix
