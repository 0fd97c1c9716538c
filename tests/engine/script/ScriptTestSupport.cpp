#include "tests/engine/script/ScriptTestSupport.h"

#include "tests/support/TestSupport.h"

namespace script_test {

LogCapture::LogCapture() {
    cLog::Instance()->SetListener(MakeDelegate(this, &LogCapture::OnLine));
}

LogCapture::~LogCapture() {
    cLog::Instance()->SetListener(cDelegatePtr());
}

std::vector<std::string> LogCapture::Matching(const std::string& text) const {
    std::vector<std::string> out;
    for (const std::string& line : m_lines)
        if (line.find(text) != std::string::npos)
            out.push_back(line);
    return out;
}

std::string Fixture(const std::string& name) {
    return test::ReadFile(test::SourceDir() + "/tests/fixtures/script/" + name);
}

} // namespace script_test
