-- Calls "using" on behalf of the tests.
function Use(name)
  return using(name)
end

function UseCount(name)
  return select('#', using(name))
end

function Get(name)
  return _G[name]
end
