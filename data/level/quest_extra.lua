-- A side errand: it starts by recording itself and ends when the first
-- level is finished.
function on_init()
    quest_progress("quest_extra", "started")
end

function on_level_complete(level)
    quest_remove("quest_extra")
end
