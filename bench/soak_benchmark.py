#!/usr/bin/env python3
"""A long session of use, squeezed: what the viewer holds must not grow while it is used.

The viewer plays a card of recordings while a user, through the accessibility tree, does one
thing every few seconds: Next, Previous, a seek, a rate change, a channel switch, a filter change.
Every 10 s the script samples the proportional set size (PSS) of the viewer and every process it
started (the map's browser among them). At every recording boundary it makes (a Next or a
Previous, once the new recording plays) it counts the viewer's open descriptors and threads.
After a warm-up (the first two minutes; the first quarter of a run shorter than four minutes,
which only a test makes) in which caches and lazily opened connections settle, each count must
come back to the one of the first boundary, give or take `DESCRIPTOR_SLACK` descriptors opened
once on first use and `THREAD_SLACK` threads for the worker pools that start and retire threads
on their own clock. The memory's slope is the least-squares
line through the samples after the warm-up.

Usage: soak_benchmark.py VIEWER MAKE_SAMPLE_CARD SCREENSHOT_FOLDER en|ko [MINUTES]
Last line: soak: minutes=<m> start_mb=<n> end_mb=<n> slope_mb_per_h=<s> fds=<n> threads=<n>
A count that does not come back, or a viewer that stops, fails the run (exit status 1).
"""

import os
import subprocess
import sys
import time

import atspidriver as drive
import mainwindow_journey
from memory_benchmark import children_of, pss_kib

SAMPLE_SECONDS = 10
ACTION_SECONDS = 3
WARM_UP_SECONDS = 120
# Qt's and libvlc's pools start a thread when work comes and end it after an idle time of their
# own; a boundary may fall on either side of that.
THREAD_SLACK = 4
# A connection opened once on first use (the accessibility bridge's, the browser's) may fall
# after the warm-up of a short run; a leak grows at every boundary and soon passes this.
DESCRIPTOR_SLACK = 2

TEXTS = {
    "en": {"previous": "Previous", "next": "Next", "position": "Position",
           "first": "CH1", "second": "CH2", "both": "ALL", "always": "Always",
           "every": "All"},
    "ko": {"previous": "이전", "next": "다음", "position": "재생 위치",
           "first": "전방", "second": "후방", "both": "모두", "always": "상시", "every": "전체"},
}


def process_name(pid):
    try:
        with open("/proc/%d/comm" % pid, encoding="utf-8", errors="replace") as comm:
            return comm.read().strip()
    except OSError:
        return "gone"


def count_entries(folder):
    try:
        return len(os.listdir(folder))
    except OSError:
        return 0


def slope_per_hour(samples):
    """The least-squares slope of (seconds, MiB) pairs, in MiB per hour."""
    if len(samples) < 2:
        return 0.0
    mean_t = sum(t for t, _ in samples) / len(samples)
    mean_m = sum(m for _, m in samples) / len(samples)
    spread = sum((t - mean_t) ** 2 for t, _ in samples)
    if spread == 0:
        return 0.0
    return sum((t - mean_t) * (m - mean_m) for t, m in samples) / spread * 3600


