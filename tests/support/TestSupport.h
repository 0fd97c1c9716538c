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

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);
void MakeDirs(const std::string& path);
std::vector<std::string> ListDir(const std::string& path); // sorted names
std::string SourceDir();                                    // the repository root
std::string XdgDataHome();                                  // this test process's per-user root

} // namespace test
