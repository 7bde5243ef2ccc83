"""The saucer's arenas under open sky, written to assets/scenery/ (run from anywhere):

    python3 assets/rigs/src/arenas.py

The science lab and the absurd cave fight under a ceiling; the saucer comes down through the
open sky of these two instead. Each is as wide as the subject's own arena, so the boss arrives
no later than there. y = 0 is the foot of the piece, the road's kerb; the view shows about
x -2.9 .. 2.7 of a 7 wide piece and y up to 5.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from rigkit import Rig, circle, ellipse, rect, rrect, poly, path

SCENERY = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", "..", "scenery"))


def stepped_blink(anim, slot, period, on_share, duration, offset=0.0, dim="#ffffff22"):
    """A light that is on for `on_share` of every `period` seconds, as a seamless loop."""
    times, values = [], []
    n = int(round(duration / period))
    for i in range(n):
        t0 = round((i * period + offset) % duration, 4) % duration
        t1 = round((t0 + period * on_share) % duration, 4) % duration
        times += [t0, t1]
        values += ["#ffffff", dim]
    keys = sorted(zip(times, values))
    if keys[0][0] > 0:
        keys.insert(0, (0.0, keys[-1][1]))
    keys.append((duration, keys[0][1]))
    anim.color(slot, [t / duration for t, _ in keys], [v for _, v in keys], "stepped")


# ---------------------------------------------------------------- the lab's observatory yard

def make_mecniereba():
    W = 7.0
    r = Rig("Mecniereba_BossMain_Sky")
    r.bone("root")
    r.bone("searchL", "root", -0.7, 0.36)
    r.bone("searchR", "root", 3.05, 0.36)
    r.bone("scope", "root", -2.72, 3.28)
    r.bone("dish", "root", 2.4, 1.42, sx=0.85, sy=0.85)
    wall, wallS, teal, win, winS, lit = "#3a4666", "#2c3048", "#2fa7a0", "#26304a", "#6192ad", "#ffe9a8"
    steel, steelD, steelL = "#8a96a8", "#5d6876", "#c9d3e0"

    # searchlights sweeping the open sky, behind everything else
    beam = lambda: [poly([(-0.05, 0.0), (0.05, 0.0), (0.5, 5.6), (-0.5, 5.6)], "#d8ecff1c", None),
                    poly([(-0.02, 0.0), (0.02, 0.0), (0.2, 5.6), (-0.2, 5.6)], "#eef7ff22", None)]
    r.slot("searchL", "searchL", beam(), 0)
    r.slot("searchR", "searchR", beam(), 0)

    # the end of the lab's wing, the observatory on its roof
    shapes = [rect((-2.7, 1.72), 1.6, 2.8, wall, wallS, 0.03),
              rect((-2.7, 3.08), 1.66, 0.12, teal, "#266568", 0.03)]
    lit_ones = {(0, 1), (1, 2), (1, 0)}
    for col, x in enumerate([-3.05, -2.35]):
        for row, y in enumerate([0.95, 1.65, 2.35]):
            shapes.append(rect((x, y), 0.46, 0.4, lit if (col, row) in lit_ones else win, winS, 0.03))
            shapes.append(rect((x, y), 0.02, 0.4, winS, None))
    shapes.append(rrect((-1.98, 0.9), 0.08, 1.1, 0.03, steelD, wallS, 0.02))  # a drainpipe
    r.slot("building", "root", shapes, 1)
    r.slot("scope", "scope", [
        rrect((0.42, 0.0), 0.84, 0.2, 0.05, steelL, "#7d8a99", 0.03),
        rect((0.82, 0.0), 0.08, 0.26, steelD, "#4a5466", 0.02),
        ellipse((0.87, 0.0), 0.03, 0.1, "#9fe6ff", None),
    ], 2)
    r.slot("dome", "root", [
        path("M -3.34 3.14 Q -3.34 3.84 -2.7 3.86 Q -2.06 3.84 -2.06 3.14 Z", steelL, "#7d8a99", 0.03),
        path("M -2.78 3.86 L -2.62 3.86 L -2.58 3.14 L -2.82 3.14 Z", "#1a2038", None),
        path("M -3.2 3.5 Q -2.7 3.6 -2.2 3.5", None, "#aab4c2", 0.02),
    ], 3)

    # the low railing of the yard
    rail = [rect((0.55, 0.66), 4.9, 0.04, steel, None), rect((0.55, 0.5), 4.9, 0.03, steelD, None)]
    for i in range(11):
        x = -1.85 + i * 0.49
        rail.append(rect((x, 0.52), 0.05, 0.34, steelD, "#3f4251", 0.015))
    r.slot("railing", "root", rail, 4)

    # the radio dish, its horn pointing up at the sky
    lattice = [poly([(2.05, 0.34), (2.75, 0.34), (2.45, 1.38), (2.35, 1.38)], None, steel, 0.04)]
    for k in range(4):
        y0, y1 = 0.34 + k * 0.26, 0.34 + (k + 1) * 0.26
        lattice.append(path("M %.3f %.3f L %.3f %.3f" % (2.05 + k * 0.075, y0, 2.75 - (k + 1) * 0.075, y1),
                            None, steel, 0.022))
    lattice.append(rect((2.4, 0.38), 0.8, 0.08, steelD, "#3f4251", 0.02))
    r.slot("mount", "root", lattice, 5)
    r.slot("dish", "dish", [
        path("M -0.78 0.2 Q -0.7 -0.32 0.0 -0.34 Q 0.7 -0.32 0.78 0.2 Z", "#d7dee8", "#6b7b8f", 0.03),
        ellipse((0.0, 0.2), 0.78, 0.12, "#aeb9c8", "#6b7b8f", 0.025),
        path("M -0.7 0.2 L 0.0 0.86 L 0.7 0.2", None, steelD, 0.025),
        path("M 0.0 -0.08 L 0.0 0.86", None, steelD, 0.03),
        rrect((0.0, 0.88), 0.12, 0.1, 0.03, steelD, "#3f4251", 0.02),
        circle((0.0, -0.34), 0.09, steelD, "#3f4251", 0.02),
    ], 6)
    r.slot("beacons", "root", [circle((-2.7, 3.94), 0.05, "#ff4d5a", None),
                               circle((-1.98, 1.5), 0.04, "#ff4d5a", None)], 7)
    r.slot("beaconDish", "dish", [circle((0.0, 0.97), 0.05, "#ff4d5a", None),
                                  circle((0.0, 0.97), 0.14, "#ff4d5a40", None)], 7)

    # the landing pad where the saucer sets its guest down, ringed by chasing lights
    r.slot("pad", "root", [
        ellipse((1.1, 0.36), 1.08, 0.14, "#2a3a5c", "#1d2039", 0.03),
        ellipse((1.1, 0.37), 0.8, 0.1, "#324670", "#5fd3e6", 0.025),
        ellipse((1.1, 0.37), 0.34, 0.045, "#3a5080", "#5fd3e6", 0.02),
    ], 8)
    lights = [[], [], []]
    for i in range(12):
        a = 2 * math.pi * i / 12
        lights[i % 3].append(circle((1.1 + 0.95 * math.cos(a), 0.36 + 0.12 * math.sin(a)), 0.035,
                                    "#7ef0a0" if i % 2 else "#ffe45c", None))
    for k in range(3):
        r.slot("padLights%d" % k, "root", lights[k], 9)
    r.slot("lamps", "root", [rrect((-0.7, 0.4), 0.24, 0.14, 0.04, steelD, "#3f4251", 0.02),
                             ellipse((-0.7, 0.48), 0.1, 0.03, "#eef7ff", None),
                             rrect((3.05, 0.4), 0.24, 0.14, 0.04, steelD, "#3f4251", 0.02),
                             ellipse((3.05, 0.48), 0.1, 0.03, "#eef7ff", None)], 10)

    # outdoors, the grass of the way in
    g = [rect((0.0, 0.025), W + 0.02, 0.058, "#385b51", None),
         rect((0.0, 0.16), W + 0.02, 0.228, "#406d5c", None),
         rect((0.0, 0.3), W + 0.02, 0.068, "#709285", None)]
    for x in [-3.3, -1.75, -0.2, 0.45, 1.9, 3.1]:
        g.append(poly([(x, 0.3), (x + 0.03, 0.43), (x + 0.08, 0.34), (x + 0.12, 0.45), (x + 0.16, 0.3)],
                      "#3a6054", None))
    r.slot("ground", "root", g, 11)

    D = 6.0
    a = r.anim("idle", D, 0)
    a.rot("searchL", [0, 0.5, 1], [-24, -6, -24])
    a.rot("searchR", [0, 0.5, 1], [14, 30, 14])
    a.rot("scope", [0, 0.35, 0.7, 1], [36, 46, 40, 36])
    a.rot("dish", [0, 0.5, 1], [18, 32, 18])
    stepped_blink(a, "beacons", 1.2, 0.5, D)
    stepped_blink(a, "beaconDish", 1.2, 0.5, D, offset=0.6)
    for k in range(3):
        stepped_blink(a, "padLights%d" % k, 0.6, 1 / 3, D, offset=0.2 * k, dim="#ffffff30")
    r.write(os.path.join(SCENERY, "mecniereba", "boss_main_sky.json"))


# ---------------------------------------------------------------- the cave with its roof fallen in

def make_absurdi():
    W = 8.0
    rock, rockD, rockS, rockL = "#3a2f55", "#322949", "#2a1640", "#54477a"
    r = Rig("Absurdi_BossMain_Sky")
    r.bone("root")
    r.bone("vineL", "root", -0.55, 4.55)
    r.bone("vineR", "root", 3.05, 4.75)
    r.bone("vineL2", "root", -1.5, 4.2)
    r.bone("float0", "root", -0.05, 4.1)
    r.bone("float1", "root", 2.75, 4.35)
    r.bone("mist0", "root", -1.6, 0.55)
    r.bone("mist1", "root", 2.2, 0.8)

    # moonlight falling through the hole onto the ring
    r.slot("shaft", "root", [
        poly([(-0.45, 5.6), (2.95, 5.6), (2.55, 0.32), (0.65, 0.32)], "#e6f0ff10", None),
        poly([(0.25, 5.6), (2.2, 5.6), (2.1, 0.32), (1.1, 0.32)], "#f4f8ff12", None),
    ], 0)
    # the cave's shade under what is left of the roof
    shade = []
    for k, alpha in enumerate(["c0", "90", "60", "30"]):
        y = 4.3 - k * 1.0
        shade.append(poly([(-4.0, 0.3), (-4.0, 6.0), (-0.6 - k * 0.4, 6.0), (-1.2 - k * 0.35, y),
                           (-1.9 - k * 0.1, 0.3)], "#120d22" + alpha, None))
        shade.append(poly([(4.0, 0.3), (4.0, 6.0), (2.8 + k * 0.1, 6.0), (2.7 + k * 0.05, y),
                           (2.85, 0.3)], "#120d22" + alpha, None))
    r.slot("shade", "root", shade, 1)
    r.slot("pool", "root", [ellipse((-1.9, 0.5), 1.3, 0.2, "#1f5a55", rockS, 0.03),
                            ellipse((-2.1, 0.54), 0.7, 0.06, "#3f8f86", None)], 3)
    # the walls and the broken roof; the inner faces run from the jagged edge where it fell in
    # down to the floor
    left_face = ("L -0.35 5.5 L -0.62 5.05 L -0.5 4.7 L -0.9 4.45 L -1.25 4.6 L -1.5 4.2 "
                 "L -1.8 4.1 C -2.05 3.9 -2.1 3.3 -2.15 2.6 C -2.25 1.8 -2.45 1.0 -2.35 0.3")
    right_face = ("L 3.0 5.3 L 2.85 4.9 L 3.05 4.55 L 2.9 4.1 C 2.8 3.2 2.95 1.6 3.05 0.3")
    # outlined along the inner faces only, so the piece stays its width
    arch = [path("M -4 0.3 L -4 6.2 L -0.3 6.2 " + left_face + " Z", rock, None),
            path("M 4 0.3 L 4 6.2 L 2.6 6.2 L 2.7 5.6 " + right_face + " Z", rock, None),
            path("M -0.3 6.2 " + left_face, None, rockS, 0.04),
            path("M 2.6 6.2 L 2.7 5.6 " + right_face, None, rockS, 0.04),
            path("M -4 0.3 L -4 6.2 L -2.5 6.2 C -2.6 4.8 -2.9 3 -2.7 0.3 Z", rockD, None),
            path("M 4 0.3 L 4 6.2 L 3.4 6.2 C 3.3 4.6 3.3 3 3.4 0.3 Z", rockD, None)]
    for x, y1, y2 in [(-1.95, 4.05, 3.6), (-1.45, 4.25, 3.85), (-1.05, 4.5, 4.15), (2.95, 4.3, 3.85)]:
        arch.append(poly([(x - 0.14, y1), (x + 0.14, y1), (x + 0.01, y2)], rock, rockS, 0.03))
    for c in [(-2.9, 1.4), (-2.75, 2.9), (-3.3, 4.2), (3.35, 1.8), (3.4, 3.3), (-1.6, 5.4), (3.3, 5.7)]:
        arch.append(ellipse(c, 0.18, 0.1, rockL, None))
    r.slot("arch", "root", arch, 20)
    # roots hanging from the broken edge, swaying in the draught
    vine = lambda n, c: [path("M 0 0 Q 0.08 %.2f -0.02 %.2f Q -0.1 %.2f 0.02 %.2f" %
                              (-n * 0.3, -n * 0.55, -n * 0.8, -n), None, c, 0.03),
                         ellipse((0.03, -n * 0.45), 0.06, 0.03, "#5fb37a", None),
                         ellipse((-0.04, -n * 0.8), 0.05, 0.025, "#5fb37a", None)]
    r.slot("vineL", "vineL", vine(1.1, "#4a8a5a"), 21)
    r.slot("vineL2", "vineL2", vine(0.7, "#3f7a50"), 21)
    r.slot("vineR", "vineR", vine(0.9, "#4a8a5a"), 21)
    # two rocks that float in the hole, as rocks do here
    floating = lambda w: [path("M %.2f 0 L %.2f 0 L %.2f %.2f L 0 %.2f L %.2f %.2f Z" %
                               (-w, w, w * 0.6, -w * 0.5, -w * 0.9, -w * 0.6, -w * 0.5),
                               "#5a5070", rockS, 0.03),
                          ellipse((0, 0.02), w * 1.02, w * 0.16, "#3a7a5a", rockS, 0.02),
                          ellipse((w * 0.3, 0.06), w * 0.2, w * 0.08, "#6fc08a", None)]
    r.slot("float0", "float0", floating(0.32), 22)
    r.slot("float1", "float1", floating(0.22), 22)
    # the fairy ring of glowing mushrooms where the saucer sets down
    ring = []
    for i in range(9):
        a = 2 * math.pi * i / 9 + 0.3
        x, y = 1.6 + 1.05 * math.cos(a), 0.38 + 0.1 * math.sin(a)
        h = 0.12 + 0.04 * ((i * 5) % 3)
        cap = "#7fe0d2" if i % 2 else "#f48fb8"
        ring += [rrect((x, y + h / 2), 0.04, h, 0.02, "#e6f7ff", rockS, 0.02),
                 path("M %.3f %.3f C %.3f %.3f %.3f %.3f %.3f %.3f Z" %
                      (x - 0.1, y + h, x - 0.1, y + h + 0.14, x + 0.1, y + h + 0.14, x + 0.1, y + h),
                      cap, rockS, 0.02)]
    r.slot("ring", "root", ring, 23)
    r.slot("ringGlow", "root", [ellipse((1.6, 0.4), 1.2, 0.16, "#7fe0d230", None),
                                ellipse((1.6, 0.4), 0.8, 0.1, "#b8fff022", None)], 4)
    r.slot("eyes", "root", [ellipse((-1.85, 3.3), 0.07, 0.05, "#fff36a", None),
                            ellipse((-1.63, 3.3), 0.07, 0.05, "#fff36a", None)], 2)
    mist = lambda w: [ellipse((0, 0), w, 0.18, "#c8d8ff", None), ellipse((w * 0.4, 0.1), w * 0.5, 0.14, "#dce6ff", None)]
    r.slot("mist0", "mist0", mist(1.3), 24, "#ffffff90")
    r.slot("mist1", "mist1", mist(1.0), 24, "#ffffff90")

    g = [rect((0.0, 0.15), W, 0.3, "#ac9fbc", None)]
    for i in range(32):
        x = -3.875 + i * 0.25
        g.append(rect((x, 0.225 if i % 2 == 0 else 0.075), 0.25, 0.15, "#277a73", None))
    g.append(rect((0.0, 0.305), W, 0.05, "#28485a", None))
    r.slot("ground", "root", g, 50)

    D = 6.0
    a = r.anim("idle", D, 0)
    a.rot("vineL", [0, 0.5, 1], [-6, 6, -6])
    a.rot("vineL2", [0, 0.25, 0.75, 1], [0, 7, -7, 0])
    a.rot("vineR", [0, 0.5, 1], [5, -6, 5])
    a.move("float0", [0, 0.5, 1], [(0, 0), (0, 0.12), (0, 0)])
    a.move("float1", [0, 0.5, 1], [(0, 0.1), (0, -0.04), (0, 0.1)])
    a.rot("float1", [0, 0.5, 1], [-4, 4, -4])
    a.move("mist0", [0, 0.5, 1], [(0, 0), (0.4, 0.04), (0, 0)])
    a.move("mist1", [0, 0.5, 1], [(0, 0), (-0.4, 0.04), (0, 0)])
    a.color("ring", [0, 0.5, 1], ["#ffffff", "#c8d8e8", "#ffffff"], "inOutSine")
    a.color("ringGlow", [0, 0.5, 1], ["#ffffff", "#ffffff40", "#ffffff"], "inOutSine")
    a.color("shaft", [0, 0.5, 1], ["#ffffff", "#ffffffa0", "#ffffff"], "inOutSine")
    a.color("eyes", [0, 0.45, 0.475, 0.78, 0.805, 1],
            ["#ffffff", "#ffffff00", "#ffffff", "#ffffff00", "#ffffff", "#ffffff"], "stepped")
    r.write(os.path.join(SCENERY, "absurdi", "boss_main_sky.json"))


if __name__ == "__main__":
    make_mecniereba()
    make_absurdi()
    print("arenas written")
