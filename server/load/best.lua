-- wrk script: best scores, the root path.
request = function()
  return wrk.format("GET", "/")
end
