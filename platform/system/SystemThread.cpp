/*
 * Identifies threads by kernel id and aborts the process on a failed main-thread check.
 */
#include "platform/system/SystemThread.h"

#include <cstdio>
#include <cstdlib>
#include <sys/syscall.h>
#include <unistd.h>

int GetSystemThreadId() { return static_cast<int>(syscall(SYS_gettid)); }

// On Linux the first thread's id equals the process id.
bool IsMainThread() { return GetSystemThreadId() == static_cast<int>(getpid()); }

void FailMainThreadCheck(const char* function, const char* file, int line) {
    std::fprintf(stderr, "%s(%d): %s called off the main thread (thread %d)\n", file, line, function,
                 GetSystemThreadId());
    std::abort();
}
