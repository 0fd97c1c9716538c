#pragma once

// The signals the program's surroundings send (faults are the crash
// report's): standard error that is a pipe nobody reads any more (SIGPIPE)
// is ignored, so a write there fails harmlessly instead of ending the game;
// a closed terminal (SIGHUP) asks for the same clean end as SIGTERM, which
// the window turns into a close request once it exists. Called once, first
// thing at start-up.
void SetUpProcessSignals();
