"""The repair of a recording cut short by a power loss, driven through the accessibility tree.

Cuts one two-channel recording of a sample card off in its media data, as a power loss leaves
it, and starts the viewer on the card. The list shows that recording marked and unnumbered among
the others; its row's menu offers Repair (the last entry), whose dialog has chosen the nearest
healthy two-channel recording of the card as the reference. The repair goes to a folder of our
own; the repaired recording joins the list and plays, with its length, G-sensor readings and
speed. The original's bytes are the same afterwards. It leaves a screenshot of every state.

Usage: repair_journey.py VIEWER MAKE_SAMPLE_CARD SCREENSHOT_FOLDER en|ko
"""

import hashlib
import os
import subprocess
import time

import atspidriver as drive
import mainwindow_journey

TEXTS = {
    "en": {"title": "Repair Recording", "reference": "Reference", "folder": "Save in",
           "cut_short": " · cut short", "total_time": "Total time",
           "vehicle_speed": "Vehicle speed",
           "described": "Cut short by a power loss: it cannot be played, but Repair… in this "
                        "list's menu can recover it."},
    "ko": {"title": "영상 복구", "reference": "기준 영상", "folder": "저장 위치",
           "cut_short": " · 잘림", "total_time": "전체 시간",
           "vehicle_speed": "차량 속도",
           "described": "전원이 끊겨 녹화가 중간에 끝난 영상입니다. 재생할 수는 없지만 이 목록 "
                        "메뉴의 복구…로 되살릴 수 있습니다."},
}


def sha256(path):
    with open(path, "rb") as data:
        return hashlib.sha256(data.read()).hexdigest()


def seconds_of(start):
    """Seconds since an arbitrary day of the manifest's "YYYY-MM-DD HH:MM:SS"."""
    return time.mktime(time.strptime(start, "%Y-%m-%d %H:%M:%S"))


