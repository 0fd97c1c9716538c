#include "platform/system/ProcessSignals.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <atomic>
#include <cstdio>

namespace {

std::atomic<int> g_quitSignal{0};
std::atomic<bool> g_taken{false};
// The process group a child runs in while the game waits for it (0: none).
std::atomic<int> g_childGroup{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

void EndChildGroup() {
    const int group = g_childGroup.load();
    // Killed, not asked: the child took the game's handlers with it, which
    // would only note the request.
    if (group > 0)
        ::kill(-group, SIGKILL);
}

void OnQuitSignal(int signal) {
    // Only calls that are safe in a handler.
    EndChildGroup();
    int none = 0;
    if (g_quitSignal.compare_exchange_strong(none, signal))
        return;
    // Asked before: the game is stuck where nothing looks, or its shut-down
    // is, so the default action ends it.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
}

void SetHandler(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
}

} // namespace

void SetUpProcessSignals() {
    SetHandler(SIGPIPE, SIG_IGN);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        SetHandler(signal, &OnQuitSignal);
}

int QuitSignal() { return g_quitSignal.load(std::memory_order_relaxed); }

int TakeQuitSignal() {
    const int signal = g_quitSignal.load();
    return signal != 0 && !g_taken.exchange(true) ? signal : 0;
}

void ForgetQuitSignal() {
    g_quitSignal.store(0);
    g_taken.store(false);
}

const char* QuitSignalName(int signal, char (&buffer)[24]) {
    switch (signal) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        std::snprintf(buffer, sizeof buffer, "signal %d", signal);
        return buffer;
    }
}

int RunInChildProcessGroup(int (*body)(void*), void* context) {
    const pid_t child = ::fork();
    if (child < 0)
        return body(context);
    if (child == 0) {
        for (int signal : {SIGINT, SIGTERM, SIGHUP})
            ::signal(signal, SIG_DFL);
        ::setpgid(0, 0);
        ::_exit(body(context));
    }
    // Both sides set the group, so it exists whichever runs first.
    ::setpgid(child, child);
    g_childGroup.store(child);
    if (QuitSignal())
        EndChildGroup(); // came before the group was known
    int status = 0;
    pid_t rc;
    do {
        rc = ::waitpid(child, &status, 0);
    } while (rc < 0 && errno == EINTR);
    g_childGroup.store(0);
    if (rc < 0 || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}
