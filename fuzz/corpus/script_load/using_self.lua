-- Uses itself until the interpreter refuses to nest deeper.
depth = (depth or 0) + 1
return using("using_self")
