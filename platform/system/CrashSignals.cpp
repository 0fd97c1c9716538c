/*
 * Catches fatal signals and pure virtual calls, gathers the registers and the call stack in one
 * static context, hands it to the installed callback and ends the process. InstallCrashHandler
 * does in advance what a handler should not do: it learns the time offset, reads the program path
 * and loads the unwinder. SignalHandler and ReportPureVirtualCall both pass through ClaimReport
 * before they touch the context, so a single thread fills it. The callback in turn uses the file
 * and time functions further down, which get by with system calls and values saved earlier.
 */
#include "platform/system/CrashSignals.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kSignalCount = static_cast<int>(sizeof kSignals / sizeof kSignals[0]);
// Room for the report itself (symbol look-ups, the unwinder) under sanitizers too.
constexpr size_t kAltStackSize = 256 * 1024;
// A fault this close to the stack pointer is the stack running out.
constexpr uint64_t kStackOverflowReach = 64 * 1024;

std::atomic<CrashCallback> g_callback{nullptr};
std::atomic<bool> g_installed{false};
// g_previous[i] holds the former action of kSignals[i]; uninstalling relies on this shared index.
struct sigaction g_previous[kSignalCount];
// Kernel id of the thread that writes the report, or 0 while nobody has claimed it.
std::atomic<int> g_reportingThread{0};
std::atomic<long> g_utcOffset{0};
char g_programPath[1024];
alignas(16) char g_mainAltStack[kAltStackSize];
// The context lives outside the (alternate, limited) stack.
sCrashContext g_context;

void WriteText(int fd, const char* text) {
    size_t length = 0;
    while (text[length])
        ++length;
    CrashWriteAll(fd, text, length);
}

// _exit runs no destructors or exit functions, which could stumble over the state the fault left
// behind. The status follows the shell's convention: SIGSEGV, 11 on Linux, gives 139.
[[noreturn]] void EndProcess(int signal) { _exit(128 + signal); }

// The first thread to fault reports; a fault inside the report ends the
// process at once, and other threads that fault meanwhile wait for the end.
bool ClaimReport(int signal) {
    const int self = CrashThreadId();
    int expected = 0;
    // The exchange succeeds only from 0. When it fails it puts the owner's id into expected, which
    // tells a nested fault of this thread from a fault of another one.
    if (g_reportingThread.compare_exchange_strong(expected, self))
        return true;
    if (expected == self)
        EndProcess(signal);
    // pause returns after any handled signal, hence the loop. The wait is over when the reporting
    // thread's _exit takes all threads down.
    for (;;)
        pause();
}

// Registers beyond kMaxRegisters are dropped. The x86-64 list needs 21 of the 24 places.
void AddRegister(sCrashContext& c, const char* name, uint64_t value, int digits, bool endsLine) {
    if (c.registerCount >= sCrashContext::kMaxRegisters)
        return;
    sCrashRegister& r = c.registers[c.registerCount++];
    r.name = name;
    r.value = value;
    r.digits = digits;
    r.endsLine = endsLine;
}

// Registers of the context; answers the stack pointer.
uint64_t FillRegisters(sCrashContext& c, const ucontext_t* uc) {
#if defined(__x86_64__)
    const greg_t* g = uc->uc_mcontext.gregs;
    struct sEntry {
        const char* name;
        int index;
        bool endsLine;
    };
    static const sEntry kEntries[] = {
        {"RAX", REG_RAX, false}, {"RBX", REG_RBX, false}, {"RCX", REG_RCX, false},
        {"RDX", REG_RDX, false}, {"RSI", REG_RSI, true},  {"RDI", REG_RDI, false},
        {"RBP", REG_RBP, false}, {"RSP", REG_RSP, false}, {"RIP", REG_RIP, false},
        {"FLG", REG_EFL, true},  {"R8", REG_R8, false},   {"R9", REG_R9, false},
        {"R10", REG_R10, false}, {"R11", REG_R11, false}, {"R12", REG_R12, true},
        {"R13", REG_R13, false}, {"R14", REG_R14, false}, {"R15", REG_R15, true},
    };
    for (const sEntry& e : kEntries)
        AddRegister(c, e.name, static_cast<uint64_t>(g[e.index]), 16, e.endsLine);
    // One word packs the 16-bit selectors, CS lowest, then GS, then FS: a value of 0x33 prints as
    // CS=0033 with GS and FS 0000.
    const uint64_t segments = static_cast<uint64_t>(g[REG_CSGSFS]);
    c.codeSegment = segments & 0xFFFF;
    AddRegister(c, "CS", segments & 0xFFFF, 4, false);
    AddRegister(c, "GS", segments >> 16 & 0xFFFF, 4, false);
    AddRegister(c, "FS", segments >> 32 & 0xFFFF, 4, true);
    c.programCounter = static_cast<uint64_t>(g[REG_RIP]);
    return static_cast<uint64_t>(g[REG_RSP]);
#elif defined(__aarch64__)
    const mcontext_t& m = uc->uc_mcontext;
    // Registers 29 and 30 are the frame pointer and the link register. There is no code segment
    // here, so codeSegment stays 0 and addresses print as "0000:...".
    AddRegister(c, "PC", m.pc, 16, false);
    AddRegister(c, "SP", m.sp, 16, false);
    AddRegister(c, "FP", m.regs[29], 16, false);
    AddRegister(c, "LR", m.regs[30], 16, true);
    c.programCounter = m.pc;
    return m.sp;
#else
    (void)c;
    (void)uc;
    // A stack pointer of 0 tells SignalHandler to leave out the stack overflow test.
    return 0;
#endif
}

