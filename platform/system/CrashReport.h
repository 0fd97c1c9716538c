#pragma once
#include <cstddef>

#include "platform/system/CrashModules.h"
#include "platform/system/CrashSignals.h"
#include "platform/system/CrashText.h"

// The crash report: on a fault or a pure virtual call, a text crash log
// "crash_log_<date>-<time>.dmp" in the per-user folder, the same crash
// section appended to the log file and written to standard error, then the
// process ends with a non-zero status. No other program is started.

// Installs the handler; the program calls it first thing at start-up.
void InitCrashHandler();
// The folder for crash logs; until it is set (or when it is too long to
// keep) they go to the current folder. Kept in a fixed buffer.
void SetCrashReportFolder(const char* folder);
// The log file the crash section is appended to; empty for none.
void SetCrashLogFile(const char* path);
const char* GetCrashReportFolder();
const char* GetCrashLogFile();

// Receives the crash section one log message at a time (a message may
// hold several lines).
class cCrashSink {
public:
    virtual void Message(const char* text, size_t length) = 0;

protected:
    ~cCrashSink() = default;
};

// The crash section: the banner, the date, the loaded modules (or the line
// saying they could not be listed, when modules is null), what caused the
// fault and where, the registers and the call stack, which ends at the
// first frame outside every module.
void WriteCrashSection(const sCrashContext& context, const cCrashModuleList* modules,
                       const sCrashTime& time, const char* programPath, cCrashSink& sink);

// The handler's callback: writes the crash log, the log file and standard error.
void WriteCrashReport(const sCrashContext& context);
