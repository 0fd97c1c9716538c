#pragma once
#include <cstdarg>
#include <memory>
#include <string>

#include "engine/core/Delegate.h"
#include "engine/core/Lock.h"
#include "engine/core/Singleton.h"

// The process-wide log. Every line carries the level, the source file and
// line and the thread id; it goes to standard error, the optional listener
// and the log file (lines from before the file opens are written into it
// when it opens).
class cFileStream;

// Picks the file name for a new log in folder (empty: the current directory).
// Of the logs named name + "_" + number + ".txt" there, oldest first by
// modification time (then number), at most four stay: with five or more the
// oldest are deleted, never the newest. Those kept are renamed to the
// numbers 0, 1, 2... in that order, and the answer is the next number, so
// after a run name_0.txt is the oldest log and the highest number the newest.
std::string RotateLogFiles(const std::string& folder, const std::string& name);

class cLog : public Singletone<cLog> {
public:
    enum Level { kMessage = 0, kWarning = 1, kError = 2, kFatal = 3 };
    static constexpr size_t kMaxMessage = 1000;
    // A line written whole (a script's log() of a long text) is cut here.
    static constexpr size_t kMaxLineBytes = 16 * 1024;

    cLog();
    ~cLog() override;

    // Formats and writes one message; level, location and text travel
    // together so lines from different threads cannot swap locations.
    // Level kFatal ends the process with a non-zero exit code after writing.
    void Report(int level, const char* file, unsigned line, const char* format, ...)
        __attribute__((format(printf, 5, 6)));
    void VReport(int level, const char* file, unsigned line, const char* format, va_list args);

    // Writes text as a line with the level and location of the last report.
    void Write(const std::string& text);
    // Writes text (no format) as a line with this level and location, cut
    // at kMaxLineBytes.
    void Write(int level, const char* file, unsigned line, const std::string& text);
    // Appends the text to the log file once the log is opened with file
    // logging, up to the file's size limit: the text that would pass it is
    // replaced by one line saying that the file was cut, and nothing but the
    // footer follows.
    void WriteToFile(const std::string& text);

    // A script or a fault that logs without end must not fill the disk (five
    // files are kept): far above what any run logs.
    static constexpr size_t kMaxFileBytes = size_t{32} << 20;
    // The copy of every line on standard error stops at the same limit
    // (a fatal line still goes there). A lower limit for both, for the file
    // opened next (for tests).
    void SetMaxFileBytes(size_t bytes);

    // Lines logged before Open (the settings' warnings among them) are kept,
    // up to this many bytes, and written into the file after its header.
    static constexpr size_t kMaxHeldBytes = 64 * 1024;

    // Opens the log file named after "short_name" in the folder
    // "log_directory" of the configuration store (both set by cConfig::Load)
    // and writes the header. Without folderOnly the current directory is
    // tried first.
    void Open(bool fileLogging, bool folderOnly);
    void Open(bool fileLogging, bool folderOnly, const std::string& folder, const std::string& name);
    bool IsOpened() const { return m_opened; }
    // The current log file ("" before Open).
    std::string GetFilePath() const;

    void SetListener(const cDelegatePtr& listener);
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return m_enabled; }

    // Builds the line a message gives (without the newline); exposed for tests.
    static std::string FormatLine(int threadId, int level, const char* file, unsigned line,
                                  const std::string& text);

private:
    void SetLocationLocked(int level, const char* file, unsigned line);
    void WriteLocked(const std::string& text);
    void Hold(const std::string& line);
    void WriteHeld();
    // The text into the file, past any limit.
    void WriteBytes(const std::string& text);
    void WriteToStderr(const std::string& text);

    mutable cCriticalSection m_lock;
    std::string m_name;
    std::string m_filePath;
    bool m_opened = false;
    bool m_fileLogging = false;
    std::unique_ptr<cFileStream> m_stream;
    std::string m_held;
    unsigned m_heldDropped = 0;
    size_t m_maxFileBytes = kMaxFileBytes;
    size_t m_fileBytes = 0;
    bool m_fileCut = false;
    size_t m_stderrBytes = 0;
    bool m_stderrCut = false;
    cDelegatePtr m_listener;
    bool m_enabled = true;
    int m_level = kMessage;
    std::string m_file;
    unsigned m_line = 0;
};

#define LOG_MSG(...) cLog::Instance()->Report(cLog::kMessage, __FILE__, __LINE__, __VA_ARGS__)
#define LOG_WARN(...) cLog::Instance()->Report(cLog::kWarning, __FILE__, __LINE__, __VA_ARGS__)
#define LOG_ERR(...) cLog::Instance()->Report(cLog::kError, __FILE__, __LINE__, __VA_ARGS__)
#define LOG_FATAL(...) cLog::Instance()->Report(cLog::kFatal, __FILE__, __LINE__, __VA_ARGS__)
