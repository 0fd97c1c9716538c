-- Tries every way of turning precompiled bytes back into a function.
local dumped = string.dump(function() return "ran precompiled" end)
local results = {}

local f, err = loadstring(dumped)
results[#results + 1] = f == nil and err or "loadstring accepted"

local pieces = { "", dumped:sub(1, 3), dumped:sub(4) }
local i = 0
f, err = load(function() i = i + 1; return pieces[i] end)
results[#results + 1] = f == nil and err or "load accepted"

f, err = loadstring("return 'plain text'")
results[#results + 1] = f and f() or err

bytecode_summary = table.concat(results, "|")
