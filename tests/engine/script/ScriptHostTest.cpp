/*
 * Runs small Lua chunks and named script functions through a script interface and checks what
 * passes between script and engine: queued arguments, results, registered functions, errors and
 * limits. Each test gets an interface with host.lua loaded, and reads script globals back by
 * calling functions of that script. Engine functions are mostly methods of a probe that records
 * what it was given, so the test can compare it after the chunk has run. Failures are looked for
 * in the captured log as well as in what Run returns. The later tests feed chunks that recurse,
 * loop, allocate or load bytecode, and often use the interface again afterwards to show it still
 * works.
 */
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <climits>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/system/ProcessSignals.h"

#include "engine/script/ScriptArgs.h"
#include "engine/script/ScriptInterface.h"
#include "engine/script/ScriptServer.h"
#include "tests/engine/script/ScriptTestSupport.h"
#include "tests/support/LogCapture.h"

using script_test::Fixture;
using test::LogCapture;

namespace {

// Engine functions for the tests, bound as member delegates like the game's.
struct Probe {
    int calls = 0;
    std::vector<std::string> strings;
    std::vector<int> ints;
    std::vector<float> floats;
    std::vector<bool> bools;
    // What the getters of ReadAll answered, in call order. The answer for argument 5 is not
    // recorded, so the last entry belongs to argument 9.
    std::vector<bool> present;
    cScriptInterface* found = nullptr;
    // How many integers Many pushes, counting from 0; a test sets it before the script makes the
    // call.
    int resultCount = 0;

    // Reuses i and s for the later reads, so a getter that finds nothing must overwrite the old
    // value to pass. Called with (7, 2.5, 'word', false, {}), the second string has to change from
    // "word" to "" and the second integer from 7 to 0.
    void ReadAll(cScriptArgs* args) {
        ++calls;
        int i = 0;
        float f = 0;
        std::string s;
        bool b = false;
        present.push_back(args->GetInt(1, i));
        ints.push_back(i);
        present.push_back(args->GetFloat(2, f));
        floats.push_back(f);
        present.push_back(args->GetString(3, s));
        strings.push_back(s);
        present.push_back(args->GetBool(4, b));
        bools.push_back(b);
        args->GetString(5, s);
        strings.push_back(s);
        present.push_back(args->GetInt(9, i));
        ints.push_back(i);
        // Here i comes from the read of argument 9. When that is missing the result is 0 + 41 =
        // 41; a 48 would mean the 7 of argument 1 was left in place. The order of the pushes is
        // the order in which the script receives the results.
        args->PushInt(i + 41);
        args->PushBool(true);
        args->PushString("from engine");
    }
    void ReadInt(cScriptArgs* args) {
        // Starts at a value no case expects, so a getter that leaves its output alone cannot pass
        // for one that wrote 0.
        int i = -1;
        args->GetInt(1, i);
        ints.push_back(i);
    }
    void ReadString(cScriptArgs* args) {
        std::string s = "unset";
        args->GetString(1, s);
        strings.push_back(s);
    }
    void One(cScriptArgs* args) { args->PushInt(1); }
    void Two(cScriptArgs* args) { args->PushInt(2); }
    // Registering an empty delegate under the function's own name erases it in the middle of the
    // call. The push afterwards must still reach the script, so the running call cannot depend on
    // the server's entry.
    void EraseSelf(cScriptArgs* args) {
        ++calls;
        cScriptServer::Instance()->RegisterFunction(std::string(args->GetName()), cDelegatePtr());
        args->PushString("erased");
    }
    // Returns the running count of calls, so a script's result tells which call it came from.
    void Who(cScriptArgs* args) {
        found = cScriptServer::Instance()->FindInterface(*args);
        args->PushInt(++calls);
    }
    void Many(cScriptArgs* args) {
        for (int i = 0; i < resultCount; ++i)
            args->PushInt(i);
    }
    void Throws(cScriptArgs* args) {
        // Holds for a count of zero too, so a call without arguments, as pcall(throws) makes, also
        // throws.
        if (args->GetCount() >= 0)
            throw std::runtime_error("device lost");
    }
};

// A delegate that reads its own member after running 'during', so being
// freed while it runs shows up under AddressSanitizer.
class TaggedDelegate : public cDelegate {
public:
    TaggedDelegate(std::string tag, std::function<void()> during) : m_tag(std::move(tag)), m_during(std::move(during)) {}
    // Two living delegates give different targets, although both return the same empty function
    // key.
    const void* GetTarget() const override { return this; }
    FunctionKey GetFunction() const override { return FunctionKey{}; }
    // The argument is the cScriptArgs pointer carried as an integer. The return value stays 0
    // although one result is pushed, so the script's results come from the pushes and not from
    // this number.
    intptr_t Invoke(intptr_t argument) override {
        if (m_during)
            m_during();
        reinterpret_cast<cScriptArgs*>(argument)->PushString(m_tag);
        return 0;
    }

private:
    std::string m_tag;
    std::function<void()> m_during;
};

class ScriptHost : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests can count on the
    // functions of host.lua, such as Get and Kind, being there.
    void SetUp() override {
        server = cScriptServer::Instance();
        script = server->CreateInterface();
        ASSERT_TRUE(script->Run(Fixture("host.lua")));
    }
    // The interface is released before the functions are erased, and both happen before the server
    // is destroyed. Some names in the list are already erased by their test, or listed twice after
    // a replacement, so erasing a name that is not there has to do nothing.
    void TearDown() override {
        cScriptServer::ReleaseInterface(script);
        for (const std::string& name : registered)
            server->RegisterFunction(name, cDelegatePtr());
        SingletoneBase::DestroyAll();
    }
    // The delegate points at the fixture's probe, which outlives TearDown, where the binding is
    // erased. The name is noted for that. Registering the same name again replaces the earlier
    // function.
    void Register(const std::string& name, void (Probe::*method)(cScriptArgs*)) {
        server->RegisterFunction(name, MakeDelegate(&probe, method));
        registered.push_back(name);
    }
    // Reads the global through a script call, so nothing may be queued beforehand: a pending
    // argument would be passed ahead of the name and Get would look up the wrong thing.
    std::string GetString(const std::string& global) {
        script->PushArg(global);
        script->Call("Get");
        std::string out;
        script->PopString(out);
        return out;
    }
    // A global that was never set reads as 0, not as -999, so use KindOf where nil has to be told
    // from a real 0.
    int GetInt(const std::string& global) {
        script->PushArg(global);
        script->Call("Get");
        int out = -999;
        script->PopInt(out);
        return out;
    }
    // Answers with Lua's name of the type, and "nil" for a global that does not exist, which makes
    // it the way to check that something is absent.
    std::string KindOf(const std::string& global) {
        script->PushArg(global);
        script->Call("Kind");
        std::string out;
        script->PopString(out);
        return out;
    }

