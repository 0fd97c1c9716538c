#!/usr/bin/env python3
"""Checks every include line of the tree against the layers and the link graph.

    scripts/check_layers.py [BUILD_DIR]      (default: build/asan, configured)

A file may include
  - project headers by their path from the repository root ("engine/core/Log.h"),
    never by a bare name and never one that is not there;
  - nothing from a layer above its own: platform <- engine <- framework <- game <- app,
    and inside a layer the order of its folders below; the layered code includes
    nothing of tools/, tests/, bench/ or fuzz/;
  - only headers of its own target and of the libraries that target may use:
    what it links (PUBLIC or PRIVATE) and what those pass on to their users
    (PUBLIC or INTERFACE). A library's headers may use only what it passes on,
    so a PRIVATE dependency never shows in them; a header that only the
    library's own files include is internal and may use what the library
    links. The same holds for the system libraries behind the imported
    targets (SDL2, epoxy, OpenAL, ...);
  - SDL and OpenGL headers only under platform/, tests/platform/ and bench/
    (benchmark baselines call the raw interface).
And a library links PUBLIC only what its headers use: a PUBLIC dependency that
none of its headers includes from is reported, to be made PRIVATE.
The target graph comes from link-graph.txt, which configuring writes into the
build folder (cmake/LinkGraph.cmake). Exits 1 with one line per violation.
"""
import os
import re
import sys

ROOTS = ("platform", "engine", "framework", "game", "app", "tools", "tests", "bench", "fuzz")
LAYERS = ("platform", "engine", "framework", "game", "app")
# Folders inside a layer, lowest first. A folder missing here fails the check
# until it is given its place.
LAYER_FOLDERS = {
    "platform": ("system", "window", "gfx"),
    "engine": ("core", "math", "application", "resources", "script", "text", "sound", "input", "image",
               "mesh", "render", "scene", "movie", "particles"),
    "game": ("progress", "level", "ui", "shell"),
}
SOURCE_SUFFIXES = (".h", ".hpp", ".inl", ".cpp", ".cc", ".c")
HEADER_SUFFIXES = (".h", ".hpp", ".inl")

# System libraries by their headers: the imported targets that provide them.
THIRD_PARTY = (
    (re.compile(r"SDL[^/]*\.h$|SDL2/"), {"PkgConfig::SDL2"}),
    (re.compile(r"(epoxy|GL|GLES\d*|EGL|KHR)/"), {"PkgConfig::EPOXY"}),
    (re.compile(r"AL/"), {"PkgConfig::OPENAL"}),
    (re.compile(r"(lua|lauxlib|lualib|luaconf)\.(h|hpp)$"), {"PkgConfig::LUA"}),
    (re.compile(r"ogg/"), {"PkgConfig::OGG", "PkgConfig::VORBIS", "PkgConfig::VORBISENC", "PkgConfig::THEORA"}),
    (re.compile(r"vorbis/"), {"PkgConfig::VORBIS", "PkgConfig::VORBISENC"}),
    (re.compile(r"theora/"), {"PkgConfig::THEORA", "PkgConfig::THEORA_HEADERS"}),
    (re.compile(r"zlib\.h$"), {"PkgConfig::ZLIB"}),
    (re.compile(r"png\.h$"), {"PkgConfig::PNG"}),
    (re.compile(r"(jpeglib|jerror|jconfig|jmorecfg|turbojpeg)\.h$"), {"PkgConfig::JPEG"}),
    (re.compile(r"gtest/"), {"GTest::gtest", "GTest::GTest"}),
    (re.compile(r"gmock/"), {"GTest::gmock"}),
    (re.compile(r"benchmark/"), {"benchmark::benchmark"}),
    (re.compile(r"pugixml\.hpp$"), {"PkgConfig::PUGIXML"}),
)
# The device and window interfaces stay behind platform/.
RAW_GRAPHICS = re.compile(r"SDL[^/]*\.h$|SDL2/|(epoxy|GL|GLES\d*|EGL|KHR)/")
RAW_GRAPHICS_ALLOWED = ("platform/", "tests/platform/", "bench/")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


