#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Chain mode on the real program: the Display menu's "Preamp and Converter..."
opens its window, a chain typed into its fields with X key events gives the
figures `budget --json` gives for the same inputs, a contradiction is marked
with the command's message, "Set gain" writes the gain field, the chain is
there again at the next start in chain mode, and a plain start has no such
item and leaves the settings alone.

Usage: chain_e2e.py PATH_TO_DECIBRIX
"""
import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../scripts"))
import virtual_desktop as vd  # noqa: E402
from virtual_desktop import Failure, walk  # noqa: E402

TITLE = 'Decibrix - ""'
CHAIN_TITLE = "Preamp and Converter"
MIC = ["--sens-dbv", "-38", "--noise-dbu", "-115.8", "--max-spl", "132", "--source-spl", "100",
       "--gain", "30"]
# What is typed into the Preamp and Converter window, by field caption, and
# the same as options.
TYPED = [("0 dBFS at in dBu", "18", "--converter-ref"),
         ("Dynamic range in dB", "114", "--converter-dynamic-range"),
         ("Preamp EIN in dBu", "-128", "--preamp-ein"),
         ("Maximum gain in dB", "60", "--preamp-max-gain")]
# The figures the window lists, by caption, and their key in budget --json.
FIGURES = [("Gain needed", "gain_needed_db"), ("Converter clips at", "converter_clip_spl"),
           ("First clip at", "clip_spl"), ("Noise added", "noise_added_db"),
           ("Chain SNR", "chain_snr_db"), ("Noise floor", "noise_floor_spl"),
           ("Usable range", "usable_range_db"), ("On target at", "on_target_spl")]
pyatspi = None


def budget(exe, *options):
    r = subprocess.run([exe, "budget", *options], capture_output=True, text=True,
                       env={**os.environ, "LC_ALL": "C.UTF-8"})
    return r.returncode, r.stdout, r.stderr.strip()


def frame_titled(prog, title):
    def probe():
        return next((f for f in vd.children(prog.app)
                     if f.name == title and vd.has(f, pyatspi.STATE_SHOWING)), None)
    return prog.wait_for(f"the window {title!r}", probe)


def text_of(node):
    t = node.queryText()
    return t.getText(0, t.characterCount)


def field(frame, caption):
    return next((n for n in walk(frame) if n.name == caption
                 and n.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY)), None)


def type_into(prog, frame, caption, text):
    node = field(frame, caption)
    if node is None:
        raise Failure(f"no field {caption!r} in {frame.name!r}")
    prog.click(node)
    prog.wait_for(f"focus in {caption!r}", lambda: vd.has(node, pyatspi.STATE_FOCUSED))
    prog.key("ctrl+a", "BackSpace")
    prog.wait_for(f"{caption!r} to be empty", lambda: text_of(node) == "")
    digits = text[1:] if text.startswith("-") else text
    vd.xdo("type", "--delay", "30", digits)
    if text.startswith("-"):
        vd.xdo("type", "-")
    prog.key("Tab")


def figure_lines(frame):
    view = next((n for n in walk(frame) if n.name == "Matching figures"), None)
    if view is None:
        raise Failure("no 'Matching figures' in the Preamp and Converter window")
    lines = {}
    for line in text_of(view).split("\n"):
        caption, _, value = line.partition("  ")
        lines[caption.strip()] = value.strip()
    return lines


def shown(value, unit):
    return "-" if value is None else f"{value:.1f} {unit}"


def run(exe, config):
    options = [o for _, v, o in TYPED for o in (o, v)]
    code, out, err = budget(exe, *MIC, *options, "--json")
    if code != 0:
        raise Failure(f"budget --json: {err}")
    matching = json.loads(out)["matching"]

    with vd.Program(exe, args=[*MIC, "--chain"]) as prog:
        prog.window(TITLE)
        chain = frame_titled(prog, CHAIN_TITLE)
        print("ok   chain mode opens the Preamp and Converter window at start")
        # Closed with Escape, then opened again from the Display menu's last item.
        prog.click(field(chain, TYPED[0][0]))
        prog.key("Escape")
        prog.wait_for("the chain window to close", lambda: not vd.has(chain, pyatspi.STATE_SHOWING))
        prog.activate()
        menu = prog.open_menu("Display")
        items = [c for c in vd.children(menu) if c.getRole() == pyatspi.ROLE_MENU_ITEM]
        if not items or items[-1].name != "Preamp and Converter...":
            raise Failure(f"the Display menu ends with {[i.name for i in items]!r}")
        if not vd.has(items[-1], pyatspi.STATE_ENABLED):
            raise Failure("'Preamp and Converter...' is not enabled")
        items[-1].queryAction().doAction(0)
        chain = frame_titled(prog, CHAIN_TITLE)
        print("ok   the Display menu's last item opens it")

        for caption, value, _ in TYPED:
            type_into(prog, chain, caption, value)
        units = {key: "dB SPL" if key.endswith("_spl") else "dB" for _, key in FIGURES}

        def agrees():
            lines = figure_lines(chain)
            diffs = [f"{c}: {lines.get(c)!r} != {shown(matching[k], units[k])!r}"
                     for c, k in FIGURES if lines.get(c) != shown(matching[k], units[k])]
            return True if not diffs else (False, diffs)
        try:
            prog.wait_for("the figures of budget --json", lambda: agrees() is True)
        except Failure:
            raise Failure("figures: " + "; ".join(agrees()[1])) from None
        print("ok   typed chain: the figures are budget --json's")

        # A minimum gain above the maximum: the command's message, in the window's status line.
        code, _, message = budget(exe, *MIC, *options, "--preamp-min-gain", "70")
        if code != 2:
            raise Failure(f"budget with a minimum gain of 70 exits {code}")
        type_into(prog, chain, "Minimum gain in dB", "70")
        prog.find(message.removeprefix("decibrix: "), pyatspi.ROLE_LABEL, chain)
        print("ok   a minimum gain above the maximum: " + message)
        type_into(prog, chain, "Minimum gain in dB", "")

        # Set gain: the gain needed (here within the preamp's 60 dB) into the gain field.
        code, out, err = budget(exe, *MIC[:-2], *options, "--json")
        needed = json.loads(out)["matching"]["gain_used_db"]
        set_gain = prog.find("Set gain", pyatspi.ROLE_PUSH_BUTTON, chain)
        set_gain.queryAction().doAction(0)
        gain = field(prog.frame, "Amplifier Gain (dB)")
        prog.wait_for(f"the gain field to show {needed}",
                      lambda: float(text_of(gain)) == round(needed, 1))
        print(f"ok   Set gain writes {text_of(gain)} dB")
        prog.check_running()

    # The next start in chain mode finds the chain; a plain start leaves it alone.
    settings = os.path.join(config, "decibrix", "decibrix.conf")
    if not os.path.exists(settings):
        raise Failure(f"chain mode kept nothing in {settings}")
    before = open(settings, encoding="utf-8").read()
    with vd.Program(exe, args=["--chain"]) as prog:
        prog.window(TITLE)
        chain = frame_titled(prog, CHAIN_TITLE)
        for caption, value, _ in TYPED:
            node = field(chain, caption)
            prog.wait_for(f"{caption!r} restored",
                          lambda node=node, value=value: float(text_of(node)) == float(value))
        print("ok   the chain is restored at the next start in chain mode")
    stamp = os.stat(settings).st_mtime_ns
    with vd.Program(exe) as prog:
        prog.window(TITLE)
        prog.activate()
        menu = prog.open_menu("Display")
        names = [c.name for c in vd.children(menu) if c.getRole() == pyatspi.ROLE_MENU_ITEM]
        if "Preamp and Converter..." in names or len(names) != 3:
            raise Failure(f"a plain start's Display menu holds {names!r}")
        prog.key("Escape")
        prog.check_running()
    if os.stat(settings).st_mtime_ns != stamp or open(settings, encoding="utf-8").read() != before:
        raise Failure("a plain start changed the settings")
    print("ok   a plain start has three Display items and leaves the settings alone")


def main():
    global pyatspi
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    vd.enter()
    pyatspi = vd.pyatspi
    with tempfile.TemporaryDirectory() as config:
        os.environ["XDG_CONFIG_HOME"] = config
        return vd.run_steps(lambda: run(sys.argv[1], config))


if __name__ == "__main__":
    sys.exit(main())
