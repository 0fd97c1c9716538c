#pragma once

// The signals the program's surroundings send (faults are the crash
// report's): standard error that is a pipe nobody reads any more (SIGPIPE)
// is ignored, so a write there fails harmlessly instead of ending the game.
// An interrupt, a terminate request and a closed terminal (SIGINT, SIGTERM,
// SIGHUP) are only noted: the message loop takes the note and ends the game
// through its normal shut-down, and a script that runs at that moment, on
// any thread, is stopped. A second one ends the process at once, the way
// out of a game stuck anywhere else. Called once, first thing at start-up.
void SetUpProcessSignals();

// The quit signal received, or 0; it stays noted until forgotten. Safe from
// any thread.
int QuitSignal();
// The quit signal the first time it is asked for after it came, else 0.
int TakeQuitSignal();
// Forgets a quit signal (for tests, which live on after one).
void ForgetQuitSignal();
// "SIGINT", "SIGTERM", "SIGHUP", or "signal N" for another number.
const char* QuitSignalName(int signal, char (&buffer)[24]);

// Runs body(context) in a child process that leads a process group of its
// own, and waits for it. A quit signal that comes meanwhile ends that whole
// group at once (the child and anything it started), so a box shown there
// never outlives the game, and the first signal lets the game go on to its
// normal shut-down. Answers the body's result; -1 when the child was ended
// by a signal. When no child can be made the body runs here.
int RunInChildProcessGroup(int (*body)(void*), void* context);