class Graph:
    def __init__(self, path):
        self.type = {}
        self.folder = {}
        self.sources = {}
        self.link = {}
        self.iface = {}
        with open(path, encoding="utf-8") as f:
            for line in f:
                parts = line.rstrip("\n").split("\t")
                kind, name = parts[0], parts[1]
                if kind == "target":
                    self.type[name] = parts[2]
                    self.folder[name] = parts[3]
                elif kind == "source":
                    self.sources.setdefault(name, []).append(parts[2])
                elif kind in ("link", "iface"):
                    dep = parts[2]
                    # A static library's PRIVATE dependencies reach its users'
                    # link line only; markers of cross-folder calls carry nothing.
                    if dep.startswith("$<LINK_ONLY:") or dep.startswith("::@"):
                        continue
                    getattr(self, kind).setdefault(name, []).append(dep)

    def passed_on(self, target):
        """The target and everything its users get through it."""
        seen = {target}
        todo = [target]
        while todo:
            for dep in self.iface.get(todo.pop(), []):
                if dep not in seen:
                    seen.add(dep)
                    todo.append(dep)
        return seen

    def usable(self, target):
        """What the target's own sources may include from."""
        seen = {target}
        for dep in self.link.get(target, []):
            seen |= self.passed_on(dep)
        return seen

    def is_library(self, target):
        return self.type.get(target, "").endswith("_LIBRARY")


def layer_rank(path):
    """(layer, folder) position of a file of the layered code, or None."""
    parts = path.split("/")
    if parts[0] not in LAYERS:
        return None
    layer = LAYERS.index(parts[0])
    folders = LAYER_FOLDERS.get(parts[0])
    if not folders or len(parts) < 3:
        return (layer, 0)
    if parts[1] not in folders:
        return (layer, -1)
    return (layer, folders.index(parts[1]))


def project_files(root):
    for top in ROOTS:
        for base, dirs, files in os.walk(os.path.join(root, top)):
            dirs[:] = sorted(d for d in dirs if d != "corpus")
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(base, name), root)


_INCLUDES = {}


def includes(root, path):
    """(line number, quoted, name) of each include line of the file; read once."""
    if path not in _INCLUDES:
        found = []
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if m:
                    found.append((number, m.group(1) == '"', m.group(2)))
        _INCLUDES[path] = found
    return _INCLUDES[path]


