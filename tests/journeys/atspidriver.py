"""Drives a running Qt program from outside through the accessibility tree (AT-SPI).

Every lookup waits for its condition with a deadline instead of sleeping for a fixed time;
a lookup that times out raises JourneyError naming what it waited for.
"""

import os
import subprocess
import time

import pyatspi

# Waiting times stretch on slow runs (sanitizers, a loaded machine).
SCALE = max(1, int(os.environ.get("KORVANE_TEST_TIMEOUT_SCALE", "1")))


class JourneyError(AssertionError):
    pass


def wait_for(what, condition, timeout=15.0, interval=0.1):
    """Returns condition()'s first true value; raises after `timeout` seconds."""
    deadline = time.monotonic() + timeout * SCALE
    while True:
        try:
            value = condition()
        except Exception:  # a node that went away while being read
            value = None
        if value:
            return value
        if time.monotonic() > deadline:
            raise JourneyError("timed out waiting for " + what)
        time.sleep(interval)


def application(name):
    def find():
        desktop = pyatspi.Registry.getDesktop(0)
        # Without a running main loop the desktop's list of applications is not kept up to
        # date: read it afresh every time.
        desktop.clearCache()
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            if app is not None and app.name == name:
                return app
        return None

    try:
        return wait_for("the application " + name, find, timeout=30)
    except JourneyError:
        desktop = pyatspi.Registry.getDesktop(0)
        seen = [desktop.getChildAtIndex(i) for i in range(desktop.childCount)]
        raise JourneyError("the application %s never joined the accessibility bus (seen: %s)"
                           % (name, ", ".join(repr(app.name) for app in seen if app)))


def descendants(node):
    stack = [node]
    while stack:
        current = stack.pop()
        yield current
        for index in range(current.childCount - 1, -1, -1):
            child = current.getChildAtIndex(index)
            if child is not None:
                stack.append(child)


def find(root, role, name=None):
    """The first showing node below root with this role name (and accessible name)."""
    for node in descendants(root):
        if node.getRoleName() == role and (name is None or node.name == name):
            if node.getState().contains(pyatspi.STATE_SHOWING):
                return node
    return None


def find_described(root, role, description):
    """The first showing node with this role whose accessible description matches."""
    for node in descendants(root):
        if node.getRoleName() == role and node.description == description:
            if node.getState().contains(pyatspi.STATE_SHOWING):
                return node
    return None


def default_button(root):
    """The button that Enter would press in a dialog."""
    for node in descendants(root):
        if (node.getRoleName() == "push button"
                and node.getState().contains(pyatspi.STATE_IS_DEFAULT)):
            return node
    return None


def set_text(node, text):
    """Replaces the text of an editable field, as typing would."""
    node.queryEditableText().setTextContents(text)


def editable_field(root):
    """The first showing editable text field below root (a save dialog's file name)."""
    for node in descendants(root):
        if node.getRoleName() == "text" and showing(node) and \
                node.getState().contains(pyatspi.STATE_EDITABLE):
            return node
    return None


def set_value(node, value):
    """Sets a slider's value the way an assistive tool does."""
    node.queryValue().currentValue = value


def wait_find(root, role, name=None, timeout=15.0):
    return wait_for("%s %r" % (role, name), lambda: find(root, role, name), timeout)


def wait_gone(root, role, name=None, timeout=15.0):
    wait_for("%s %r to close" % (role, name), lambda: find(root, role, name) is None, timeout)


def top_level(app, role, name, timeout=15.0):
    """A window of the application (the main window, a dialog) by role and title."""

    def match():
        for index in range(app.childCount):
            child = app.getChildAtIndex(index)
            if child is not None and child.getRoleName() == role and child.name == name:
                return child
        return None

    return wait_for("window %s %r" % (role, name), match, timeout)


def press(node):
    """Presses a button the way a screen reader does: its first action."""
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if not names:
        raise JourneyError("%r has no action" % node.name)
    action.doAction(0)


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def keys(window_title, *sequence):
    """Sends keys to the window with this title (X level, as a keyboard does)."""
    window = wait_for(
        "an X window named " + window_title,
        lambda: subprocess.run(
            ["xdotool", "search", "--onlyvisible", "--name", "^%s$" % window_title],
            capture_output=True, text=True).stdout.split())
    subprocess.run(["xdotool", "windowfocus", "--sync", window[0]], check=True, timeout=10)
    subprocess.run(["xdotool", "key", "--clearmodifiers"] + list(sequence), check=True)


def screenshot(path):
    """A picture of the whole display, the engine's video included."""
    time.sleep(0.3)  # lets the last repaint reach the screen; the picture decides nothing
    subprocess.run(["import", "-window", "root", path], check=True)
