#!/usr/bin/env python3
"""Fault checks against real velnor-server processes, printed as table rows.

usage: checks.py SERVER_BINARY DB CPUS kill|slow|shared

kill:   writers send new scores while the server is killed with SIGKILL again and again;
        a game not answered 200 is sent again, as a client would. Every game answered 200
        must be in the database after, and none twice.
slow:   300 connections send a request head a byte a second and 500 sit idle; fresh
        clients are timed.
shared: DB is a PostgreSQL board (REDIS_URL its Redis); two servers (CPUS and B_CPUS) take
        writers' games while one server, Redis (REDIS_CMD starts it again, empty) and
        PostgreSQL (PG_CTL, a pg_ctl command line, stops it at once and starts it again) are
        killed in turn; the same count of lost and twice-counted games.
"""
import hashlib
import http.client
import os
import re
import signal
import socket
import sqlite3
import subprocess
import sys
import threading
import time

binary, db, cpus, what = sys.argv[1:5]
shared = what == "shared"


def start(cpu_list=cpus):
    args = ["taskset", "-c", cpu_list, binary, "--db", db, "--listen", "127.0.0.1:0", "--write-wait", "1000"]
    if shared:
        args += ["--redis", os.environ["REDIS_URL"], "--geoip", "none"]
    p = subprocess.Popen(args, stdout=subprocess.PIPE, text=True)
    line = p.stdout.readline()
    port = int(re.search(r":(\d+)$", line.strip()).group(1))
    # Keep reading, so that the log is not what is being tested.
    threading.Thread(target=lambda: [None for _ in p.stdout], daemon=True).start()
    return p, port


def score_url(device, puan):
    token = hashlib.md5(f"{device}{puan + 60 + 3}".encode()).hexdigest()
    return f"/yeniskor?id={device}&puan={puan}&sure=60&seviye=3&token={token}"


class Writers:
    """Each writer sends its own games (scores unique to it) to the ports in turn; a game
    that gets no 200 (an error status, a broken connection, no server) is sent again until
    it does or the writers stop."""

    def __init__(self, ports, count, prefix):
        self.ports = ports  # a list the caller may change while they run
        self.acked, self.retries, self.statuses = [], 0, {}
        self.lock = threading.Lock()
        self.stop = threading.Event()
        self.threads = [threading.Thread(target=self.run, args=(w, prefix)) for w in range(count)]
        for t in self.threads:
            t.start()

    def send(self, port, url):
        conn = http.client.HTTPConnection("127.0.0.1", port, timeout=5)
        try:
            conn.request("GET", url)
            res = conn.getresponse()
            res.read()
            return res.status
        except (OSError, http.client.HTTPException):
            return 0
        finally:
            conn.close()

    def run(self, w, prefix):
        i = 0
        while not self.stop.is_set():
            device, puan = f"{prefix}-{w}-{i % 50}", w * 1000000 + i
            tries = 0
            while not self.stop.is_set():
                ports = self.ports
                status = self.send(ports[(i + tries) % len(ports)], score_url(device, puan))
                if status == 200:
                    with self.lock:
                        self.acked.append((device, puan))
                    break
                with self.lock:
                    self.statuses[status] = self.statuses.get(status, 0) + 1
                    self.retries += 1
                tries += 1
                time.sleep(0.01)
            i += 1

    def finish(self):
        self.stop.set()
        for t in self.threads:
            t.join()


def count_games(rows, acked):
    """Lost: answered 200 but not stored. Twice: stored more than once."""
    stored = {}
    for device, score in rows:
        stored[(device, score)] = stored.get((device, score), 0) + 1
    lost = sum(1 for a in acked if a not in stored)
    twice = sum(1 for n in stored.values() if n > 1)
    return lost, twice


def statuses_text(w):
    return ", ".join(f"{'no answer' if s == 0 else s}: {n}" for s, n in sorted(w.statuses.items())) or "none"


def kill_check(rounds=20, writers=16):
    p, port = start()
    ports = [port]
    w = Writers(ports, writers, "kill")
    for r in range(rounds):
        time.sleep(0.3 + (r % 5) * 0.1)
        p.send_signal(signal.SIGKILL)
        p.wait()
        p, port = start()
        w.ports = [port]
    time.sleep(0.5)
    w.finish()
    p.send_signal(signal.SIGTERM)
    p.wait()
    con = sqlite3.connect(db)
    rows = con.execute("SELECT p.device, s.score FROM submissions s JOIN players p ON p.id = s.player "
                       "WHERE p.device LIKE 'kill-%'").fetchall()
    con.close()
    lost, twice = count_games(rows, w.acked)
    print(f"| kill -9 during writes, games sent again until answered 200 | {rounds} kills, {len(w.acked)} acknowledged "
          f"scores, {lost} lost, {twice} counted twice; {w.retries} sends again ({statuses_text(w)}) |")


