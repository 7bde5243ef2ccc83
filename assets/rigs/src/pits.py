"""The pits of the level-progress mode: the hole between two ground pieces and the cut edge of
the ground on either side of it. Writes progress_pit.json and progress_pit_edge.json; run
`python3 assets/rigs/src/pits.py`.

World units, y up; the road top is y = 0 of the rig. The hole is one unit wide (the level
stretches it to the pit's width) and as deep as the ground; its bands darken with depth, with
the lip's shadow at the top. The edge is drawn for the pit's left side (ground at x < 0, the
pit at x > 0; the right side is its mirror): the earth's face catching the light, roots, and the
grass rolling over the rim.
"""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
DEPTH = 6.3  # a little past the ground's six units


def rect(x0, y0, x1, y1, fill):
    return {"type": "rect", "center": [round((x0 + x1) / 2, 3), round((y0 + y1) / 2, 3)],
            "size": [round(abs(x1 - x0), 3), round(abs(y1 - y0), 3)], "fill": fill}


def ellipse(c, rx, ry, fill, stroke=None, sw=0.02):
    s = {"type": "ellipse", "center": list(c), "radii": [rx, ry], "fill": fill}
    if stroke:
        s.update(stroke=stroke, strokeWidth=sw, lineJoin="round")
    return s


def polygon(points, fill, stroke=None, sw=0.03):
    s = {"type": "polygon", "points": [list(p) for p in points], "fill": fill}
    if stroke:
        s.update(stroke=stroke, strokeWidth=sw, lineJoin="round")
    return s


def line(d, stroke, sw):
    return {"type": "path", "d": d, "stroke": stroke, "strokeWidth": sw, "lineJoin": "round"}


def rig(name, slots):
    return {"name": name, "bones": [{"name": "root"}],
            "slots": [{"name": n, "bone": "root", "shapes": s} for n, s in slots],
            "animations": {}}


# The far wall of the hole, lit from above: each band darker than the one over it. The bands
# overlap a hair so no seam shows between them.
BANDS = [(0.04, -0.45, "#5e3c22"), (-0.43, -1.05, "#4d311b"), (-1.03, -1.75, "#3d2614"),
         (-1.73, -2.6, "#2e1c0f"), (-2.58, -DEPTH, "#1e1209")]

HOLE = rig("progress_pit", [
    ("depth", [rect(-0.5, top, 0.5, bottom, fill) for top, bottom, fill in BANDS]),
    ("strata", [
        line("M -0.5 -0.78 Q -0.22 -0.7 0.02 -0.79 Q 0.26 -0.87 0.5 -0.76", "#3a2413", 0.03),
        line("M -0.5 -1.5 Q -0.18 -1.58 0.06 -1.49 Q 0.3 -1.42 0.5 -1.52", "#2c1b0e", 0.03),
        line("M -0.5 -2.3 Q -0.26 -2.22 0.0 -2.31 Q 0.24 -2.38 0.5 -2.27", "#22150b", 0.03),
    ]),
    ("pebbles", [
        ellipse((-0.26, -0.3), 0.055, 0.03, "#73502f"),
        ellipse((0.18, -0.58), 0.04, 0.025, "#6a4629"),
        ellipse((0.3, -1.2), 0.05, 0.028, "#553821"),
        ellipse((-0.12, -1.95), 0.045, 0.025, "#3f2817"),
    ]),
    # The rim overhangs: a shadow falls across the top of the far wall.
    ("shadow", [rect(-0.5, 0.04, 0.5, -0.16, "#00000066"),
                rect(-0.5, -0.16, 0.5, -0.3, "#00000033")]),
])

EDGE = rig("progress_pit_edge", [
    # The ground's own earth ends in a darker rim.
    ("rim", [rect(-0.07, -0.28, 0.0, -DEPTH, "#76502f")]),
    # The face of the cut, catching the light, with a jagged line where it meets the dark.
    ("face", [
        polygon([(0.0, -0.1), (0.13, -0.16), (0.1, -0.55), (0.17, -0.95), (0.11, -1.5),
                 (0.16, -2.15), (0.09, -2.9), (0.13, -DEPTH), (0.0, -DEPTH)],
                "#8d5d35", "#5c3a1f"),
        polygon([(0.06, -0.2), (0.11, -0.22), (0.08, -0.56), (0.13, -0.95), (0.08, -1.5),
                 (0.12, -2.15), (0.06, -2.9), (0.09, -DEPTH), (0.05, -DEPTH)], "#6f4527"),
        ellipse((0.05, -0.72), 0.035, 0.025, "#b88a5c"),
        ellipse((0.07, -1.82), 0.03, 0.022, "#a77a4f"),
        ellipse((0.04, -2.6), 0.028, 0.02, "#8f6a45"),
    ]),
    ("roots", [
        line("M 0.05 -0.2 Q 0.17 -0.38 0.13 -0.6 Q 0.11 -0.7 0.16 -0.78", "#5c3a1f", 0.025),
        line("M 0.09 -0.24 Q 0.2 -0.3 0.23 -0.44", "#5c3a1f", 0.018),
    ]),
    # The grass rolls over the rim and hangs a little into the pit.
    ("grass", [
        polygon([(-0.08, -0.3), (-0.08, -0.1), (0.16, -0.08), (0.2, -0.14), (0.17, -0.22),
                 (0.12, -0.17), (0.09, -0.28), (0.04, -0.2), (0.0, -0.31)], "#4c9a3b"),
        polygon([(-0.08, -0.11), (-0.08, 0.01), (0.04, 0.025), (0.13, -0.005), (0.19, -0.07),
                 (0.16, -0.1), (0.05, -0.1)], "#6cc24a"),
        polygon([(0.14, -0.14), (0.165, -0.3), (0.19, -0.14)], "#3a7a2c"),
        polygon([(0.06, -0.2), (0.08, -0.36), (0.11, -0.2)], "#3a7a2c"),
        line("M 0.2 -0.14 Q 0.22 -0.06 0.13 -0.005", "#3a7a2c", 0.025),
    ]),
])


def main():
    for doc in (HOLE, EDGE):
        path = os.path.join(HERE, "..", doc["name"] + ".json")
        with open(path, "w", encoding="utf-8") as f:
            json.dump(doc, f, indent=1)
            f.write("\n")


if __name__ == "__main__":
    main()