    LogCapture log;
    Probe probe;
    cScriptServer* server = nullptr;
    cScriptInterface* script = nullptr;
    std::vector<std::string> registered;
};

// The loaders that take text, load and loadstring, stay, while dofile and loadfile, which open
// files, must be gone along with io, os and package. In Lua 5.1 newproxy is how a script gets a
// value with a finaliser, so it is absent too.
TEST_F(ScriptHost, SeesOnlyTheAllowedLibraries) {
    const struct {
        const char* global;
        const char* kind;
    } cases[] = {
        {"string", "table"}, {"math", "table"},     {"table", "table"},    {"coroutine", "table"},
        {"pairs", "function"}, {"pcall", "function"}, {"load", "function"}, {"loadstring", "function"},
        {"log", "function"},   {"using", "function"}, {"io", "nil"},         {"os", "nil"},        {"package", "nil"},
        {"debug", "nil"},      {"require", "nil"},    {"module", "nil"},    {"dofile", "nil"},
        {"loadfile", "nil"},   {"newproxy", "nil"},   {"xpcall", "function"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KindOf(c.global), c.kind) << c.global;
}

TEST_F(ScriptHost, CallPassesQueuedArgumentsInOrderAndLeavesTheResults) {
    script->PushArg(2);
    script->PushArg(5);
    script->Call("OnTimer");
    EXPECT_EQ(script->GetPendingCount(), 0u);
    // The first argument queued is the first parameter; reversed passing would show as 5 and 2.
    EXPECT_EQ(GetInt("timer_step"), 2);
    EXPECT_EQ(GetInt("timer_total"), 5);

    script->PushArg(7);
    script->PushArg(2.5f);
    script->PushArg("text");
    script->Call("Echo");
    ASSERT_EQ(script->GetStackSize(), 3);
    std::string s;
    float f = 0;
    int i = 0;
    // Pops take from the top of the stack, so Echo's three results come back last first: the text,
    // then 2.5, then 7.
    EXPECT_TRUE(script->PopString(s));
    EXPECT_TRUE(script->PopFloat(f));
    EXPECT_TRUE(script->PopInt(i));
    EXPECT_EQ(s, "text");
    EXPECT_EQ(f, 2.5f);
    EXPECT_EQ(i, 7);
}

TEST_F(ScriptHost, CallOfAnUndefinedNameRunsNothingAndDropsItsArguments) {
    script->PushArg(99);
    script->Call("NotDefinedAnywhere");
    EXPECT_FALSE(script->PopBool());
    EXPECT_EQ(script->GetPendingCount(), 0u);
    // Had the 99 of the failed call stayed queued, this call would receive it as an argument.
    script->Call("Remember");
    int count = -1;
    script->PopInt(count);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(log.Matching("Error").empty());

    // A global that is not a function is fetched but not called.
    ASSERT_TRUE(script->Run("not_a_function = 12"));
    // With nothing to call, the fetched value stays on the stack as if it were a result, so a pop
    // answers 12.
    script->Call("not_a_function");
    int value = 0;
    EXPECT_TRUE(script->PopInt(value));
    EXPECT_EQ(value, 12);
}

// A failed Call leaves exactly one value, the message, where the results would have been. A caller
// has to pop it to get back to an empty stack.
TEST_F(ScriptHost, ScriptErrorIsLoggedAndItsMessageLeftOnTheStack) {
    script->PushArg("broken on purpose");
    script->Call("Fail");
    const auto errors = log.Matching("): Error: ");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("broken on purpose\n"), std::string::npos);
    // The message is a string, which reads as true.
    EXPECT_TRUE(script->PopBool());
    EXPECT_EQ(script->GetStackSize(), 0);
}

