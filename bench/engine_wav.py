#!/usr/bin/env python3
"""The synthesizer's whole path to a WAV file beside espeak-ng's.

    bench/engine_wav.py BUILD_DIR [ROUNDS]

voice/corpus.txt is said by `zelnar-say --engine 3 --wav` (text to phonemes,
our MBROLA library, the pieces handed to the WAV output, the conversion to
22,050 Hz and the file) and written by `espeak-ng -v pt-br -w` in the same
run, each ROUNDS times (default 5), alternating. Printed: the best wall time
and the processor time (user + system) of each, and the seconds of speech
written. The target: the synthesizer no slower than espeak-ng. A third row,
the synthesizer into the silent output (ZELNAR_AUDIO=null, no conversion and
no file), tells the synthesis and the hand-over of its pieces from the
conversion to 22,050 Hz and the writing.
"""
import os
import resource
import subprocess
import sys
import tempfile
import time
import wave


def run(cmd, stdin=None, env=None):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    t = time.monotonic()
    subprocess.run(cmd, stdin=stdin, env=env, check=True)
    wall = time.monotonic() - t
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return wall, (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def seconds(path):
    w = wave.open(path)
    return w.getnframes() / w.getframerate()


def main():
    build = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    corpus = os.path.join(source, "voice", "corpus.txt")
    env = dict(os.environ, ZELNAR_DRIVES=os.path.join(build, "drives"))
    best = {"synth": (1e9, 1e9), "espeak-ng": (1e9, 1e9), "synth, no file": (1e9, 1e9)}
    silent = dict(env, ZELNAR_AUDIO="null", ZELNAR_TIME_SCALE="0")
    with tempfile.TemporaryDirectory() as tmp:
        ours, theirs = os.path.join(tmp, "z.wav"), os.path.join(tmp, "e.wav")
        for _ in range(rounds):
            with open(corpus, "rb") as text:
                w, c = run([os.path.join(build, "zelnar-say"), "--engine", "3", "--wav", ours], stdin=text, env=env)
            best["synth"] = (min(best["synth"][0], w), min(best["synth"][1], c))
            w, c = run(["espeak-ng", "-v", "pt-br", "-w", theirs, "-f", corpus])
            best["espeak-ng"] = (min(best["espeak-ng"][0], w), min(best["espeak-ng"][1], c))
            with open(corpus, "rb") as text:
                w, c = run([os.path.join(build, "zelnar-say"), "--engine", "3"], stdin=text, env=silent)
            best["synth, no file"] = (min(best["synth, no file"][0], w), min(best["synth, no file"][1], c))
        spoken = {"synth": seconds(ours), "espeak-ng": seconds(theirs)}
    spoken["synth, no file"] = spoken["synth"]
    for name, (w, c) in best.items():
        print("%-15s wall %5.2f s  processor %5.2f s  for %6.1f s of sound" % (name, w, c, spoken[name]))


if __name__ == "__main__":
    main()
