-- Runs itself through "using" a few levels deep, then leaves functions
-- for the engine to call with a number and a text.
depth = (depth or 0) + 1
if depth < 4 then
  local a, b = using("fuzz")
end
function Update(n, name)
  return n + depth, string.format("%s:%d", tostring(name), depth)
end
function Broken(n)
  error({code = n})
end
