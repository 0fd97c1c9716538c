-- Uses itself twice at every level: without a stop the work doubles per level.
using("fuzz")
using("fuzz")
