"""The relax head in the look of each shop character: the same skins by name as pelko_skins.json,
drawn for the big frontal head (radius 1, its centre at the origin). Writes the "skins" member
of relax_head.json; run `python3 assets/rigs/src/relax_skins.py`.
"""
import json
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
RIG = os.path.join(HERE, "..", "relax_head.json")

HAIR = ["#7a4526", "#4a2612"]  # the head's own hair fill and outline


def hair(fill, stroke):
    return {HAIR[0]: fill, HAIR[1]: stroke}


def shape(kind, fill=None, stroke=None, sw=0.06, **geometry):
    s = {"type": kind}
    s.update(geometry)
    if fill:
        s["fill"] = fill
    if stroke:
        s.update(stroke=stroke, strokeWidth=sw, lineJoin="round")
    return s


def path(d, fill=None, stroke=None, sw=0.06):
    return shape("path", fill, stroke, sw, d=d)


def circle(c, r, fill=None, stroke=None, sw=0.06):
    return shape("circle", fill, stroke, sw, center=list(c), radius=r)


def ellipse(c, rx, ry, fill=None, stroke=None, sw=0.06):
    return shape("ellipse", fill, stroke, sw, center=list(c), radii=[rx, ry])


def roundrect(c, w, h, r, fill=None, stroke=None, sw=0.06):
    return shape("roundrect", fill, stroke, sw, center=list(c), size=[w, h], radius=r)


def polygon(points, fill, stroke, sw=0.06):
    return shape("polygon", fill, stroke, sw, points=[[round(x, 3), round(y, 3)] for x, y in points])


def mirror_x(d):
    """An SVG path of numbers and commands mirrored left to right."""
    out, i = [], 0
    for tok in d.split():
        if tok.isalpha():
            out.append(tok)
            i = 0
            continue
        v = float(tok)
        out.append(f"{-v:.2f}" if i % 2 == 0 else tok)
        i += 1
    return " ".join(out)


def both(d, fill=None, stroke=None, sw=0.06):
    return [path(d, fill, stroke, sw), path(mirror_x(d), fill, stroke, sw)]


def spiky_crown(inner, outer, spikes, start=200.0, end=-20.0, hairline=None):
    """Wild hair: a spiky rim over the top of the head, closed along the hairline."""
    pts = []
    for i in range(spikes * 2 + 1):
        a = math.radians(start + (end - start) * i / (spikes * 2))
        r = outer if i % 2 else inner
        pts.append((math.cos(a) * r, math.sin(a) * r))
    return pts + (hairline or [])


def lashes():
    d = "M -0.52 0.24 L -0.62 0.34 M -0.37 0.3 L -0.4 0.43 M -0.2 0.25 L -0.13 0.36"
    return both(d, stroke="#3a2418", sw=0.05)


def glasses(round_frames, frame, lens, sw):
    if round_frames:
        rims = [circle((-0.34, 0), 0.31, lens, frame, sw), circle((0.34, 0), 0.31, lens, frame, sw)]
    else:
        rims = [roundrect((-0.35, 0), 0.58, 0.52, 0.12, lens, frame, sw),
                roundrect((0.35, 0), 0.58, 0.52, 0.12, lens, frame, sw)]
    bridge = path("M -0.05 0.06 Q 0 0.12 0.05 0.06", stroke=frame, sw=sw)
    arms = both("M -0.64 0.04 L -0.98 0.1", stroke=frame, sw=sw)
    return rims + [bridge] + arms


