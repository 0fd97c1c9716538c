/*
 * Checks the text of a log line without reading a log file: directly through FormatLine, through a
 * listener that collects what the macros produce, and through the error output of a process ended
 * by a fatal message.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace {
// Copies each line, because the listener is handed only a pointer to it.
struct Collector {
    std::vector<std::string> lines;
    void OnLine(const std::string* line) { lines.push_back(*line); }
};
} // namespace

TEST(LogLine, FormatsEachLevel) {
    EXPECT_EQ(cLog::FormatLine(77, cLog::kMessage, "src/a.cpp", 12, "hello"), " > 77 > hello");
    EXPECT_EQ(cLog::FormatLine(77, cLog::kWarning, "src/a.cpp", 12, "careful"), " > 77 > Warning: careful");
    EXPECT_EQ(cLog::FormatLine(2412, cLog::kError, "src/app.cpp", 324, "failed 57"),
              " > 2412 > src/app.cpp(324): Error: failed 57");
    EXPECT_EQ(cLog::FormatLine(1, cLog::kFatal, "f.cpp", 9, "bye"), " > 1 > f.cpp(9): PROGRAM ABORTING! bye");
}

// The log is made here and goes after the case, with its listener and switch.
class LogLineListener : public testing::Test {
protected:
    void TearDown() override { SingletoneBase::DestroyAll(); }
};

TEST_F(LogLineListener, SeesLinesCutTo1000AndNothingWhenDisabled) {
    Collector c;
    cLog* log = cLog::Instance();
    log->SetListener(MakeDelegate(&c, &Collector::OnLine));
    std::string longText(1500, 'x');
    LOG_WARN("%s", longText.c_str());
    ASSERT_EQ(c.lines.size(), 1u);
    const std::string& line = c.lines[0];
    EXPECT_NE(line.find("Warning: "), std::string::npos);
    // The length is measured after "Warning: ", which is 9 characters, because the thread id in
    // front varies in length.
    EXPECT_EQ(line.size() - (line.find("Warning: ") + 9), cLog::kMaxMessage);

    log->SetEnabled(false);
    LOG_ERR("hidden");
    EXPECT_EQ(c.lines.size(), 1u);
    log->SetEnabled(true);
    LOG_ERR("shown %d", 5);
    ASSERT_EQ(c.lines.size(), 2u);
    EXPECT_NE(c.lines[1].find("LogLineTest.cpp("), std::string::npos);
    EXPECT_NE(c.lines[1].find("): Error: shown 5"), std::string::npos);
    // The collector is a local and dies before TearDown destroys the log, so the log must let go
    // of it here.
    log->SetListener(cDelegatePtr());
}

TEST(LogLineDeathTest, FatalEndsTheProcessNonZero) {
    EXPECT_EXIT(LOG_FATAL("the end"), testing::ExitedWithCode(3), "PROGRAM ABORTING! the end");
}
