/*
 * Turns the context of a fault into readable text and sends it to a new crash log, the program's
 * log file and standard error. WriteCrashReport is the handler's callback: it builds the file
 * name, opens the files, lists the modules and calls WriteCrashSection, which composes one message
 * after another and hands each to a sink. The folder and the log path are copied into static
 * buffers beforehand, so the report needs no allocation. The working buffers are static too, so
 * two reports must not be written at the same time.
 */
#include "platform/system/CrashReport.h"

namespace {

constexpr size_t kMaxPath = 4096;
constexpr size_t kDescriptionSize = 1024;

char g_folder[kMaxPath];
char g_logFile[kMaxPath];
// Static because 250 entries with 512-byte paths take about 132 KB, half of the alternate stack
// the handler runs on.
cCrashModuleList g_modules;

// A null source counts as empty, which clears the setting. The longest path kept has 4095
// characters, as one byte goes to the terminator.
void CopyPath(char* target, const char* source) {
    size_t length = 0;
    while (source && source[length])
        ++length;
    // A cut path would name another place: keep none instead.
    if (length >= kMaxPath)
        length = 0;
    for (size_t i = 0; i < length; ++i)
        target[i] = source[i];
    target[length] = '\0';
}

void Emit(cCrashSink& sink, const cCrashText& text) { sink.Message(text.Text(), text.Length()); }

void Emit(cCrashSink& sink, const char* text) {
    size_t length = 0;
    while (text[length])
        ++length;
    sink.Message(text, length);
}

// ", name()+0012 byte(s)", or ", name " right at its start.
void AddSymbol(cCrashText& out, const char* name, uint64_t displacement, bool blankAtStart) {
    out.Add(", ").Add(name);
    if (displacement != 0)
        out.Add("()+").Dec(static_cast<int64_t>(displacement), 4).Add(" byte(s)");
    else if (blankAtStart)
        out.AddChar(' ');
}

// Builds a line such as "game caused an EXCEPTION_ACCESS_VIOLATION in module game at
// 0033:00401A2B, Update()+0012 byte(s)". Without a module for the address it says <UNKNOWN> and
// leaves the symbol out.
void AddDescription(cCrashText& out, const sCrashContext& context, const cCrashModuleList* modules,
                    const char* programPath) {
    static char symbol[sCrashModule::kMaxPath];
    out.Add(CrashBaseName(programPath)).Add(" caused an ").Add(context.cause).Add(" in module ");
    const sCrashModule* module = modules ? modules->Find(context.programCounter) : nullptr;
    out.Add(module ? CrashBaseName(module->path) : "<UNKNOWN>");
    out.Add(" at ").Hex(context.codeSegment, 4).AddChar(':').Hex(context.programCounter, 8);
    uint64_t displacement = 0;
    if (module && FindCrashSymbol(*module, context.programCounter, symbol, sizeof symbol, &displacement))
        AddSymbol(out, symbol, displacement, true);
}

void AddRegisters(cCrashText& out, const sCrashContext& context) {
    bool lineStart = true;
    for (int i = 0; i < context.registerCount; ++i) {
        const sCrashRegister& r = context.registers[i];
        if (!lineStart)
            out.Add("  ");
        out.Add(r.name).AddChar('=').Hex(r.value, r.digits);
        lineStart = r.endsLine;
        // The last register gets no newline, because the sink ends the message with one.
        if (r.endsLine && i + 1 < context.registerCount)
            out.AddChar('\n');
    }
}

// The sink of a real crash: the crash log file gets the plain section;
// the log file and standard error get it as log lines of level 0.
class cReportSink : public cCrashSink {
public:
    // Either descriptor may be -1: CrashWriteAll skips it, so a file that cannot be opened does
    // not stop the other outputs. Thread 1234 gets the prefix " > 1234 > ".
    cReportSink(int dumpFile, int logFile, int threadId)
        : m_dumpFile(dumpFile), m_logFile(logFile), m_line(m_buffer, sizeof m_buffer) {
        cCrashText prefix(m_prefix, sizeof m_prefix);
        prefix.Add(" > ").Dec(threadId, 1).Add(" > ");
        m_prefixLength = prefix.Length();
    }