SKINS = {
    # Dark hair with a red bow and two pigtails behind; lashes.
    "nino": {
        "slots": {
            "ears": {"before": both(
                "M -0.78 0.5 Q -1.42 0.42 -1.36 -0.3 Q -1.3 -0.62 -1.12 -0.58 "
                "Q -1.2 -0.1 -0.86 0.16 Z", "#3b2216", "#1f0f08")},
            "hair_cap": {"recolor": hair("#3b2216", "#1f0f08"), "after": [
                polygon([(-0.55, 0.84), (-0.92, 1.08), (-0.88, 0.62)], "#e0474c", "#8f1f23", 0.05),
                polygon([(-0.55, 0.84), (-0.24, 1.12), (-0.14, 0.76)], "#e0474c", "#8f1f23", 0.05),
                circle((-0.55, 0.84), 0.09, "#ff6b70", "#8f1f23", 0.05),
            ]},
            "hair_tuft": {"recolor": hair("#3b2216", "#1f0f08")},
            "brows": {"recolor": hair("#3b2216", "#1f0f08")},
            "eyes": {"after": lashes()},
        },
    },
    # Grandpa: bald on top with grey sides, bushy brows, a moustache and round glasses.
    "babua": {
        "slots": {
            "hair_cap": {"shapes": both(
                "M -0.8 0.6 Q -1.02 0.58 -1.06 0.36 Q -1.16 0.22 -1.08 0.06 "
                "Q -1.1 -0.06 -0.98 -0.1 Q -0.96 0.12 -0.86 0.22 Q -0.84 0.44 -0.66 0.52 Z",
                "#e2e2e2", "#8f8f8f") + [
                ellipse((-0.38, 0.66), 0.24, 0.1, "#ffffff73"),
            ]},
            "hair_tuft": {"shapes": []},
            "brows": {"shapes": both(
                "M -0.62 -0.04 Q -0.5 0.14 -0.36 0.08 Q -0.24 0.16 -0.12 0.02 "
                "Q -0.36 0.0 -0.62 -0.04 Z", "#e2e2e2", "#8f8f8f", 0.05)},
            "eyes": {"after": glasses(True, "#2f2f33", "#ffffff22", 0.07)},
            "mouth": {"after": [path(
                "M -0.46 0.04 Q -0.24 0.3 0 0.16 Q 0.24 0.3 0.46 0.04 Q 0.26 -0.06 0 0.07 "
                "Q -0.26 -0.06 -0.46 0.04 Z", "#f0f0f0", "#9a9a9a", 0.05)]},
        },
    },
    # The scientist: wild white hair and square glasses.
    "mecnieri": {
        "slots": {
            "hair_cap": {"shapes": [polygon(
                spiky_crown(1.0, 1.26, 9, hairline=[
                    (0.9, 0.3), (0.56, 0.6), (0.2, 0.56), (-0.14, 0.66), (-0.5, 0.58),
                    (-0.9, 0.3)]), "#f2f2f2", "#a0a0a0")]},
            "hair_tuft": {"shapes": [polygon(
                [(-0.14, 0.0), (-0.3, 0.36), (0.0, 0.18), (0.1, 0.46), (0.22, 0.1),
                 (0.4, 0.24), (0.26, -0.04)], "#f2f2f2", "#a0a0a0")]},
            "brows": {"recolor": hair("#f2f2f2", "#a0a0a0")},
            "eyes": {"after": glasses(False, "#23262c", "#ffffff1a", 0.06)},
        },
    },
    # The footballer: a red headband over the hair.
    "fekhburteli": {
        "slots": {
            "hair_cap": {"after": [
                path("M -0.97 0.36 Q 0 0.86 0.97 0.36", stroke="#9e2b2f", sw=0.2),
                path("M -0.97 0.36 Q 0 0.86 0.97 0.36", stroke="#e0474c", sw=0.14),
                path("M -0.9 0.42 Q 0 0.88 0.9 0.42", stroke="#ffffff", sw=0.03),
            ]},
        },
    },
    # The robot: a metal head with bolts for ears, a seam, an antenna and glowing eyes.
    "roboti": {
        "recolor": {"#ffd2a6": "#c3ced6", "#c07a4a": "#5f6e79", "#ffc594": "#9aa7b1",
                    "#ff8a8a": "#7ee0ff"},
        "slots": {
            "ears": {"after": [circle((-1.0, 0.02), 0.08, "#e6edf1", "#4c5963", 0.04),
                               circle((1.0, 0.02), 0.08, "#e6edf1", "#4c5963", 0.04)]},
            "hair_cap": {"shapes": [
                roundrect((0, 1.02), 0.5, 0.14, 0.06, "#9aa7b1", "#4c5963", 0.05),
                roundrect((0, 1.2), 0.06, 0.3, 0.03, "#5f6e79"),
                circle((0, 1.4), 0.13, "#ff4d4d", "#a11a1a", 0.05),
                circle((-0.04, 1.44), 0.04, "#ffffffa0"),
                path("M -0.94 0.44 Q 0 0.72 0.94 0.44", stroke="#9aa7b1", sw=0.05),
                circle((-0.6, 0.66), 0.045, "#e6edf1"),
                circle((0.6, 0.66), 0.045, "#e6edf1"),
            ]},
            "hair_tuft": {"shapes": []},
            "brows": {"recolor": hair("#5f6e79", "#2b333a")},
            "eyes": {"recolor": {"#ffffff": "#e4fbff"}},
            "pupils": {"recolor": {"#2a1a12": "#00a8e8"}},
        },
    },
    # The astronaut: a glass helmet over the head with its collar below.
    "astronavti": {
        "slots": {
            "ears": {"before": [ellipse((0, -1.02), 0.92, 0.3, "#f4f6f8", "#9aa3ad", 0.06),
                                ellipse((0, -1.0), 0.6, 0.14, "#d5dbe1")]},
            "hair_cap": {"after": [
                circle((0, 0.04), 1.3, "#bfe6ff30", "#e8eef3", 0.12),
                path("M -0.9 0.78 Q -0.5 1.2 0.1 1.24", stroke="#ffffffa0", sw=0.07),
            ]},
        },
    },
}


def main():
    with open(RIG, encoding="utf-8") as f:
        doc = json.load(f)
    doc["skins"] = SKINS
    with open(RIG, "w", encoding="utf-8") as f:
        json.dump(doc, f, indent=1, ensure_ascii=False)
        f.write("\n")


if __name__ == "__main__":
    main()
