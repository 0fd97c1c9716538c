#pragma once

// The calling thread's system id (the kernel's thread id), as shown in log lines.
int GetSystemThreadId();

// The main thread is the process's first thread: it runs the message loop,
// draws, and alone creates, uploads and deletes GL objects, touches the
// device's caches and runs the scene's update and render. The loading thread
// makes CPU-side data and detached object subtrees; the sound thread mixes.
bool IsMainThread();
[[noreturn]] void FailMainThreadCheck(const char* function, const char* file, int line);

// Debug builds stop at a call that belongs to the main thread made from any
// other; release builds check nothing.
#ifdef NDEBUG
#define ASSERT_MAIN_THREAD() ((void)0)
#else
#define ASSERT_MAIN_THREAD() (IsMainThread() ? (void)0 : FailMainThreadCheck(__func__, __FILE__, __LINE__))
#endif
