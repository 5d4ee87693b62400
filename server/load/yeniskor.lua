-- wrk script: sends the pre-signed URLs of a file (see sign_urls.py), each once while they last.
-- usage: wrk -tT ... -s yeniskor.lua URL -- FILE T
-- Each of the T threads takes every T-th line, so no two threads (and, with a file each, no two
-- wrk runs) send the same game: a game sent twice within the server's retry window is answered
-- as a retry, which would measure the retry path instead of new scores.
local counter = 0
setup = function(thread)
  thread:set("id", counter)
  counter = counter + 1
end

local urls = {}
local i = 0
init = function(args)
  local file, threads = args[1] or "urls.txt", tonumber(args[2] or "1")
  local n = 0
  for line in io.lines(file) do
    if n % threads == (id or 0) then urls[#urls + 1] = line end
    n = n + 1
  end
end

request = function()
  i = i % #urls + 1
  return wrk.format("GET", urls[i])
end
