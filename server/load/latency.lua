-- Appended to each wrk script by run.sh: wrk prints no percentile past 99.
done = function(summary, latency, requests)
  io.write(string.format("p99.9 %.2fms\n", latency:percentile(99.9) / 1000))
  io.write(string.format("timeouts %d\n", summary.errors.timeout))
end
