#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Takes the README's screenshots of the real window on a virtual desktop:
OUTDIR/screenshot-analog.png, then OUTDIR/screenshot-digital.png after a click
on "Digital mic"; then the window started with a preamp and a converter
(OUTDIR/screenshot-chain-*.png, the arguments in CHAINS) and the chart command's
picture of the same inputs (OUTDIR/chart-chain-*.png).
Usage: screenshot.py PATH_TO_DECIBRIX OUTDIR
"""
import os
import shutil
import subprocess
import sys

import virtual_desktop as vd

TITLE = 'Decibrix - ""'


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


def chain_steps(exe, out):
    for name, mic, chain in CHAINS:
        with vd.Program(exe, args=mic + chain) as prog:
            prog.window(f'Decibrix - "{mic[-1]}"')
            picture = settled_picture(prog, "the painted window with a chain")
            save(picture, os.path.join(out, f"screenshot-chain-{name}.png"))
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
