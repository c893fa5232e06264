"""Still capture and the printed report, driven through the accessibility tree.

Starts the viewer on a sample card, lets it play, captures both channels with Image Capture and
answers No to the offer to open the folder, opens the print preview from the File menu, saves
the report as PDF through the preview's save dialog, closes the preview and the viewer. After
each step it checks the files, the log lines and the PDF's pages, and it leaves a screenshot of
every state.

Usage: capturereport_journey.py VIEWER MAKE_SAMPLE_CARD SCREENSHOT_FOLDER en|ko
"""

import glob
import os
import shutil
import subprocess

import pyatspi

import atspidriver as drive
import mainwindow_journey

TEXTS = {
    "en": {"capture": "Image Capture", "no": "No", "preview": "Print Preview",
           "save_pdf": "Save as PDF…", "save_title": "Save as PDF", "close": "Close",
           "saved": "Saved as ", "ok": "OK", "save": "Save"},
    "ko": {"capture": "화면캡쳐", "no": "아니요", "preview": "인쇄 미리보기",
           "save_pdf": "PDF로 저장…", "save_title": "PDF로 저장", "close": "닫기",
           "saved": "저장되었습니다: ", "ok": "확인", "save": "저장(S)"},
}
PREVIEW_TITLE = "Car Korvane Print Preview"


class Journey(mainwindow_journey.Journey):
    """The main window's journey set-up (card, options, log, start); steps of its own."""

    def __init__(self, viewer, card_maker, screenshots, language):
        super().__init__(viewer, card_maker, screenshots, language)
        self.texts = TEXTS[language]
        # Recordings long enough that the capture still finds the first one playing, however
        # slow the machine: right after the next one starts, channel 2 has no picture yet.
        shutil.rmtree(self.card)
        subprocess.run([card_maker, "--count", "2", "--duration", "40", "--resolution",
                        "320x180", "--no-extras", self.card], check=True,
                       stdout=subprocess.DEVNULL)

    PICTURES = "journey-report"

    def steps(self, process):
        app = drive.application(os.path.basename(self.viewer))
        window = drive.top_level(app, "frame", "Korvane Viewer")
        drive.wait_find(window, "panel", "Channel 1")

        # Image Capture is there once the recording plays.
        capture = drive.wait_find(window, "push button", self.texts["capture"])
        drive.wait_for("Image Capture to be enabled",
                       lambda: capture.getState().contains(pyatspi.STATE_ENABLED), timeout=30)
        # Channel 2 shows the second camera once the engine has switched its track (video off,
        # then the second track: two calls).
        drive.wait_for("channel 2 to show the second camera",
                       lambda: sum("Set Track" in line for line in self.log_lines()) >= 2)
        self.picture("playing")

        # Capture, answer No: both channels' pictures are in CAM_CAPTURE, nothing opens.
        drive.press(capture)
        no = drive.wait_for("the capture's outcome", lambda: self.capture_outcome(app), 20)
        self.picture("captured")
        if no.name != self.texts["no"]:
            raise drive.JourneyError("the capture failed: " + " / ".join(
                node.name for node in drive.descendants(app)
                if node.getRoleName() == "label" and drive.showing(node)))
        drive.press(no)
        drive.wait_gone(app, "push button", self.texts["no"])
        self.expect_log("[OnBnClickedVideoCaptureBtn]\tVideo Capture Button Click",
                        "[OnBnClickedVideoCaptureBtn]\tVideo Capture end")
        pictures = sorted(glob.glob(os.path.join(self.work, "CAM_CAPTURE", "*.png")))
        if [p[-12:] for p in pictures] != ["(Track1).png", "(Track2).png"]:
            raise drive.JourneyError("the capture folder holds %r" % pictures)

        # The File menu's Print Preview (its second entry) opens the preview window. Qt keeps
        # pop-up menus out of the accessibility tree: the entry is chosen with the keyboard.
        self.right_click("Korvane Viewer")
        self.picture("file-menu")
        subprocess.run(["xdotool", "key", "Down", "Down", "Return"], check=True)
        preview = drive.top_level(app, "frame", PREVIEW_TITLE, timeout=20)
        self.expect_log("[OnBnClickedPrintBtn]\tVideo Print Button Click",
                        "[OnBnClickedPrintBtn]\tVideo print end")
        self.picture("preview")

        # Save as PDF through the save dialog.
        target = os.path.join(self.work, "report-%s.pdf" % self.language)
        drive.press(drive.wait_find(preview, "push button", self.texts["save_pdf"]))
        dialog = drive.top_level(app, "dialog", self.texts["save_title"])
        name = drive.wait_for("the file name field", lambda: drive.editable_field(dialog))
        name.queryEditableText().setTextContents(target)
        self.picture("save-dialog")
        drive.press(drive.wait_find(dialog, "push button", self.texts["save"]))
        drive.wait_for("the PDF file", lambda: os.path.exists(target))
        drive.wait_find(preview, "label", self.texts["saved"] + target)
        self.check_pdf(target)
        # The PDF's pages as pictures beside the screenshots, to be looked at.
        subprocess.run(["pdftoppm", "-r", "60", "-png", target, os.path.join(
            self.screenshots, "journey-report-%s-pdf-page" % self.language)], check=True)
        self.picture("saved")

        # Close the preview, then the viewer.
        drive.press(drive.wait_find(preview, "push button", self.texts["close"]))
        drive.wait_for("the preview to close", lambda: not drive.showing(preview))
        drive.keys("Korvane Viewer", "alt+F4")
        status = process.wait(timeout=20 * drive.SCALE)
        if status != 0:
            raise drive.JourneyError("the viewer ended with status %d" % status)

    def right_click(self, window_title):
        window = drive.wait_for(
            "an X window named " + window_title,
            lambda: subprocess.run(
                ["xdotool", "search", "--onlyvisible", "--name", "^%s$" % window_title],
                capture_output=True, text=True).stdout.split())
        # On the title bar: the video surfaces are the engine's own windows and keep the click.
        subprocess.run(["xdotool", "mousemove", "--window", window[0], "500", "25",
                        "click", "3"], check=True)

    def capture_outcome(self, app):
        """The No of the box that tells a saved capture, or the OK of one that tells a failure."""
        return drive.find(app, "push button", self.texts["no"]) or \
            drive.find(app, "push button", self.texts["ok"])

    def check_pdf(self, path):
        pages = [subprocess.run(["pdftotext", "-layout", "-f", str(page), "-l", str(page), path,
                                 "-"], capture_output=True, text=True, check=True).stdout
                 for page in (1, 2)]
        for page, texts in ((0, ["Car Korvane Report", "Page 1 of 2"]),
                            (1, ["2. 위치 정보", "3. 충격 정보", "Page 2 of 2"])):
            for text in texts:
                if text not in pages[page]:
                    raise drive.JourneyError("page %d of the PDF lacks %r" % (page + 1, text))
        images = subprocess.run(["pdfimages", "-list", path], capture_output=True, text=True,
                                check=True).stdout.splitlines()[2:]
        if sum(1 for row in images if row.split()[0] == "1" and row.split()[2] == "image") != 2:
            raise drive.JourneyError("page 1 of the PDF does not hold two pictures")


if __name__ == "__main__":
    mainwindow_journey.main(Journey)
