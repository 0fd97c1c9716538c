-- The high pasture. Its first completion raises the lake tower on the map;
-- once the tower's balloon is gone the map hears of it here and the
-- fountain by the tower starts to play.
function OnLevelComplete()
	apply_bonus("fountain")
end
