"""Both cameras at one instant, as the user sees them, driven through the accessibility tree.

Starts the viewer on a card of one two-channel recording whose frames carry their time codes
("CH1 FRONT  00:00:03.400"), shows both channels (ALL) and the video alone, and grabs the screen at several
moments of ordinary playback and after a seek. Each grab holds both channel panes at one
instant; the time codes read from them with tesseract must agree within a frame or two.

Usage: channelsync_journey.py VIEWER MAKE_SAMPLE_CARD SCREENSHOT_FOLDER en|ko
"""

import os
import re
import shutil
import statistics
import subprocess
import time

import pyatspi

import atspidriver as drive
import mainwindow_journey

TIME_CODE = re.compile(r"(\d\d):(\d\d)\.(\d\d\d)")
GRABS = 6


class Journey(mainwindow_journey.Journey):
    """The main window's journey set-up (options, log, start); a card and steps of its own."""

    def __init__(self, viewer, card_maker, screenshots, language):
        super().__init__(viewer, card_maker, screenshots, language)
        self.texts = dict(self.texts, position={"en": "Position", "ko": "재생 위치"}[language])
        # Frames large enough for their time codes to be read from the panes.
        shutil.rmtree(self.card)
        subprocess.run([card_maker, "--count", "1", "--duration", "30", "--resolution",
                        "1280x720", "--no-extras", self.card], check=True,
                       stdout=subprocess.DEVNULL)

    PICTURES = "journey-sync"

    def picture(self, name):
        path = self.picture_path(name)
        subprocess.run(["import", "-window", "root", path], check=True)
        return path

    def time_code(self, shot, pane, index):
        """The time code of `pane` in the screenshot `shot`, in milliseconds, or None."""
        x, y, width, height = pane.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        # The 16:9 picture fills the pane's width or height and is centred in the other.
        video_width = min(width, height * 16 // 9)
        video_height = video_width * 9 // 16
        x += (width - video_width) // 2
        y += (height - video_height) // 2
        label = os.path.join(self.work, "label-%d.png" % index)
        subprocess.run(["convert", shot, "-crop", "%dx%d+%d+%d" % (
            video_width * 3 // 4, video_height * 3 // 20, x, y), "+repage", "-colorspace", "gray",
            "-threshold", "85%", "-negate", "-resize", "200%", label], check=True)
        text = subprocess.run(["tesseract", label, "stdout", "--psm", "7", "-c",
                               "tessedit_char_whitelist=0123456789:."],
                              capture_output=True, text=True).stdout
        match = TIME_CODE.search(text)
        if match is None:
            return None
        minutes, seconds, millis = (int(group) for group in match.groups())
        return (minutes * 60 + seconds) * 1000 + millis

    def offsets(self, panes, name):
        """The channels' offsets in ms over GRABS grabs a second apart (unreadable ones left out)."""
        found = []
        for grab in range(GRABS):
            shot = self.picture("%s-%d" % (name, grab))
            codes = [self.time_code(shot, pane, channel) for channel, pane in enumerate(panes)]
            if None not in codes:
                found.append(abs(codes[1] - codes[0]))
            time.sleep(1)
        print("channel offsets %s: %s ms" % (name, found))
        if len(found) < GRABS // 2:
            raise drive.JourneyError("the time codes could not be read (%s)" % name)
        return found

    def check(self, found, name):
        # A frame lasts 33 ms; a loaded machine may show one grab a frame or two off.
        if statistics.median(found) > 34 or max(found) > 134:
            raise drive.JourneyError("the channels are apart %s: %s ms" % (name, found))

    def steps(self, process):
        app = drive.application(os.path.basename(self.viewer))
        window = drive.top_level(app, "frame", "Korvane Viewer")
        drive.wait_find(window, "panel", "Channel 1")
        drive.press(drive.wait_find(window, "push button", self.texts["all"]))
        panes = [drive.wait_find(window, "panel", "Channel 1"),
                 drive.wait_find(window, "panel", "Channel 2")]
        settings = drive.wait_find(window, "push button", self.texts["settings"])
        drive.keys("Korvane Viewer", "alt+Return")
        drive.wait_for("the toolbar to hide", lambda: not drive.showing(settings))
        # Channel 2 starts once the recording's metadata is read; then both settle.
        clock = drive.wait_for("the current time label", lambda: drive.find_described(
            window, "label", self.texts["current_time"]))
        drive.wait_for("playback to pass 00:00:05", lambda: clock.name >= "00:00:05",
                       timeout=60)
        self.check(self.offsets(panes, "playing"), "while playing")

        # A seek back to 10 % (3 s) on the position slider: both channels go, and stay together.
        drive.set_value(drive.wait_find(window, "slider", self.texts["position"]), 1000)
        time.sleep(2)
        self.check(self.offsets(panes, "after-seek"), "after a seek")

        self.close(process)


if __name__ == "__main__":
    mainwindow_journey.main(Journey)