// The call stack from the frame holding start outwards; skip frames are
// this handler's own when start is not among them.
void FillFrames(sCrashContext& c, uint64_t start, int skip) {
    // Static to spare the alternate stack. The 16 extra places make up for handler frames that are
    // dropped from the front.
    static void* raw[sCrashContext::kMaxFrames + 16];
    const int count = backtrace(raw, static_cast<int>(sizeof raw / sizeof raw[0]));
    int first = -1;
    // The unwinder starts in the handler itself, so its frames come first. With raw holding
    // handler, trampoline, start, A, B, the match is at index 2 and the result is start, A, B.
    for (int i = 0; i < count; ++i) {
        if (reinterpret_cast<uint64_t>(raw[i]) == start) {
            first = i;
            break;
        }
    }
    c.frameCount = 0;
    c.frames[c.frameCount++] = start;
    // Without the faulting frame among the unwound ones and nothing known
    // to skip, the rest would be the handler's own frames: keep only what is certain.
    const int from = first >= 0 ? first + 1 : (skip >= 0 ? skip : count);
    for (int i = from; i < count && c.frameCount < sCrashContext::kMaxFrames; ++i)
        c.frames[c.frameCount++] = reinterpret_cast<uint64_t>(raw[i]);
}

// The arrays keep their old contents, so readers must stop at registerCount and frameCount. It has
// to run on the faulting thread, whose id it records.
void ResetContext(sCrashContext& c) {
    c.signal = 0;
    c.code = 0;
    c.cause = "";
    c.stackOverflow = false;
    c.programCounter = 0;
    c.faultAddress = 0;
    c.codeSegment = 0;
    c.threadId = CrashThreadId();
    c.registerCount = 0;
    c.frameCount = 0;
}

// Claims the report, fills the context, calls the callback and ends the process. It returns only
// when no callback is set.
void SignalHandler(int signal, siginfo_t* info, void* rawContext) {
    ClaimReport(signal);
    const CrashCallback callback = g_callback.load();
    if (!callback) {
        // Not ours to report: let the signal take its default course.
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        sigaction(signal, &fallback, nullptr);
        g_reportingThread.store(0);
        // After a CPU fault the same instruction runs again on return and faults with the default
        // action. A signal sent by kill() or raise() would not come back by itself, so it is
        // raised again.
        if (info->si_code <= 0)
            raise(signal);
        return;
    }
    sCrashContext& c = g_context;
    ResetContext(c);
    c.signal = signal;
    c.code = info->si_code;
    c.faultAddress = reinterpret_cast<uint64_t>(info->si_addr);
    const uint64_t stackPointer = FillRegisters(c, static_cast<const ucontext_t*>(rawContext));
    // On processors FillRegisters does not know, the program counter is still 0 here, and the
    // fault address is used instead.
    if (c.programCounter == 0)
        c.programCounter = c.faultAddress;
    // A sent signal carries no fault address, hence the test for a positive code. The distance is
    // taken from the larger value, as unsigned subtraction would wrap otherwise. A fault 8 bytes
    // below the stack pointer counts as an overflow; a null pointer access lies far away and stays
    // an access violation.
    if (signal == SIGSEGV && info->si_code > 0 && stackPointer != 0) {
        const uint64_t distance = c.faultAddress > stackPointer ? c.faultAddress - stackPointer
                                                                : stackPointer - c.faultAddress;
        c.stackOverflow = distance <= kStackOverflowReach;
    }
    c.cause = CrashCauseName(signal, c.code, c.stackOverflow);
    if (c.stackOverflow) {
        // Written before the unwinding, so the notice is already out if the report itself faults.
        WriteText(STDERR_FILENO, "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\n");
        WriteText(STDERR_FILENO, "EXCEPTION_STACK_OVERFLOW occurred\n");
        WriteText(STDERR_FILENO, "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\n");
    }
    FillFrames(c, c.programCounter, -1);
    callback(c);
    EndProcess(signal);
}