// Lua turns a number given to error into text, so error(42) is logged as 42, while a table has no
// text and gets the fixed wording in brackets.
TEST_F(ScriptHost, RunLogsCompileAndRuntimeErrors) {
    const struct {
        const char* chunk;
        const char* message;
    } cases[] = {
        {"marker = 1 x = = 2", "unexpected symbol"},
        {"marker = 2 error('top level failure')", "top level failure"},
        {"marker = 3 error({})", "(error object is not a string)"},
        {"marker = 4 error(42)", "42"},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so a size of 1 below means that this chunk alone logged one
        // error.
        log.Clear();
        EXPECT_FALSE(script->Run(c.chunk)) << c.chunk;
        const auto errors = log.Matching("): Error: ");
        ASSERT_EQ(errors.size(), 1u) << c.chunk;
        EXPECT_NE(errors[0].find(c.message), std::string::npos) << errors[0];
    }
    // A chunk that does not compile runs nothing; one that fails runs up to the error.
    EXPECT_EQ(GetInt("marker"), 4);
    // Unlike a failed Call, a failed Run leaves no message on the stack; its caller learns of the
    // failure from the return value.
    EXPECT_EQ(script->GetStackSize(), 0);
}

TEST_F(ScriptHost, ErrorLinesNameTheScriptAndTheFunction) {
    script->SetName("harbour");
    EXPECT_FALSE(script->Run("x = = 1"));
    EXPECT_TRUE(log.Contains("Script \"harbour\" does not compile: harbour:1: unexpected symbol")) << log.lines.back();
    EXPECT_FALSE(script->Run("\n\nerror('sunk')"));
    EXPECT_TRUE(log.Contains("Script \"harbour\" failed: harbour:3: sunk")) << log.lines.back();
    // Fail was loaded by SetUp, before the script had this name, and the log line still has to say
    // harbour. The script's name is therefore taken when the error is logged, not when the
    // function was compiled.
    script->PushArg("on purpose");
    script->Call("Fail");
    EXPECT_TRUE(log.Contains("Script \"harbour\" in Fail: ")) << log.lines.back();
    EXPECT_FALSE(log.Contains("\"?\""));
}

// Only numbers and strings are written; booleans, nil and tables are skipped without a gap, so
// log(1.5, nil, 'b', {}, -3) gives 1.5b-3. A call with no arguments still writes a line.
TEST_F(ScriptHost, LogJoinsItsArgumentsIntoOnePlainLine) {
    const struct {
        const char* chunk;
        const char* line;
    } cases[] = {
        {"log(1, 'a', true)", "1a"},
        {"log(1.5, nil, 'b', {}, -3)", "1.5b-3"},
        {"log()", ""},
        // Written whole, not cut at the formatted messages' length; a "%"
        // is no format.
        {"log(string.rep('long ', 400), '%s %d')", nullptr},
    };
    for (const auto& c : cases) {
        log.Clear();
        ASSERT_TRUE(script->Run(c.chunk));
        ASSERT_EQ(log.lines.size(), 1u) << c.chunk;
        const std::string& line = log.lines[0];
        std::string text = c.line ? c.line : "";
        // A null line stands for the long case, whose text is built here: 400 times 5 characters
        // plus the 5 of "%s %d", 2005 in all.
        if (!c.line) {
            for (int i = 0; i < 400; ++i)
                text += "long ";
            text += "%s %d";
        }
        // Only the end of the line is compared, as other text comes before the " > ". For log()
        // the text is empty and the line must end right after that mark.
        const std::string tail = " > " + text;
        ASSERT_GE(line.size(), tail.size());
        EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << line;
        EXPECT_EQ(line.find("Error"), std::string::npos);
        EXPECT_EQ(line.find("Warning"), std::string::npos);
    }
}

TEST_F(ScriptHost, EngineFunctionReadsArgumentsAndReturnsItsResults) {
    Register("probe", &Probe::ReadAll);
    ASSERT_TRUE(script->Run("r1, r2, r3 = probe(7, 2.5, 'word', false, {})"));
    ASSERT_EQ(probe.calls, 1);
    EXPECT_EQ(probe.ints[0], 7);
    EXPECT_EQ(probe.floats[0], 2.5f);
    EXPECT_EQ(probe.strings[0], "word");
    EXPECT_FALSE(probe.bools[0]);
    EXPECT_EQ(probe.strings[1], ""); // a table is not text
    EXPECT_EQ(probe.ints[1], 0);     // missing
    // Argument 4 is false yet counts as present: the getter's answer says whether there was a
    // value, not what it was. Only argument 9 is missing.
    EXPECT_EQ(probe.present, (std::vector<bool>{true, true, true, true, false}));
    EXPECT_EQ(GetInt("r1"), 41);
    EXPECT_EQ(KindOf("r2"), "boolean");
    EXPECT_EQ(GetString("r3"), "from engine");
}

