#pragma once
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace script_test {

// Collects the log lines written while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    const std::vector<std::string>& Lines() const { return m_lines; }
    // Lines that hold 'text'.
    std::vector<std::string> Matching(const std::string& text) const;
    void Clear() { m_lines.clear(); }

private:
    void OnLine(const std::string* line) { m_lines.push_back(*line); }
    std::vector<std::string> m_lines;
};

std::string Fixture(const std::string& name); // the bytes of tests/fixtures/script/<name>

} // namespace script_test
