-- Run through "using": leaves a global in the caller and returns two values.
shared_from_used = "lift pass"
return 7, "seven"
