#pragma once
#include <cstddef>
#include <cstdint>

// The process's fault handling: a handler for segmentation faults, bus
// errors, illegal instructions, floating-point faults and aborts, run on
// an alternate stack so that a stack overflow is reported too, and a hook
// for calls of pure virtual functions. Both gather what is known about the
// fault on the faulting thread and hand it to one callback, which writes
// the report; the process then ends with a non-zero status.

struct sCrashRegister {
    const char* name = "";
    uint64_t value = 0;
    int digits = 16;       // hexadecimal digits the report shows
    bool endsLine = false; // the report starts a new line after it
};

struct sCrashContext {
    static constexpr int kMaxRegisters = 24;
    static constexpr int kMaxFrames = 64;

    int signal = 0;              // 0 for a pure virtual call
    int code = 0;                // the signal's si_code
    const char* cause = "";      // what the report says caused it
    bool stackOverflow = false;
    uint64_t programCounter = 0; // where it happened
    uint64_t faultAddress = 0;   // the memory address a memory fault touched
    uint64_t codeSegment = 0;
    int threadId = 0;
    sCrashRegister registers[kMaxRegisters];
    int registerCount = 0;
    // Return addresses from the faulting frame outwards; frames[0] is the
    // faulting instruction.
    uint64_t frames[kMaxFrames] = {};
    int frameCount = 0;
};

using CrashCallback = void (*)(const sCrashContext& context);

// Stores the callback and, the first time, installs the handlers and the
// main thread's alternate stack. With null: puts the previous handlers back.
// Always true; a callback cannot be refused here.
bool InstallCrashHandler(CrashCallback callback);
bool IsCrashHandlerInstalled();

// Gives the calling thread an alternate stack of its own (each thread needs
// one for its stack overflows to be reported); freed when the thread ends.
void PrepareThreadForCrashReport();

// The report's name for a signal and its si_code.
const char* CrashCauseName(int signal, int code, bool stackOverflow);

// Handler-safe output for the callback.
int CrashOpenFile(const char* path, bool append); // -1 on failure
void CrashWriteAll(int fd, const char* text, size_t length);
void CrashCloseFile(int fd);
// Seconds since 1970 in local time, with the offset learnt when the handler
// was installed or the time zone last refreshed.
int64_t CrashLocalSeconds();
// Learns the local time offset again (not handler-safe; call at start-up).
void RefreshCrashTimeZone();
// The path of the running program, read when the handler was installed.
const char* CrashProgramPath();
int CrashThreadId();