// Kept out of line so that it has a stack frame of its own, which the number of frames to skip
// below counts on.
[[noreturn]] __attribute__((noinline)) void ReportPureVirtualCall(uint64_t caller) {
    const CrashCallback callback = g_callback.load();
    // Tested before the claim: abort() raises SIGABRT, and with the claim already held,
    // SignalHandler would take that for a fault inside the report.
    if (!callback) {
        WriteText(STDERR_FILENO, "pure virtual method called\n");
        abort();
    }
    ClaimReport(SIGABRT);
    sCrashContext& c = g_context;
    ResetContext(c);
    ucontext_t here{};
    // These are the registers of this function, not those at the time of the call. The structure
    // starts zeroed, so whatever getcontext leaves out reads as 0.
    if (getcontext(&here) == 0) {
#if defined(__x86_64__)
        // getcontext leaves the flags and segment registers out.
        uint64_t codeSegment = 0;
        uint64_t flags = 0;
        asm volatile("mov %%cs, %0" : "=r"(codeSegment));
        asm volatile("pushfq\n\tpopq %0" : "=r"(flags));
        here.uc_mcontext.gregs[REG_CSGSFS] = static_cast<greg_t>(codeSegment & 0xFFFF);
        here.uc_mcontext.gregs[REG_EFL] = static_cast<greg_t>(flags);
#endif
        FillRegisters(c, &here);
    }
    // Must follow FillRegisters, which sets the program counter to a place in this function.
    c.programCounter = caller;
    c.cause = CrashCauseName(0, 0, false);
    // Skip this function and the hook when the caller is not found.
    FillFrames(c, caller, 2);
    callback(c);
    EndProcess(SIGABRT);
}

struct sThreadAltStack {
    void* memory = nullptr;
    ~sThreadAltStack() {
        if (!memory)
            return;
        // The kernel has to forget the stack before its memory goes; otherwise a later signal on
        // this thread would be delivered onto unmapped pages.
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
        munmap(memory, kAltStackSize);
    }
};

thread_local sThreadAltStack t_altStack;

void UseAltStack(void* memory) {
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = kAltStackSize;
    stack.ss_flags = 0;
    sigaltstack(&stack, nullptr);
}

} // namespace

// A call through a vtable slot that has no body yet (during construction
// or destruction) lands here; the report is written like a fault's.
extern "C" [[noreturn]] void __cxa_pure_virtual() {
    // The return address has to be taken here: one call deeper it would point into this hook
    // instead of the code that made the virtual call.
    ReportPureVirtualCall(reinterpret_cast<uint64_t>(__builtin_return_address(0)));
}

// CPU faults are named by their code, sent signals by the second switch. SIGFPE with FPE_INTDIV
// gives the divide-by-zero name, while SIGFPE from kill() gives "sent by a process". The results
// are string literals, so the context can keep the pointer.
const char* CrashCauseName(int signal, int code, bool stackOverflow) {
    if (signal == 0)
        return "pure virtual function call";
    // Codes of zero or below come from kill() or raise(), not from the CPU.
    if (code > 0) {
        switch (signal) {
        case SIGSEGV:
            return stackOverflow ? "EXCEPTION_STACK_OVERFLOW" : "EXCEPTION_ACCESS_VIOLATION";
        case SIGBUS:
            return code == BUS_ADRALN ? "EXCEPTION_DATATYPE_MISALIGNMENT" : "EXCEPTION_IN_PAGE_ERROR";
        case SIGILL:
            return code == ILL_PRVOPC || code == ILL_PRVREG ? "EXCEPTION_PRIV_INSTRUCTION"
                                                            : "EXCEPTION_ILLEGAL_INSTRUCTION";
        case SIGFPE:
            // FPE_FLTINV has no case of its own and takes the default, as does any code not
            // listed.
            switch (code) {
            case FPE_INTDIV: return "EXCEPTION_INT_DIVIDE_BY_ZERO";
            case FPE_INTOVF: return "EXCEPTION_INT_OVERFLOW";
            case FPE_FLTDIV: return "EXCEPTION_FLT_DIVIDE_BY_ZERO";
            case FPE_FLTOVF: return "EXCEPTION_FLT_OVERFLOW";
            case FPE_FLTUND: return "EXCEPTION_FLT_UNDERFLOW";
            case FPE_FLTRES: return "EXCEPTION_FLT_INEXACT_RESULT";
            case FPE_FLTSUB: return "EXCEPTION_ARRAY_BOUNDS_EXCEEDED";
            default: return "EXCEPTION_FLT_INVALID_OPERATION";
            }
        // SIGABRT ends up here when its code is positive, and gets its name from the second
        // switch.
        default:
            break;
        }
    }
    switch (signal) {
    case SIGABRT: return "abort signal (SIGABRT)";
    case SIGSEGV: return "segmentation fault signal sent by a process (SIGSEGV)";
    case SIGBUS: return "bus error signal sent by a process (SIGBUS)";
    case SIGILL: return "illegal instruction signal sent by a process (SIGILL)";
    case SIGFPE: return "floating-point signal sent by a process (SIGFPE)";
    default: return "unknown signal";
    }
}

