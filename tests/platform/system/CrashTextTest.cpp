/*
 * Checks the building blocks of the crash report inside the test process, without causing a crash:
 * the bounded text buffer, the calendar, the cause names, the module list with its symbol lookup,
 * the finished section and the path settings. Fixed inputs stand in for a real crash, such as the
 * memory map in kMaps and the context from SampleContext; one test reads the running process's own
 * map instead. A module list is filled by Begin, Feed and Finish, or by ReadFromProcess, before it
 * is searched. CollectingSink gathers the section's messages so that their order can be compared.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <signal.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/system/CrashReport.h"

// A function whose symbol the lookup can be asked for. C linkage keeps the name unmangled, and the
// attributes keep it a real function with an address of its own even though nothing calls it.
extern "C" __attribute__((noinline, used)) int CrashTestMarker(int value) { return value * 3 + 1; }

namespace {

TEST(CrashText, CutsAtTheEndAndDropsWhatFollows) {
    char buffer[8];
    cCrashText text(buffer, sizeof buffer);
    text.Add("abcdef");
    EXPECT_FALSE(text.IsCut());
    // Eight bytes hold seven characters and the terminator. After abcdef only the g still fits;
    // the rest of this text and the two additions after it are dropped.
    text.Add("ghij").Add("x").Hex(1, 1);
    EXPECT_TRUE(text.IsCut());
    EXPECT_EQ(std::string(text.Text()), "abcdefg");
    EXPECT_EQ(text.Length(), 7u);
    // Clear also makes the buffer usable again after a cut, so the next text is taken from the
    // start.
    text.Clear();
    text.Add("ok");
    EXPECT_EQ(std::string(text.Text()), "ok");
}

TEST(CrashText, Numbers) {
    struct Case {
        bool hex;
        int64_t value;
        int digits;
        const char* expected;
    };
    // The digits are a least width, not a limit: 123456 with 4 is written in full. The sign is not
    // counted, so -5 with 2 becomes -05. INT64_MIN is included because its positive value does not
    // fit in int64_t.
    const Case cases[] = {
        {true, 0, 1, "0"},
        {true, 0xABC, 8, "00000ABC"},
        {true, static_cast<int64_t>(0xFFFFFFFFFFFFFFFFull), 8, "FFFFFFFFFFFFFFFF"},
        {true, 0x7F1234567890, 8, "7F1234567890"},
        {false, 0, 4, "0000"},
        {false, 12, 4, "0012"},
        {false, 123456, 4, "123456"},
        {false, -5, 2, "-05"},
        {false, INT64_MIN, 1, "-9223372036854775808"},
    };
    for (const Case& c : cases) {
        char buffer[64];
        cCrashText text(buffer, sizeof buffer);
        if (c.hex)
            text.Hex(static_cast<uint64_t>(c.value), c.digits);
        else
            text.Dec(c.value, c.digits);
        EXPECT_EQ(std::string(text.Text()), c.expected);
    }
}

TEST(CrashTime, CalendarFromSeconds) {
    struct Case {
        int64_t seconds;
        sCrashTime expected;
    };
    // 2000 is a leap year and 2100 is not, so 29 February exists in the first and 1 March 2100
    // directly follows 28 February. Times before 1970 must round down: -1 is the last second of
    // 1969, not a negative second of 1970.
    const Case cases[] = {
        {0, {1970, 1, 1, 0, 0, 0}},
        {1359900309, {2013, 2, 3, 14, 5, 9}},
        {951825600, {2000, 2, 29, 12, 0, 0}},
        {946684799, {1999, 12, 31, 23, 59, 59}},
        {4107542400, {2100, 3, 1, 0, 0, 0}},
        {-1, {1969, 12, 31, 23, 59, 59}},
        {-2208988800, {1900, 1, 1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const sCrashTime t = CrashTimeFromSeconds(c.seconds);
        EXPECT_EQ(t.year, c.expected.year) << c.seconds;
        EXPECT_EQ(t.month, c.expected.month) << c.seconds;
        EXPECT_EQ(t.day, c.expected.day) << c.seconds;
        EXPECT_EQ(t.hour, c.expected.hour) << c.seconds;
        EXPECT_EQ(t.minute, c.expected.minute) << c.seconds;
        EXPECT_EQ(t.second, c.expected.second) << c.seconds;
    }
}

TEST(CrashTime, FileNameAndDateLine) {
    const sCrashTime t = CrashTimeFromSeconds(1359900309); // 3 February 2013, 14:05:09
    char buffer[64];
    cCrashText text(buffer, sizeof buffer);
    AddCrashFileName(text, t);
    EXPECT_EQ(std::string(text.Text()), "crash_log_20130203-140509.dmp");
    // Add appends, so without this the date line would follow the file name in the buffer.
    text.Clear();
    AddCrashDateLine(text, t);
    // The file name runs from year to second and so sorts by time, while this line has month, day
    // and two-digit year.
    EXPECT_EQ(std::string(text.Text()), "Date: 02-03-13 14:05:09");
}

TEST(CrashCause, NamesBySignalAndCode) {
    struct Case {
        int signal;
        int code;
        bool overflow;
        const char* expected;
    };
    // The overflow flag decides over the code: SEGV_ACCERR with the flag set is a stack overflow,
    // not an access violation. Signal 0 stands for a pure virtual call, which arrives without a
    // signal.
    const Case cases[] = {
        {SIGSEGV, SEGV_MAPERR, false, "EXCEPTION_ACCESS_VIOLATION"},
        {SIGSEGV, SEGV_ACCERR, true, "EXCEPTION_STACK_OVERFLOW"},
        {SIGBUS, BUS_ADRALN, false, "EXCEPTION_DATATYPE_MISALIGNMENT"},
        {SIGBUS, BUS_ADRERR, false, "EXCEPTION_IN_PAGE_ERROR"},
        {SIGILL, ILL_ILLOPC, false, "EXCEPTION_ILLEGAL_INSTRUCTION"},
        {SIGILL, ILL_PRVOPC, false, "EXCEPTION_PRIV_INSTRUCTION"},
        {SIGFPE, FPE_INTDIV, false, "EXCEPTION_INT_DIVIDE_BY_ZERO"},
        {SIGFPE, FPE_INTOVF, false, "EXCEPTION_INT_OVERFLOW"},
        {SIGFPE, FPE_FLTDIV, false, "EXCEPTION_FLT_DIVIDE_BY_ZERO"},
        {SIGFPE, FPE_FLTOVF, false, "EXCEPTION_FLT_OVERFLOW"},
        {SIGFPE, FPE_FLTUND, false, "EXCEPTION_FLT_UNDERFLOW"},
        {SIGFPE, FPE_FLTRES, false, "EXCEPTION_FLT_INEXACT_RESULT"},
        {SIGFPE, FPE_FLTINV, false, "EXCEPTION_FLT_INVALID_OPERATION"},
        {SIGFPE, FPE_FLTSUB, false, "EXCEPTION_ARRAY_BOUNDS_EXCEEDED"},
        {SIGABRT, SI_TKILL, false, "abort signal (SIGABRT)"},
        // Sent by another process, not raised by the processor.
        {SIGSEGV, SI_USER, false, "segmentation fault signal sent by a process (SIGSEGV)"},
        {0, 0, false, "pure virtual function call"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(CrashCauseName(c.signal, c.code, c.overflow), c.expected) << c.signal << "/" << c.code;
}

// Laid out like /proc/self/maps. It holds files split over several mappings, a mapping with no
// name right behind libc, the heap and stack, and a line that cannot be parsed. The last line has
// no newline, so it is complete only once Finish is called.
const char kMaps[] =
    "555555554000-555555556000 r--p 00000000 08:01 100 /opt/game/pellorin\n"
    "555555556000-555555560000 r-xp 00002000 08:01 100 /opt/game/pellorin\n"
    "555555560000-555555562000 rw-p 0000c000 08:01 100 /opt/game/pellorin\n"
    "555555562000-555555583000 rw-p 00000000 00:00 0                          [heap]\n"
    "7ffff7a00000-7ffff7a28000 r--p 00000000 08:01 200                        /usr/lib/libc.so.6\n"
    "7ffff7a28000-7ffff7bbd000 r-xp 00028000 08:01 200                        /usr/lib/libc.so.6\n"
    "7ffff7bbd000-7ffff7bc0000 rw-p 00000000 00:00 0 \n"
    "7ffff7fc1000-7ffff7fc3000 r-xp 00000000 00:00 0                          [vdso]\n"
    "7ffffffde000-7ffffffff000 rw-p 00000000 00:00 0                          [stack]\n"
    "garbage line without a range\n"
    "7ffff7fc4000-7ffff7fc5000 r--p 00000000 08:01 300 /usr/lib/last.so";

TEST(CrashModules, ListsEachMappedFileOnceWithItsRange) {
    static cCrashModuleList list;
    // Fed in awkward pieces, as reads of the real file come.
    list.Begin();
    const std::string text = kMaps;
    // Pieces of seven bytes break in the middle of addresses and paths, so Feed has to carry an
    // unfinished line over to the next call.
    for (size_t at = 0; at < text.size(); at += 7)
        list.Feed(text.data() + at, std::min<size_t>(7, text.size() - at));
    list.Finish();

    // Heap, stack, the nameless mapping and the unreadable line are left out; the program, libc,
    // the vdso and the last library remain.
    ASSERT_EQ(list.GetCount(), 4);
    EXPECT_STREQ(list.Get(0).path, "/opt/game/pellorin");
    EXPECT_EQ(list.Get(0).base, 0x555555554000u);
    // The program's three mappings become one module, from the start of the first to the end of
    // the third.
    EXPECT_EQ(list.Get(0).end, 0x555555562000u);
    EXPECT_STREQ(list.Get(1).path, "/usr/lib/libc.so.6");
    // The nameless mapping that starts at this address must not be added to libc's range.
    EXPECT_EQ(list.Get(1).end, 0x7ffff7bbd000u);
    EXPECT_STREQ(list.Get(2).path, "[vdso]");
    EXPECT_STREQ(list.Get(3).path, "/usr/lib/last.so");

    EXPECT_EQ(list.Find(0x555555557123), &list.Get(0));
    EXPECT_EQ(list.Find(0x7ffff7a30000), &list.Get(1));
    EXPECT_EQ(list.Find(0x555555570000), nullptr); // the heap
    EXPECT_EQ(list.Find(0), nullptr);
}

TEST(CrashModules, KeepsAtMostTheLimitAndSkipsOverlongLines) {
    static cCrashModuleList list;
    list.Begin();
    std::string text;
    // Each line has its own path and a range of 0x800 bytes: i = 0 gives 100000-100800 and i = 1
    // gives 101000-101800. Twenty more than the limit are fed.
    for (int i = 0; i < cCrashModuleList::kMaxModules + 20; ++i) {
        char line[128];
        std::snprintf(line, sizeof line, "%x000-%x800 r-xp 00000000 08:01 1 /lib/m%d.so\n", 0x100 + i, 0x100 + i, i);
        text += line;
    }
    text += "7000000-7001000 r-xp 00000000 08:01 1 /" + std::string(5000, 'x') + "\n";
    list.Feed(text.data(), text.size());
    list.Finish();
    EXPECT_EQ(list.GetCount(), cCrashModuleList::kMaxModules);
    EXPECT_EQ(list.Find(0x7000100), nullptr);
}

TEST(CrashModules, TheRunningProgramAndItsSymbols) {
    static cCrashModuleList list;
    ASSERT_TRUE(list.ReadFromProcess());
    const uint64_t marker = reinterpret_cast<uint64_t>(&CrashTestMarker);
    const sCrashModule* self = list.Find(marker);
    ASSERT_NE(self, nullptr);
    // The test relies on the name of its own executable, so renaming that program means changing
    // this text.
    EXPECT_NE(std::string(self->path).find("test_crash_report"), std::string::npos) << self->path;

    char name[64];
    // Starts at a value other than the expected 0, to show that the lookup really writes it.
    uint64_t displacement = 99;
    ASSERT_TRUE(FindCrashSymbol(*self, marker, name, sizeof name, &displacement));
    EXPECT_STREQ(name, "CrashTestMarker");
    EXPECT_EQ(displacement, 0u);
    // An address inside a function yields the function's name and the distance from its start.
    ASSERT_TRUE(FindCrashSymbol(*self, marker + 3, name, sizeof name, &displacement));
    EXPECT_STREQ(name, "CrashTestMarker");
    EXPECT_EQ(displacement, 3u);
    // A name longer than the room is cut, still terminated.
    char small[6];
    // Six bytes leave room for five letters and the terminator. The displacement may be null when
    // the caller does not want it.
    ASSERT_TRUE(FindCrashSymbol(*self, marker, small, sizeof small, nullptr));
    EXPECT_STREQ(small, "Crash");

    // A shared library without a full symbol table still names its exports.
    // Asked of libc itself: in a position-dependent program &::sigaction is the
    // program's own call stub, not the library's code.
    void* libcHandle = dlopen("libc.so.6", RTLD_LAZY | RTLD_NOLOAD);
    // RTLD_NOLOAD gives a handle only if the library is already loaded, so a null handle means
    // there is no libc here to ask about.
    ASSERT_NE(libcHandle, nullptr);
    const uint64_t libcFunction = reinterpret_cast<uint64_t>(dlsym(libcHandle, "sigaction"));
    // This gives back only the reference taken by dlopen; the program itself still uses libc, so
    // the address stays valid.
    dlclose(libcHandle);
    ASSERT_NE(libcFunction, 0u);
    const sCrashModule* libc = list.Find(libcFunction);
    ASSERT_NE(libc, nullptr);
    ASSERT_TRUE(FindCrashSymbol(*libc, libcFunction, name, sizeof name, &displacement));
    // Looks for a part of the name, since libc can have several symbols at one address, such as
    // __sigaction.
    EXPECT_NE(std::string(name).find("sigaction"), std::string::npos) << name;
}

TEST(CrashModules, FilesThatAreNoProgramsGiveNoSymbol) {
    sCrashModule module;
    module.base = 0x1000;
    module.end = 0x2000;
    char name[32];
    // A readable file that is not a program, a file that does not exist and a name that is no
    // path. The address lies within the module's range, so the refusal comes from the file.
    for (const char* path : {"/proc/self/maps", "/nonexistent/lib.so", "[vdso]"}) {
        std::snprintf(module.path, sizeof module.path, "%s", path);
        EXPECT_FALSE(FindCrashSymbol(module, 0x1100, name, sizeof name, nullptr)) << path;
    }
}

// Copies each message by its length, so the texts can still be compared after the writer has
// reused its buffer.
struct CollectingSink : cCrashSink {
    std::vector<std::string> messages;
    void Message(const char* text, size_t length) override { messages.emplace_back(text, length); }
};

sCrashContext SampleContext() {
    sCrashContext c;
    c.signal = SIGSEGV;
    c.cause = "EXCEPTION_ACCESS_VIOLATION";
    c.codeSegment = 0x33;
    c.programCounter = 0x555555557010;
    const char* names[] = {"RAX", "RBX", "RCX", "RDX", "RSI", "RDI", "RBP"};
    for (int i = 0; i < 7; ++i) {
        c.registers[i].name = names[i];
        c.registers[i].value = static_cast<uint64_t>(i + 1);
        // Only RSI ends its line here, so the registers are split after the fifth one, as the
        // expected text shows.
        c.registers[i].endsLine = i == 4;
    }
    // Four digits instead of a full register's width, which is why the section shows CS=0033.
    c.registers[7] = {"CS", 0x33, 4, true};
    c.registerCount = 8;
    // In the program, in libc, outside everything, in the program again.
    const uint64_t frames[] = {0x555555557010, 0x7ffff7a30000, 0x123, 0x555555557100};
    for (uint64_t f : frames)
        c.frames[c.frameCount++] = f;
    return c;
}

TEST(CrashSection, LinesInOrderAndTheStackEndsOutsideTheModules) {
    static cCrashModuleList list;
    list.Begin();
    // The size of the array includes the terminating zero, which is not part of the map.
    list.Feed(kMaps, sizeof kMaps - 1);
    list.Finish();
    CollectingSink sink;
    WriteCrashSection(SampleContext(), &list, CrashTimeFromSeconds(1359900309), "/opt/game/pellorin", sink);

    // The registers arrive as a single message with a newline inside. The third frame, 0x123,
    // belongs to no module and ends the trace, so the fourth is missing although it lies in the
    // program.
    const std::vector<std::string> expected = {
        "==========CRASH==========",
        "Date: 02-03-13 14:05:09",
        "   0x555555554000 - /opt/game/pellorin",
        "   0x7FFFF7A00000 - /usr/lib/libc.so.6",
        "   0x7FFFF7FC1000 - [vdso]",
        "   0x7FFFF7FC4000 - /usr/lib/last.so",
        "",
        "pellorin caused an EXCEPTION_ACCESS_VIOLATION in module pellorin at 0033:555555557010",
        "RAX=0000000000000001  RBX=0000000000000002  RCX=0000000000000003  RDX=0000000000000004  "
        "RSI=0000000000000005\nRDI=0000000000000006  RBP=0000000000000007  CS=0033",
        "Stack trace (backtrace):",
        "0033:555555557010 pellorin",
        "0033:7FFFF7A30000 libc.so.6",
    };
    EXPECT_EQ(sink.messages, expected);
}

// Without a list no address can be placed in a module: the description says <UNKNOWN> and the
// stack trace stops right after its header.
TEST(CrashSection, ModulesThatCannotBeListed) {
    CollectingSink sink;
    WriteCrashSection(SampleContext(), nullptr, CrashTimeFromSeconds(0), "/bin/game", sink);
    ASSERT_GE(sink.messages.size(), 6u);
    EXPECT_EQ(sink.messages[2], "Failed getting loaded modules for this process!");
    EXPECT_EQ(sink.messages[3], "");
    EXPECT_EQ(sink.messages[4], "game caused an EXCEPTION_ACCESS_VIOLATION in module <UNKNOWN> at 0033:555555557010");
    EXPECT_EQ(sink.messages.back(), "Stack trace (backtrace):");
}

TEST(CrashSection, ADescriptionTooLongIsCutAndEndsThere) {
    const std::string longPath = "/" + std::string(3000, 'p');
    CollectingSink sink;
    WriteCrashSection(SampleContext(), nullptr, CrashTimeFromSeconds(0), longPath.c_str(), sink);
    ASSERT_GE(sink.messages.size(), 5u);
    // The program's name alone is longer than the room for the description, so 1023 letters are
    // left and nothing of the cause follows.
    EXPECT_EQ(sink.messages[4], std::string(1023, 'p'));
}

TEST(CrashReportSettings, PathsAreKeptOrDroppedWhole) {
    SetCrashReportFolder("/tmp/user folder");
    EXPECT_STREQ(GetCrashReportFolder(), "/tmp/user folder");
    SetCrashLogFile("/tmp/user folder/Pellorin_0.txt");
    EXPECT_STREQ(GetCrashLogFile(), "/tmp/user folder/Pellorin_0.txt");
    const std::string tooLong = "/" + std::string(5000, 'd');
    // A path that is too long empties the setting. It is not shortened, which could name a
    // different folder, and the earlier path does not stay in force.
    SetCrashReportFolder(tooLong.c_str());
    EXPECT_STREQ(GetCrashReportFolder(), "");
    // The settings belong to the whole process, so the test also leaves both of them empty for
    // whatever runs next.
    SetCrashLogFile("");
    EXPECT_STREQ(GetCrashLogFile(), "");
}

} // namespace
