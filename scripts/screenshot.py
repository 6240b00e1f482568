#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Takes the README's screenshots of the real window on a virtual desktop:
OUTDIR/screenshot-analog.png, then OUTDIR/screenshot-digital.png after a click
on "Digital mic"; then the window started with a preamp and a converter
(OUTDIR/screenshot-chain-*.png, the arguments in CHAINS) and the chart command's
picture of the same inputs (OUTDIR/chart-chain-*.png); and the first of them with
the Preamp and Converter window beside it (OUTDIR/screenshot-chain-window.png).
Usage: screenshot.py PATH_TO_DECIBRIX OUTDIR
"""
import os
import re
import shutil
import subprocess
import sys

import virtual_desktop as vd

TITLE = 'Decibrix - ""'
CHAIN_TITLE = "Preamp and Converter"


def capture(xid):
    return subprocess.run(["import", "-window", xid, "ppm:-"], check=True,
                          capture_output=True).stdout


def settled_picture(prog, what, unlike=None):
    """Waits until the window shows a painted picture (not one flat colour)
    that two captures in a row agree on, and that differs from `unlike`."""
    last = [None]

    def probe():
        picture = capture(prog.xid)
        settled = picture == last[0] and picture != unlike and len(set(picture[20:])) > 1
        last[0] = picture
        return picture if settled else None

    return prog.wait_for(what, probe, vd.START_TIMEOUT)


def save_temp(out, picture, part):
    path = os.path.join(out, f".{part}.ppm")
    with open(path, "wb") as f:
        f.write(picture)
    return path


def save(picture, path):
    subprocess.run(["convert", "ppm:-", path], input=picture, check=True)
    print(f"wrote {path}")


# Library microphones at the gain field's 20 dB and the start-up source of
# 74 dB SPL: a condenser before a preamp of -128 dBu EIN and an interface
# reading 0 dBFS at +18 dBu, which clips first; the same with a preamp taking
# at most 0 dBu, which overloads first; a digital microphone aimed at -20 dBFS.
CONDENSER = ["--library", "--preset", "Audio-Technica AT4040"]
CHAINS = [
    ("converter", CONDENSER, ["--preamp-ein", "-128", "--preamp-max-input", "24",
                              "--preamp-max-gain", "60", "--converter-ref", "18"]),
    ("preamp", CONDENSER, ["--preamp-ein", "-128", "--preamp-max-input", "0",
                           "--preamp-max-gain", "60", "--converter-ref", "24"]),
    ("digital", ["--library", "--preset", "InvenSense ICS-41350"], ["--target", "-20"]),
]


def window_named(prog, title):
    """The X window of the program's top-level window titled `title`."""
    return prog.wait_for(f"the X window {title!r}", lambda: subprocess.run(
        ["xdotool", "search", "--all", "--onlyvisible", "--pid", str(prog.proc.pid), "--name",
         f"^{re.escape(title)}$"], capture_output=True, text=True).stdout.split())[0]


def chain_steps(exe, out):
    for name, mic, chain in CHAINS:
        with vd.Program(exe, args=mic + chain) as prog:
            title = f'Decibrix - "{mic[-1]}"'
            prog.window(title)
            # Chain mode opens the Preamp and Converter window over the main
            # window: it is taken off the screen while the main window is taken.
            main, chain_window = window_named(prog, title), window_named(prog, CHAIN_TITLE)
            vd.xdo("windowunmap", "--sync", chain_window)
            prog.xid = main
            picture = settled_picture(prog, "the painted window with a chain")
            save(picture, os.path.join(out, f"screenshot-chain-{name}.png"))
            if name == CHAINS[0][0]:
                vd.xdo("windowmap", "--sync", chain_window)
                vd.xdo("windowraise", chain_window)
                prog.xid = chain_window
                beside = settled_picture(prog, "the painted Preamp and Converter window")
                # The two windows side by side, 8 pixels apart, tops aligned.
                subprocess.run(["convert", "ppm:" + save_temp(out, picture, "main"), "-size",
                                "8x1", "xc:#808080", "ppm:" + save_temp(out, beside, "chain"),
                                "-background", "#808080", "-gravity", "north", "+append",
                                os.path.join(out, "screenshot-chain-window.png")], check=True)
                for part in ("main", "chain"):
                    os.remove(os.path.join(out, f".{part}.ppm"))
                print(f"wrote {os.path.join(out, 'screenshot-chain-window.png')}")
        chart = os.path.join(out, f"chart-chain-{name}.png")
        subprocess.run([exe, "chart", chart, *mic, "--source-spl", "74", "--gain", "20", *chain],
                       check=True)
        print(f"wrote {chart}")


def steps(exe, out):
    with vd.Program(exe) as prog:
        prog.window(TITLE)
        analog = settled_picture(prog, "the painted window")
        save(analog, os.path.join(out, "screenshot-analog.png"))

        digital_mic = prog.find("Digital mic", vd.pyatspi.ROLE_RADIO_BUTTON)
        prog.activate()
        prog.click(digital_mic)
        prog.wait_for('"Digital mic" to be checked',
                      lambda: vd.has(digital_mic, vd.pyatspi.STATE_CHECKED))
        digital = settled_picture(prog, "the window repainted for a digital microphone",
                                  unlike=analog)
        save(digital, os.path.join(out, "screenshot-digital.png"))
    chain_steps(exe, out)


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    exe, out = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    vd.enter(extra_tools=[("import and convert", lambda: shutil.which("import") and
                           shutil.which("convert"), "imagemagick")])
    os.makedirs(out, exist_ok=True)
    return vd.run_steps(lambda: steps(exe, out))


if __name__ == "__main__":
    sys.exit(main())