// Fractions are cut towards zero, so -3.9 gives -3. Values out of range stop at INT_MAX or
// INT_MIN, and not-a-number gives 0. Text that spells a number is converted, and other text reads
// as 0.
TEST_F(ScriptHost, NumbersThatNoIntHoldsSaturate) {
    Register("int_of", &Probe::ReadInt);
    Register("text_of", &Probe::ReadString);
    const struct {
        const char* expression;
        int value;
    } ints[] = {
        {"3.9", 3}, {"-3.9", -3}, {"1e300", INT_MAX}, {"-1e300", INT_MIN}, {"0/0", 0}, {"'12'", 12}, {"'abc'", 0},
    };
    for (const auto& c : ints) {
        probe.ints.clear();
        ASSERT_TRUE(script->Run(std::string("int_of(") + c.expression + ")"));
        ASSERT_EQ(probe.ints.size(), 1u);
        EXPECT_EQ(probe.ints[0], c.value) << c.expression;
    }
    // A number reads as text, but a boolean or nil does not: text_of(true) has to turn the probe's
    // "unset" into an empty string.
    const struct {
        const char* expression;
        const char* text;
    } texts[] = {{"1", "1"}, {"1.5", "1.5"}, {"true", ""}, {"nil", ""}, {"'a\\0b'", std::string("a\0b", 3).c_str()}};
    for (const auto& c : texts) {
        probe.strings.clear();
        ASSERT_TRUE(script->Run(std::string("text_of(") + c.expression + ")"));
        ASSERT_EQ(probe.strings.size(), 1u);
        // Lua strings may contain zero bytes, so this case is compared with an explicit length of
        // 3; a comparison with a plain char pointer would stop after the a.
        if (std::string(c.expression) == "'a\\0b'")
            EXPECT_EQ(probe.strings[0], std::string("a\0b", 3));
        else
            EXPECT_EQ(probe.strings[0], c.text) << c.expression;
    }
}

TEST_F(ScriptHost, FunctionRegisteredLaterIsSeenUnlessTheScriptOwnsTheName) {
    ASSERT_TRUE(script->Run("function mine() return 'script' end"));
    Register("late_one", &Probe::One);
    Register("mine", &Probe::Two);
    // The interface existed before late_one was registered and still finds it. For mine the
    // script's own definition wins, so the call gives 'script' and not the engine's 2.
    ASSERT_TRUE(script->Run("late = late_one() own = mine()"));
    EXPECT_EQ(GetInt("late"), 1);
    EXPECT_EQ(GetString("own"), "script");

    // An interface made afterwards gets both as globals from the start.
    cScriptInterface* other = server->CreateInterface();
    ASSERT_TRUE(other->Run("a = late_one() b = mine() c = rawget(_G, 'late_one') ~= nil"));
    // The fixture loads host.lua only into its own interface, so this one needs a Get of its own.
    // It has no mine of its own either, which is why b is the engine's 2.
    other->Run("function Get(n) return _G[n] end");
    other->PushArg("b");
    other->Call("Get");
    int b = 0;
    other->PopInt(b);
    EXPECT_EQ(b, 2);
    cScriptServer::ReleaseInterface(other);
}

TEST_F(ScriptHost, ReplacedAndErasedFunctionsAreSafeToCall) {
    Register("swap", &Probe::One);
    ASSERT_TRUE(script->Run("first = swap()"));
    Register("swap", &Probe::Two);
    ASSERT_TRUE(script->Run("second = swap()"));
    server->RegisterFunction("swap", cDelegatePtr());
    // An erased function can still be called by a script that used it and returns nothing, so
    // select('#', ...) counts 0 instead of the chunk failing.
    ASSERT_TRUE(script->Run("after = select('#', swap())"));
    EXPECT_EQ(GetInt("first"), 1);
    EXPECT_EQ(GetInt("second"), 2);
    EXPECT_EQ(GetInt("after"), 0);
    EXPECT_FALSE(server->HasFunction("swap"));

    // A function that erases itself while it runs finishes its call.
    Register("once", &Probe::EraseSelf);
    // The first call erases the function and still returns its text. The second reaches no engine
    // code, so the probe counts one call and select counts 0 results.
    ASSERT_TRUE(script->Run("r1 = once() r2 = select('#', once()) collectgarbage()"));
    EXPECT_EQ(probe.calls, 1);
    EXPECT_EQ(GetString("r1"), "erased");
    EXPECT_EQ(GetInt("r2"), 0);
}

