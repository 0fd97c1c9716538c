-- Few instructions, much compiling: the chunk uses itself from a loop.
local text = string.rep("local x = 1 ", 20000)
for i = 1, 1000 do
  loadstring(text)
  pcall(using, "fuzz")
end