class Soak(mainwindow_journey.Journey):
    def __init__(self, viewer, card_maker, screenshots, language, minutes):
        super().__init__(viewer, card_maker, screenshots, language)
        self.texts = dict(self.texts, **TEXTS[language])
        self.minutes = minutes
        # The first minutes fill caches (the map's browser, the fonts, the engines' pools).
        self.warm_up = WARM_UP_SECONDS if minutes >= 4 else minutes * 60 / 4
        # Six recordings, both channels, all kinds: boundaries every few actions.
        subprocess.run(["rm", "-rf", self.card], check=True)
        subprocess.run([card_maker, "--count", "6", "--duration", "15", "--resolution",
                        "640x360", "--no-extras", self.card], check=True,
                       stdout=subprocess.DEVNULL)
        self.memory = []      # (seconds since the start, MiB)
        self.boundaries = []  # (seconds, descriptors, threads) of the viewer at each boundary
        self.by_process = []  # the first and the last sample's MiB by process name
        self.actions = 0

    PICTURES = "soak"

    def steps(self, process):
        _, window, clock = self.playing("00:00:01")

        def button(name, role="push button"):
            return drive.wait_find(window, role, self.texts[name])

        def boundary(name):
            drive.press(button(name))
            drive.wait_for("the new recording to play", lambda: clock.name <= "00:00:01")
            time.sleep(1)  # the old recording's engine and readers are released by now
            self.boundaries.append((time.monotonic() - start,
                                    count_entries("/proc/%d/fd" % process.pid),
                                    count_entries("/proc/%d/task" % process.pid)))


        position = [0]

        def seek():
            position[0] = (position[0] + 2900) % 10000
            drive.set_value(button("position", "slider"), position[0])

        speed = [4]

        def rate():
            speed[0] = 7 if speed[0] != 7 else 4
            drive.set_value(button("speed", "slider"), speed[0])

        channel = [0]

        def switch_channel():
            channel[0] = (channel[0] + 1) % 3
            drive.press(button(("first", "second", "both")[channel[0]]))

        filtered = [False]

        def change_filter():
            filtered[0] = not filtered[0]
            drive.press(button("always" if filtered[0] else "every", "radio button"))

        actions = [lambda: boundary("next"), seek, rate, switch_channel,
                   lambda: boundary("next"), seek, lambda: boundary("previous"), change_filter,
                   lambda: boundary("next"), rate, switch_channel, seek, change_filter]

        start = time.monotonic()
        self.start = start
        next_sample = start
        done = 0
        while time.monotonic() - start < self.minutes * 60:
            if process.poll() is not None:
                raise drive.JourneyError("the viewer stopped with status %d" % process.returncode)
            now = time.monotonic()
            if now >= next_sample:
                by_process = {}
                for pid in [process.pid] + children_of(process.pid):
                    name = "%s-%d" % (process_name(pid), pid)
                    by_process[name] = pss_kib(pid) / 1024
                self.memory.append((now - start, sum(by_process.values())))
                if now - start >= self.warm_up:
                    self.by_process[1:] = [by_process]
                next_sample += SAMPLE_SECONDS
            actions[done % len(actions)]()
            done += 1
            if done == len(actions):
                self.picture("playing")
            time.sleep(ACTION_SECONDS)
        self.picture("end")
        self.close(process)
        self.actions = done

    def run(self):
        super().run()
        self.report()

    def report(self):
        settled = [sample for sample in self.memory if sample[0] >= self.warm_up]
        boundaries = [(fds, threads) for at, fds, threads in self.boundaries
                      if at >= self.warm_up]
        first_fds, first_threads = boundaries[0]
        fds = max(count for count, _ in boundaries)
        threads = max(count for _, count in boundaries)
        first, last = self.by_process[0], self.by_process[-1]
        growth = {name: last[name] - first.get(name, 0) for name in last}
        print("soak: %d actions; after the warm-up, %d boundaries: descriptors %s, threads %s; "
              "growth by process (MiB): %s" % (
                  self.actions, len(boundaries), [count for count, _ in boundaries],
                  [count for _, count in boundaries],
                  ", ".join("%s %+.0f" % item for item in sorted(growth.items()))))
        print("soak: minutes=%g start_mb=%.0f end_mb=%.0f slope_mb_per_h=%.1f fds=%d threads=%d"
              % (self.minutes, settled[0][1], settled[-1][1], slope_per_hour(settled), fds,
                 threads))
        if fds > first_fds + DESCRIPTOR_SLACK:
            raise drive.JourneyError("open descriptors went from %d to %d across recordings"
                                     % (first_fds, fds))
        if threads > first_threads + THREAD_SLACK:
            raise drive.JourneyError("threads went from %d to %d across recordings"
                                     % (first_threads, threads))


def main():
    viewer, card_maker, screenshots, language = sys.argv[1:5]
    minutes = float(sys.argv[5]) if len(sys.argv) > 5 else 10
    os.makedirs(screenshots, exist_ok=True)
    Soak(viewer, card_maker, screenshots, language, minutes).run()


if __name__ == "__main__":
    main()
