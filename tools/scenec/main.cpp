// pellorin_scenec: compiles text scenes for content work.
//
//   pellorin_scenec in.rscene out.rscene [root-name]
//       compiles the XML text scene into the binary form (the root node is
//       named after the resource: the input's base name, lower-cased, unless
//       given)
//   pellorin_scenec -list file.rscene
//       prints the node tree of a binary scene
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/FileStream.h"
#include "engine/core/MemoryStream.h"
#include "engine/core/PathInfo.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/scene/SceneResource.h"
#include "engine/core/StringUtils.h"
#include "engine/core/XmlDocument.h"

namespace {

// fread returns 0 both at end of file and after an error, so ferror decides the result once the
// loop ends. An empty file succeeds with out empty. After a read error out still holds the bytes
// that came before it, so a caller must look at the result before using them.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    out.clear();
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        out.insert(out.end(), buffer, buffer + n);
    // This has to be asked before fclose, after which f may no longer be used.
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// Written beside the target and renamed over it, so a failed write keeps
// the old file.
bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    const std::string temporary = path + ".tmp";
    FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Buffered bytes may reach the disk only in fclose, so a full disk can show up here first. The
    // call stands left of && so that the file is closed even when fwrite fell short.
    ok = std::fclose(f) == 0 && ok;
    if (ok)
        ok = std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok)
        std::remove(temporary.c_str());
    return ok;
}

// Prints the node on one line, then recurses into its children, which lie next to each other in
// d.nodes from firstChild up to but not including endChild. Properties use the same half-open
// form, so equal ends print nothing.
void PrintNode(const cSceneData& d, uint32_t index, int depth) {
    const cSceneNode& n = d.nodes[index];
    // The empty string padded to depth * 2 columns makes the indent: depth 3 gives six spaces.
    std::printf("%*s%s \"%s\"", depth * 2, "", d.GetString(n.type).c_str(), d.GetString(n.name).c_str());
    // kNone is no string index, so it is tested before GetString is asked for the name.
    if (n.model != cSceneNode::kNone)
        std::printf(" model=%s", d.GetString(n.model).c_str());
    if (n.motion != cSceneNode::kNone)
        std::printf(" motion=%s", d.GetString(n.motion).c_str());
    for (uint32_t p = n.firstProperty; p < n.endProperty; ++p)
        std::printf(" %s=\"%s\"", d.GetString(d.properties[p].name).c_str(),
                    d.GetString(d.properties[p].value).c_str());
    std::printf("\n");
    for (uint32_t c = n.firstChild; c < n.endChild; ++c)
        PrintNode(d, c, depth + 1);
}

int List(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes)) {
        std::fprintf(stderr, "pellorin_scenec: cannot read %s\n", path.c_str());
        return 1;
    }
    cSceneData data;
    std::string reason;
    if (!scene_format::ReadSceneBinary(bytes.data(), bytes.size(), data, reason)) {
        std::fprintf(stderr, "pellorin_scenec: %s is no valid binary scene: %s\n", path.c_str(), reason.c_str());
        return 1;
    }
    std::printf("%zu strings, %zu nodes, %zu matrices, %zu colours, %zu clips, %zu properties, %zu motion keys\n",
                data.stringOffsets.size(), data.nodes.size(), data.matrices.size(), data.colours.size(),
                data.clips.size(), data.properties.size(), data.motionKeys.size());
    // The tree is printed from node 0, the root; a scene without nodes ends after the line of
    // counts.
    if (!data.nodes.empty())
        PrintNode(data, 0, 0);
    return 0;
}

int Compile(const std::string& in, const std::string& out, const std::string& rootName) {
    std::vector<uint8_t> text;
    if (!ReadWholeFile(in, text)) {
        std::fprintf(stderr, "pellorin_scenec: cannot read %s\n", in.c_str());
        return 1;
    }
    // text must stay alive and unchanged until the document has been loaded from this stream.
    cMemoryStream stream(text.data(), static_cast<uint32_t>(text.size()));
    cXmlDocument document;
    if (!document.Load(stream)) {
        std::fprintf(stderr, "pellorin_scenec: %s is no well-formed XML\n", in.c_str());
        return 1;
    }
    // The binary is built in memory before the target is touched, so an unreadable or malformed
    // input leaves an existing output file as it was.
    std::vector<uint8_t> bytes;
    CompileSceneBinary(document.GetRoot(), rootName, bytes);
    if (!WriteWholeFile(out, bytes)) {
        std::fprintf(stderr, "pellorin_scenec: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}

} // namespace

// Answers 0 on success, 1 when reading, parsing or writing fails and 2 for wrong usage. The -list
// form is tested first because it has the same argument count as a compile without a root name;
// the other way round, "-list" would be opened as the input.
int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "-list") == 0)
        return List(argv[2]);
    if (argc == 3 || argc == 4) {
        const std::string root = argc == 4 ? argv[3] : ToLower(cPathInfo(argv[1]).m_baseName);
        return Compile(argv[1], argv[2], root);
    }
    std::fprintf(stderr,
                 "usage: pellorin_scenec in.rscene out.rscene [root-name]\n"
                 "       pellorin_scenec -list file.rscene\n");
    return 2;
}
