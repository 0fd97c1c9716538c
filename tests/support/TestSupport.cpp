/*
 * Gives tests their own files, environment and child processes. The scoped classes change the disk
 * or process-wide state when built and undo it when destroyed, so nested ones unwind in reverse
 * order. A failed set-up throws, while the clean-up of folders takes an error code, because a
 * destructor must not throw. Fifo also runs a watchdog thread that shares its stop flag under a
 * mutex.
 */
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace test {

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "pellorin-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so it needs a writable buffer, and the copied
    // characters lack the closing null.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = buf.data();
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : m_name(name) {
    const char* old = std::getenv(name);
    // Kept apart from m_old so that a variable that was set but empty comes back empty rather than
    // unset.
    m_had = old != nullptr;
    if (old)
        m_old = old;
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
    if (m_had)
        setenv(m_name.c_str(), m_old.c_str(), 1);
    else
        unsetenv(m_name.c_str());
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(m_path, ec);
}

ScopedCurrentDir::ScopedCurrentDir(const std::string& path) {
    m_previous = fs::current_path().string();
    fs::current_path(path);
}

ScopedCurrentDir::~ScopedCurrentDir() {
    std::error_code ec;
    fs::current_path(m_previous, ec);
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool FileExists(const std::string& path) { return fs::exists(path); }

void MakeDirs(const std::string& path) { fs::create_directories(path); }

std::vector<std::string> ListDir(const std::string& path) {
    std::vector<std::string> names;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    std::error_code ec;
    for (auto& e : fs::directory_iterator(path, ec))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// "a\n\nb\n" gives "a", "" and "b": after "b" start is 5, the size, so the loop ends. Empty text
// gives no lines.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Each byte is the low eight bits of the next state. The seed must not be 0, since shifts and xors
// keep 0 at 0.
std::string NoiseBytes(size_t n, uint32_t seed) {
    std::string s(n, '\0');
    for (char& c : s) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        c = static_cast<char>(seed);
    }
    return s;
}

std::string SourceDir() { return PELLORIN_SOURCE_DIR; }

int RunProgram(const std::string& program, const std::string& workDir, const std::string& xdg,
               const std::vector<std::string>& args, const std::vector<std::string>& env) {
    // Everything the child needs is built before the fork.
    std::vector<std::string> environment = env;
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // The child leaves through _exit, so the parent's exit handlers and buffered output do not
        // run twice. 120 means the folder could not be entered, 121 that the program could not be
        // started.
        if (chdir(workDir.c_str()) != 0)
            _exit(120);
        setenv("XDG_DATA_HOME", xdg.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        unsetenv("PELLORIN_TEST_CLOSE_AFTER_FRAMES");
        // putenv stores the pointer itself, so the strings must live until execv. Coming after the
        // defaults, these entries override them.
        for (std::string& e : environment)
            putenv(e.data());
        execv(program.c_str(), argv.data());
        _exit(121);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string XdgDataHome() {
    const char* v = std::getenv("XDG_DATA_HOME");
    return v ? v : "";
}

Fifo::Fifo(const std::string& path) : m_path(path) {
    if (mkfifo(path.c_str(), 0644) != 0)
        throw std::runtime_error("mkfifo failed: " + path);
    m_watchdog = std::thread([this] { Watch(); });
}

Fifo::~Fifo() {
    {
        // Setting the flag under the mutex keeps Watch from missing the wake-up between its test
        // and its sleep.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_watchdog.join();
}

void Fifo::Watch() {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_wake.wait_for(lock, std::chrono::seconds(5), [this] { return m_stop; }))
        return;
    // Both ends, again and again, for every open still waiting; each end
    // closed at once gives a waiting reader its end of file. The writing end
    // opens only while a reader holds the FIFO, and a reading end reads its
    // end of file only while no writer does: only then was someone waiting.
    // A file the code under test has put at the path since is no wait.
    auto isFifo = [](int fd) {
        struct stat info;
        return fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode);
    };
    while (!m_wake.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_stop; })) {
        const int writer = open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0) {
            if (isFifo(writer))
                m_released = true;
            close(writer);
        }
        const int reader = open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (reader >= 0) {
            char byte;
            // With no writer, read returns 0. A writer that holds the FIFO open makes it return 1
            // or, with nothing written yet, -1.
            if (isFifo(reader) && read(reader, &byte, 1) != 0)
                m_released = true;
            close(reader);
        }
    }
}

} // namespace test
