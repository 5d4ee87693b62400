#!/usr/bin/env python3
"""Writes pre-signed new-score URLs (wrk's Lua has no MD5), one per line.

usage: sign_urls.py COUNT [SEED] > urls.txt   (devices load-1 .. load-1000000; one seed a run,
so two runs on one board send different games)
"""
import hashlib
import random
import sys

count = int(sys.argv[1]) if len(sys.argv) > 1 else 100000
rng = random.Random(int(sys.argv[2]) if len(sys.argv) > 2 else 20240611)
for _ in range(count):
    device = f"load-{rng.randint(1, 1000000)}"
    puan, sure, seviye = rng.randint(0, 1100000), rng.randint(30, 900), rng.randint(1, 20)
    # The game signs the 32-bit sum; these sums never wrap.
    token = hashlib.md5(f"{device}{puan + sure + seviye}".encode()).hexdigest()
    print(f"/yeniskor?id={device}&puan={puan}&sure={sure}&seviye={seviye}&token={token}")