// The first call replaces the function by "inner", then runs a chunk that calls it and gets
// "inner" at once. Only then does the outer delegate read its own tag, which must still be
// "outer". The full collection in the nested chunk gives Lua the chance to drop anything the
// running call does not hold.
TEST_F(ScriptHost, FunctionReplacedWhileItRunsFinishesItsCall) {
    // Noted by hand for TearDown, because Register binds only methods of the probe.
    registered.push_back("reenter");
    server->RegisterFunction("reenter", cDelegatePtr(new TaggedDelegate("outer", [this] {
        server->RegisterFunction("reenter", cDelegatePtr(new TaggedDelegate("inner", nullptr)));
        // The script calls the function again while the first call still runs.
        script->Run("nested = reenter() collectgarbage()");
    })));
    ASSERT_TRUE(script->Run("first = reenter() second = reenter()"));
    EXPECT_EQ(GetString("first"), "outer");
    EXPECT_EQ(GetString("nested"), "inner");
    EXPECT_EQ(GetString("second"), "inner");
}

TEST_F(ScriptHost, FindInterfaceAnswersTheCallingStateAlsoFromACoroutine) {
    Register("who", &Probe::Who);
    ASSERT_TRUE(script->Run("who()"));
    EXPECT_EQ(probe.found, script);

    // Cleared so that the check after the coroutine cannot pass on the answer of the first call. A
    // coroutine runs on a Lua state of its own, so the lookup has to lead from that state back to
    // the interface that owns it.
    probe.found = nullptr;
    script->PushArg("who");
    script->Call("Coroutined");
    int second = 0, first = 0;
    EXPECT_TRUE(script->PopInt(second));
    EXPECT_TRUE(script->PopInt(first));
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 2); // who's result: its second call
    EXPECT_EQ(probe.found, script);

    EXPECT_TRUE(server->IsInterfaceLive(script));
    cScriptInterface* other = server->CreateInterface();
    cScriptServer::ReleaseInterface(other);
    // The pointer serves only as a value to look up: the question must be answerable for an
    // interface that has already been released.
    EXPECT_FALSE(server->IsInterfaceLive(other));
}

TEST_F(ScriptHost, InterfacesHaveSeparateGlobals) {
    cScriptInterface* other = server->CreateInterface();
    ASSERT_TRUE(script->Run("shared_name = 'first'"));
    ASSERT_TRUE(other->Run("shared_name = 'second' function Get(n) return _G[n] end"));
    EXPECT_EQ(GetString("shared_name"), "first");
    // OnTimer comes from host.lua, which was never run in this interface, so its Get finds nil and
    // the pop reads false.
    other->PushArg("OnTimer");
    other->Call("Get");
    EXPECT_FALSE(other->PopBool());
    cScriptServer::ReleaseInterface(other);
}

TEST_F(ScriptHost, PopsOnAnEmptyStackAnswerEmpty) {
    script->Call("Nothing");
    ASSERT_EQ(script->GetStackSize(), 0);
    // The outputs start with values that are not empty, which shows that a failed pop clears them
    // instead of leaving the caller's old value.
    int i = 5;
    float f = 5;
    std::string s = "x";
    EXPECT_FALSE(script->PopBool());
    EXPECT_FALSE(script->PopInt(i));
    EXPECT_FALSE(script->PopFloat(f));
    EXPECT_FALSE(script->PopString(s));
    EXPECT_EQ(i, 0);
    EXPECT_EQ(f, 0.0f);
    EXPECT_EQ(s, "");
    EXPECT_EQ(script->GetStackSize(), 0);
    // The state below is untouched: globals and calls still work.
    script->PushArg(1);
    script->PushArg(2);
    script->Call("OnTimer");
    EXPECT_EQ(GetInt("timer_total"), 2);
}

// The C++ exception reaches the script as an ordinary Lua error that pcall can catch. Its message
// joins the function's registered name and the exception's text, as in "throws: device lost".
TEST_F(ScriptHost, EngineFunctionExceptionBecomesAScriptError) {
    Register("throws", &Probe::Throws);
    ASSERT_TRUE(script->Run("ok, message = pcall(throws)"));
    EXPECT_EQ(KindOf("ok"), "boolean");
    EXPECT_NE(GetString("message").find("throws: device lost"), std::string::npos);
}

// Lua promises a C function only 20 free stack slots, so 300 results need the stack to grow on the
// way. Many counts from 0, which makes the 300th result 299.
TEST_F(ScriptHost, EngineFunctionMayReturnMoreResultsThanTheMinimumStack) {
    probe.resultCount = 300;
    Register("many", &Probe::Many);
    ASSERT_TRUE(script->Run("count = select('#', many()) last = select(300, many())"));
    EXPECT_EQ(GetInt("count"), 300);
    EXPECT_EQ(GetInt("last"), 299);
}

// The same fixture under another suite name, so a test filter can run these tests apart from the
// rest.
class HostileScript : public ScriptHost {};

TEST_F(HostileScript, EndlessRecursionEndsInALoggedError) {
    EXPECT_FALSE(script->Run(Fixture("hostile_recursion.lua")));
    EXPECT_EQ(log.Matching("stack overflow").size(), 1u);
    // A normal call afterwards shows that the overflow has unwound completely: OnTimer(1, 1) still
    // returns their sum, 2.
    script->PushArg(1);
    script->PushArg(1);
    script->Call("OnTimer");
    int sum = 0;
    script->PopInt(sum);
    EXPECT_EQ(sum, 2);
}

