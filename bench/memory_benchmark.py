#!/usr/bin/env python3
"""Memory of the whole viewer against two plain VLC players, in one run.

The viewer (its own process and every process it starts: the map's browser engine among them)
opens CARD and plays its first recording, a two-channel 1080p one, with the map shown; the floor
is two cvlc processes showing the same two tracks (cvlc cannot pick a video track, so the second
plays SECOND_TRACK, a stream copy of the recording's second one). Each side is sampled once a
second after a settling time; the figure is the median of the sums of the processes' proportional
set sizes (PSS, from /proc/PID/smaps_rollup), so shared libraries count once across a side.

memory_benchmark.py VIEWER CARD RECORDING SECOND_TRACK
Last line: memory: viewer_mb=<n> vlc_mb=<n> ratio=<r>
"""

import os
import pwd
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

SETTLE_SECONDS = 8
SAMPLES = 10
PANE_ZOOM = 640 / 1920  # the players' windows at the size of a channel pane


def children_of(pid):
    """Every process below `pid`, from the parent links in /proc."""
    parents = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", encoding="ascii", errors="replace") as stat:
                # The command name may hold spaces and parentheses: the fields follow the last ')'.
                fields = stat.read().rsplit(")", 1)[1].split()
            parents[int(entry)] = int(fields[1])
        except (OSError, IndexError, ValueError):
            continue
    found, frontier = [], [pid]
    while frontier:
        parent = frontier.pop()
        for child, its_parent in parents.items():
            if its_parent == parent:
                found.append(child)
                frontier.append(child)
    return found


def pss_kib(pid):
    try:
        with open(f"/proc/{pid}/smaps_rollup", encoding="ascii") as rollup:
            for line in rollup:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        pass  # gone meanwhile
    return 0


def median_mib(roots):
    """The median over SAMPLES seconds of the PSS of `roots` and all their descendants."""
    time.sleep(SETTLE_SECONDS)
    sums = []
    for _ in range(SAMPLES):
        processes = set(roots)
        for root in roots:
            processes.update(children_of(root))
        sums.append(sum(pss_kib(pid) for pid in processes) / 1024)
        time.sleep(1)
    return statistics.median(sums)


def stop(processes):
    for process in processes:
        if process.poll() is None:
            process.send_signal(signal.SIGTERM)
    for process in processes:
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def player_user():
    """VLC refuses to run as root: as root, the players run as nobody with a copy of the X
    authority they can read."""
    if os.getuid() != 0:
        return None, dict(os.environ)
    nobody = pwd.getpwnam("nobody")
    env = dict(os.environ, HOME="/tmp")
    authority = os.environ.get("XAUTHORITY")
    if authority:
        copy = tempfile.NamedTemporaryFile(prefix="korvane-bench-xauth-", delete=False)
        copy.close()
        shutil.copyfile(authority, copy.name)
        os.chmod(copy.name, 0o644)
        env["XAUTHORITY"] = copy.name

    def become_nobody():
        os.setgid(nobody.pw_gid)
        os.setuid(nobody.pw_uid)

    return become_nobody, env


def main():
    if len(sys.argv) != 5:
        sys.exit(f"usage: {sys.argv[0]} VIEWER CARD RECORDING SECOND_TRACK")
    viewer, card, recording, second = sys.argv[1:]

    with tempfile.TemporaryDirectory(prefix="korvane-memory-") as home:
        # A fresh working folder keeps the run's option file and log out of the tree.
        # As a user runs it: Qt turns the accessibility bridge on whenever this variable is set,
        # whatever its value.
        env = {key: value for key, value in os.environ.items()
               if key != "QT_LINUX_ACCESSIBILITY_ALWAYS_ON"}
        process = subprocess.Popen([viewer, card], cwd=home, env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            viewer_mib = median_mib([process.pid])
        finally:
            stop([process])

    become, env = player_user()
    common = ["cvlc", "--ignore-config", "--no-osd", "--disable-screensaver",
              "--no-snapshot-preview", f"--zoom={PANE_ZOOM}"]
    players = [subprocess.Popen(common + [path], env=env, preexec_fn=become,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
               for path in (recording, second)]
    try:
        vlc_mib = median_mib([player.pid for player in players])
    finally:
        stop(players)
        if env.get("XAUTHORITY", "").startswith(tempfile.gettempdir() + "/korvane-bench-xauth-"):
            os.unlink(env["XAUTHORITY"])

    print(f"memory: {SAMPLES} samples a side after {SETTLE_SECONDS} s (medians of PSS sums)")
    print(f"memory: viewer_mb={viewer_mib:.0f} vlc_mb={vlc_mib:.0f} "
          f"ratio={viewer_mib / vlc_mib:.2f}")


if __name__ == "__main__":
    main()
