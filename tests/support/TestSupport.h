#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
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
// The lines of a text without their line feeds; a last line feed ends the
// last line rather than starting an empty one.
std::vector<std::string> SplitLines(const std::string& text);
// n bytes of a xorshift sequence from the seed: nothing a compressor can shrink.
std::string NoiseBytes(size_t n, uint32_t seed);
std::string SourceDir();                                    // the repository root
// Runs a program to its end in workDir with its own per-user folder and the
// headless drivers (extra "NAME=value" entries in env); its exit code, or -1
// when it did not end normally.
int RunProgram(const std::string& program, const std::string& workDir, const std::string& xdg,
               const std::vector<std::string>& args = {}, const std::vector<std::string>& env = {});
std::string XdgDataHome();                                  // this test process's per-user root

// A FIFO made at path. Code that opens it and waits for the other end would
// hang the test: after a few seconds a watchdog opens both ends, so the
// test goes on, and Released() tells that it found an end held open by
// someone (code that is merely slow and never opened the FIFO is not).
class Fifo {
public:
    explicit Fifo(const std::string& path);
    ~Fifo();
    Fifo(const Fifo&) = delete;
    Fifo& operator=(const Fifo&) = delete;
    bool Released() const { return m_released.load(); }

private:
    void Watch();

    std::string m_path;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::atomic<bool> m_released{false};
    std::thread m_watchdog;
};

} // namespace test
