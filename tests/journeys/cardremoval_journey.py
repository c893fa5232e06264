"""The card goes away under the viewer, piece by piece, while it plays.

Starts the viewer on a card of five short recordings and, each time one plays, takes the card's
files away: it truncates the playing recording, deletes the next one, deletes the folder of the
one after, and at last replaces the whole card with an empty folder. After each blow the viewer
must keep running, mark what it could not play, and go on with the next recording it can read;
at the end it must close normally with its options and its log whole. Which recording plays is
read from the files the viewer holds open (/proc), as nothing on the screen names the file.

Usage: cardremoval_journey.py VIEWER MAKE_SAMPLE_CARD SCREENSHOT_FOLDER en|ko
"""

import os
import shutil

import atspidriver as drive
import mainwindow_journey


def open_files(pid):
    """The files the process holds open, as their paths (a deleted one keeps its old path)."""
    folder = "/proc/%d/fd" % pid
    paths = set()
    for entry in os.listdir(folder):
        try:
            paths.add(os.readlink(os.path.join(folder, entry)).removesuffix(" (deleted)"))
        except OSError:
            continue  # closed meanwhile
    return paths


TEXTS = {"en": {"not_found": "Could Not Find File."}, "ko": {"not_found": "파일을 찾을 수 없습니다."}}


class Journey(mainwindow_journey.Journey):
    """The main window's journey set-up (options, log, start); a card and steps of its own."""

    def __init__(self, viewer, card_maker, screenshots, language):
        super().__init__(viewer, card_maker, screenshots, language)
        self.texts = dict(self.texts, **TEXTS[language])
        listed = list(self.remake_card(card_maker, "--count", "5", "--duration", "6"))
        # The playlist's order: by start time, continuous before event at the same second.
        listed.sort(key=lambda row: (row[4], row[0] != "Always"))
        self.paths = [os.path.join(self.card, row[1]) for row in listed]

    PICTURES = "journey-removal"

    def wait_playing(self, process, number):
        """Waits until the viewer holds the playlist's recording `number` (from 1) open."""
        path = self.paths[number - 1]
        drive.wait_for("recording %d (%s) to play" % (number, os.path.basename(path)),
                       lambda: process.poll() is None and path in open_files(process.pid),
                       timeout=30)

    def expect_marked(self, table, number):
        """Waits until the list's row of recording `number` says that its file is missing."""
        def marks():
            cells = table.queryTable()
            return {cells.getAccessibleAt(row, 0).name: cells.getAccessibleAt(row, 1).description
                    for row in range(cells.nRows)}

        try:
            drive.wait_for("row %d to be marked" % number,
                           lambda: marks().get(str(number)) == self.texts["not_found"])
        except drive.JourneyError:
            raise drive.JourneyError("row %d is not marked: %r" % (number, marks()))

    def steps(self, process):
        app = drive.application(os.path.basename(self.viewer))
        window = drive.top_level(app, "frame", "Korvane Viewer")
        table = drive.wait_find(window, "table", self.texts["list"])
        self.wait_playing(process, 1)
        self.expect_log("[CKorvaneViewerNewDlg]\t[OnDropFiles]\tDrop Files end")

        # The playing recording loses its second half.
        with open(self.paths[0], "r+b") as playing:
            playing.truncate(os.path.getsize(self.paths[0]) * 3 // 10)
        self.wait_playing(process, 2)
        self.picture("truncated")

        # The next recording is deleted before it is due: marked, and passed over.
        os.remove(self.paths[2])
        self.wait_playing(process, 4)
        self.expect_marked(table, 3)
        told = drive.wait_for("the message telling of the missing file", lambda: next(
            (child for child in (app.getChildAtIndex(i) for i in range(app.childCount))
             if child is not None and child.getRoleName() in ("dialog", "alert")
             and drive.showing(child) and drive.find(child, "label", self.texts["not_found"])),
            None))
        self.picture("next-deleted")
        drive.press(drive.wait_for("its OK", lambda: drive.default_button(told)))

        # The playing recording's folder goes, with every file in it.
        shutil.rmtree(os.path.dirname(self.paths[3]))
        self.wait_playing(process, 5)
        self.picture("folder-deleted")

        # The card is swapped for an empty one: playback ends, and the viewer stays.
        shutil.rmtree(self.card)
        os.makedirs(self.card)
        clock = drive.find_described(window, "label", self.texts["current_time"])
        drive.wait_for("playback to stop", lambda: process.poll() is None and clock.name ==
                       "00:00:00" and not any(path.startswith(self.card + "/")
                                              for path in open_files(process.pid)), timeout=30)
        if process.poll() is not None:
            raise drive.JourneyError("the viewer ended with status %d" % process.returncode)
        self.picture("card-empty")

        self.close(process)
        self.expect_log("[CKorvaneViewerNewDlg]\t[OnClose]\tLog End\r\n")
        if "PLAY_VALUE=" not in self.options():
            raise drive.JourneyError("option.ini lost its values:\n" + self.options())


if __name__ == "__main__":
    mainwindow_journey.main(Journey)
