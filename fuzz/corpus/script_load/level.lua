-- A level script: counts its loads through the engine and answers the level start.
count_load()

function OnLevelStart(name)
  started = name
  return true
end

function Get(name)
  return _G[name]
end

function Set(name, value)
  _G[name] = value
end
