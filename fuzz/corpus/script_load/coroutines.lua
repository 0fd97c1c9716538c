-- Coroutines, string patterns, tables and load of text chunks.
local co = coroutine.create(function(a)
  local b = coroutine.yield(a * 2)
  return b .. string.rep("!", 3)
end)
local ok, v = coroutine.resume(co, 21)
local ok2, w = coroutine.resume(co, "lift")
local t = {}
for word in string.gmatch("blue red black", "%a+") do t[#t + 1] = word:upper() end
table.sort(t, function(x, y) return x > y end)
summary = table.concat(t, ",") .. tostring(v) .. tostring(w)
local f = loadstring("return 1 + ...")
function Step(n) return f and f(n) or math.floor(n / 3) end
function Wrap(n) return pcall(string.rep, "ab", n) end