TEST_F(HostileScript, PrecompiledChunksAreRefusedEverywhere) {
    ASSERT_TRUE(script->Run("dumped = string.dump(function() ran = true end)"));
    const std::string dumped = GetString("dumped");
    ASSERT_FALSE(dumped.empty());
    // Precompiled Lua 5.1 chunks begin with the escape byte, which is what tells them from source
    // text.
    ASSERT_EQ(dumped[0], '\x1b');

    // Each of the two Runs has to log its own refusal, hence 2 matches. That ran stays nil proves
    // that the dumped function was never executed.
    EXPECT_FALSE(script->Run(dumped));
    EXPECT_FALSE(script->Run(Fixture("starts_like_bytecode.lua")));
    EXPECT_EQ(log.Matching("attempt to load a binary chunk").size(), 2u);
    EXPECT_EQ(KindOf("ran"), "nil");

    ASSERT_TRUE(script->Run(Fixture("hostile_bytecode.lua")));
    EXPECT_EQ(GetString("bytecode_summary"),
              "attempt to load a binary chunk|attempt to load a binary chunk|plain text");
}

// The chunk's name must outlive a collection run by the reader before the
// parser holds on to it (after an empty first piece).
TEST_F(HostileScript, LoadKeepsItsChunkNameWhileTheReaderRuns) {
    ASSERT_TRUE(script->Run(Fixture("hostile_load_name.lua")));
    const std::string message = GetString("load_name_message");
    // A search backwards from position 0 can match only at the very start, so this checks that the
    // message begins with the chunk's name and line.
    EXPECT_EQ(message.rfind("(load):1:", 0), 0u) << message;
}

// Looking up a global can itself run script code and fail. Here fetching the undefined name raises
// an error, so it is logged and its message stays on the stack, whereas in a plain state the same
// call passes silently. The lookup therefore needs the same protection as the call.
TEST_F(HostileScript, TrappedGlobalsGiveALoggedErrorOnCall) {
    ASSERT_TRUE(script->Run(Fixture("hostile_globals.lua")));
    script->Call("NotDefinedAnywhere");
    EXPECT_EQ(log.Matching("no global NotDefinedAnywhere").size(), 1u);
    EXPECT_TRUE(script->PopBool());
    script->PushArg("back");
    script->Call("Echo");
    std::string back;
    script->PopString(back);
    EXPECT_EQ(back, "back");
}

// Finalisers run where no limit reaches: a script makes none. The handler
// of xpcall runs once the failed call has unwound, within the limits.
TEST_F(HostileScript, NoFinalisersAndXpcallHandlersRunUnwound) {
    EXPECT_FALSE(script->Run(Fixture("hostile_finalisers.lua")));
    EXPECT_EQ(log.Matching("newproxy").size(), 1u) << testing::PrintToString(log.lines);
    // Level 0 makes error add no position, so the handler receives exactly 'deep'. A function that
    // succeeds passes its results through, 1 + 2 = 3, and a handler that fails itself yields Lua's
    // standard text instead of its own error.
    ASSERT_TRUE(script->Run("ok, text = xpcall(function() error('deep', 0) end, function(m) return 'handled ' .. m end)"
                            " plain, sum = xpcall(function() return 1 + 2 end, print)"
                            " bad, why = xpcall(function() error('x') end, function() error('again') end)"));
    EXPECT_EQ(KindOf("ok"), "boolean");
    EXPECT_EQ(GetString("text"), "handled deep");
    EXPECT_EQ(GetInt("sum"), 3);
    EXPECT_EQ(GetString("why"), "error in error handling");
    script->PushArg(std::string(200, 'y'));
    script->Call("Echo");
    std::string back;
    script->PopString(back);
    EXPECT_EQ(back, std::string(200, 'y'));
}

} // namespace

