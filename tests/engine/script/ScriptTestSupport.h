#pragma once
#include <string>

namespace script_test {

std::string Fixture(const std::string& name); // the bytes of tests/fixtures/script/<name>

} // namespace script_test
