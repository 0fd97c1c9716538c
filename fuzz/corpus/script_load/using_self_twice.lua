-- Uses itself twice: every level would run two more.
using("using_self_twice")
using("using_self_twice")
