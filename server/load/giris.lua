-- wrk script: logins of seeded players (load-1 .. load-1000000), which change nothing.
math.randomseed(20240611)
request = function()
  return wrk.format("GET", "/giris?id=load-" .. math.random(1, 1000000))
end
