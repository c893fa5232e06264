"""The Find box, driven through the accessibility tree.

Starts the viewer on a sample card, which the viewer adds to its catalogue in the background
(a catalogue of the journey's own, through XDG_DATA_HOME), opens the Find box once the box says
the card is in, searches for the events near the map's centre, double-clicks an event row and
checks that the player shows that event's moment (the time label shows its offset in its
recording, as the catalogue file holds it). Then the map's right-click
menu's "Recordings here" lists the recordings that pass there. It leaves a screenshot of every
state.

Usage: find_journey.py VIEWER MAKE_SAMPLE_CARD SCREENSHOT_FOLDER en|ko
"""

import datetime
import os
import sqlite3
import subprocess
import time

import atspidriver as drive
import mainwindow_journey

TEXTS = {
    "en": {"find": "Find", "search": "Search", "results": "Find results",
           "in_catalogue": "recordings in the catalogue", "found": "found",
           "event_kinds": ("Event recording", "G-sensor")},
    "ko": {"find": "찾기", "search": "검색", "results": "찾기 결과",
           "in_catalogue": "카탈로그의 영상", "found": "찾음",
           "event_kinds": ("이벤트 영상", "충격 감지")},
}


def clock_text(seconds):
    seconds = int(seconds)
    return "%02d:%02d:%02d" % (seconds // 3600, seconds // 60 % 60, seconds % 60)


class Journey(mainwindow_journey.Journey):
    """The main window's set-up, a card of longer recordings and a catalogue of its own."""

    PICTURES = "journey-find"

    def __init__(self, viewer, card_maker, screenshots, language):
        super().__init__(viewer, card_maker, screenshots, language)
        # The viewer's catalogue goes where the user's data folder says: the journey's own.
        os.environ["XDG_DATA_HOME"] = os.path.join(self.work, "data")
        self.catalogue = os.path.join(self.work, "data", "korvane-viewer", "catalogue.sqlite")
        self.texts = dict(self.texts, **TEXTS[language])
        # Recordings long enough that an event's moment lies well inside its recording.
        self.remake_card(card_maker, "--count", "6", "--duration", "20")

    def events(self):
        """Every event of the viewer's catalogue: its card, time as the box shows it, offset."""
        with sqlite3.connect("file:%s?mode=ro" % self.catalogue, uri=True) as db:
            rows = db.execute("SELECT r.camera, e.time, e.offset, r.path FROM events e"
                              " JOIN recordings r ON r.id = e.recording").fetchall()
        # Times are second counts of the local clock from 1970-01-01.
        epoch = datetime.datetime(1970, 1, 1)
        return [{"camera": camera,
                 "time": (epoch + datetime.timedelta(seconds=time)).strftime("%Y-%m-%d %H:%M:%S"),
                 "offsetSeconds": offset, "path": path.decode() if isinstance(path, bytes) else path}
                for camera, time, offset, path in rows]

    def steps(self, process):
        _, window, clock = self.playing("00:00:00")

        # The card goes into the catalogue while it plays; the box's header says when it is in.
        status = drive.wait_for("the Find box's status", lambda: drive.find_described(
            window, "label", self.texts["find"]))
        drive.wait_for("the card in the catalogue",
                       lambda: self.texts["in_catalogue"] in status.name, timeout=60)
        self.picture("indexed")
        # The header folds the box open: a checkable button, which bridges give one of these
        # roles.
        header = drive.wait_for("the Find box's header", lambda: next(filter(None, (
            drive.find(window, role, self.texts["find"])
            for role in ("check box", "toggle button", "push button"))), None))
        drive.press(header)
        search = drive.wait_find(window, "push button", self.texts["search"])
        self.picture("open")

        # The events within the radius of the map's centre (1 km unless chosen otherwise).
        drive.press(search)
        drive.wait_for("the search's answer", lambda: self.texts["found"] in status.name)
        table = drive.wait_find(window, "table", self.texts["results"])
        rows = drive.wait_for("result rows", lambda: mainwindow_journey.table_rows(table))
        self.picture("found")
        for row in rows:
            if row[2] not in self.texts["event_kinds"]:
                raise drive.JourneyError("a row that is no event: %r" % (row,))

        # The row whose moment lies furthest into its recording, so that the jump shows.
        events = self.events()

        def event_of(row):
            matches = [e for e in events if e["camera"] == row[0] and e["time"] == row[1]]
            if not matches:
                raise drive.JourneyError("row %r is no event of the catalogue" % (row,))
            return matches[0]

        chosen = max(range(len(rows)), key=lambda i: event_of(rows[i])["offsetSeconds"])
        event = event_of(rows[chosen])
        # The label shows whole seconds of a position kept in single precision: the second
        # before the moment may show, and playback goes on after the seek.
        expected = clock_text(event["offsetSeconds"] - 1)
        latest = clock_text(event["offsetSeconds"] + 3)
        cell = table.queryTable().getAccessibleAt(chosen, 1)
        x, y, width, height = cell.queryComponent().getExtents(drive.pyatspi.DESKTOP_COORDS)
        subprocess.run(["xdotool", "mousemove", str(x + width // 2), str(y + height // 2),
                        "click", "--repeat", "2", "--delay", "80", "1"], check=True)
        drive.wait_for("the time label at the event's moment " + expected,
                       lambda: expected <= clock.name <= latest, timeout=30)
        self.picture("opened")

        # The map's menu: "Recordings here" at the map's middle, into the same list.
        browser = drive.wait_find(window, "panel", self.texts["map"])
        x, y, width, height = browser.queryComponent().getExtents(drive.pyatspi.DESKTOP_COORDS)
        subprocess.run(["xdotool", "mousemove", str(x + width // 2), str(y + height // 3),
                        "click", "3"], check=True)
        # Qt's popup menus do not reach the accessibility tree: its one entry by the keys.
        time.sleep(1)
        self.picture("map-menu")
        before = status.name
        subprocess.run(["xdotool", "key", "Down", "Return"], check=True)
        drive.wait_for("the recordings here", lambda: status.name != before
                       and self.texts["found"] in status.name, timeout=30)
        here = drive.wait_for("recording rows", lambda: mainwindow_journey.table_rows(table))
        for row in here:
            if row[2] in self.texts["event_kinds"] or not row[4]:
                raise drive.JourneyError("a row that is no recording with a distance: %r"
                                         % (row,))
        self.picture("recordings-here")

        self.close(process)


if __name__ == "__main__":
    mainwindow_journey.main(Journey)
