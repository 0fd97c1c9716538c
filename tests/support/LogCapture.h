#pragma once
#include <string>
#include <vector>

#include "engine/core/Log.h"

// Collects the log lines written while it is alive (one at a time).
class LogCapture {
public:
    LogCapture() {
        Current() = this;
        cLog::Instance()->SetListener(MakeFunctionDelegate(&LogCapture::OnLine));
    }
    ~LogCapture() {
        cLog::Instance()->SetListener(cDelegatePtr());
        Current() = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    bool Contains(const std::string& text) const {
        for (const auto& l : lines)
            if (l.find(text) != std::string::npos)
                return true;
        return false;
    }

    std::vector<std::string> lines;

private:
    static LogCapture*& Current();
    static void OnLine(const std::string* line);
};
