/*
 * Reads one script fixture by name from the fuzz corpus in the source tree.
 */
#include "tests/engine/script/ScriptTestSupport.h"

#include "tests/support/TestSupport.h"

namespace script_test {

std::string Fixture(const std::string& name) {
    return test::ReadFile(test::SourceDir() + "/fuzz/corpus/script_load/" + name);
}

} // namespace script_test
