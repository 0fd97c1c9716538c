-- Makes every read of an unknown global raise an error.
setmetatable(_G, { __index = function(t, k) error("no global " .. tostring(k)) end })
