"""A user's first minutes with the viewer, driven through its accessibility tree.

Starts the viewer with a sample card on its command line and a tile server of its own for the
map, saves a time range with Video Capture, reads the recording list, filters it and plays a row
with a double click, opens and closes About, opens and cancels Settings, switches to the
video-only layout and back, and closes it with Alt+F4. After each step it checks the log lines
and option.ini, and it leaves a screenshot of every state.

Usage: mainwindow_journey.py VIEWER MAKE_SAMPLE_CARD SCREENSHOT_FOLDER en|ko
"""

import glob
import http.server
import os
import shutil
import subprocess
import sys
import tempfile
import threading

import atspidriver as drive

TEXTS = {
    "en": {"about": "About", "settings": "Settings", "settings_title": "Setting",
           "cancel": "Cancel", "ok": "OK", "open": "Open", "open_cancel": "Cancel", "all": "ALL",
           "current_time": "Current time", "rate": "Playback rate", "graph": "Impulse G-Sensor",
           "speed": "Speed", "selected_item": "Selected Item :",
           "video_capture": "Video Capture", "recording_video": "Recording Video",
           "start_time": "Start Time", "end_time": "End Time",
           "select_folder": "Select a Folder.", "map": "Map", "list": "Video List",
           "event": "Event", "export": "Export GPS Track"},
    "ko": {"about": "정보", "settings": "환경설정", "settings_title": "환경설정",
           "cancel": "나가기", "ok": "확인", "open": "열기", "open_cancel": "취소",
           "all": "모두", "current_time": "현재 시간", "rate": "재생 배속", "graph": "충격 센서",
           "speed": "재생 속도", "selected_item": "선택된 파일 :",
           "video_capture": "영상저장", "recording_video": "영상 저장",
           "start_time": "시작 시간", "end_time": "종료 시간",
           "select_folder": "폴더를 선택해주십시오.", "map": "지도", "list": "재생 목록",
           "event": "이벤트", "export": "GPS 경로 내보내기"},
}