class Checker:
    def __init__(self, root, graph, files):
        self.root = root
        self.graph = graph
        self.files = set(files)
        self.errors = []
        self.compiled_by = {}
        for target, sources in graph.sources.items():
            for s in sources:
                self.compiled_by.setdefault(s, set()).add(target)
        self.in_folder = {}
        for target, folder in graph.folder.items():
            if graph.type[target] != "IMPORTED":
                self.in_folder.setdefault(folder, set()).add(target)
        self.included_by = {}
        for path in self.files:
            for _, _, name in includes(root, path):
                self.included_by.setdefault(name, set()).add(path)

    def error(self, path, line, text):
        self.errors.append(f"{path}:{line}: {text}")

    def providers(self, path, quoted, name):
        """The targets an include line draws on (empty for the standard library)."""
        if quoted or name.split("/")[0] in ROOTS:
            return self.owners(name) if name in self.files else set()
        for pattern, providers in THIRD_PARTY:
            if pattern.search(name):
                return providers
        return set()

    def check_public_links(self):
        used = {}
        for path in self.files:
            if not path.endswith(HEADER_SUFFIXES) or self.internal(path):
                continue
            for owner in self.owners(path):
                into = used.setdefault(owner, set())
                for _, quoted, name in includes(self.root, path):
                    into |= self.providers(path, quoted, name)
        known = set().union(*(p for _, p in THIRD_PARTY))
        for target in sorted(self.graph.iface):
            if not self.graph.is_library(target) or self.graph.type[target] == "INTERFACE_LIBRARY":
                continue
            for dep in self.graph.iface[target]:
                if self.graph.type.get(dep, "IMPORTED") == "IMPORTED" and dep not in known:
                    continue  # nothing to tell it by (Threads, a plain library file)
                if not self.graph.passed_on(dep) & used.get(target, set()):
                    self.error(f"{self.graph.folder[target]}/CMakeLists.txt", 1,
                               f"{target} links {dep} PUBLIC, but none of its headers includes from it: "
                               "link it PRIVATE")

    def owners(self, path):
        """The targets a file belongs to: those compiling it (or the source of
        the same name beside a header), else every target of its folder."""
        stem, suffix = os.path.splitext(path)
        if suffix not in HEADER_SUFFIXES or path in self.compiled_by:
            return self.compiled_by.get(path, set())
        for source_suffix in (".cpp", ".cc", ".c"):
            if stem + source_suffix in self.compiled_by:
                return self.compiled_by[stem + source_suffix]
        return self.in_folder.get(os.path.dirname(path), set())

    def shared_test_header(self, path, name):
        """A test's header-only fixture that no target compiles: any test may
        use it; what it includes is checked in its own folder's targets."""
        return (path.startswith("tests/") and name.startswith("tests/") and name.endswith(HEADER_SUFFIXES)
                and name not in self.compiled_by)

    def internal(self, path):
        """A header that only files of its own targets include."""
        owners = self.owners(path)
        includers = self.included_by.get(path, set())
        return bool(owners and includers) and all(self.owners(i) and self.owners(i) <= owners for i in includers)

    def library_header(self, path):
        return (path.endswith(HEADER_SUFFIXES) and any(self.graph.is_library(t) for t in self.owners(path))
                and not self.internal(path))

    def allowed(self, path):
        """For each target the file belongs to, the targets whose headers it may include."""
        owners = self.owners(path)
        if self.library_header(path):
            # A library's header is compiled by its users: only what it passes on.
            return [self.graph.passed_on(t) for t in owners if self.graph.is_library(t)]
        return [self.graph.usable(t) for t in owners]

    def unreachable(self, path):
        if self.library_header(path):
            return "which this library does not pass on to its users (link it PUBLIC, or include it in a source)"
        return "which this file's target does not link"

    def check_file(self, path):
        rank = layer_rank(path)
        if rank and rank[1] == -1:
            self.error(path, 1, f"folder {'/'.join(path.split('/')[:2])} has no place in the layer order "
                       "(LAYER_FOLDERS in scripts/check_layers.py)")
        allowed = self.allowed(path)
        if not allowed:
            self.error(path, 1, "belongs to no target of the build (is it in a CMakeLists.txt?)")
        for number, quoted, name in includes(self.root, path):
            if quoted or name.split("/")[0] in ROOTS:
                self.check_project_include(path, number, quoted, name, rank, allowed)
            else:
                self.check_system_include(path, number, name, allowed)

    def check_project_include(self, path, number, quoted, name, rank, allowed):
        if name.split("/")[0] not in ROOTS or name not in self.files:
            self.error(path, number, f'"{name}": not a path from the repository root to a file of the tree')
            return
        if not quoted:
            self.error(path, number, f"<{name}>: project headers are included in quotes")
        if rank:
            target_rank = layer_rank(name)
            if target_rank is None:
                self.error(path, number, f'"{name}": {name.split("/")[0]}/ is not part of the program\'s layers')
                return
            if target_rank > rank:
                self.error(path, number, f'"{name}": a layer above this file\'s')
                return
        if self.shared_test_header(path, name):
            return
        owners = self.owners(name)
        if allowed and not any(owners & usable for usable in allowed):
            names = ", ".join(sorted(owners)) or "no target"
            self.error(path, number, f'"{name}" belongs to {names}, {self.unreachable(path)}')

    def check_system_include(self, path, number, name, allowed):
        if RAW_GRAPHICS.search(name) and not path.startswith(RAW_GRAPHICS_ALLOWED):
            self.error(path, number, f"<{name}>: SDL and OpenGL stay behind platform/")
        for pattern, providers in THIRD_PARTY:
            if pattern.search(name):
                if allowed and not any(providers & usable for usable in allowed):
                    self.error(path, number, f"<{name}> comes with {', '.join(sorted(providers))}, "
                               f"{self.unreachable(path)}")
                return


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build", "asan")
    graph_file = os.path.join(build, "link-graph.txt")
    if not os.path.exists(graph_file):
        print(f"{graph_file} is missing: configure the build folder first", file=sys.stderr)
        return 2
    files = sorted(project_files(root))
    checker = Checker(root, Graph(graph_file), files)
    for path in files:
        checker.check_file(path)
    checker.check_public_links()
    for line in checker.errors:
        print(line)
    if checker.errors:
        print(f"include check: {len(checker.errors)} problem(s)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
