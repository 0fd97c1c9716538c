-- Leaves behind finalisers that fail whenever the collector runs them.
local armed = false
for i = 1, 200 do
  local p = newproxy(true)
  getmetatable(p).__gc = function() if armed then error("finaliser refuses") end end
end
armed = true
