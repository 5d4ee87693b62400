-- wrk script: cycles through the pre-signed URLs of urls.txt (see sign_urls.py).
local urls = {}
for line in io.lines("urls.txt") do urls[#urls + 1] = line end
local i = 0
request = function()
  i = i % #urls + 1
  return wrk.format("GET", urls[i])
end
