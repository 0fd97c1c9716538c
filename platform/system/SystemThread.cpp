#include "platform/system/SystemThread.h"

#include <sys/syscall.h>
#include <unistd.h>

int GetSystemThreadId() { return static_cast<int>(syscall(SYS_gettid)); }