    // One buffer serves both forms, first bare for the crash log, then prefixed for the other two.
    // A message of several lines, such as the registers, has the prefix on its first line only.
    void Message(const char* text, size_t length) override {
        m_line.Clear();
        m_line.Add(text, length).AddChar('\n');
        CrashWriteAll(m_dumpFile, m_line.Text(), m_line.Length());
        m_line.Clear();
        m_line.Add(m_prefix, m_prefixLength).Add(text, length).AddChar('\n');
        CrashWriteAll(m_logFile, m_line.Text(), m_line.Length());
        CrashWriteAll(2, m_line.Text(), m_line.Length());
    }

private:
    int m_dumpFile;
    int m_logFile;
    char m_prefix[48];
    size_t m_prefixLength = 0;
    char m_buffer[8192];
    cCrashText m_line;
};

} // namespace

void SetCrashReportFolder(const char* folder) {
    CopyPath(g_folder, folder);
    // Start-up is the moment to learn the zone; the handler cannot ask.
    RefreshCrashTimeZone();
}

void SetCrashLogFile(const char* path) { CopyPath(g_logFile, path); }

const char* GetCrashReportFolder() { return g_folder; }

const char* GetCrashLogFile() { return g_logFile; }

void InitCrashHandler() { InstallCrashHandler(WriteCrashReport); }

void WriteCrashSection(const sCrashContext& context, const cCrashModuleList* modules,
                       const sCrashTime& time, const char* programPath, cCrashSink& sink) {
    static char buffer[kDescriptionSize];
    static char symbol[sCrashModule::kMaxPath];
    static char registers[2048];
    cCrashText text(buffer, sizeof buffer);

    Emit(sink, "==========CRASH==========");
    AddCrashDateLine(text, time);
    Emit(sink, text);

    if (modules) {
        for (int i = 0; i < modules->GetCount(); ++i) {
            text.Clear();
            text.Add("   0x").Hex(modules->Get(i).base, 8).Add(" - ").Add(modules->Get(i).path);
            Emit(sink, text);
        }
    } else {
        Emit(sink, "Failed getting loaded modules for this process!");
    }
    Emit(sink, "");

    text.Clear();
    AddDescription(text, context, modules, programPath);
    Emit(sink, text);

    cCrashText registerText(registers, sizeof registers);
    AddRegisters(registerText, context);
    Emit(sink, registerText);

    Emit(sink, "Stack trace (backtrace):");
    for (int i = 0; i < context.frameCount; ++i) {
        const uint64_t pc = context.frames[i];
        // A zero address, an address outside the modules or a missing module list ends the trace.
        const sCrashModule* module = modules && pc != 0 ? modules->Find(pc) : nullptr;
        if (!module)
            break;
        text.Clear();
        text.Hex(context.codeSegment, 4).AddChar(':').Hex(pc, 8).AddChar(' ').Add(CrashBaseName(module->path));
        // Outer frames hold return addresses, which may lie just past a
        // call at the very end of a function: look up the call itself.
        const uint64_t lookup = i == 0 ? pc : pc - 1;
        uint64_t displacement = 0;
        // The distance shown is that of pc, so the step back is added again: for a function at
        // 0x1000 and pc 0x1050, the look-up of 0x104F gives 79, and the line shows 0080.
        if (FindCrashSymbol(*module, lookup, symbol, sizeof symbol, &displacement))
            AddSymbol(text, symbol, displacement + (pc - lookup), false);
        Emit(sink, text);
    }
}

void WriteCrashReport(const sCrashContext& context) {
    static char path[kMaxPath + 64];
    // Taken once, so that the file name and the date line show the same second.
    const sCrashTime time = CrashTimeFromSeconds(CrashLocalSeconds());
    cCrashText pathText(path, sizeof path);
    // "/tmp" and "/tmp/" both lead to "/tmp/crash_log_...". The 64 bytes beyond kMaxPath leave
    // room for the slash and the file name.
    if (g_folder[0]) {
        pathText.Add(g_folder);
        if (pathText.Text()[pathText.Length() - 1] != '/')
            pathText.AddChar('/');
    }
    AddCrashFileName(pathText, time);

    const int dumpFile = CrashOpenFile(path, false);
    const int logFile = g_logFile[0] ? CrashOpenFile(g_logFile, true) : -1;
    cReportSink sink(dumpFile, logFile, context.threadId);
    const bool listed = g_modules.ReadFromProcess();
    WriteCrashSection(context, listed ? &g_modules : nullptr, time, CrashProgramPath(), sink);
    CrashCloseFile(dumpFile);
    CrashCloseFile(logFile);
}
