#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/core/Config.h"
#include "engine/core/FileSearch.h"
#include "engine/core/FileStream.h"
#include "engine/core/Folders.h"
#include "platform/system/SystemFile.h"
#include "platform/system/SystemThread.h"

namespace {

constexpr size_t kMaxLogFiles = 5;
// Appending: the crash report adds its section through a descriptor of its
// own, and lines other threads log before the process ends must come after
// it, not over it.
// Never through a link: one planted at the log's name (or left dangling)
// would have the game write wherever it points, outside its own folder.
constexpr int kLogAccess = kAccessRead | kAccessWrite | kAccessAppend | kAccessNoFollow;

// GetTimeString without its final newline.
std::string TimeText() {
    std::string t = GetTimeString();
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r'))
        t.pop_back();
    return t;
}

std::string InFolder(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : folder + "/" + name;
}

struct sLogFile {
    int number;
    int64_t modified;
};

std::string LogName(const std::string& name, int number) { return name + "_" + std::to_string(number) + ".txt"; }

// N of a file named name + "_" + N + ".txt"; -1 for any other name, which
// rotation leaves alone.
int LogNumber(const std::string& file, const std::string& name) {
    const std::string prefix = name + "_";
    const std::string suffix = ".txt";
    if (file.size() <= prefix.size() + suffix.size() || file.compare(0, prefix.size(), prefix) != 0 ||
        file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0)
        return -1;
    const std::string digits = file.substr(prefix.size(), file.size() - prefix.size() - suffix.size());
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    return std::stoi(digits);
}

// Gives the logs, oldest first, the numbers 0, 1, 2... A log in the way is
// first moved to a number above all others. Renaming keeps each file's
// modification time, so a run killed part-way leaves the ages intact.
void RenumberByAge(const std::string& folder, const std::string& name, std::vector<sLogFile>& logs) {
    int spare = 0;
    for (const sLogFile& log : logs)
        spare = std::max(spare, log.number + 1);
    auto move = [&](sLogFile& log, int number) {
        if (platform::RenameFile(InFolder(folder, LogName(name, log.number)), InFolder(folder, LogName(name, number))))
            log.number = number;
    };
    for (size_t i = 0; i < logs.size(); ++i) {
        const int wanted = static_cast<int>(i);
        if (logs[i].number == wanted)
            continue;
        for (size_t j = i + 1; j < logs.size(); ++j) {
            if (logs[j].number != wanted)
                continue;
            while (platform::PathExists(InFolder(folder, LogName(name, spare))))
                ++spare;
            move(logs[j], spare);
        }
        if (!platform::PathExists(InFolder(folder, LogName(name, wanted))))
            move(logs[i], wanted);
    }
}

// The text up to kMaxLineBytes, cut at the start of a UTF-8 character, with
// a note of what was left out.
std::string CutLine(const std::string& text) {
    if (text.size() <= cLog::kMaxLineBytes)
        return text;
    size_t cut = cLog::kMaxLineBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return text.substr(0, cut) + " [" + std::to_string(text.size() - cut) + " more bytes not written]";
}

} // namespace

std::string RotateLogFiles(const std::string& folder, const std::string& name) {
    // Listed with the folder in the pattern rather than by entering the
    // folder: the current directory is process-wide and other threads may
    // be opening files relative to it.
    const cFileSearch search(InFolder(folder, name + "_*.txt"));
    std::vector<sLogFile> logs;
    for (const cPathInfo& file : search.m_files) {
        const int number = LogNumber(file.m_name, name);
        platform::sFileInfo info;
        if (number >= 0 && platform::GetFileInfo(InFolder(folder, file.m_name), info))
            logs.push_back({number, info.modifiedNs});
    }
    // Oldest first. Numbers alone mislead once they have drifted (a run
    // killed while rotating, a log deleted by hand): the last run's log may
    // carry any number.
    std::sort(logs.begin(), logs.end(), [](const sLogFile& a, const sLogFile& b) {
        return a.modified != b.modified ? a.modified < b.modified : a.number < b.number;
    });
    // The newest, the last run's log, is never among those that go.
    const size_t excess = logs.size() >= kMaxLogFiles ? logs.size() - (kMaxLogFiles - 1) : 0;
    for (size_t i = 0; i < excess; ++i)
        RemoveFile(InFolder(folder, LogName(name, logs[i].number)));
    logs.erase(logs.begin(), logs.begin() + static_cast<std::ptrdiff_t>(excess));
    RenumberByAge(folder, name, logs);

    // Moved on past any file still there (a log that could not be renamed),
    // so an older log is never overwritten.
    for (int next = static_cast<int>(logs.size());; ++next) {
        const std::string file = LogName(name, next);
        if (!platform::PathOrLinkExists(InFolder(folder, file)))
            return file;
    }
}

