-- Script functions the host tests call by name.

function Kind(name)
  return type(_G[name])
end

function Remember(...)
  remembered = { n = select('#', ...), ... }
  return select('#', ...)
end

function OnTimer(step, total)
  timer_step = step
  timer_total = total
  return step + total
end

function Echo(...)
  return ...
end

function Nothing()
end

function Fail(text)
  error(text)
end

function Coroutined(name)
  local co = coroutine.wrap(function(x)
    local got = coroutine.yield(x + 1)
    return _G[name](got)
  end)
  local first = co(1)
  return first, co(40)
end

function Get(name)
  return _G[name]
end
