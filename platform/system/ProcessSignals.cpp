#include "platform/system/ProcessSignals.h"

#include <signal.h>
#include <unistd.h>

namespace {

void OnHangUp(int) {
    // Only a call that is safe in a handler: whatever SIGTERM does now
    // (the window's close request, or the default end before the window
    // exists) happens for SIGHUP too.
    ::kill(::getpid(), SIGTERM);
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
    SetHandler(SIGHUP, &OnHangUp);
}
