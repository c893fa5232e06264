"""The incident package made from the viewer, driven through the accessibility tree.

Starts the viewer on a sample card, lets it play, opens the File menu with a right click and
chooses Export Incident Package, gives the dialog a folder of our own and keeps its
range (the paused moment less and plus 30 s), answers No to opening the new folder, and checks
the package with `korvane-tool verify`, its report (with the range's summary) with pdftotext
and its clip with ffprobe.
It leaves a screenshot of every state.

Usage: incidentpackage_journey.py VIEWER MAKE_SAMPLE_CARD SCREENSHOT_FOLDER en|ko
"""

import glob
import os
import shutil
import subprocess
import time

import atspidriver as drive
import mainwindow_journey

TEXTS = {
    "en": {"title": "Export Incident Package", "folder": "Save in",
           "summary": "Incident summary"},
    "ko": {"title": "사고 자료 내보내기", "folder": "저장 위치", "summary": "사고 요약"},
}


class Journey(mainwindow_journey.Journey):
    """The main window's journey set-up (options, log, start); a card and steps of its own."""

    def __init__(self, viewer, card_maker, screenshots, language):
        super().__init__(viewer, card_maker, screenshots, language)
        self.texts = dict(self.texts, **TEXTS[language])
        # One metadata layout, so that the clip joins the continuous recordings.
        shutil.rmtree(self.card)
        subprocess.run([card_maker, "--count", "4", "--duration", "40", "--resolution",
                        "320x180", "--layout", "tagged", "--no-extras", self.card], check=True,
                       stdout=subprocess.DEVNULL)
        self.tool = os.path.join(os.path.dirname(viewer), "korvane-tool")

    PICTURES = "journey-package"

    def steps(self, process):
        app, window, clock = self.playing("00:00:03")

        # The File menu: a right click on the window (here on the time label, which leaves the
        # click to the window), and its new entry.
        x, y, width, height = clock.queryComponent().getExtents(drive.pyatspi.DESKTOP_COORDS)
        subprocess.run(["xdotool", "mousemove", str(x + width // 2), str(y + height // 2),
                        "click", "3"], check=True)
        # Qt's popup menus do not reach the accessibility tree: the keys choose the fourth
        # entry (after File Open, Print Preview and Export Video), as a keyboard user would.
        time.sleep(1)
        self.picture("menu")
        subprocess.run(["xdotool", "key", "Down", "Down", "Down", "Down", "Return"], check=True)

        dialog = drive.top_level(app, "dialog", self.texts["title"])
        folder = os.path.join(self.work, "packages")
        os.makedirs(folder)
        field = drive.wait_find(dialog, "text", self.texts["folder"])
        drive.set_text(field, folder)
        self.picture("range")
        drive.press(drive.wait_for("the OK button", lambda: drive.default_button(dialog)))

        # The outcome once the package is there, and No to opening its folder.
        drive.wait_for("the package's folder", lambda: glob.glob(
            os.path.join(folder, "Incident *", "bagit.txt")), timeout=120)
        time.sleep(1)  # the question follows the folder's rename
        self.picture("made")
        # Escape answers the question No, as its buttons are not told apart in the tree.
        subprocess.run(["xdotool", "key", "Escape"], check=True)

        bags = glob.glob(os.path.join(folder, "Incident *"))
        if len(bags) != 1:
            raise drive.JourneyError("no single package in %s: %s" % (folder, os.listdir(folder)))
        verified = subprocess.run([self.tool, "verify", bags[0]], capture_output=True, text=True)
        if verified.returncode != 0 or verified.stdout != "valid\n":
            raise drive.JourneyError("the package does not verify:\n" + verified.stdout)
        report = subprocess.run(["pdftotext", os.path.join(bags[0], "data", "report.pdf"), "-"],
                                capture_output=True, text=True)
        if "Car Korvane Report" not in report.stdout:
            raise drive.JourneyError("the report lacks its title:\n" + report.stdout[:400])
        for text in (self.texts["summary"], "data/originals/", "Recorder clock"
                     if self.language == "en" else "GPS"):
            if text not in report.stdout:
                raise drive.JourneyError("the report's summary lacks %r:\n%s" % (
                    text, report.stdout[-1500:]))
        frames = subprocess.run(
            ["ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
             "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0",
             os.path.join(bags[0], "data", "clip.mp4")], capture_output=True, text=True)
        if not frames.stdout.strip().isdigit() or int(frames.stdout) < 30 * 20:
            raise drive.JourneyError("the clip is short: %r frames" % frames.stdout)

        self.close(process)


if __name__ == "__main__":
    mainwindow_journey.main(Journey)
