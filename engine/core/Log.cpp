#include "Log.h"

#include <cstdio>
#include <cstdlib>

#include "SystemThread.h"

cLog::cLog() = default;

cLog::~cLog() = default;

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
    WriteToFile(line + "\n");
    std::fputs((line + "\n").c_str(), stderr);
    if (m_listener)
        m_listener->Invoke(reinterpret_cast<intptr_t>(&line));
    if (m_level == kFatal) {
        std::fflush(stderr);
        std::exit(3);
    }
}

void cLog::WriteToFile(const std::string& /*text*/) {
    // The log file is opened by the game main; until then lines go to
    // standard error and the listener only.
}

void cLog::SetListener(const cDelegatePtr& listener) {
    cScopedLock lock(m_lock);
    m_listener = listener;
}

void cLog::SetEnabled(bool enabled) {
    cScopedLock lock(m_lock);
    m_enabled = enabled;
}
