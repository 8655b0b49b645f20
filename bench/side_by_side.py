#!/usr/bin/env python3
"""Two or more TarnWick builds side by side: the program's own processor time
(from /proc/PID/schedstat) and the wall time of one start, medians over
shuffled rounds, pinned to one processor.

  bench/side_by_side.py [--due] [--rounds N] [--cpu N] CONFIG NAME=BINARY[:VAR=VALUE|:-VAR|:+ARG]...

--due stamps CONFIG two days back before each start (a due run, /D), else
it is stamped now (an already-run start /D). VAR=VALUE sets a variable for
that build's starts, -VAR removes one, +ARG puts ARG before CONFIG (as
+--when-due); XDG_STATE_HOME is a scratch folder. Every program is dropped
from the page cache first, so each is read back from the disk. A floor
program (the static or the walking one) is given CONFIG /D as well, and
reads CONFIG.
"""
import os
import random
import statistics
import sys
import tempfile
import time


def DropFromCache(path):
    fd = os.open(path, os.O_RDONLY)
    try:
        os.fsync(fd)
        os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
    finally:
        os.close(fd)


def main():
    args = sys.argv[1:]
    due, rounds, cpu = False, 200, os.cpu_count() - 1
    while args and args[0].startswith("--"):
        flag = args.pop(0)
        if flag == "--due":
            due = True
        elif flag == "--rounds":
            rounds = int(args.pop(0))
        elif flag == "--cpu":
            cpu = int(args.pop(0))
        else:
            sys.exit(f"side_by_side: unknown option {flag}")
    if len(args) < 2:
        sys.exit(__doc__)
    config, builds = args[0], []
    state = tempfile.mkdtemp(prefix="tarnwick-side.")
    for spec in args[1:]:
        name, rest = spec.split("=", 1)
        parts = rest.split(":")
        env = dict(os.environ, XDG_STATE_HOME=state)
        before = []
        for change in parts[1:]:
            if change.startswith("+"):
                before.append(change[1:])
            elif change.startswith("-"):
                env.pop(change[1:], None)
            else:
                key, value = change.split("=", 1)
                env[key] = value
        builds.append((name, parts[0], env, before))
    # Each program is read back from the disk at its first start, as an
    # installed one is after a boot: how a file sits in the page cache (just
    # written, or read back) moves its start by several percent.
    for binary in {b[1] for b in builds}:
        DropFromCache(binary)
    os.sched_setaffinity(0, {cpu})
    null = os.open(os.devnull, os.O_RDWR)
    spread = [(os.POSIX_SPAWN_DUP2, null, fd) for fd in (0, 1, 2)]
    cpu_us = {b[0]: [] for b in builds}
    wall_us = {b[0]: [] for b in builds}
    order = list(range(len(builds)))
    shuffle = random.Random(20261225)
    for round_no in range(rounds + 1):  # the first round warms up
        shuffle.shuffle(order)
        for i in order:
            name, binary, env, before = builds[i]
            stamp = time.time() - (2 * 86400 if due else 0)
            os.utime(config, (stamp, stamp))
            start = time.perf_counter()
            pid = os.posix_spawn(binary, [binary] + before + [config, "/D"], env, file_actions=spread)
            os.waitid(os.P_PID, pid, os.WEXITED | os.WNOWAIT)
            wall = time.perf_counter() - start
            with open(f"/proc/{pid}/schedstat") as f:
                own = int(f.read().split()[0])
            os.waitpid(pid, 0)
            if round_no > 0:
                cpu_us[name].append(own / 1e3)
                wall_us[name].append(wall * 1e6)
    first = builds[0][0]
    for name, _, _, _ in builds:
        ratio = statistics.median(w / f for w, f in zip(wall_us[name], wall_us[first]))
        print(f"{name:12s} own processor time {statistics.median(cpu_us[name]):10.1f} us"
              f"   wall {statistics.median(wall_us[name]):10.1f} us"
              f"   wall / {first}'s {ratio:6.3f} (median of the rounds' ratios; {rounds} rounds)")


if __name__ == "__main__":
    main()
