"""A drive played as one trip, driven through the accessibility tree.

Starts the viewer on a card whose three continuous recordings of 8 s follow each other (one
trip, with an event recording during it), chooses the list's Trips filter, checks the trip's row
and plays it with a double click. The trip has one position slider and one time label: the
total is the trip's 24 s, and the current time keeps counting up past the first recording's end
and past the second's while the slider only moves forward.

Usage: trips_journey.py VIEWER MAKE_SAMPLE_CARD SCREENSHOT_FOLDER en|ko
"""

import os
import shutil
import subprocess

import atspidriver as drive
import mainwindow_journey

TRIP_TEXTS = {
    "en": {"trips": "Trips", "position": "Position", "total_time": "Total time"},
    "ko": {"trips": "주행", "position": "재생 위치", "total_time": "전체 시간"},
}


class Journey(mainwindow_journey.Journey):
    """The main window's journey set-up (options, log, start); a card and steps of its own."""

    def __init__(self, viewer, card_maker, screenshots, language):
        super().__init__(viewer, card_maker, screenshots, language)
        self.texts = dict(self.texts, **TRIP_TEXTS[language])
        # Six recordings: three continuous ones back to back, an event, two parking ones.
        shutil.rmtree(self.card)
        subprocess.run([card_maker, "--count", "6", "--duration", "8", "--resolution",
                        "320x180", "--no-extras", self.card], check=True,
                       stdout=subprocess.DEVNULL)

    def picture(self, name):
        self.step += 1
        drive.screenshot(os.path.join(
            self.screenshots, "journey-trips-%s-%d-%s.png" % (self.language, self.step, name)))

    def steps(self, process):
        app = drive.application(os.path.basename(self.viewer))
        window = drive.top_level(app, "frame", "Korvane Viewer")
        drive.wait_find(window, "panel", "Channel 1")

        # The Trips filter is enabled once the recordings' lengths are read.
        trips = drive.wait_find(window, "radio button", self.texts["trips"])
        drive.wait_for("the Trips filter to be enabled",
                       lambda: trips.getState().contains(drive.pyatspi.STATE_ENABLED))
        drive.press(trips)
        table = drive.wait_find(window, "table", self.texts["trips"])
        rows = drive.wait_for("the trip's row", lambda: mainwindow_journey.table_rows(table))
        if len(rows) != 1:
            raise drive.JourneyError("the Trips filter shows %r" % (rows,))
        date, start, length, distance, events = rows[0]
        if (date, start, length, events) != ("2024-05-02", "08:10:00", "00:00:24", "1") or \
                not distance.endswith(" km"):
            raise drive.JourneyError("the trip's row is %r" % (rows[0],))
        self.picture("trip-list")

        cell = table.queryTable().getAccessibleAt(0, 1)
        x, y, width, height = cell.queryComponent().getExtents(drive.pyatspi.DESKTOP_COORDS)
        subprocess.run(["xdotool", "mousemove", str(x + width // 2), str(y + height // 2),
                        "click", "--repeat", "2", "--delay", "80", "1"], check=True)
        total = drive.find_described(window, "label", self.texts["total_time"])
        drive.wait_for("the trip's total time", lambda: total.name == "00:00:24")
        clock = drive.find_described(window, "label", self.texts["current_time"])
        slider = drive.wait_find(window, "slider", self.texts["position"])

        # One clock over the three files: past the first file's 8 s, then past 16 s.
        last = {"value": -1.0}

        def moving_on(until):
            value = slider.queryValue().currentValue
            if value < last["value"]:
                raise drive.JourneyError("the slider went back from %s to %s" % (
                    last["value"], value))
            last["value"] = value
            return clock.name >= until

        for until, name in (("00:00:10", "second-file"), ("00:00:18", "third-file")):
            drive.wait_for("the trip's time to pass " + until, lambda: moving_on(until),
                           timeout=40)
            if total.name != "00:00:24":
                raise drive.JourneyError("the total time became %s" % total.name)
            self.picture(name)
        if last["value"] < 7000:
            raise drive.JourneyError("the slider stands at %s of the trip at %s" % (
                last["value"], clock.name))

        self.close(process)


if __name__ == "__main__":
    mainwindow_journey.main(Journey)
