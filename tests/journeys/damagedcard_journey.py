"""A card of damaged files plays through from the first recording to the last.

Every odd and corrupt MP4 file of the peer corpus is copied onto a card under a recorder's name,
a minute apart. The viewer lists those it takes for recordings and plays them one after another;
it must reach the last of them and stop there as at the end of any card, and close normally.
Which recording is open is read from the files the viewer holds open (/proc), watched on a
thread of its own, as a damaged file may be open for only a moment.

Usage: damagedcard_journey.py VIEWER MAKE_SAMPLE_CARD SCREENSHOT_FOLDER en|ko
"""

import glob
import os
import shutil
import threading
import time

import atspidriver as drive
import mainwindow_journey
from cardremoval_journey import open_files

CORPUS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "mp4parse-tests")


class Watch:
    """The card's files that the viewer has held open, polled until stopped."""

    def __init__(self, pid, card):
        self.seen = set()
        self.open_now = set()
        self.stopping = threading.Event()

        def poll():
            while not self.stopping.is_set():
                try:
                    self.open_now = {path for path in open_files(pid)
                                     if path.startswith(card + "/")}
                except OSError:
                    return  # the viewer has ended
                self.seen |= self.open_now
                time.sleep(0.02)

        self.thread = threading.Thread(target=poll, daemon=True)
        self.thread.start()

    def stop(self):
        self.stopping.set()
        self.thread.join()


class Journey(mainwindow_journey.Journey):
    PICTURES = "journey-damaged"

    def __init__(self, viewer, card_maker, screenshots, language):
        super().__init__(viewer, card_maker, screenshots, language)
        shutil.rmtree(self.card)
        folder = os.path.join(self.card, "CL_KORVANE", "MP4_INFINITE")
        os.makedirs(folder)
        corpus = sorted(glob.glob(os.path.join(CORPUS, "*.mp4")))
        if not corpus:
            raise drive.JourneyError("no corpus of damaged files at " + CORPUS)
        for minute, source in enumerate(corpus):
            shutil.copyfile(source, os.path.join(folder, "REC_20240502_%02d%02d00_FR.mp4" % (
                8 + minute // 60, minute % 60)))

    def steps(self, process):
        app = drive.application(os.path.basename(self.viewer))
        window = drive.top_level(app, "frame", "Korvane Viewer")
        table = drive.wait_find(window, "table", self.texts["list"])
        watch = Watch(process.pid, self.card)
        try:
            rows = drive.wait_for("the list's rows", lambda: table.queryTable().nRows)
            cells = table.queryTable()
            last = max((cells.getAccessibleAt(row, 1).name, cells.getAccessibleAt(row, 2).name)
                       for row in range(rows))
            last_path = os.path.join(self.card, "CL_KORVANE", "MP4_INFINITE",
                                     "REC_%s_%s_FR.mp4" % (last[0].replace("-", ""),
                                                           last[1].replace(":", "")))
            self.picture("playing")
            drive.wait_for("the last recording (%s) to play" % os.path.basename(last_path),
                           lambda: process.poll() is None and last_path in watch.seen,
                           timeout=240)
            clock = drive.find_described(window, "label", self.texts["current_time"])
            drive.wait_for("playback to stop after the last recording",
                           lambda: process.poll() is None and not watch.open_now
                           and clock.name == "00:00:00", timeout=60)
        finally:
            watch.stop()
        print("damaged card: %d recordings listed, %d opened" % (rows, len(watch.seen)))
        self.picture("stopped")
        self.close(process)


if __name__ == "__main__":
    mainwindow_journey.main(Journey)