class Journey(mainwindow_journey.Journey):
    """The main window's journey set-up (options, log, start); a card and steps of its own."""

    def __init__(self, viewer, card_maker, screenshots, language):
        super().__init__(viewer, card_maker, screenshots, language)
        self.texts = dict(self.texts, **TEXTS[language])
        self.remake_card(card_maker, "--count", "5", "--duration", "20", "--layout", "tagged")
        two_channel = [row for row in self.recordings if row[2] == "2"]
        # The latest two-channel recording, cut off at 60 %: a power loss in the last one.
        self.broken = max(two_channel, key=lambda row: row[4])
        self.broken_path = os.path.join(self.card, self.broken[1])
        size = os.path.getsize(self.broken_path)
        with open(self.broken_path, "r+b") as recording:
            recording.truncate(size * 6 // 10)
        self.broken_hash = sha256(self.broken_path)
        others = [row for row in two_channel if row is not self.broken]
        nearest = min(others, key=lambda row: abs(seconds_of(row[4]) -
                                                    seconds_of(self.broken[4])))
        self.reference = os.path.join(self.card, nearest[1])

    def picture(self, name):
        self.step += 1
        drive.screenshot(os.path.join(
            self.screenshots, "journey-repair-%s-%d-%s.png" % (self.language, self.step, name)))

    def steps(self, process):
        app = drive.application(os.path.basename(self.viewer))
        window = drive.top_level(app, "frame", "Korvane Viewer")
        drive.wait_find(window, "panel", "Channel 1")
        table = drive.wait_find(window, "table", self.texts["list"])
        count = len(self.recordings)
        rows = drive.wait_for("the list's rows", lambda: len(
            mainwindow_journey.table_rows(table)) == count and mainwindow_journey.table_rows(table))

        # The row cut short: unnumbered, its type marked, described, in its place by time.
        marked = [i for i, row in enumerate(rows) if row[3].endswith(self.texts["cut_short"])]
        if len(marked) != 1 or rows[marked[0]][0] != "":
            raise drive.JourneyError("no single unnumbered row marked cut short: %r" % rows)
        row = marked[0]
        date, clock_time = self.broken[4].split()
        if rows[row][1:3] != (date, clock_time):
            raise drive.JourneyError("the marked row %r is not %s" % (rows[row], self.broken[4]))
        if [r[0] for r in rows if r[0]] != [str(n) for n in range(1, count)]:
            raise drive.JourneyError("the playable rows are not numbered 1 on: %r" % rows)
        cell = table.queryTable().getAccessibleAt(row, 1)
        if cell.description != self.texts["described"]:
            raise drive.JourneyError("the marked row is described as %r" % cell.description)

        # Its menu: a click selects the row, a right click opens the menu, whose last entry
        # Repair is; Qt keeps pop-up menus out of the accessibility tree, so the keys choose it.
        x, y, width, height = cell.queryComponent().getExtents(drive.pyatspi.DESKTOP_COORDS)
        subprocess.run(["xdotool", "mousemove", str(x + width // 2), str(y + height // 2),
                        "click", "1", "sleep", "0.3", "click", "3"], check=True)
        time.sleep(1)
        self.picture("marked-row-menu")
        subprocess.run(["xdotool", "key", "Up", "Return"], check=True)

        dialog = drive.top_level(app, "dialog", self.texts["title"])
        reference = drive.wait_find(dialog, "text", self.texts["reference"])
        if reference.queryText().getText(0, -1) != self.reference:
            raise drive.JourneyError("the reference chosen is %r, not the nearest %r" % (
                reference.queryText().getText(0, -1), self.reference))
        folder = os.path.join(self.work, "repaired")
        drive.set_text(drive.wait_find(dialog, "text", self.texts["folder"]), folder)
        repaired = os.path.join(folder, os.path.splitext(os.path.basename(self.broken_path))[0]
                                + "-repaired.mp4")
        drive.wait_for("the dialog to name the copy", lambda: any(
            repaired in node.name for node in drive.descendants(dialog)
            if node.getRoleName() == "label"))
        self.picture("dialog")
        drive.press(drive.wait_for("the Repair button", lambda: drive.default_button(dialog)))

        # The outcome, once the copy is there, closed with its OK.
        drive.wait_for("the repaired recording", lambda: os.path.exists(repaired), timeout=60)
        told = drive.wait_for("the message telling the repair", lambda: next(
            (child for child in (app.getChildAtIndex(i) for i in range(app.childCount))
             if child is not None and child.getRoleName() in ("dialog", "alert")
             and drive.showing(child)
             and repaired in " ".join(node.name for node in drive.descendants(child))), None))
        self.picture("repaired")
        drive.press(drive.wait_for("its OK", lambda: drive.default_button(told)))

        # The repaired recording is listed, numbered, and plays with its length, its G-sensor
        # readings and its speed.
        drive.wait_for("the repaired recording's row", lambda: len(
            mainwindow_journey.table_rows(table)) == count + 1)
        rows = mainwindow_journey.table_rows(table)
        if [r[0] for r in rows if r[0]] != [str(n) for n in range(1, count + 1)]:
            raise drive.JourneyError("the rows after the repair are %r" % (rows,))
        probe = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format=duration",
                                "-of", "csv=p=0", repaired], capture_output=True, text=True)
        length = float(probe.stdout)
        total = drive.find_described(window, "label", self.texts["total_time"])
        drive.wait_for("the repaired recording's length", lambda: total.name in (
            "00:00:%02d" % int(length), "00:00:%02d" % round(length)), timeout=30)
        clock = drive.find_described(window, "label", self.texts["current_time"])
        drive.wait_for("playback to pass 00:00:02", lambda: clock.name >= "00:00:02",
                       timeout=60)
        drive.wait_for("the G-sensor readings", lambda: all(
            drive.find_described(window, "label", "G-sensor " + axis).name not in ("", "-")
            for axis in "XYZ"))
        drive.wait_for("the speed from its GPS fixes", lambda: any(
            node.name == self.texts["vehicle_speed"] and node.description.endswith("km/h")
            for node in drive.descendants(window)))
        self.picture("playing-repaired")

        # The repaired file decodes; the original is the same, byte for byte.
        decoded = subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-i", repaired,
                                  "-map", "0:v", "-f", "null", "-"], capture_output=True,
                                 text=True)
        if decoded.returncode != 0 or decoded.stderr.strip():
            raise drive.JourneyError("the repaired recording does not decode:\n" +
                                     decoded.stderr[:600])
        if sha256(self.broken_path) != self.broken_hash:
            raise drive.JourneyError("the original recording was changed")
        self.close(process)


if __name__ == "__main__":
    mainwindow_journey.main(Journey)
