#!/usr/bin/env python3
"""Writes what korvane-tool's manual page and bash completion take from the built tool itself.

The commands are the rows under "Commands:" of `korvane-tool --help`, and each command's text
and options are its own `korvane-tool COMMAND --help`. Run at build time, so the page and the
completion follow whatever commands the tool has and say what its --help says.

    toolcommands.py TOOL MAN_INCLUDE COMPLETION

MAN_INCLUDE is a help2man include file with a COMMANDS section (one subsection per command);
COMPLETION is the bash completion script for the tool.
"""

import re
import subprocess
import sys

OPTION = re.compile(r"(?<![\w-])(--[a-z][a-z0-9-]*)")
# "--format gpx|kml|csv": an option whose value is one of a few words.
CHOICES = re.compile(r"(--[a-z][a-z0-9-]*)[ =]([a-z0-9]+(?:\|[a-z0-9]+)+)\b")


def help_text(tool, *command):
    return subprocess.run([tool, *command, "--help"], check=True, capture_output=True,
                          text=True).stdout


def list_commands(text):
    """The (name, summary) rows under "Commands:", up to the first blank line."""
    lines = text.splitlines()
    if "Commands:" not in lines:
        sys.exit("toolcommands: the tool's --help has no \"Commands:\" list")
    rows = []
    for line in lines[lines.index("Commands:") + 1:]:
        if not line.strip():
            break
        name, summary = line.split(None, 1)
        rows.append((name, summary.strip()))
    if not rows:
        sys.exit("toolcommands: the tool's --help lists no commands")
    return rows


def roff_line(line):
    """One line of text as roff shows it: backslashes and minus signs kept, no requests."""
    line = line.replace("\\", "\\e").replace("-", "\\-")
    return "\\&" + line if line.startswith((".", "'")) else line


def roff_text(text):
    """A --help text as man paragraphs: plain lines fill, indented lines (tables) stay."""
    out = []
    for paragraph in re.split(r"\n\s*\n", text.strip("\n")):
        out.append(".PP")
        kept = False
        for line in paragraph.splitlines():
            indented = line.startswith(" ")
            if indented and not kept:
                out.append(".nf")
            elif not indented and kept:
                out.append(".fi")
            kept = indented
            out.append(roff_line(line))
        if kept:
            out.append(".fi")
    return out


def man_include(commands, texts):
    out = ["[COMMANDS]"]
    for (name, summary), text in zip(commands, texts):
        out.append(f'.SS "{name}"')
        out.append(roff_line(summary[0].upper() + summary[1:] + "."))
        out.extend(roff_text(text))
    return "\n".join(out) + "\n"


def completion(commands, texts):
    cases = []
    for (name, _), text in zip(commands, texts):
        options = list(dict.fromkeys(OPTION.findall(text) + ["--help"]))
        cases.append(f"    {name}) options=\"{' '.join(options)}\" ;;")
    choices = {}
    for text in texts:
        for option, words in CHOICES.findall(text):
            choices.setdefault(option, words.replace("|", " "))
    value_cases = [f"    {option}) COMPREPLY=($(compgen -W \"{words}\" -- \"$cur\")); return ;;"
                   for option, words in choices.items()]
    names = " ".join(name for name, _ in commands)
    return f"""# bash completion for korvane-tool, written at build time from the tool's own --help.
_korvane_tool() {{
    local cur prev words cword
    _init_completion || return
    if [[ $cword -eq 1 ]]; then
        COMPREPLY=($(compgen -W "{names} --help --version" -- "$cur"))
        return
    fi
    case $prev in
{chr(10).join(value_cases)}
    esac
    local options=""
    case ${{words[1]}} in
{chr(10).join(cases)}
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    _filedir
}}
complete -F _korvane_tool korvane-tool
"""


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    tool, include_path, completion_path = sys.argv[1:]
    commands = list_commands(help_text(tool))
    texts = [help_text(tool, name) for name, _ in commands]
    with open(include_path, "w", encoding="utf-8") as include:
        include.write(man_include(commands, texts))
    with open(completion_path, "w", encoding="utf-8") as script:
        script.write(completion(commands, texts))


if __name__ == "__main__":
    main()