cLog::cLog() = default;

cLog::~cLog() {
    cScopedLock lock(m_lock);
    if (m_opened && m_fileLogging)
        WriteBytes("\n======== " + m_name + " Log end: " + TimeText() + " ========\n");
    m_stream.reset();
    m_listener.Release();
}

void cLog::Open(bool fileLogging, bool folderOnly) {
    std::string folder;
    std::string name;
    if (cConfig* config = cConfig::Instance()) {
        folder = config->GetString(cConfig::kLogDirectory);
        name = config->GetString(cConfig::kShortName);
    }
    Open(fileLogging, folderOnly, folder, name);
}

void cLog::Open(bool fileLogging, bool folderOnly, const std::string& folder, const std::string& name) {
    cScopedLock lock(m_lock);
    m_fileLogging = fileLogging;
    m_name = name;
    m_fileBytes = 0;
    m_fileCut = false;
    if (fileLogging) {
        m_stream.reset();
        if (!folderOnly) {
            const std::string file = RotateLogFiles(std::string(), name);
            auto stream = std::make_unique<cFileStream>("./" + file, kCreateAlways, kLogAccess, kShareRead);
            if (stream->IsOpen()) {
                m_filePath = "./" + file;
                m_stream = std::move(stream);
            }
        }
        if (!m_stream && folder.empty()) {
            // Without a folder the file would land wherever the program was
            // started, over whatever log is there.
            LOG_WARN("No log folder; the log is not written to a file");
        } else if (!m_stream) {
            // A folder that is not there is not rotated: the current
            // directory must never be taken for it.
            const std::string file =
                platform::IsDirectory(folder) ? RotateLogFiles(folder, name) : name + "_0.txt";
            m_filePath = InFolder(folder, file);
            m_stream = std::make_unique<cFileStream>(m_filePath, kCreateAlways, kLogAccess, kShareRead);
        }
    }
    m_opened = true;
    WriteToFile("======== " + m_name + " Log: " + TimeText() + " ========\n\n");
    WriteHeld();
}

void cLog::Hold(const std::string& line) {
    if (m_held.size() + line.size() > kMaxHeldBytes) {
        ++m_heldDropped;
        return;
    }
    m_held += line;
}

void cLog::WriteHeld() {
    WriteToFile(m_held);
    if (m_heldDropped > 0)
        WriteToFile(FormatLine(GetSystemThreadId(), kWarning, nullptr, 0,
                               std::to_string(m_heldDropped) + " more lines logged before the log opened were not kept") +
                    "\n");
    m_held.clear();
    m_held.shrink_to_fit();
    m_heldDropped = 0;
}

std::string cLog::GetFilePath() const {
    cScopedLock lock(m_lock);
    return m_filePath;
}

std::string cLog::FormatLine(int threadId, int level, const char* file, unsigned line,
                             const std::string& text) {
    std::string out = " > " + std::to_string(threadId) + " > ";
    const std::string location = std::string(file ? file : "") + "(" + std::to_string(line) + ")";
    switch (level) {
    case kWarning:
        out += "Warning: " + text;
        break;
    case kError:
        out += location + ": Error: " + text;
        break;
    case kFatal:
        out += location + ": PROGRAM ABORTING! " + text;
        break;
    default:
        out += text;
        break;
    }
    return out;
}