// Each case on a state of its own, with limits low enough to reach quickly.
TEST_F(HostileScript, EndlessLoopsAndEndlessMemoryEndInAnErrorNamingTheScript) {
    // A script must not win a new budget by catching the error, moving into a coroutine or looping
    // in an error handler. Those cases have to end with the same message as the plain loop, and
    // Run as a whole has to fail.
    struct Case {
        const char* what;
        // The compiling cases process 300 texts of 6000 bytes, 1.8 MB in all, and that work alone
        // has to use up the 5000000 instructions.
        const char* chunk;
        const char* line;
        // False where the memory stays reachable from a global after the failure, so that a later
        // call may hit the limit again; the follow-up chunk is then left out.
        bool recovers;
    } const cases[] = {
        {"a plain loop", "while true do end", "stopped: more than 5000000 instructions in one call", true},
        {"a loop that catches its own error", "while true do pcall(function() while true do end end) end",
         "stopped: more than 5000000 instructions", true},
        {"a loop in coroutines",
         "while true do coroutine.resume(coroutine.create(function() while true do end end)) end",
         "stopped: more than 5000000 instructions", true},
        {"an error handler that loops",
         "xpcall(function() error('x') end, function() while true do end end) while true do end",
         "stopped: more than 5000000 instructions", true},
        // Few instructions, each compiling 6 KB: the compiling is what counts.
        {"a loop that compiles text", "local s = string.rep('x = 1 ', 1000) for i = 1, 300 do loadstring(s) end",
         "stopped: more than 5000000 instructions", true},
        {"a loop that compiles pieces",
         "local s = string.rep('x = 1 ', 1000) for i = 1, 300 do local n = 0 "
         "load(function() n = n + 1 if n == 1 then return s end end) end",
         "stopped: more than 5000000 instructions", true},
        {"one string too long", "s = string.rep('x', 8 * 1024 * 1024) s = s .. s .. s",
         "stopped: it holds more than 16 MB", true},
        // Refused before any of it is built.
        {"one repetition too long", "s = ('ab'):rep(8 * 1024 * 1024 + 1)",
         "string.rep: 8388609 copies of 2 bytes are more than a script may hold (16 MB)", true},
        // Each repetition of nothing used to loop in the library, out of the
        // hook's sight, for seconds on end.
        {"a loop repeating nothing", "while true do local s = string.rep('', 2147483647) end",
         "stopped: more than 5000000 instructions", true},
        // What the script keeps stays kept: later calls may fail too, but end.
        {"a table that never stops growing", "t = {} while true do t[#t + 1] = string.rep('x', 100) .. #t end",
         "stopped: it holds more than 16 MB", false},
    };
    for (const Case& c : cases) {
        log.Clear();
        cScriptInterface* hostile = server->CreateInterface();
        hostile->SetName("hostile_level");
        // The limit is 16777216 bytes. 8388609 copies of 2 bytes make 16777218, just two too many.
        // In the long string case the first 8 MB fit, but joining three of them needs 24 MB.
        hostile->SetLimits(5'000'000, size_t{16} << 20);
        EXPECT_FALSE(hostile->Run(c.chunk)) << c.what;
        const auto lines = log.Matching("Script \"hostile_level\" failed");
        ASSERT_EQ(lines.size(), 1u) << c.what << testing::PrintToString(log.lines);
        EXPECT_NE(lines[0].find(c.line), std::string::npos) << c.what << ": " << lines[0];
        EXPECT_LE(hostile->GetMemoryUsed(), size_t{16} << 20) << c.what;
        // The next call starts with a whole budget, and the state still works.
        if (c.recovers) {
            // The loop fits into a fresh budget of 5000000 instructions. If what the failed chunk
            // spent still counted, it would be stopped almost at once.
            EXPECT_TRUE(hostile->Run("n = 0 for i = 1, 500000 do n = n + 1 end"))
                << c.what << testing::PrintToString(log.lines);
        }
        cScriptServer::ReleaseInterface(hostile);
    }
}

// A call ends after its wall time wherever that time goes: in instructions
// (the hook looks) or inside one library call that builds as it goes and
// runs almost no instruction (the allocator looks).
TEST_F(HostileScript, ACallEndsAfterItsTimeWhereverItGoes) {
    struct Case {
        const char* what;
        // Each gsub doubles 32 MB into 64 MB, far below the 512 MB allowed here, so the result's
        // size is no reason for the memory limit to end the call before the time does.
        const char* chunk;
    } const cases[] = {
        {"a plain loop", "while true do end"},
        {"one library call", "s = ('x'):rep(32 * 1024 * 1024):gsub('x', '%0%0')"},
        // Long texts alike but for their ends: each new one is compared with
        // all the others before it is kept.
        {"a table of long texts", "t = {} for i = 1, 1e9 do t[i] = string.rep('x', 4000) .. i end"},
        {"library calls under pcall",
         "while true do pcall(function() s = ('x'):rep(32 * 1024 * 1024):gsub('x', '%0%0') end) end"},
    };
    for (const Case& c : cases) {
        log.Clear();
        cScriptInterface* hostile = server->CreateInterface();
        hostile->SetName("slow_level");
        // Only the time can end these.
        hostile->SetLimits(uint64_t{1} << 60, size_t{512} << 20);
        hostile->SetTimeLimit(0.01);
        EXPECT_FALSE(hostile->Run(c.chunk)) << c.what;
        const auto lines = log.Matching("Script \"slow_level\" failed");
        ASSERT_EQ(lines.size(), 1u) << c.what << testing::PrintToString(log.lines);
        EXPECT_NE(lines[0].find("stopped: more than 0.01 s in one call"), std::string::npos)
            << c.what << ": " << lines[0];
        // Put back before the follow-up chunk, which could otherwise fail on a slow machine just
        // for taking longer than 0.01 s.
        hostile->SetTimeLimit(cScriptInterface::kTimeLimitSeconds);
        EXPECT_TRUE(hostile->Run("n = 0 for i = 1, 500000 do n = n + 1 end t = {} for i = 1, 1000 do t[i] = 'x' .. i end"))
            << c.what << testing::PrintToString(log.lines);
        cScriptServer::ReleaseInterface(hostile);
    }
}

