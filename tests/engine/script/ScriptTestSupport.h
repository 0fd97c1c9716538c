#pragma once
#include <string>

namespace script_test {

std::string Fixture(const std::string& name); // the bytes of fuzz/corpus/script_load/<name>: the script tests and the fuzzer share one set of seeds

} // namespace script_test
