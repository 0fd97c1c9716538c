-- A reader whose first piece is empty is called again before the parser
-- holds on to the chunk's name: a collection there must leave the name be.
local calls = 0
local chunk, message = load(function()
    calls = calls + 1
    if calls == 1 then return "" end
    if calls == 2 then
        local junk = {}
        for i = 1, 2000 do junk[i] = {} end
        collectgarbage("collect")
        return "return ("
    end
end)
load_name_message = message