// What the library's string.rep answered it still answers, but for what a
// script could not hold.
TEST_F(HostileScript, RepetitionsAnswerAsTheLibrarysDidWithinTheMemoryLimit) {
    ASSERT_TRUE(script->Run("r = table.concat({('ab'):rep(3), string.rep('x', 2.9), ('x'):rep(0), ('x'):rep(-4), "
                            "('x'):rep(0 / 0), (''):rep(2147483647), (''):rep(1e300), ('7'):rep(1)}, '|') "
                            "ok, e = pcall(string.rep, 'x', 1e300) ok2, e2 = pcall(string.rep, 'x', 1/0)"));
    // A count of 2.9 is cut to 2 copies; zero, negative and not-a-number counts give empty text.
    // Repeating an empty string gives an empty string whatever the count, so even 1e300 is no
    // error there. The five empty pieces leave six bars between xx and 7.
    EXPECT_EQ(GetString("r"), "ababab|xx||||||7");
    EXPECT_EQ(KindOf("e"), "string");
    // No limits are set in this test, so the message names the memory limit an interface starts
    // with.
    EXPECT_NE(GetString("e").find("more than a script may hold (256 MB)"), std::string::npos) << GetString("e");
    EXPECT_NE(GetString("e2").find("more than a script may hold"), std::string::npos) << GetString("e2");
    EXPECT_EQ(KindOf("ok"), "boolean");
}

TEST_F(HostileScript, ACalledFunctionThatNeverReturnsIsStopped) {
    // The limits hold for Call as they do for Run, and the log line names the called function as
    // well as the script and line. Spin never changes n, so passing 1 keeps it looping.
    script->SetName("quest");
    script->SetLimits(5'000'000, size_t{64} << 20);
    ASSERT_TRUE(script->Run("function Spin(n) while n > 0 do end end"));
    script->PushArg(1);
    script->Call("Spin");
    EXPECT_EQ(log.Matching("Script \"quest\" in Spin: quest:1: stopped: more than 5000000 instructions").size(), 1u)
        << testing::PrintToString(log.lines);
    EXPECT_EQ(GetInt("never_set"), 0);
}

// A quit signal while a script is stuck stops the script, and the note stays
// for the message loop, which ends the game.
TEST_F(HostileScript, AQuitSignalStopsAStuckScript) {
    // Signal handlers belong to the whole process, so the present ones are kept here and put back
    // at the end for the tests that follow.
    struct sigaction saved[3] {};
    const int signals[3] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction savedPipe {};
    sigaction(SIGPIPE, nullptr, &savedPipe);
    for (int i = 0; i < 3; ++i)
        sigaction(signals[i], nullptr, &saved[i]);
    SetUpProcessSignals();
    // A note left from earlier would stop the script before this test has sent its signal.
    ForgetQuitSignal();

    script->SetName("stuck_level");
    // Stuck in instructions, and stuck inside the string library, which
    // runs few instructions but allocates as it goes.
    for (const char* chunk :
         {"while true do end", "while true do local s = ('x'):rep(32 * 1024 * 1024):gsub('x', '%0%0') end"}) {
        SCOPED_TRACE(chunk);
        log.Clear();
        // The delay gives the chunk time to be well under way. The signal goes to the process and
        // not to one thread, so the script has to notice it whichever thread runs the handler.
        std::thread sender([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            kill(getpid(), SIGTERM);
        });
        const auto start = std::chrono::steady_clock::now();
        // The checks before the join must not be fatal ones: leaving the function while the thread
        // is still joinable would terminate the program.
        EXPECT_FALSE(script->Run(chunk));
        const auto took = std::chrono::steady_clock::now() - start;
        sender.join();
        const auto lines = log.Matching("Script \"stuck_level\" failed: ");
        ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(log.lines);
        // The wording tells this stop from one by the instruction, memory or time limit, which
        // would also make Run fail.
        EXPECT_NE(lines[0].find("stopped: the game is quitting"), std::string::npos) << lines[0];
        EXPECT_LT(took, std::chrono::seconds(30));
        char buffer[24];
        // Taking the signal hands it out once, for the message loop, and then answers 0.
        // QuitSignal goes on reporting it until it is forgotten, so scripts are still stopped in
        // between.
        EXPECT_STREQ(QuitSignalName(TakeQuitSignal(), buffer), "SIGTERM");
        EXPECT_EQ(TakeQuitSignal(), 0) << "taken once";
        EXPECT_EQ(QuitSignal(), SIGTERM) << "a script on another thread is still stopped";
        // Without this the second chunk would be stopped by the first one's signal and not by its
        // own.
        ForgetQuitSignal();
    }

    for (int i = 0; i < 3; ++i)
        sigaction(signals[i], &saved[i], nullptr);
    sigaction(SIGPIPE, &savedPipe, nullptr);
}
