-- Run through "using": fails half way.
half_done = true
error("used chunk failed")