bool InstallCrashHandler(CrashCallback callback) {
    if (!callback) {
        // The exchange lets only the first of several null calls restore the old actions, so a
        // repeated call does not overwrite handlers set since. The callback is cleared last, so a
        // fault during the restoring is still reported.
        if (g_installed.exchange(false)) {
            for (int i = 0; i < kSignalCount; ++i)
                sigaction(kSignals[i], &g_previous[i], nullptr);
        }
        g_callback.store(nullptr);
        return true;
    }
    // Stored before the handlers go in, so that they find a callback from the start. When they are
    // already in place, this call only swaps the callback.
    g_callback.store(callback);
    if (g_installed.exchange(true))
        return true;

    RefreshCrashTimeZone();
    // readlink writes no terminator and returns -1 on failure, which leaves the path empty. A path
    // over 1023 characters is cut.
    const ssize_t n = readlink("/proc/self/exe", g_programPath, sizeof g_programPath - 1);
    g_programPath[n > 0 ? n : 0] = '\0';
    // The unwinder loads itself on first use, which must not happen in the handler.
    void* warm[4];
    backtrace(warm, 4);

    // An alternate stack belongs to the calling thread alone, so the first installation should run
    // on the main thread. Without one, a stack overflow leaves no room for the handler to run.
    UseAltStack(g_mainAltStack);
    struct sigaction action {};
    action.sa_sigaction = SignalHandler;
    sigemptyset(&action.sa_mask);
    // Not deferred: a fault inside the report re-enters and ends the process.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    for (int i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &action, &g_previous[i]);
    return true;
}

bool IsCrashHandlerInstalled() { return g_installed.load() && g_callback.load() != nullptr; }

void PrepareThreadForCrashReport() {
    // A second mapping would overwrite the pointer to the first, which could then not be freed.
    if (t_altStack.memory)
        return;
    void* memory = mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // The thread carries on without an alternate stack: its other faults are still reported, but a
    // stack overflow is not.
    if (memory == MAP_FAILED)
        return;
    t_altStack.memory = memory;
    UseAltStack(memory);
}

int CrashOpenFile(const char* path, bool append) {
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
    for (;;) {
        const int fd = open(path, flags, 0644);
        // Only an interrupted open is tried again. Other failures return -1, which the write and
        // close functions accept.
        if (fd >= 0 || errno != EINTR)
            return fd;
    }
}

void CrashWriteAll(int fd, const char* text, size_t length) {
    if (fd < 0)
        return;
    // write may take only part of the text: if it takes 60 of 100 bytes, the next round sends the
    // remaining 40. Errors other than an interruption give up quietly.
    while (length > 0) {
        const ssize_t n = write(fd, text, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        text += n;
        length -= static_cast<size_t>(n);
    }
}

void CrashCloseFile(int fd) {
    if (fd >= 0)
        close(fd);
}

int64_t CrashLocalSeconds() {
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<int64_t>(now.tv_sec) + g_utcOffset.load();
}

void RefreshCrashTimeZone() {
    const time_t now = time(nullptr);
    struct tm local {};
    // tm_gmtoff counts seconds east of UTC, daylight saving included: 7200 for UTC+2. If the
    // conversion fails, the former offset stays, which is 0 at first.
    if (localtime_r(&now, &local))
        g_utcOffset.store(local.tm_gmtoff);
}

const char* CrashProgramPath() { return g_programPath; }

// The kernel's thread id, which for the main thread equals the process id.
int CrashThreadId() { return static_cast<int>(syscall(SYS_gettid)); }
