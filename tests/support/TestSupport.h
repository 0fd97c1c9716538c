#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace test {

// A fresh folder under the system temporary folder, removed with its contents.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Runs a callable in the constructor's current directory swap; restores it on destruction.
class ScopedCurrentDir {
public:
    explicit ScopedCurrentDir(const std::string& path);
    ~ScopedCurrentDir();

private:
    std::string m_previous;
};

// Sets an environment variable (unsets it for a null value) and restores
// what was there on destruction.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name, m_old;
    bool m_had = false;
};

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);
void MakeDirs(const std::string& path);
std::vector<std::string> ListDir(const std::string& path); // sorted names
std::string SourceDir();
// Runs a program to its end in workDir with its own per-user folder and the
// headless drivers (extra "NAME=value" entries in env); its exit code, or -1
// when it did not end normally.
int RunProgram(const std::string& program, const std::string& workDir, const std::string& xdg,
               const std::vector<std::string>& args = {}, const std::vector<std::string>& env = {});                                    // the repository root
std::string XdgDataHome();                                  // this test process's per-user root

} // namespace test
