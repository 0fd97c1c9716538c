#pragma once

// The calling thread's system id (the kernel's thread id), as shown in log lines.
int GetSystemThreadId();
