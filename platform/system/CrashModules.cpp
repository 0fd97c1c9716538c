/*
 * Lists the files mapped into the process and finds the function an address belongs to.
 * cCrashModuleList takes the text of /proc/self/maps in pieces of any size: Begin, then Feed as
 * often as needed, then Finish, after which Find can be asked. ReadFromProcess runs that sequence
 * itself. FindCrashSymbol then opens the module's file and searches its ELF symbol table. The work
 * is done with direct system calls and fixed-size buffers, so long lines, long names and surplus
 * modules are cut or dropped.
 */
#include "platform/system/CrashModules.h"

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

namespace {

// The loop stops at the first difference or at the end of a; the texts are equal only if both
// ended there.
bool SameText(const char* a, const char* b) {
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// Reads a hexadecimal number at p, moving p past it.
uint64_t ReadHex(const char*& p, const char* end) {
    // Without a digit at p the result is 0 and p stays put, so callers check the character that
    // follows.
    uint64_t value = 0;
    while (p < end) {
        const char c = *p;
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            break;
        value = value << 4 | static_cast<uint64_t>(digit);
        ++p;
    }
    return value;
}

// Stops at the start of the next field, or at end. Runs of spaces count as one gap, which matters
// because the path column is padded.
void SkipField(const char*& p, const char* end) {
    while (p < end && *p != ' ')
        ++p;
    while (p < end && *p == ' ')
        ++p;
}

// pread that retries after signals and short reads; true when all came.
bool ReadAt(int fd, void* buffer, size_t length, uint64_t offset) {
    char* out = static_cast<char*>(buffer);
    while (length > 0) {
        const ssize_t n = pread(fd, out, length, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        // End of file counts as failure too: a caller gets the full length or false.
        if (n <= 0)
            return false;
        out += n;
        length -= static_cast<size_t>(n);
        offset += static_cast<uint64_t>(n);
    }
    return true;
}

// Owns the descriptor. Copying is disabled because two owners would close it twice; a failed open
// shows as a negative Fd().
class cFile {
public:
    explicit cFile(const char* path) : m_fd(open(path, O_RDONLY | O_CLOEXEC)) {}
    ~cFile() {
        if (m_fd >= 0)
            close(m_fd);
    }
    cFile(const cFile&) = delete;
    cFile& operator=(const cFile&) = delete;
    int Fd() const { return m_fd; }

private:
    int m_fd;
};

// Rounds down to a 4096-byte page: 0x1234 becomes 0x1000.
constexpr uint64_t kPageMask = ~static_cast<uint64_t>(4095);
// Limits how many headers a damaged file can make the loops read.
constexpr int kMaxHeaders = 4096;
constexpr size_t kSymbolBatch = 128;

} // namespace

void cCrashModuleList::Begin() {
    m_count = 0;
    m_lineLength = 0;
    m_lineTooLong = false;
}

// A line may be split between calls; m_line carries its beginning over. A line that does not fit
// is still read to its newline, and ParseLine then drops it.
void cCrashModuleList::Feed(const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '\n') {
            ParseLine(m_line, m_lineLength);
            m_lineLength = 0;
            m_lineTooLong = false;
        } else if (m_lineLength + 1 < sizeof m_line) {
            m_line[m_lineLength++] = text[i];
        } else {
            m_lineTooLong = true;
        }
    }
}

void cCrashModuleList::Finish() {
    // Handles a last line that has no newline.
    if (m_lineLength > 0)
        ParseLine(m_line, m_lineLength);
    m_lineLength = 0;
}

void cCrashModuleList::ParseLine(const char* line, size_t length) {
    // start-end perms offset dev inode path
    const char* p = line;
    const char* end = line + length;
    const uint64_t start = ReadHex(p, end);
    if (p >= end || *p != '-')
        return;
    ++p;
    const uint64_t stop = ReadHex(p, end);
    // SkipField expects to stand on a field, so the space after the range goes first.
    while (p < end && *p == ' ')
        ++p;
    SkipField(p, end); // perms
    SkipField(p, end); // offset
    SkipField(p, end); // dev
    SkipField(p, end); // inode
    // Anonymous mappings have no path and end here.
    if (p >= end || m_lineTooLong || stop <= start)
        return;
    // Files and the kernel's own code page; anonymous memory is no module.
    if (*p != '/' && !(end - p == 6 && p[0] == '[' && p[1] == 'v' && p[2] == 'd' && p[3] == 's' &&
                       p[4] == 'o' && p[5] == ']'))
        return;
    char path[sCrashModule::kMaxPath];
    // A path too long for the field is cut before the comparison below, so further mappings of the
    // same file still match.
    size_t n = static_cast<size_t>(end - p);
    if (n >= sizeof path)
        n = sizeof path - 1;
    for (size_t i = 0; i < n; ++i)
        path[i] = p[i];
    path[n] = '\0';

    // A file is usually mapped in several pieces, and they become one entry. Pieces at
    // 0x1000-0x2000 and 0x2000-0x5000 give base 0x1000 and end 0x5000.
    for (int i = 0; i < m_count; ++i) {
        sCrashModule& m = m_modules[i];
        if (!SameText(m.path, path))
            continue;
        // The listing is sorted by address, so the first mapping, the
        // file's start, stays the base.
        if (stop > m.end)
            m.end = stop;
        return;
    }
    // Tested after the search, so modules already listed keep growing when the table is full.
    if (m_count >= kMaxModules)
        return;
    sCrashModule& m = m_modules[m_count++];
    m.base = start;
    m.end = stop;
    for (size_t i = 0; i <= n; ++i)
        m.path[i] = path[i];
}