class Journey:
    def __init__(self, viewer, card_maker, screenshots, language):
        self.viewer = viewer
        self.screenshots = screenshots
        self.language = language
        self.texts = TEXTS[language]
        self.work = tempfile.mkdtemp(prefix="korvane-journey-")
        self.card = os.path.join(self.work, "card")
        self.remake_card(card_maker, "--count", "3", "--duration", "6")
        with open(os.path.join(self.work, "option.ini"), "w", newline="") as options:
            options.write("[OPTION]\r\nUSE_LOG=TRUE\r\n")
        self.step = 0

    # The log, decoded from its code page, as lines without their time stamps.
    def log_lines(self):
        files = glob.glob(os.path.join(self.work, "LOG", "KorvaneViewer *.log"))
        if not files:
            return []
        with open(files[0], "rb") as log:
            text = log.read().decode("cp949", errors="replace")
        return [line[19:] for line in text.split("\r\r\n")]

    def expect_log(self, *texts):
        for text in texts:
            drive.wait_for("the log line " + text,
                           lambda: any(line.endswith(text) for line in self.log_lines()))

    def options(self):
        with open(os.path.join(self.work, "option.ini"), "rb") as options:
            return options.read().decode("utf-8")

    def close(self, process):
        """Closes the viewer with Alt+F4; it must end well."""
        drive.keys("Korvane Viewer", "alt+F4")
        status = process.wait(timeout=20 * drive.SCALE)
        if status != 0:
            raise drive.JourneyError("the viewer ended with status %d" % status)

    # Screenshots are named PICTURES-LANGUAGE-STEP-NAME.png.
    PICTURES = "journey-main"

    def picture_path(self, name):
        self.step += 1
        return os.path.join(self.screenshots, "%s-%s-%d-%s.png" % (
            self.PICTURES, self.language, self.step, name))

    def picture(self, name):
        drive.screenshot(self.picture_path(name))

    def remake_card(self, card_maker, *options):
        """Makes the card anew with these make-sample-card options (small pictures); its
        recordings go to self.recordings as rows of the card maker's manifest: kind, path,
        channels, layout, start time, seconds."""
        shutil.rmtree(self.card, ignore_errors=True)
        manifest = os.path.join(self.work, "card.manifest")
        subprocess.run([card_maker, *options, "--resolution", "320x180", "--no-extras",
                        "--manifest", manifest, self.card], check=True,
                       stdout=subprocess.DEVNULL)
        with open(manifest) as rows:
            self.recordings = [line.rstrip("\n").split("\t") for line in rows]
        return self.recordings

    def playing(self, since):
        """The application and main window once the current time label reaches `since`, and
        that label."""
        app = drive.application(os.path.basename(self.viewer))
        window = drive.top_level(app, "frame", "Korvane Viewer")
        drive.wait_find(window, "panel", "Channel 1")
        clock = drive.wait_for("the current time label", lambda: drive.find_described(
            window, "label", self.texts["current_time"]))
        drive.wait_for("playback to reach " + since, lambda: clock.name >= since, timeout=60)
        return app, window, clock

    def run(self):
        tiles = TileServer(self.work)
        environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                           KORVANE_LANG=self.language, KORVANE_MAP_TILES=tiles.template)
        output_path = os.path.join(self.work, "viewer-output.txt")
        with open(output_path, "w") as output:
            process = subprocess.Popen([self.viewer, self.card], cwd=self.work, env=environment,
                                       stdout=output, stderr=subprocess.STDOUT)
        try:
            self.steps(process)
            # Qt says so when it can no longer put the window's drawing on the screen.
            with open(output_path, errors="replace") as output:
                if "Failed to make context current" in output.read():
                    raise drive.JourneyError("the window stopped reaching the screen")
        except Exception:
            # What the viewer said tells why a step failed.
            status = process.poll()
            with open(output_path, errors="replace") as output:
                lines = [line for line in output if "plugin-path" not in line]
            print("viewer %s; its last output:\n%s" % (
                "running" if status is None else "ended with status %d" % status,
                "".join(lines[-30:])))
            raise
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
            tiles.close()

    def steps(self, process):
        app = drive.application(os.path.basename(self.viewer))
        window = drive.top_level(app, "frame", "Korvane Viewer")
        # The card on the command line loads as a drop does and starts playing.
        self.expect_log("[CKorvaneViewerNewDlg]\t[OnInitDialog]\tKorvaneViewerDlg Init",
                        "[CKorvaneViewerNewDlg]\t[OnDropFiles]\tDrop Files start",
                        "[CKorvaneViewerNewDlg]\t[OnDropFiles]\tDrop Files end")
        drive.wait_find(window, "panel", "Channel 1")

        # The time follows playback; the rate label follows the Speed slider.
        clock = drive.wait_for("the current time label",
                               lambda: drive.find_described(window, "label", self.texts["current_time"]))
        start = clock.name
        drive.wait_for("the current time to advance from " + start, lambda: clock.name > start)
        drive.set_value(drive.wait_find(window, "slider", self.texts["speed"]), 7)
        rate = drive.find_described(window, "label", self.texts["rate"])
        drive.wait_for("the rate to show 2.00 x", lambda: rate.name.strip() == "2.00 x")
        drive.press(drive.wait_find(window, "push button", self.texts["all"]))
        drive.wait_find(window, "panel", "Channel 2")
        drive.wait_find(window, "panel", self.texts["graph"])
        self.picture("playing")

        # Video Capture: seconds 1 to 3 of the playing recording saved into a folder of our own,
        # and No to opening it.
        drive.press(drive.wait_find(window, "push button", self.texts["video_capture"]))
        saving = drive.top_level(app, "dialog", self.texts["recording_video"])
        drive.set_value(drive.wait_find(saving, "slider", self.texts["start_time"]), 1)
        drive.set_value(drive.wait_find(saving, "slider", self.texts["end_time"]), 3)
        drive.wait_find(saving, "label", "00:00:03")  # the recording time of seconds 1 to 3
        self.picture("save-range")
        drive.press(drive.wait_for("the OK button", lambda: drive.default_button(saving)))
        picker = drive.top_level(app, "dialog", self.texts["select_folder"])
        folder = os.path.join(self.work, "saved")
        os.makedirs(folder)
        drive.set_text(drive.wait_find(picker, "text"), folder)
        drive.press(drive.wait_for("the Choose button", lambda: drive.default_button(picker)))
        question = drive.wait_for("the question whether to open the folder", lambda: next(
            (child for child in (app.getChildAtIndex(i) for i in range(app.childCount))
             if child is not None and child.getRoleName() in ("dialog", "alert")
             and child.name not in (self.texts["recording_video"], self.texts["select_folder"])
             and drive.showing(child)), None))
        buttons = [node for node in drive.descendants(question)
                   if node.getRoleName() == "push button"]
        drive.press(next(button for button in buttons
                         if not button.getState().contains(drive.pyatspi.STATE_IS_DEFAULT)))
        self.expect_log("[OnBnClickedVideoRecordBtn]\tVideo Record Button Click",
                        "[OnBnClickedVideoRecordBtn]\tVideo Record end")
        copies = glob.glob(os.path.join(folder, "*_copy(1).mp4"))
        if len(copies) != 1:
            raise drive.JourneyError("the saved copy is missing: %s" % os.listdir(folder))
        probe = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format=duration",
                                "-of", "csv=p=0", copies[0]], capture_output=True, text=True)
        if probe.returncode != 0 or not 2.5 < float(probe.stdout) < 3.5:
            raise drive.JourneyError("the copy is not seconds 1 to 3: %r" % probe.stdout)

        self.list_step(window)

        # Open, looked at and cancelled: nothing is loaded again.
        drive.press(drive.wait_find(window, "push button", self.texts["open"]))
        chooser = drive.top_level(app, "dialog", self.texts["open"])
        drive.wait_find(chooser, "label", self.texts["selected_item"])
        self.picture("open")
        drive.press(drive.wait_find(chooser, "push button", self.texts["open_cancel"]))
        drive.wait_for("the Open dialog to close", lambda: not drive.showing(chooser))
        self.expect_log("[OnBnClickedOpenVideoBtn]\tVideo Open Button Click")

        # About: a box of its own, closed with its OK.
        drive.press(drive.wait_find(window, "push button", self.texts["about"]))
        about = drive.top_level(app, "dialog", self.texts["about"])
        drive.wait_find(about, "label", "Version 1.1 (Build 1366)")
        self.picture("about")
        drive.press(drive.wait_find(about, "push button", self.texts["ok"]))
        drive.wait_for("the About box to close", lambda: not drive.showing(about))
        self.expect_log("[OnBnClickedHelpBtn]\tVideo Help Button Click",
                        "[OnBnClickedHelpBtn]\tVideo Help end")

        # Settings, cancelled: option.ini is written again all the same.
        before = os.stat(os.path.join(self.work, "option.ini")).st_mtime_ns
        drive.press(drive.wait_find(window, "push button", self.texts["settings"]))
        settings = drive.top_level(app, "dialog", self.texts["settings_title"])
        self.picture("settings")
        drive.press(drive.wait_find(settings, "push button", self.texts["cancel"]))
        drive.wait_for("the settings dialog to close", lambda: not drive.showing(settings))
        self.expect_log("[OnBnClickedOptionBtn]\tVideo Option Button Click",
                        "[OnBnClickedOptionBtn]\tVideo Option end")
        drive.wait_for("option.ini to be written", lambda: os.stat(
            os.path.join(self.work, "option.ini")).st_mtime_ns != before)
        if "PLAY_VALUE=5" not in self.options():
            raise drive.JourneyError("option.ini lost its values:\n" + self.options())

        # Alt+Enter twice: the video alone, then the map, list and toolbar again.
        open_button = drive.wait_find(window, "push button", self.texts["settings"])
        drive.keys("Korvane Viewer", "alt+Return")
        drive.wait_for("the toolbar to hide", lambda: not drive.showing(open_button))
        map_pane = drive.find(window, "panel", self.texts["map"])
        if map_pane is not None:
            raise drive.JourneyError("the map stayed in the video-only layout")
        self.picture("video-only")
        drive.keys("Korvane Viewer", "alt+Return")
        drive.wait_for("the toolbar to come back", lambda: drive.showing(open_button))
        drive.wait_find(window, "panel", self.texts["map"])
        drive.wait_find(window, "panel", self.texts["list"])
        self.expect_log("[OnBnClickedVideoMaximizeBtn]\tVideo Maximize end",
                        "[OnBnClickedVideoMinimizeBtn]\tVideo Minimize end")
        self.picture("normal")

        # Alt+F4 closes it in order.
        drive.keys("Korvane Viewer", "alt+F4")
        status = process.wait(timeout=20 * drive.SCALE)
        if status != 0:
            raise drive.JourneyError("the viewer ended with status %d" % status)
        self.expect_log("[CKorvaneViewerNewDlg]\t[OnClose]\tLog End\r\n")
        if "PLAY_VALUE=5" not in self.options():
            raise drive.JourneyError("option.ini lacks its values after closing")


    def list_step(self, window):
        """The list shows the card's recordings; Event filters; a double click plays a row."""
        table = drive.wait_find(window, "table", self.texts["list"])
        expected = sorted((start.split()[0], start.split()[1], kind)
                          for kind, _, _, _, start, _ in self.recordings)
        rows = drive.wait_for("the list's rows", lambda: len(table_rows(table)) == len(expected)
                              and table_rows(table))
        shown = sorted((date, time, kind) for _, date, time, kind in rows)
        if [row[:2] for row in shown] != [row[:2] for row in expected] or (
                self.language == "en" and shown != expected):
            raise drive.JourneyError("the list shows %r, the card holds %r" % (shown, expected))

        drive.press(drive.wait_find(window, "radio button", self.texts["event"]))
        event = drive.wait_for("the Event filter", lambda: len(table_rows(table)) == 1
                               and table_rows(table)[0])
        if event[3] != self.texts["event"]:
            raise drive.JourneyError("the Event filter shows %r" % (event,))
        cell = table.queryTable().getAccessibleAt(0, 1)
        x, y, width, height = cell.queryComponent().getExtents(drive.pyatspi.DESKTOP_COORDS)
        subprocess.run(["xdotool", "mousemove", str(x + width // 2), str(y + height // 2),
                        "click", "--repeat", "2", "--delay", "80", "1"], check=True)
        self.expect_log("[VideoListControl]\t[OnNMDblclkVideolist]\tend")
        # The event recording plays: the time starts again from its beginning.
        clock = drive.find_described(window, "label", self.texts["current_time"])
        drive.wait_for("the event recording to play", lambda: clock.name <= "00:00:02")
        self.picture("list-event")

        # Its GPS track exported through the list's menu, the third entry from the end (before
        # Export Incident Package… and Export Video…); Qt keeps pop-up menus out of the
        # accessibility tree, so the keyboard chooses it.
        subprocess.run(["xdotool", "mousemove", str(x + width // 2), str(y + height // 2),
                        "click", "3"], check=True)
        self.picture("list-menu")
        subprocess.run(["xdotool", "key", "Up", "Up", "Up", "Return"], check=True)
        app = drive.application(os.path.basename(self.viewer))
        dialog = drive.top_level(app, "dialog", self.texts["export"])
        target = os.path.join(self.work, "event-track.kml")
        drive.set_text(drive.wait_for("the file name field", lambda: drive.editable_field(dialog)),
                       target)
        drive.press(drive.wait_for("the Save button", lambda: drive.default_button(dialog)))
        drive.wait_for("the exported track", lambda: os.path.exists(target))
        self.expect_log("[GpsTrackExporter]\t[Report]\tGPS track export end")
        with open(target, encoding="utf-8") as track:
            if track.read().count("<Placemark>") != 1:
                raise drive.JourneyError("the exported track is not one KML placemark: %s" % open(target).read()[:600])
        told = drive.wait_for("the message telling the export", lambda: next(
            (child for child in (app.getChildAtIndex(i) for i in range(app.childCount))
             if child is not None and child.getRoleName() in ("dialog", "alert")
             and drive.showing(child) and drive.find(child, "label") is not None
             and target in " ".join(node.name for node in drive.descendants(child))), None))
        self.picture("exported")
        drive.press(drive.wait_for("its OK", lambda: drive.default_button(told)))


def table_rows(table):
    """The rows of an accessible table as tuples of their cells' texts."""
    cells = table.queryTable()
    return [tuple(cells.getAccessibleAt(row, column).name for column in range(cells.nColumns))
            for row in range(cells.nRows)]


class TileServer:
    """Map tiles on a local port: one plain tile with a grid line for every address."""

    def __init__(self, folder):
        tile_path = os.path.join(folder, "tile.png")
        subprocess.run(["convert", "-size", "256x256", "xc:#e4e0d8", "-fill", "none",
                        "-stroke", "#c4bcac", "-draw", "rectangle 0,0 255,255",
                        "-stroke", "#ffffff", "-strokewidth", "6", "-draw", "line 0,128 255,96",
                        tile_path], check=True)
        with open(tile_path, "rb") as tile_file:
            tile = tile_file.read()

        class Tiles(http.server.BaseHTTPRequestHandler):
            def do_HEAD(self):
                self.send_response(200)
                self.send_header("Content-Type", "image/png")
                self.send_header("Content-Length", str(len(tile)))
                self.end_headers()

            def do_GET(self):
                self.do_HEAD()
                self.wfile.write(tile)

            def log_message(self, *arguments):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Tiles)
        self.template = "http://127.0.0.1:%d/{z}/{x}/{y}.png" % self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


def main(journey=Journey):
    """Runs `journey` with the viewer, card maker, screenshot folder and language of argv."""
    viewer, card_maker, screenshots, language = sys.argv[1:5]
    os.makedirs(screenshots, exist_ok=True)
    journey(viewer, card_maker, screenshots, language).run()
    print("journey %s: ok" % language)


if __name__ == "__main__":
    main()
