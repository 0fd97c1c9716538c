#pragma once

// Seconds on a monotonic clock (an arbitrary origin); never goes back.
double GetMonotonicSeconds();

// Gives the rest of the calling thread's time slice to other threads.
void YieldTimeSlice();
