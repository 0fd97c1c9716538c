-- Does not compile.
return = 1
