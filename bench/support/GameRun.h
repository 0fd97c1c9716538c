#pragma once
// Runs of the whole Release program for the benchmarks that start it as a
// separate process: one run with its log and its peak memory, and the
// campaign test's stage scripts (tests/app/campaign) put one after another
// into one input script.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

struct Outcome {
    bool ok = false;
    double peakMb = 0.0;
    std::string log;
};

// Runs the program in the folder, reading its standard error, and answers
// its peak resident memory.
inline Outcome RunMeasured(const std::string& program, const std::vector<std::string>& args,
                           const std::filesystem::path& folder) {
    Outcome out;
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return out;
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    char buffer[4096];
    ssize_t n = 0;
    while (rc == 0 && (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        out.log.append(buffer, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    struct rusage usage {};
    out.ok = rc == 0 && wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    out.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return out;
}

// The campaign test's stage scripts one after another, each stage's frames
// moved on by the lengths of those before it; the total frames in frames.
inline bool ComposeStages(const std::vector<std::string>& stages, std::string& text, long& frames) {
    text.clear();
    frames = 0;
    for (const std::string& stage : stages) {
        std::ifstream in(std::string(PELLORIN_SOURCE_DIR) + "/tests/app/campaign/" + stage + ".txt");
        if (!in)
            return false;
        long length = 0;
        for (std::string line; std::getline(in, line);) {
            const size_t first = line.find_first_not_of(" \t");
            if (first == std::string::npos || line[first] == '#')
                continue;
            std::istringstream fields(line);
            long frame = 0;
            std::string rest;
            if (!(fields >> frame))
                return false;
            std::getline(fields >> std::ws, rest);
            if (rest == "end") {
                length = frame;
                break;
            }
            text += std::to_string(frames + frame) + " " + rest + "\n";
        }
        if (length == 0)
            return false;
        frames += length;
    }
    return true;
}

} // namespace bench