void cLog::Report(int level, const char* file, unsigned line, const char* format, ...) {
    va_list args;
    va_start(args, format);
    VReport(level, file, line, format, args);
    va_end(args);
}

void cLog::VReport(int level, const char* file, unsigned line, const char* format, va_list args) {
    cScopedLock lock(m_lock);
    SetLocationLocked(level, file, line);
    if (!m_enabled)
        return;
    char buffer[kMaxMessage + 1];
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    if (n < 0)
        buffer[0] = '\0';
    WriteLocked(buffer);
}

void cLog::Write(const std::string& text) {
    cScopedLock lock(m_lock);
    WriteLocked(text);
}

void cLog::Write(int level, const char* file, unsigned line, const std::string& text) {
    cScopedLock lock(m_lock);
    SetLocationLocked(level, file, line);
    WriteLocked(text);
}

void cLog::SetLocationLocked(int level, const char* file, unsigned line) {
    m_level = level;
    m_file = file ? file : "";
    m_line = line;
}

void cLog::WriteLocked(const std::string& text) {
    if (!m_enabled)
        return;
    const std::string line = FormatLine(GetSystemThreadId(), m_level, m_file.c_str(), m_line, CutLine(text));
    if (m_opened)
        WriteToFile(line + "\n");
    else
        Hold(line + "\n");
    WriteToStderr(line + "\n");
    if (m_listener)
        m_listener->Invoke(reinterpret_cast<intptr_t>(&line));
    if (m_level == kFatal) {
        std::fflush(stderr);
        std::exit(3);
    }
}

void cLog::WriteToStderr(const std::string& text) {
    if (m_level == kFatal) {
        std::fputs(text.c_str(), stderr);
        return;
    }
    if (m_stderrCut)
        return;
    if (text.size() > m_maxFileBytes - std::min(m_stderrBytes, m_maxFileBytes)) {
        m_stderrCut = true;
        std::fputs((FormatLine(GetSystemThreadId(), kWarning, nullptr, 0,
                               "The log's copy on standard error reached its limit of " +
                                   std::to_string(m_maxFileBytes) + " bytes; later lines are written only to the file") +
                    "\n")
                       .c_str(),
                   stderr);
        return;
    }
    m_stderrBytes += text.size();
    std::fputs(text.c_str(), stderr);
}

void cLog::SetMaxFileBytes(size_t bytes) {
    cScopedLock lock(m_lock);
    m_maxFileBytes = bytes;
}

void cLog::WriteToFile(const std::string& text) {
    cScopedLock lock(m_lock);
    // Until the game main opens the log, lines are held (see Hold).
    if (text.empty() || !m_opened || !m_fileLogging || m_fileCut)
        return;
    if (text.size() > m_maxFileBytes - std::min(m_fileBytes, m_maxFileBytes)) {
        m_fileCut = true;
        WriteBytes(FormatLine(GetSystemThreadId(), kWarning, nullptr, 0,
                              "The log file reached its limit of " + std::to_string(m_maxFileBytes) +
                                  " bytes; later lines are not written to it") +
                   "\n");
        return;
    }
    m_fileBytes += text.size();
    WriteBytes(text);
}

void cLog::WriteBytes(const std::string& text) {
    if (m_stream && m_stream->IsOpen()) {
        m_stream->Write(text.data(), static_cast<uint32_t>(text.size()));
        return;
    }
    // The file could not be created at Open: try to append each time, quietly
    // (a failure here must not log, or every line would log its own failure).
    if (m_filePath.empty())
        return;
    int error = 0;
    const int fd = platform::FileOpen(m_filePath, platform::kOpenAlways, true, true, error, true, true);
    if (fd == platform::kNoFile)
        return;
    platform::FileWrite(fd, text.data(), text.size(), error);
    platform::FileClose(fd);
}

void cLog::SetListener(const cDelegatePtr& listener) {
    cScopedLock lock(m_lock);
    m_listener = listener;
}

void cLog::SetEnabled(bool enabled) {
    cScopedLock lock(m_lock);
    m_enabled = enabled;
}
