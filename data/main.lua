-- The game's own script. on_start runs once for each new player: the way
-- into the research lab is open from the first visit to the levels map.
function on_start()
    apply_bonus("research")
end
