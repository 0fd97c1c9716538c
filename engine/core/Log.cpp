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

constexpr int kMaxLogFiles = 5;
// Appending: the crash report adds its section through a descriptor of its
// own, and lines other threads log before the process ends must come after
// it, not over it.
constexpr int kLogAccess = kAccessRead | kAccessWrite | kAccessAppend;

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

} // namespace

std::string RotateLogFiles(const std::string& folder, const std::string& name) {
    // Listed with the folder in the pattern rather than by entering the
    // folder: the current directory is process-wide and other threads may
    // be opening files relative to it.
    cFileSearch search(InFolder(folder, name + "_*.txt"));
    std::vector<std::string> paths;
    for (const cPathInfo& file : search.m_files)
        paths.push_back(InFolder(folder, file.m_name));
    std::stable_sort(paths.begin(), paths.end());

    const int count = static_cast<int>(paths.size());
    int next = count;
    if (count >= kMaxLogFiles) {
        RemoveFile(paths[0]);
        for (int i = 1; i < count; ++i)
            MoveFileByCopy(paths[i], paths[i - 1]);
        next = count - 1;
    }
    // The count names a free file only while the numbers have no gap; a gap
    // (a log deleted by hand, a rotation cut short by a crash) would make the
    // new log truncate an older one, often the last run's.
    std::string file;
    for (;; ++next) {
        file = name + "_" + std::to_string(next) + ".txt";
        if (!platform::PathExists(InFolder(folder, file)))
            return file;
    }
}

cLog::cLog() = default;

cLog::~cLog() {
    cScopedLock lock(m_lock);
    WriteToFile("\n======== " + m_name + " Log end: " + TimeText() + " ========\n");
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
    m_level = level;
    m_file = file ? file : "";
    m_line = line;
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

void cLog::WriteLocked(const std::string& text) {
    if (!m_enabled)
        return;
    const std::string line = FormatLine(GetSystemThreadId(), m_level, m_file.c_str(), m_line, text);
    if (m_opened)
        WriteToFile(line + "\n");
    else
        Hold(line + "\n");
    std::fputs((line + "\n").c_str(), stderr);
    if (m_listener)
        m_listener->Invoke(reinterpret_cast<intptr_t>(&line));
    if (m_level == kFatal) {
        std::fflush(stderr);
        std::exit(3);
    }
}

void cLog::WriteToFile(const std::string& text) {
    cScopedLock lock(m_lock);
    // Until the game main opens the log, lines are held (see Hold).
    if (text.empty() || !m_opened || !m_fileLogging)
        return;
    if (m_stream && m_stream->IsOpen()) {
        m_stream->Write(text.data(), static_cast<uint32_t>(text.size()));
        return;
    }
    // The file could not be created at Open: try to append each time, quietly
    // (a failure here must not log, or every line would log its own failure).
    if (m_filePath.empty())
        return;
    int error = 0;
    const int fd = platform::FileOpen(m_filePath, platform::kOpenAlways, true, true, error, true);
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
