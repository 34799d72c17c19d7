#!/usr/bin/env python3
"""Final pitch against the utterance's median, by kind of sentence.

    bench/sentence_pitch.py BUILD_DIR

Five questions that open with a question word, five yes/no questions and
five menu items (no final mark) are said by the synthesizer
(zelnar-say --engine 3 --wav) and by espeak-ng (pt-br) into WAV files; for
each, the pitch of the last voiced 30 ms frames (the median of the last
three) is divided by the median pitch of the whole utterance. A statement or
a wh-question should end below 1, a yes/no question above it. Pitch by
autocorrelation, as bench/voice_rate.py measures it. Needs only Python, the
build and espeak-ng.
"""
import os
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from voice_rate import frame_pitches, read  # noqa: E402

KINDS = [
    ("wh-question", ["Qual é a senha da rede?", "Onde está o roteador?", "Por que a conexão caiu?",
                     "Quando a rede volta?", "O que aconteceu com o sinal?"]),
    ("yes/no", ["A rede está conectada?", "Você quer sair agora?", "O roteador tem senha?",
                "Deseja conectar de novo?", "A chave está correta?"]),
    ("menu item", ["CasaAzul, conectado, segura, sinal 88%", "VivoFibra, segura, sinal 54%",
                   "Escritorio, sinal 31%", "Biblioteca Municipal, segura, sinal 72%", "Cafe Central, sinal 100%"]),
]


def end_and_median(path):
    rate, data = read(path)
    p = frame_pitches(rate, data)
    if len(p) < 5:
        return 0.0, 0.0
    return statistics.median(p[-3:]), statistics.median(p)


def main():
    build = sys.argv[1]
    env = dict(os.environ, ZELNAR_DRIVES=os.path.join(build, "drives"))
    with tempfile.TemporaryDirectory() as tmp:
        for kind, texts in KINDS:
            print("%s:" % kind)
            for n, text in enumerate(texts):
                ours, theirs = os.path.join(tmp, "z%d.wav" % n), os.path.join(tmp, "e%d.wav" % n)
                subprocess.run([os.path.join(build, "zelnar-say"), "--engine", "3", "--wav", ours, text], env=env,
                               check=True)
                subprocess.run(["espeak-ng", "-v", "pt-br", "-w", theirs, text], check=True)
                row = []
                for path in (ours, theirs):
                    end, median = end_and_median(path)
                    row.append("end %5.1f Hz median %5.1f Hz ratio %4.2f" % (end, median, end / median if median else 0))
                print("  %-42s synth: %s | espeak-ng: %s" % (text, row[0], row[1]), flush=True)


if __name__ == "__main__":
    main()