def psql(sql):
    m = re.match(r"postgresql://([^@]+)@([^:/]+):(\d+)/(\w+)", db)
    user, host, port, name = m.groups()
    out = subprocess.run(["psql", "-q", "-A", "-t", "-F", "\t", "-h", host, "-p", port, "-U", user, "-d", name, "-c", sql],
                         capture_output=True, text=True, check=True).stdout
    return [tuple(line.split("\t")) for line in out.splitlines() if line]


def shared_faults(rounds=4, writers=16):
    a, port_a = start()
    b, port_b = start(os.environ["B_CPUS"])
    w = Writers([port_a, port_b], writers, "fault")
    faults = {"a server killed": 0, "Redis killed (back empty)": 0, "PostgreSQL stopped at once": 0}
    for r in range(rounds):
        time.sleep(1.0)
        a.send_signal(signal.SIGKILL)
        a.wait()
        w.ports = [port_b]
        time.sleep(0.5)
        a, port_a = start()
        w.ports = [port_a, port_b]
        faults["a server killed"] += 1

        time.sleep(1.0)
        subprocess.run(["redis-cli", "-p", os.environ["REDIS_PORT"], "shutdown", "nosave"], capture_output=True)
        time.sleep(0.5)
        subprocess.run(os.environ["REDIS_CMD"], shell=True, check=True, capture_output=True)
        faults["Redis killed (back empty)"] += 1

        time.sleep(1.0)
        subprocess.run(os.environ["PG_CTL"] + " -m immediate stop", shell=True, check=True, capture_output=True)
        time.sleep(0.5)
        subprocess.run(os.environ["PG_CTL"] + " -w start", shell=True, check=True, capture_output=True)
        faults["PostgreSQL stopped at once"] += 1
    time.sleep(2.0)
    w.finish()
    for p in (a, b):
        p.send_signal(signal.SIGTERM)
        p.wait()
    rows = psql("SELECT convert_from(p.device, 'UTF8'), s.score FROM submissions s JOIN players p ON p.id = s.player "
                "WHERE p.device >= 'fault-'::bytea AND p.device < 'fault.'::bytea")
    lost, twice = count_games([(d, int(s)) for d, s in rows], w.acked)
    what = ", ".join(f"{n} x {f}" for f, n in faults.items())
    print(f"| two servers on PostgreSQL and Redis: {what}, during writes; games sent again until answered 200 | "
          f"{len(w.acked)} acknowledged scores, {lost} lost, {twice} counted twice; {w.retries} sends again "
          f"({statuses_text(w)}) |")


def slow_check(drippers=300, idle=500, probes=20):
    p, port = start()
    socks = []
    for _ in range(idle + drippers):
        s = socket.create_connection(("127.0.0.1", port))
        socks.append(s)
    head = b"GET / HTTP/1.1\r\nHost: a\r\nX-Slow: "
    stop = threading.Event()

    def drip():
        k = 0
        while not stop.is_set():
            byte = head[k:k + 1] if k < len(head) else b"x"
            for s in socks[idle:]:
                try:
                    s.send(byte)
                except OSError:
                    pass
            k += 1
            stop.wait(1.0)

    t = threading.Thread(target=drip)
    t.start()
    time.sleep(2)
    times = []
    for _ in range(probes):
        start_t = time.monotonic()
        conn = http.client.HTTPConnection("127.0.0.1", port, timeout=5)
        conn.request("GET", "/")
        res = conn.getresponse()
        res.read()
        conn.close()
        assert res.status == 200
        times.append((time.monotonic() - start_t) * 1000)
        time.sleep(0.1)
    stop.set()
    t.join()
    for s in socks:
        s.close()
    p.send_signal(signal.SIGTERM)
    p.wait()
    times.sort()
    print(f"| fresh client beside {drippers} drip-fed and {idle} idle connections | "
          f"{probes} answered: median {times[len(times) // 2]:.1f} ms, slowest {times[-1]:.1f} ms |")


{"kill": kill_check, "slow": slow_check, "shared": shared_faults}[what]()
