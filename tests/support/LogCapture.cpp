/*
 * Passes a log line to the capture Current() holds, if any.
 */
#include "tests/support/LogCapture.h"

LogCapture*& LogCapture::Current() {
    static LogCapture* current = nullptr;
    return current;
}

void LogCapture::OnLine(const std::string* line) {
    if (Current())
        Current()->lines.push_back(*line);
}
