#!/usr/bin/env python3
"""Fault checks against a real velnor-server, printed as table rows.

usage: checks.py SERVER_BINARY DB CPUS kill|slow

kill: writers send new scores while the server is killed with SIGKILL again and
      again; every score that was answered 200 must be in the database after.
slow: 300 connections send a request head a byte a second and 500 sit idle;
      fresh clients are timed.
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


def start():
    p = subprocess.Popen(["taskset", "-c", cpus, binary, "--db", db, "--listen", "127.0.0.1:0"],
                         stdout=subprocess.PIPE, text=True)
    line = p.stdout.readline()
    port = int(re.search(r":(\d+)$", line.strip()).group(1))
    # Keep reading, so that the log is not what is being tested.
    threading.Thread(target=lambda: [None for _ in p.stdout], daemon=True).start()
    return p, port


def score_url(device, puan):
    token = hashlib.md5(f"{device}{puan + 60 + 3}".encode()).hexdigest()
    return f"/yeniskor?id={device}&puan={puan}&sure=60&seviye=3&token={token}"


def kill_check(rounds=20, writers=16):
    acked = []
    lock = threading.Lock()
    for r in range(rounds):
        p, port = start()
        stop = threading.Event()

        def writer(w):
            conn = http.client.HTTPConnection("127.0.0.1", port, timeout=5)
            i = 0
            while not stop.is_set():
                device = f"kill-{r}-{w}"
                try:
                    conn.request("GET", score_url(device, i))
                    res = conn.getresponse()
                    res.read()
                    if res.status == 200:
                        with lock:
                            acked.append((device, i))
                except (OSError, http.client.HTTPException):
                    return
                i += 1

        threads = [threading.Thread(target=writer, args=(w,)) for w in range(writers)]
        for t in threads:
            t.start()
        time.sleep(0.3 + (r % 5) * 0.1)
        p.send_signal(signal.SIGKILL)
        p.wait()
        stop.set()
        for t in threads:
            t.join()
    con = sqlite3.connect(db)
    stored = set(con.execute(
        "SELECT p.device, s.score FROM submissions s JOIN players p ON p.id = s.player "
        "WHERE p.device LIKE 'kill-%'"))
    con.close()
    lost = sum(1 for a in acked if a not in stored)
    print(f"| kill -9 during writes | {rounds} kills, {len(acked)} acknowledged scores, {lost} lost |")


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


kill_check() if what == "kill" else slow_check()
