#pragma once
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace test {

// Collects the lines the log writes while it lives (one capture at a time:
// the log has one listener). The log goes with the other singletons, and a
// new log has no listener: call Listen again after SingletoneBase::DestroyAll.
class LogCapture {
public:
    LogCapture() { Listen(); }
    ~LogCapture() {
        if (cLog* log = cLog::InstanceIfCreated())
            log->SetListener(cDelegatePtr());
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void Listen() { cLog::Instance()->SetListener(MakeDelegate(this, &LogCapture::OnLine)); }

    // How many lines, or which, hold the text.
    int Count(const std::string& text) const {
        int n = 0;
        for (const std::string& line : lines)
            n += line.find(text) != std::string::npos;
        return n;
    }
    bool Contains(const std::string& text) const { return Count(text) > 0; }
    std::vector<std::string> Matching(const std::string& text) const {
        std::vector<std::string> found;
        for (const std::string& line : lines)
            if (line.find(text) != std::string::npos)
                found.push_back(line);
        return found;
    }
    void Clear() { lines.clear(); }

    std::vector<std::string> lines;

private:
    void OnLine(const std::string* line) { lines.push_back(*line); }
};

} // namespace test