bool cCrashModuleList::ReadFromProcess() {
    Begin();
    cFile maps("/proc/self/maps");
    if (maps.Fd() < 0)
        return false;
    char chunk[2048];
    for (;;) {
        const ssize_t n = read(maps.Fd(), chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // Drops what was read so far: a failed call leaves an empty list, not a partial one.
            Begin();
            return false;
        }
        if (n == 0)
            break;
        Feed(chunk, static_cast<size_t>(n));
    }
    Finish();
    return true;
}

// The end is exclusive. The pointer refers to the list's own table, so it must not be used after
// the list is read again.
const sCrashModule* cCrashModuleList::Find(uint64_t address) const {
    for (int i = 0; i < m_count; ++i)
        if (address >= m_modules[i].base && address < m_modules[i].end)
            return &m_modules[i];
    return nullptr;
}

bool FindCrashSymbol(const sCrashModule& module, uint64_t address, char* name, size_t capacity,
                     uint64_t* displacement) {
    // The kernel's code page has no file to open, so its bracketed name is turned away here.
    if (capacity == 0 || module.path[0] != '/')
        return false;
    name[0] = '\0';
    cFile file(module.path);
    if (file.Fd() < 0)
        return false;
    Elf64_Ehdr header;
    if (!ReadAt(file.Fd(), &header, sizeof header, 0))
        return false;
    // The headers are read straight into the 64-bit structures, so the class and entry sizes must
    // match them.
    if (header.e_ident[EI_MAG0] != ELFMAG0 || header.e_ident[EI_MAG1] != ELFMAG1 ||
        header.e_ident[EI_MAG2] != ELFMAG2 || header.e_ident[EI_MAG3] != ELFMAG3 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_phentsize != sizeof(Elf64_Phdr) ||
        header.e_shentsize != sizeof(Elf64_Shdr) || header.e_phnum > kMaxHeaders ||
        header.e_shnum > kMaxHeaders)
        return false;

    // The load bias: the first loaded segment starts the mapping at base.
    bool haveLoad = false;
    uint64_t firstLoad = 0;
    for (int i = 0; i < header.e_phnum && !haveLoad; ++i) {
        Elf64_Phdr segment;
        if (!ReadAt(file.Fd(), &segment, sizeof segment, header.e_phoff + i * sizeof segment))
            return false;
        if (segment.p_type == PT_LOAD) {
            firstLoad = segment.p_vaddr & kPageMask;
            haveLoad = true;
        }
    }
    if (!haveLoad)
        return false;
    // Turns the run-time address into the file's own numbering. With base 0x7f0000000000 and a
    // first segment at 0, 0x7f0000001234 becomes 0x1234. A program linked at 0x400000 and loaded
    // there keeps its addresses.
    const uint64_t fileAddress = address - (module.base - firstLoad);

    // The full table when the file keeps one, else the dynamic one.
    Elf64_Shdr symbols{};
    Elf64_Shdr strings{};
    bool found = false;
    for (Elf64_Word wanted : {static_cast<Elf64_Word>(SHT_SYMTAB), static_cast<Elf64_Word>(SHT_DYNSYM)}) {
        for (int i = 0; i < header.e_shnum && !found; ++i) {
            Elf64_Shdr section;
            if (!ReadAt(file.Fd(), &section, sizeof section, header.e_shoff + i * sizeof section))
                return false;
            if (section.sh_type != wanted || section.sh_entsize != sizeof(Elf64_Sym) ||
                section.sh_link >= header.e_shnum)
                continue;
            // sh_link is the index of the string table that holds this symbol table's names.
            if (!ReadAt(file.Fd(), &strings, sizeof strings,
                        header.e_shoff + section.sh_link * sizeof strings))
                return false;
            symbols = section;
            found = true;
        }
        if (found)
            break;
    }
    if (!found)
        return false;

    bool hit = false;
    Elf64_Sym best{};
    Elf64_Sym batch[kSymbolBatch];
    const uint64_t total = symbols.sh_size / sizeof(Elf64_Sym);
    for (uint64_t first = 0; first < total && !hit; first += kSymbolBatch) {
        // The last batch may be shorter than the others.
        const uint64_t count = total - first < kSymbolBatch ? total - first : kSymbolBatch;
        if (!ReadAt(file.Fd(), batch, count * sizeof(Elf64_Sym), symbols.sh_offset + first * sizeof(Elf64_Sym)))
            return false;
        for (uint64_t i = 0; i < count; ++i) {
            const Elf64_Sym& s = batch[i];
            const int type = ELF64_ST_TYPE(s.st_info);
            // Undefined symbols are imports, whose code lies in another module.
            if ((type != STT_FUNC && type != STT_GNU_IFUNC) || s.st_shndx == SHN_UNDEF)
                continue;
            // A symbol without a size counts as one byte long and so matches at its exact address
            // only.
            if (fileAddress >= s.st_value && fileAddress < s.st_value + (s.st_size ? s.st_size : 1)) {
                best = s;
                hit = true;
                break;
            }
        }
    }
    if (!hit || best.st_name >= strings.sh_size)
        return false;

    // The name's length is unknown, so this reads as much as fits, at most to the end of the
    // table. The zero byte stored after the name ends it; the one added below ends a name that was
    // cut.
    uint64_t length = strings.sh_size - best.st_name;
    if (length > capacity - 1)
        length = capacity - 1;
    if (!ReadAt(file.Fd(), name, length, strings.sh_offset + best.st_name))
        return false;
    name[length] = '\0';
    if (displacement)
        *displacement = fileAddress - best.st_value;
    return name[0] != '\0';
}
