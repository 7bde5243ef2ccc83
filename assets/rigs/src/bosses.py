"""The bosses, their props and the scenery coin, written to assets/rigs/ (run from anywhere):

    python3 assets/rigs/src/bosses.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from rigkit import (Rig, circle, ellipse, rect, rrect, poly, path, limb, star, ngon, cycle, OUT)
import humanoid as H

RIGS = os.path.normpath(os.path.join(os.path.dirname(__file__), ".."))
SCENERY = os.path.normpath(os.path.join(RIGS, "..", "scenery"))
SKIN = "#f2c9a0"
SKIN_D = "#d9a47a"


def shoe(colour, length=0.24, h=0.09):
    def f(back):
        return [rrect((-length * 0.3, -0.035), length, h, 0.04, colour)]
    return f


def glove(colour, r=0.075):
    def f(back):
        return [circle((0, -0.04), r, colour), ellipse((-0.05, -0.05), r * 0.55, r * 0.4, colour)]
    return f


def eye(c, r, pupil_dx=-0.02, lid=None, white="#ffffff", pupil="#1d1a26"):
    s = [ellipse(c, r, r * 1.1, white), circle((c[0] + pupil_dx, c[1] - r * 0.1), r * 0.5, pupil, None),
         circle((c[0] + pupil_dx - r * 0.2, c[1] + r * 0.15), r * 0.16, "#ffffff", None)]
    if lid:
        s.append(poly([(c[0] - r * 1.2, c[1] + r * lid), (c[0] + r * 1.2, c[1] + r * (lid + 0.5)),
                       (c[0] + r * 1.2, c[1] + r * 1.4), (c[0] - r * 1.2, c[1] + r * 1.4)], SKIN, None))
    return s


HIDDEN = "#ffffff00"


def shift(shapes, dx, dy):
    """The shapes moved by (dx, dy): to hang them on a bone of their own."""
    out = []
    for s in shapes:
        s = dict(s)
        if "center" in s:
            s["center"] = [round(s["center"][0] + dx, 4), round(s["center"][1] + dy, 4)]
        if "points" in s:
            s["points"] = [[round(x + dx, 4), round(y + dy, 4)] for x, y in s["points"]]
        if "d" in s:
            res, i = [], 0
            for tok in s["d"].split():
                if tok.isalpha():
                    res.append(tok)
                    continue
                res.append("%g" % round(float(tok) + (dx if i % 2 == 0 else dy), 4))
                i += 1
            s["d"] = " ".join(res)
        out.append(s)
    return out


def lids(r, eyes, skin, P="", bone="head", name="lids"):
    """Eyelids over `eyes` [(cx, cy, rx, ry)] on the head, hidden until a blink shows them.
    Added after the animations that fade every slot, so a death never shows them."""
    shapes = []
    for cx, cy, rx, ry in eyes:
        shapes.append(ellipse((cx, cy), rx * 1.25, ry * 1.3, skin, OUT, 0.016))
        shapes.append(path("M %.3f %.3f Q %.3f %.3f %.3f %.3f" % (
            cx - rx * 1.15, cy - ry * 0.05, cx, cy - ry * 0.45, cx + rx * 1.15, cy - ry * 0.05),
            None, OUT, 0.022))
    order = next(s["order"] for s in r.slots if s["name"] == P + "head")
    r.slot(P + name, P + bone, shapes, order, HIDDEN)
    return P + name


def blink(a, slot, at, length=0.13):
    """Shows `slot` (the lids) for `length` seconds at each fraction of `a` in `at`."""
    times, values = [0.0], [HIDDEN]
    for f in at:
        times += [f, f + length / a.duration]
        values += ["#ffffff", HIDDEN]
    times.append(1.0)
    values.append(HIDDEN)
    a.color(slot, times, values, "stepped")


def squint(a, bone, at, length=0.13, base=(1, 1)):
    """A blink of eyes on a bone of their own: squashed flat for `length` seconds."""
    times, values = [0.0], [base]
    for f in at:
        half = length / a.duration / 2
        times += [f, f + half, f + 2 * half]
        values += [base, (base[0], base[1] * 0.1), base]
    times.append(1.0)
    values.append(base)
    a.scale(bone, times, values, "linear")


def chase(a, slots, cycles):
    """Lights that run round: slot k of n is lit for the k-th n-th of every cycle."""
    n = len(slots)
    for k, slot in enumerate(slots):
        keys = []
        for c in range(cycles):
            keys += [((c + k / n) / cycles, "#ffffff"), ((c + (k + 1) / n) / cycles, HIDDEN)]
        if keys[0][0] > 0:
            keys.insert(0, (0.0, HIDDEN))
        if keys[-1][0] < 1.0 - 1e-6:
            keys.append((1.0, keys[0][1]))
        a.color(slot, [t for t, _ in keys], [v for _, v in keys], "stepped")


def sway(a, bone, times, values, ease="inOutSine"):
    """Secondary motion: a part that trails the body (keys as given, the loop's ends equal)."""
    a.rot(bone, times, values, ease)


def add_std(r, P="", walk_amp=24, victory=None, extra=None, predeath=False, victory_idle=None,
            enter=None, gti=None, idle_kw=None, death_kw=None, lean=0, enter_duration=0.8):
    if enter:
        a = r.anim("Enter", enter_duration, 0)
        enter(a)
    else:
        # two strides a loop, so a blink in it comes at a natural pace
        a = r.anim("Enter", 1.6, 0)
        H.walk(a, P, walk_amp, lean=lean, cycles=2)
    a = r.anim("GoToIdle", 0.5, 1)
    if gti:
        gti(a)
    else:
        H.go_to_idle(a, P, walk_amp)
    H.idle(r.anim("Idle", 2.0, 0), P, **(idle_kw or {}))
    victory(r.anim("Victory", 1.2, 1))
    if predeath:
        H.predeath(r.anim("Predeath", 0.8, 1), P)
    if victory_idle:
        victory_idle(r.anim("Victory_idle", 0.8, 1))
    H.death(r.anim("Death", 1.0, 1), r.slot_names(), P, **(death_kw or {}))


# ---------------------------------------------------------------- DrEvil and his double

CAPE_AT = (0.02, 0.62)  # where the cape hangs from, on his spine
DR_EVIL_EYES = [(-0.15, 0.31, 0.06, 0.04), (0.03, 0.32, 0.05, 0.035)]


def dr_evil_parts(small=False):
    suit, suitD, cape, lining = "#4b3a66", "#3a2c52", "#2a1f3b", "#b3263a"
    head = [
        # the bald egg of a head, the ear at the back
        ellipse((0.24, 0.26), 0.07, 0.09, SKIN_D),
        ellipse((0.0, 0.3), 0.28, 0.32, SKIN),
        ellipse((0.07, 0.5), 0.12, 0.06, "#fbe3c8", None),
        # brows down in the middle
        poly([(-0.26, 0.42), (-0.05, 0.36), (-0.05, 0.4), (-0.24, 0.47)], "#1d1a26", None),
        poly([(0.0, 0.37), (0.12, 0.41), (0.12, 0.44), (0.0, 0.41)], "#1d1a26", None),
        ellipse((-0.15, 0.31), 0.06, 0.04, "#ffffff"),
        circle((-0.17, 0.305), 0.022, "#1d1a26", None),
        ellipse((0.03, 0.32), 0.05, 0.035, "#ffffff"),
        circle((0.01, 0.315), 0.02, "#1d1a26", None),
        # the monocle and its chain
        circle((-0.15, 0.31), 0.085, "#cfe8ff55", "#d4a72c", 0.025),
        path("M -0.09 0.25 Q -0.05 0.05 0.05 -0.02", None, "#d4a72c", 0.015),
        # hooked nose
        path("M -0.2 0.27 Q -0.3 0.24 -0.33 0.15 Q -0.26 0.13 -0.2 0.16", SKIN, OUT, 0.025),
        # curled moustache and a thin smirk
        path("M -0.32 0.12 Q -0.22 0.14 -0.14 0.1 Q -0.06 0.14 0.0 0.1 Q 0.04 0.16 0.0 0.2", None, "#1d1a26", 0.035),
        path("M -0.32 0.12 Q -0.38 0.16 -0.35 0.2", None, "#1d1a26", 0.03),
        path("M -0.24 0.03 Q -0.14 -0.01 -0.05 0.05", None, "#7a2f2f", 0.025),
    ]
    torso = [
        poly([(-0.22, -0.02), (0.22, -0.02), (0.27, 0.62), (-0.27, 0.62)], suit),
        poly([(-0.1, 0.62), (0.02, 0.62), (-0.04, 0.3)], "#f4f0e8", None),
        poly([(-0.06, 0.56), (-0.02, 0.56), (0.0, 0.36), (-0.04, 0.32), (-0.08, 0.36)], lining, None),
        poly([(-0.2, 0.62), (-0.04, 0.3), (-0.1, 0.2), (-0.25, 0.58)], suitD, None),
        circle((-0.08, 0.16), 0.022, "#d4a72c", None), circle((-0.07, 0.05), 0.022, "#d4a72c", None),
        rect((0.0, 0.0), 0.46, 0.06, "#1d1a26", None),
    ]
    # the cape hangs from the collar on a bone of its own (CAPE_AT), so it can sway and trail
    back = [("cape", "cape", shift([
        poly([(-0.32, 0.66), (0.36, 0.66), (0.58, -0.8), (0.1, -0.86), (-0.2, -0.7)], cape),
        poly([(-0.12, 0.6), (0.3, 0.6), (0.48, -0.72), (0.12, -0.76)], lining, None),
    ], -CAPE_AT[0], -CAPE_AT[1])), ("collar", "spine", [
        # the high collar behind his head
        poly([(-0.3, 0.6), (-0.42, 1.02), (0.0, 0.78), (0.42, 1.04), (0.32, 0.6)], cape),
        poly([(-0.22, 0.64), (-0.3, 0.92), (0.0, 0.74), (0.3, 0.94), (0.24, 0.64)], lining, None),
    ])]
    p = dict(legUp=0.4, legLo=0.38, torso=0.62, neck=0.02, shoulder=(-0.14, 0.12, 0.56), armUp=0.3,
             armLo=0.3, legW=0.15, armW=0.12, legF="#2f2a36", legB="#252129", armF=suit, armB=suitD,
             foot=shoe("#141218"), hand=glove("#f6f6f2"), torsoShapes=torso, headShapes=head,
             back=back)
    return p


def make_dr_evil():
    r = H.build("dr_evil", dr_evil_parts())

    def victory(a):
        # rubs his gloved hands, then throws his head back in a laugh
        t = [0, 0.2, 0.35, 0.5, 0.75, 1]
        a.rot("armF_up", t, [0, -50, -45, -50, -110, 0], "inOutSine")
        a.rot("armF_lo", t, [0, -60, -70, -60, -20, 0])
        a.rot("armB_up", t, [0, -30, -25, -30, 60, 0])
        a.rot("armB_lo", t, [0, -80, -70, -80, -20, 0])
        a.rot("head", t, [0, 8, 8, 8, -24, 0])
        a.rot("spine", t, [0, 6, 6, 6, -10, 0])
        a.move("hip", t, [(0, 0), (0, 0), (0, -0.02), (0, 0), (0, 0.03), (0, 0)])
    add_std(r, victory=victory)
    r.bone("cape", "spine", *CAPE_AT)
    A = r.anims
    # the cape trails the stride (facing left, + swings it back) and settles as he stops
    sway(A["Enter"], "cape", [i / 8 for i in range(9)], [8, 12, 7, 12, 8, 12, 7, 12, 8])
    sway(A["GoToIdle"], "cape", [0, 0.5, 0.8, 1], [8, -3, 2, 1], "outQuad")
    sway(A["Idle"], "cape", [0, 0.25, 0.5, 0.75, 1], [1, 3.5, 1, -1.5, 1])
    sway(A["Victory"], "cape", [0, 0.2, 0.35, 0.5, 0.75, 1], [1, 4, -2, 4, -5, 1])
    sway(A["Death"], "cape", [0, 0.25, 0.6, 1], [1, 22, 34, 28], "outQuad")
    L = lids(r, DR_EVIL_EYES, SKIN)
    blink(A["Idle"], L, [0.62])
    blink(A["Enter"], L, [0.55])
    r.write(os.path.join(RIGS, "dr_evil.json"))

    s = H.build("dr_evil_small", dr_evil_parts(True), root_scale=0.5)
    s.bone("cape", "spine", *CAPE_AT)
    idle = s.anim("Idle", 1.2, 0)
    H.idle(idle, breathe=0.04, nod=5, sway=8)
    sway(idle, "cape", [0, 0.25, 0.5, 0.75, 1], [1, 4, 1, -2, 1])
    run = H.run(s.anim("Run", 0.4, 0), amp=40, lean=16)
    # running off, the cape streams out behind
    sway(run, "cape", [0, 0.25, 0.5, 0.75, 1], [26, 34, 24, 34, 26])
    L = lids(s, DR_EVIL_EYES, SKIN)
    blink(idle, L, [0.4])
    s.write(os.path.join(RIGS, "dr_evil_small.json"))


# ---------------------------------------------------------------- Alien and its saucer

ALIEN_G, ALIEN_D = "#8fd35c", "#5f9e3a"


def make_alien():
    # the antenna bobs on a bone of its own, rooted inside the head
    antenna = shift([
        path("M 0.0 0.28 Q -0.04 0.48 0.02 0.6", None, ALIEN_D, 0.03),
        circle((0.02, 0.62), 0.04, "#ffe45c"),
    ], 0.0, -0.28)
    head = [
        ellipse((0.0, 0.22), 0.36, 0.3, ALIEN_G),
        ellipse((0.08, 0.34), 0.14, 0.06, "#b8ec8c", None),
        # huge dark almond eyes, tilted
        poly([(-0.32, 0.22), (-0.22, 0.33), (-0.1, 0.31), (-0.12, 0.2), (-0.24, 0.14)], "#141a22"),
        poly([(0.0, 0.21), (0.08, 0.32), (0.17, 0.3), (0.17, 0.2), (0.08, 0.15)], "#141a22"),
        circle((-0.22, 0.27), 0.03, "#ffffff", None), circle((0.08, 0.26), 0.026, "#ffffff", None),
        path("M -0.24 0.04 Q -0.16 0.0 -0.08 0.05", None, "#2f5220", 0.025),
    ]
    torso = [
        rrect((0.0, 0.17), 0.34, 0.38, 0.12, "#c4cdd8"),
        rect((0.0, 0.05), 0.34, 0.06, "#7d4bc4", None),
        circle((-0.06, 0.2), 0.05, "#ff5ad0"),
        poly([(-0.15, 0.36), (0.15, 0.36), (0.0, 0.28)], "#9aa6b4", None),
    ]
    p = dict(legUp=0.17, legLo=0.17, footH=0.05, torso=0.36, neck=0.02, shoulder=(-0.1, 0.1, 0.3),
             armUp=0.2, armLo=0.2, legW=0.09, armW=0.07, legF="#c4cdd8", legB="#a3adb9",
             armF=ALIEN_G, armB=ALIEN_D, foot=shoe("#7d4bc4", 0.16, 0.07),
             hand=glove(ALIEN_G, 0.05), torsoShapes=torso, headShapes=head, elbow=-8)
    r = H.build("alien", p)
    r.bone("antenna", "head", 0.0, 0.28)
    r.slot("antenna", "antenna", antenna, 0)
    slots = r.slot_names()
    a = r.anim("Enter", 1.0, 0)
    # not there yet: the saucer brings it
    H.walk(a, amp=20)
    for s in slots:
        a.color(s, [0, 1], ["#ffffff00", "#ffffff00"])
    a = r.anim("GoToIdle", 1.0, 1)
    # beamed down: a green shimmer that takes shape
    for s in slots:
        a.color(s, [0, 0.3, 0.8, 1], ["#a0ffb000", "#a0ffb060", "#d8ffd8", "#ffffff"])
    a.scale("root", [0, 0.8, 1], [(0.3, 1.5), (0.9, 1.05), (1, 1)], "outQuad")
    a.move("root", [0, 0.8, 1], [(0, 0.5), (0, 0.02), (0, 0)], "outQuad")
    H.idle(r.anim("Idle", 1.6, 0), breathe=0.05, nod=6, sway=10)
    r.anims["Idle"].rot("head", [0, 0.25, 0.5, 0.75, 1], [0, 6, 0, -6, 0])

    def beamed_up(a, dazed):
        t = [0, 0.3, 0.55, 1]
        if dazed:
            a.rot("head", [0, 0.15, 0.3, 0.45], [0, 15, -15, 10])
            a.rot("spine", [0, 0.3], [0, -15])
        else:
            a.rot("armF_up", [0, 0.1, 0.2, 0.3, 0.4], [0, -150, -120, -150, -120])
            a.rot("armB_up", [0, 0.1, 0.2, 0.3, 0.4], [0, 140, 110, 140, 110])
            a.move("hip", [0, 0.1, 0.2, 0.3, 0.4], [(0, 0), (0, 0.08), (0, 0), (0, 0.08), (0, 0)])
        a.scale("root", t, [(1, 1), (1, 1), (0.8, 1.2), (0.15, 1.6)], "inQuad")
        a.move("root", t, [(0, 0), (0, 0), (0, 0.3), (0, 2.4)], "inQuad")
        for s in slots:
            a.color(s, [0, 0.45, 0.75, 1], ["#ffffff", "#ffffff", "#b0ffc0a0", "#a0ffb000"])
    beamed_up(r.anim("Victory", 1.4, 1), False)
    beamed_up(r.anim("Death", 1.4, 1), True)
    A = r.anims
    # the antenna lags the head and springs as the beam sets it down
    sway(A["Idle"], "antenna", [0, 0.3, 0.55, 0.8, 1], [0, 9, -2, -9, 0])
    sway(A["GoToIdle"], "antenna", [0, 0.7, 0.82, 0.92, 1], [0, 0, 18, -9, 0], "outQuad")
    sway(A["Victory"], "antenna", [0, 0.1, 0.2, 0.3, 0.4, 1], [0, 16, -14, 16, -14, 0])
    sway(A["Death"], "antenna", [0, 0.15, 0.3, 0.45, 1], [0, -22, 20, -10, 0])
    L = lids(r, [(-0.21, 0.24, 0.11, 0.09), (0.085, 0.235, 0.085, 0.085)], ALIEN_G)
    blink(A["Idle"], L, [0.55])
    r.write(os.path.join(RIGS, "alien.json"))

    # the saucer
    s = Rig("alien_ship")
    s.bone("root")
    s.bone("body", "root")
    s.bone("beam", "body", 0, -0.18)
    s.bone("lights", "body")
    s.bone("pilot", "body", 0, 0.12)
    s.slot("beam", "beam", [
        poly([(-0.3, 0.0), (0.3, 0.0), (0.8, -2.75), (-0.8, -2.75)], "#9dffb2", None),
        poly([(-0.16, 0.0), (0.16, 0.0), (0.42, -2.75), (-0.42, -2.75)], "#e6ffe9", None),
        ellipse((0, -2.75), 0.8, 0.1, "#c8ffd0", None),
    ], 0, "#ffffff00")
    s.slot("dome", "body", [ellipse((0, 0.12), 0.38, 0.32, "#bfe9ff")], 1)
    s.slot("pilot", "pilot", [
        ellipse((0, 0.08), 0.16, 0.13, ALIEN_G),
        poly([(-0.14, 0.1), (-0.1, 0.15), (-0.04, 0.14), (-0.05, 0.08)], "#141a22", None),
        poly([(0.0, 0.09), (0.04, 0.14), (0.09, 0.13), (0.08, 0.08)], "#141a22", None),
    ], 2)
    s.slot("glass", "body", [ellipse((0, 0.12), 0.38, 0.32, "#ffffff30", OUT),
                             ellipse((-0.14, 0.24), 0.08, 0.12, "#ffffff70", None)], 3)
    s.slot("hull", "body", [
        ellipse((0, -0.02), 1.0, 0.24, "#9fb0c2"),
        ellipse((0, 0.04), 0.86, 0.12, "#cdd8e4", None),
        ellipse((0, -0.14), 0.42, 0.1, "#6b7b8f"),
        rect((0, -0.02), 1.96, 0.03, "#6b7b8f", None),
    ], 4)
    lights = []
    for i, x in enumerate([-0.75, -0.45, -0.15, 0.15, 0.45, 0.75]):
        lights.append(circle((x, -0.07), 0.05, "#ffe45c" if i % 2 else "#ff6ad5", OUT, 0.02))
    s.slot("lights", "lights", lights, 5)
    # the same lights lit in turn, three at a time, running round the rim
    xs = [-0.75, -0.45, -0.15, 0.15, 0.45, 0.75]
    chase_slots = []
    for k in range(3):
        lit = []
        for i, x in enumerate(xs):
            if i % 3 == k:
                lit += [circle((x, -0.07), 0.1, "#fff6b060", None),
                        circle((x, -0.07), 0.05, "#fffbe0", OUT, 0.02)]
        chase_slots.append(s.slot("chase%d" % k, "lights", lit, 6, HIDDEN))

    def hover(a, pilot):
        t, v = cycle(1, (0, 0), (0, 0.08))
        a.move("body", t, v)
        a.rot("body", [0, 0.25, 0.75, 1], [0, 3, -3, 0])
        chase(a, chase_slots, 4)
        a.color("pilot", [0, 1], ["#ffffff" if pilot else "#ffffff00"] * 2)
        a.color("beam", [0, 1], ["#ffffff00", "#ffffff00"])
    hover(s.anim("Enter", 1.0, 0), True)
    hover(s.anim("Enter_Alone", 1.0, 0), False)

    def beam(a, pilot_from, pilot_to):
        a.color("beam", [0, 0.12, 0.3, 0.5, 0.7, 0.88, 1],
                ["#ffffff00", "#ffffffb0", "#ffffff80", "#ffffffb8", "#ffffff80", "#ffffffb0", "#ffffff00"])
        a.scale("beam", [0, 0.12, 1], [(0.2, 0.05), (1, 1), (1, 1)], "outQuad")
        a.color("pilot", [0, 0.4, 0.9, 1], [pilot_from, pilot_from, pilot_to, pilot_to])
        a.move("body", [0, 0.5, 1], [(0, 0), (0, 0.04), (0, 0)])
        chase(a, chase_slots, max(4, int(round(a.duration * 6))))
    beam(s.anim("Down", 1.0, 1), "#ffffff", "#ffffff00")
    beam(s.anim("UP", 1.4, 1), "#ffffff00", "#ffffff")
    beam(s.anim("UP_Sitting", 1.2, 1), "#ffffff00", "#ffffff00")
    s.write(os.path.join(RIGS, "alien_ship.json"))


# ---------------------------------------------------------------- Corona and its particles

def spikes(n, r, tip, colour, tip_colour, stroke=OUT, sw=0.03):
    import math
    out = []
    for i in range(n):
        a = math.radians(360.0 * i / n + 8)
        c, s = math.cos(a), math.sin(a)
        base = r * 0.8
        w = r * 0.09
        out.append(poly([(base * c - w * s, base * s + w * c), (base * c + w * s, base * s - w * c),
                         ((r + tip) * c, (r + tip) * s)], colour, stroke, sw))
        out.append(circle(((r + tip) * c, (r + tip) * s), r * 0.13, tip_colour, stroke, sw))
    return out


def make_corona():
    red, redD, spot = "#e2564c", "#b53a36", "#f08a6c"
    r = Rig("corona")
    r.bone("root")
    r.bone("body", "root", 0, 0.62)
    r.bone("crown", "body")
    r.bone("face", "body", -0.12, 0.02)
    r.bone("mouth", "face", -0.02, -0.16)
    r.bone("browF", "face", -0.16, 0.2)
    r.bone("browB", "face", 0.14, 0.2)
    r.slot("spikes", "crown", spikes(12, 0.5, 0.2, "#c9433d", "#ffb347"), 0)
    r.slot("ball", "body", [
        circle((0, 0), 0.52, red),
        circle((0.18, 0.28), 0.07, spot, None), circle((0.32, -0.1), 0.09, spot, None),
        circle((-0.05, -0.36), 0.06, spot, None), circle((0.28, 0.12), 0.04, spot, None),
        ellipse((0.16, -0.3), 0.22, 0.14, redD, None),
    ], 1)
    # the eyes on a bone of their own, squashed shut for a blink
    r.bone("eyes", "face", 0, 0.08)
    r.slot("eyes", "eyes", shift([
        ellipse((-0.16, 0.08), 0.1, 0.12, "#ffffff"), circle((-0.19, 0.06), 0.05, "#1d1a26", None),
        ellipse((0.13, 0.08), 0.09, 0.11, "#ffffff"), circle((0.1, 0.06), 0.045, "#1d1a26", None),
        circle((-0.21, 0.09), 0.016, "#ffffff", None), circle((0.08, 0.09), 0.015, "#ffffff", None),
    ], 0, -0.08), 2)
    r.slot("browF", "browF", [poly([(-0.1, 0.04), (0.08, -0.04), (0.08, 0.02), (-0.1, 0.09)], "#5a1a1a", None)], 3)
    r.slot("browB", "browB", [poly([(-0.08, -0.04), (0.1, 0.04), (0.1, 0.09), (-0.08, 0.02)], "#5a1a1a", None)], 3)
    r.slot("mouth", "mouth", [
        ellipse((0, 0), 0.2, 0.09, "#5a1020"),
        poly([(-0.16, 0.04), (-0.12, -0.02), (-0.08, 0.05), (-0.04, -0.02), (0.0, 0.05), (0.04, -0.02),
              (0.08, 0.05), (0.12, -0.02), (0.16, 0.04), (0.18, 0.07), (-0.18, 0.07)], "#ffffff", None),
        ellipse((0.0, -0.05), 0.08, 0.03, "#e06070", None),
    ], 4)
    allslots = r.slot_names()

    a = r.anim("Enter", 0.6, 0)   # bounces in, rolling
    a.move("body", [0, 0.5, 1], [(0, 0), (0, 0.3), (0, 0)], "outQuad")
    a.scale("body", [0, 0.1, 0.5, 0.9, 1], [(1.12, 0.88), (1, 1), (0.95, 1.06), (1, 1), (1.12, 0.88)])
    a.rot("crown", [0, 0.5, 1], [0, 15, 0])
    a.rot("mouth", [0, 0.5, 1], [0, 4, 0])
    a = r.anim("GoToIdle", 0.5, 1)
    a.scale("body", [0, 0.3, 0.65, 1], [(1.12, 0.88), (0.94, 1.08), (1.03, 0.97), (1, 1)], "outQuad")
    a.rot("crown", [0, 1], [0, 12], "outQuad")
    a = r.anim("Idle", 1.6, 0)
    a.scale("body", [0, 0.5, 1], [(1, 1), (1.05, 1.05), (1, 1)])
    a.rot("crown", [0, 0.5, 1], [12, 18, 12])
    a.scale("mouth", [0, 0.5, 1], [(1, 1), (1.05, 1.5), (1, 1)])
    a.move("browF", [0, 0.5, 1], [(0, 0), (0, -0.02), (0, 0)])
    a = r.anim("Victory", 1.0, 1)  # swells and gnashes its teeth
    t = [0, 0.2, 0.35, 0.5, 0.65, 0.8, 1]
    a.scale("body", t, [(1, 1), (1.14, 1.14), (1.06, 1.06), (1.16, 1.16), (1.06, 1.06), (1.18, 1.18), (1.1, 1.1)])
    a.scale("mouth", t, [(1, 1), (1.2, 2.6), (1.1, 0.8), (1.2, 2.6), (1.1, 0.8), (1.25, 3), (1.1, 1.2)])
    a.rot("crown", [0, 1], [12, 60], "inOutQuad")
    a.move("browF", [0, 0.2, 1], [(0, 0), (0, -0.04), (0, -0.04)])
    a.move("browB", [0, 0.2, 1], [(0, 0), (0, -0.04), (0, -0.04)])
    # the leap: stretch up, then down over the head it lands on (held by Victory_idle)
    a = r.anim("Shoot", 0.7, 1)
    a.scale("body", [0, 0.15, 0.5, 1], [(1.1, 1.1), (1.25, 0.85), (0.9, 1.2), (1.05, 1.0)], "outQuad")
    a.move("body", [0, 0.6, 1], [(0, 0), (0, -0.2), (0, -1.0)], "inQuad")
    a.scale("mouth", [0, 0.3, 1], [(1.1, 1.2), (1.4, 3.6), (1.5, 4.2)], "outQuad")
    a.rot("crown", [0, 1], [60, 150], "linear")
    a = r.anim("Victory_idle", 0.9, 1)  # chomp, chomp
    t = [0, 0.2, 0.4, 0.6, 0.8, 1]
    a.move("body", [0, 1], [(0, -1.0), (0, -1.0)])
    a.scale("body", t, [(1.05, 1.0), (1.12, 0.92), (1.0, 1.05), (1.12, 0.92), (1.0, 1.05), (1.05, 1.0)])
    a.scale("mouth", t, [(1.5, 4.2), (1.2, 0.6), (1.5, 3.5), (1.2, 0.6), (1.4, 2.8), (1.1, 0.8)])
    a.rot("crown", [0, 1], [150, 200], "linear")
    a = r.anim("Death", 1.2, 1)  # withers, greys and fades
    a.scale("body", [0, 0.3, 1], [(1, 1), (1.1, 0.9), (0.45, 0.4)], "inQuad")
    a.move("body", [0, 1], [(0, 0), (0, -0.35)], "inQuad")
    a.rot("crown", [0, 1], [12, -40], "outQuad")
    a.scale("mouth", [0, 0.3, 1], [(1, 1), (0.8, 2.0), (0.6, 0.5)])
    a.move("browF", [0, 0.3], [(0, 0), (0, 0.04)])
    a.move("browB", [0, 0.3], [(0, 0), (0, 0.04)])
    for s in allslots:
        a.color(s, [0, 0.35, 0.7, 1], ["#ffffff", "#b0b0b0", "#909090c0", "#80808000"])
    A = r.anims
    # the spikes pulse against the breathing ball, and bristle when it wins
    t5 = [0, 0.25, 0.5, 0.75, 1]
    A["Idle"].scale("crown", t5, [(1, 1), (1.07, 1.07), (1, 1), (1.07, 1.07), (1, 1)])
    A["Enter"].scale("crown", [0, 0.5, 1], [(1.05, 1.05), (0.95, 0.95), (1.05, 1.05)])
    A["GoToIdle"].scale("crown", [0, 0.4, 1], [(1.05, 1.05), (0.94, 0.94), (1, 1)], "outQuad")
    A["Victory"].scale("crown", [0, 0.2, 0.5, 0.8, 1],
                       [(1, 1), (1.16, 1.16), (1.04, 1.04), (1.2, 1.2), (1.12, 1.12)])
    squint(A["Idle"], "eyes", [0.6])
    r.write(os.path.join(RIGS, "corona.json"))

    p = Rig("corona_small")
    p.bone("root")
    p.bone("spin", "root")
    p.slot("virus", "spin", spikes(8, 0.1, 0.05, "#9ad04a", "#e8ff8a", OUT, 0.015) +
           [circle((0, 0), 0.1, "#c95c4e", OUT, 0.018), circle((-0.03, 0.03), 0.025, "#f09080", None)], 0,
           "#ffffffd8")
    a = p.anim("Idle", 3.0, 0)
    a.rot("spin", [0, 1], [0, 360], "linear")
    a.scale("spin", [0, 0.25, 0.5, 0.75, 1], [(1, 1), (1.15, 1.15), (1, 1), (1.15, 1.15), (1, 1)])
    p.write(os.path.join(RIGS, "corona_small.json"))

    # the drifting haze of its arena (a scenery strip segment, 5 wide, edge to edge)
    h = Rig("Corona_Haze_0")
    h.bone("root")
    blobs = [rect((0, 2.6), 5.0, 2.2, "#b6d89a14", None)]
    import random
    rnd = random.Random(7)
    for i in range(7):
        x = -1.6 + 0.53 * i + rnd.uniform(-0.1, 0.1)
        y = rnd.uniform(1.9, 3.3)
        blobs.append(ellipse((x, y), rnd.uniform(0.45, 0.7), rnd.uniform(0.14, 0.24), "#b6d89a30", None))
    for i in range(6):
        x = -1.9 + 0.75 * i + rnd.uniform(-0.15, 0.15)
        y = rnd.uniform(1.8, 3.4)
        virus = spikes(6, 0.06, 0.03, "#9ad04a90", "#e8ff8a90", None)
        for v in virus:
            if v["type"] == "circle":
                v["center"] = [v["center"][0] + x, v["center"][1] + y]
            else:
                v["points"] = [[px + x, py + y] for px, py in v["points"]]
        blobs += virus
        blobs.append(circle((x, y), 0.06, "#d0685890", None))
    h.slot("haze", "root", blobs, 0)
    os.makedirs(os.path.join(SCENERY, "jandacva"), exist_ok=True)
    h.write(os.path.join(SCENERY, "jandacva", "corona_haze_0.json"))


# ---------------------------------------------------------------- Terminator

STEEL, STEEL_D, STEEL_L, RED = "#9aa6b2", "#5a636d", "#d0d8e0", "#ff2d2d"


def make_terminator():
    head = [
        poly([(-0.2, 0.0), (0.18, 0.0), (0.24, 0.3), (0.2, 0.55), (-0.06, 0.62), (-0.26, 0.5), (-0.3, 0.22)], STEEL),
        poly([(-0.28, 0.36), (0.1, 0.36), (0.12, 0.44), (-0.27, 0.45)], "#23272d", None),
        poly([(-0.26, 0.05), (-0.02, 0.05), (-0.04, 0.22), (-0.28, 0.22)], STEEL_D),
    ] + [rect((-0.2 + 0.045 * i, 0.13), 0.02, 0.12, "#23272d", None) for i in range(4)] + [
        circle((0.1, 0.26), 0.07, STEEL_D), circle((0.1, 0.26), 0.03, STEEL_L, None),
        path("M -0.2 0.55 L 0.12 0.58", None, STEEL_L, 0.02),
    ]
    torso = [
        poly([(-0.24, -0.02), (0.24, -0.02), (0.32, 0.6), (-0.32, 0.6)], STEEL),
        poly([(-0.2, 0.3), (0.2, 0.3), (0.26, 0.58), (-0.26, 0.58)], STEEL_L, None),
        circle((-0.04, 0.38), 0.08, "#23272d"), circle((-0.04, 0.38), 0.05, "#ff6a3d", None),
        rect((0.0, 0.14), 0.4, 0.04, STEEL_D, None), rect((0.0, 0.05), 0.44, 0.05, STEEL_D, None),
    ]
    flame = [
        poly([(-0.1, 0.0), (0.1, 0.0), (0.0, -0.42)], "#ff9a2e", None),
        poly([(-0.05, 0.0), (0.05, 0.0), (0.0, -0.25)], "#fff27a", None),
    ]
    front = [("flameF", "legF_ft", [dict(s) for s in flame], -3), ("flameB", "legB_ft", [dict(s) for s in flame], -6)]
    flame_slots = ("flameF", "flameB")
    gun = [("gun", "armF_hd", [
        rrect((-0.12, -0.08), 0.34, 0.1, 0.03, "#3b4149"),
        rect((-0.3, -0.08), 0.08, 0.06, "#23272d"),
        rect((0.0, -0.14), 0.06, 0.1, "#3b4149"),
        circle((-0.05, -0.06), 0.025, RED, None),
    ])]
    p = dict(legUp=0.4, legLo=0.4, footH=0.08, torso=0.6, neck=0.04, shoulder=(-0.16, 0.16, 0.52),
             armUp=0.3, armLo=0.3, legW=0.17, armW=0.13, legF=STEEL, legB=STEEL_D, armF=STEEL,
             armB=STEEL_D, foot=shoe("#3b4149", 0.28, 0.12), hand=glove(STEEL_D, 0.08),
             torsoShapes=torso, headShapes=head, front=front, top=gun,
             shin=[rect((0, -0.2), 0.1, 0.16, STEEL_L, None)],
             back=[("shoulderB", "spine", [ellipse((0.16, 0.52), 0.12, 0.1, STEEL_D)])])
    # pauldron on the near shoulder above the arm
    r = H.build("terminator", p)
    for sl in r.slots:
        if sl["name"] in flame_slots:
            sl["color"] = "#ffffff00"  # lit only while it flies
    r.slot("pauldron", "spine", [ellipse((-0.16, 0.54), 0.15, 0.12, STEEL_L), ellipse((-0.16, 0.54), 0.08, 0.06, STEEL, None)], 9)
    # the red eye scans along its visor; the chest core glows
    r.bone("eye", "head", -0.18, 0.4)
    r.slot("eye", "eye", [ellipse((0, 0), 0.12, 0.06, "#ff2d2d40", None),
                          ellipse((0, 0), 0.07, 0.035, RED, None),
                          ellipse((-0.02, 0.008), 0.025, 0.012, "#ffd0c8", None)], 1)
    r.slot("core", "spine", [circle((-0.04, 0.38), 0.1, "#ff6a3d50", None),
                             circle((-0.04, 0.38), 0.05, "#ffb08a", None)], 0)
    slots = r.slot_names()

    def enter(a):
        # hovers in on the rocket boots
        t, v = cycle(1, (0, 0.32), (0, 0.38))
        a.move("hip", t, v)
        a.rot("legF_up", [0, 1], [-6, -6]); a.rot("legB_up", [0, 1], [6, 6])
        a.rot("legF_lo", [0, 1], [12, 12]); a.rot("legB_lo", [0, 1], [12, 12])
        a.rot("legF_ft", [0, 1], [20, 20]); a.rot("legB_ft", [0, 1], [20, 20])
        a.rot("armF_up", [0, 1], [20, 20]); a.rot("armB_up", [0, 1], [20, 20])
        a.rot("spine", [0, 1], [8, 8])
        for s in ("flameF", "flameB"):
            a.scale(s.replace("flame", "leg") + "_ft", [0, 1], [(1, 1), (1, 1)])
            a.color(s, [0, 0.25, 0.5, 0.75, 1], ["#ffffff", "#ffffffb0", "#ffffff", "#ffffffb0", "#ffffff"])

    def gti(a):
        t = [0, 0.6, 1]
        a.move("hip", t, [(0, 0.32), (0, -0.06), (0, 0)], "inQuad")
        a.rot("legF_up", t, [-6, -10, 0]); a.rot("legB_up", t, [6, 10, 0])
        a.rot("legF_lo", t, [12, 20, 0]); a.rot("legB_lo", t, [12, 20, 0])
        a.rot("legF_ft", t, [20, -10, 0]); a.rot("legB_ft", t, [20, -10, 0])
        a.rot("armF_up", t, [20, 0, 0]); a.rot("armB_up", t, [20, 0, 0])
        a.rot("spine", t, [8, -2, 0])
        for s in ("flameF", "flameB"):
            a.color(s, [0, 0.4, 0.5], ["#ffffff", "#ffffff60", "#ffffff00"])

    def victory(a):
        # raises its blaster and takes aim
        t = [0, 0.35, 0.6, 1]
        a.rot("armF_up", t, [0, -95, -82, -82], "outQuad")
        a.rot("armF_lo", t, [0, 10, 12, 12])
        a.rot("armF_hd", t, [0, 0, 0, 0])
        a.rot("head", t, [0, 6, 4, 4])
        a.rot("spine", t, [0, -4, -3, -3])
        a.color("gun", [0, 0.6, 0.8, 1], ["#ffffff", "#ffffff", "#ffd0d0", "#ffffff"])

    r.anims.clear()
    add_std(r, victory=victory, enter=enter, gti=gti, idle_kw=dict(breathe=0.01, nod=2, sway=2))
    a = r.anim("Shoot", 0.4, 1)
    a.rot("armF_up", [0, 0.15, 0.5, 1], [-82, -98, -86, -82], "outQuad")
    a.rot("armF_lo", [0, 1], [12, 12])
    a.rot("spine", [0, 0.15, 1], [-3, -7, -3])
    a.color("gun", [0, 0.1, 0.3, 1], ["#ffffff", "#ffb0b0", "#ffffff", "#ffffff"])
    # falls apart: the head pops off
    d = r.anims["Death"]
    d.move("head", [0, 0.2, 0.6, 1], [(0, 0), (0.05, 0.25), (0.4, 0.4), (0.7, 0.1)], "outQuad")
    d.rot("head", [0, 0.6, 1], [0, -120, -200])
    for s in flame_slots:
        del d.slots[s]
    A = r.anims
    A["Idle"].move("eye", [0, 0.25, 0.45, 0.7, 1], [(0, 0), (0.15, 0), (0.15, 0), (0, 0), (0, 0)])
    A["Idle"].color("eye", [0, 0.8, 0.84, 0.88, 1], ["#ffffff", "#ffffff", "#ffffff30", "#ffffff", "#ffffff"],
                    "stepped")
    A["Idle"].color("core", [0, 0.5, 1], ["#ffffff", "#ffffff60", "#ffffff"])
    A["Enter"].color("core", [0, 0.5, 1], ["#ffffff", "#ffffffa0", "#ffffff"])
    A["Victory"].color("eye", [0, 0.35, 0.5, 0.65, 1], ["#ffffff", "#ffffff", "#ffb0b0", "#ffffff", "#ffffff"])
    r.write(os.path.join(RIGS, "terminator.json"))

    b = Rig("projectile_plasma")
    b.bone("root")
    b.bone("core", "root")
    b.slot("glow", "core", [ellipse((0, 0), 0.3, 0.09, "#ff2d2d50", None)], 0)
    b.slot("bolt", "core", [ellipse((0.04, 0), 0.2, 0.045, "#ff5a3d", None), ellipse((0.08, 0), 0.12, 0.022, "#fff1c0", None)], 1)
    a = b.anim("idle", 0.2, 0)
    a.scale("core", [0, 0.5, 1], [(1, 1), (1.15, 1.3), (1, 1)])
    b.write(os.path.join(RIGS, "projectile_plasma.json"))


# ---------------------------------------------------------------- Brakov, his plane and bomb

LEATHER, LEATHER_D, KHAKI = "#7a4a2b", "#5e3820", "#8a8456"
SCARF_AT = (0.08, 0.62)


def make_brakov():
    head = [
        ellipse((0.22, 0.22), 0.07, 0.09, SKIN_D),
        ellipse((0.0, 0.26), 0.27, 0.29, SKIN),
        # leather cap with its ear flap
        path("M -0.27 0.32 Q -0.25 0.62 0.0 0.62 Q 0.27 0.62 0.29 0.3 L 0.3 0.14 Q 0.2 0.06 0.14 0.16 L 0.12 0.34 Z", LEATHER),
        path("M -0.2 0.5 Q 0.0 0.6 0.2 0.5", None, LEATHER_D, 0.02),
        # goggles pushed up on the forehead
        rect((0.0, 0.44), 0.52, 0.05, "#3a2a20", None),
        circle((-0.16, 0.46), 0.075, "#c8a34a"), circle((-0.16, 0.46), 0.05, "#8fd3ff", None),
        circle((0.0, 0.47), 0.07, "#c8a34a"), circle((0.0, 0.47), 0.045, "#8fd3ff", None),
        circle((-0.18, 0.48), 0.015, "#ffffff", None),
        # eyes, nose, bushy moustache
        ellipse((-0.15, 0.3), 0.045, 0.05, "#ffffff"), circle((-0.17, 0.295), 0.022, "#1d1a26", None),
        ellipse((0.0, 0.31), 0.04, 0.045, "#ffffff"), circle((-0.015, 0.305), 0.02, "#1d1a26", None),
        path("M -0.24 0.36 L -0.08 0.37", None, "#4a3020", 0.03),
        ellipse((-0.2, 0.2), 0.085, 0.075, "#e8a585"),
        path("M -0.32 0.12 Q -0.26 0.17 -0.18 0.14 Q -0.1 0.18 -0.02 0.12 Q -0.06 0.06 -0.12 0.09 Q -0.18 0.05 -0.24 0.09 Q -0.3 0.06 -0.32 0.12 Z", "#5b3a24"),
        path("M -0.2 0.03 Q -0.14 0.0 -0.08 0.03", None, "#7a2f2f", 0.02),
    ]
    torso = [
        poly([(-0.24, -0.02), (0.24, -0.02), (0.28, 0.6), (-0.28, 0.6)], LEATHER),
        path("M 0.0 0.6 L -0.04 -0.02", None, LEATHER_D, 0.03),
        rect((0.0, 0.02), 0.5, 0.07, "#3a2a20", None),
        rect((-0.06, 0.02), 0.08, 0.07, "#c8a34a", None),
        # fur collar and the white scarf
        ellipse((0.0, 0.6), 0.3, 0.08, "#e9dcc4"),
        ellipse((-0.02, 0.62), 0.16, 0.07, "#fbfbf6"),
    ]
    # the scarf's loose end trails from his neck on a bone of its own (SCARF_AT)
    back = [("scarf", "scarf", shift([poly([(0.04, 0.64), (0.12, 0.6), (0.56, 0.46), (0.64, 0.36), (0.5, 0.4)], "#fbfbf6")],
                                     -SCARF_AT[0], -SCARF_AT[1]))]
    p = dict(legUp=0.38, legLo=0.38, torso=0.6, neck=0.02, shoulder=(-0.15, 0.13, 0.54), armUp=0.3,
             armLo=0.28, legW=0.16, armW=0.13, legF=KHAKI, legB="#6f6a45", armF=LEATHER, armB=LEATHER_D,
             foot=shoe("#1d1a20", 0.26, 0.1), hand=glove("#5e3820"), torsoShapes=torso, headShapes=head,
             back=back, shin=[rect((0, -0.2), 0.16, 0.26, "#1d1a20", None)])
    r = H.build("brakov", p)

    def victory(a):
        # the hand swoosh that calls in his plane
        t = [0, 0.25, 0.45, 0.6, 0.75, 1]
        a.rot("armF_up", t, [0, -150, -175, -135, -170, 0], "inOutSine")
        a.rot("armF_lo", t, [0, -20, 10, -30, 5, 0])
        a.rot("head", t, [0, -12, -16, -12, -16, 0])
        a.rot("spine", t, [0, -6, -8, -6, -8, 0])
        a.rot("armB_up", t, [0, 20, 25, 20, 25, 0])
    add_std(r, victory=victory, predeath=True)
    r.bone("scarf", "spine", *SCARF_AT)
    A = r.anims
    # the scarf flutters with his stride, lifts with the swoosh and streams out as he falls
    sway(A["Enter"], "scarf", [i / 8 for i in range(9)], [4, 11, 2, 11, 4, 11, 2, 11, 4])
    sway(A["GoToIdle"], "scarf", [0, 0.5, 0.8, 1], [4, -4, 1, 0], "outQuad")
    sway(A["Idle"], "scarf", [0, 0.25, 0.5, 0.75, 1], [0, 3, 0, -3, 0])
    sway(A["Victory"], "scarf", [0, 0.25, 0.45, 0.6, 0.75, 1], [0, 14, -6, 12, -4, 0])
    sway(A["Predeath"], "scarf", [0, 0.3, 0.6, 1], [0, -12, 6, -2], "outQuad")
    sway(A["Death"], "scarf", [0, 0.25, 0.6, 1], [0, 24, 36, 30], "outQuad")
    L = lids(r, [(-0.15, 0.3, 0.045, 0.05), (0.0, 0.31, 0.04, 0.045)], SKIN)
    blink(A["Idle"], L, [0.7])
    blink(A["Enter"], L, [0.3])
    r.write(os.path.join(RIGS, "brakov.json"))

    pl = Rig("brakov_plane")
    pl.bone("root")
    pl.bone("body", "root")
    pl.bone("prop", "body", -0.74, 0.02)
    pl.bone("bomb", "body", 0, -0.25)
    olive, oliveD = "#6f7d46", "#55613a"
    pl.slot("wingB", "body", [rrect((0.05, 0.24), 0.5, 0.07, 0.03, oliveD)], 0)
    pl.slot("bomb", "bomb", [ellipse((0, 0), 0.09, 0.16, "#2e3238"),
                            poly([(-0.08, 0.14), (0.08, 0.14), (0.1, 0.24), (-0.1, 0.24)], "#474d55")], 1)
    pl.slot("fuselage", "body", [
        path("M -0.72 0.1 Q -0.7 -0.12 -0.4 -0.12 L 0.55 -0.04 L 0.8 0.08 L 0.55 0.1 Q 0.0 0.2 -0.4 0.18 Q -0.7 0.18 -0.72 0.1 Z", olive),
        poly([(0.52, 0.08), (0.78, 0.08), (0.86, 0.34), (0.7, 0.34)], oliveD),
        rrect((0.62, 0.02), 0.28, 0.06, 0.03, oliveD),
        circle((0.1, 0.03), 0.07, "#f4f0e8"), star((0.1, 0.03), 0.02, 0.05, 5, "#c8342c", None),
        rrect((-0.74, 0.03), 0.06, 0.2, 0.03, "#3a3a3a"),
    ], 2)
    pl.slot("pilot", "body", [
        ellipse((-0.18, 0.24), 0.1, 0.1, LEATHER),
        circle((-0.24, 0.25), 0.04, "#8fd3ff"),
        poly([(-0.3, 0.16), (-0.02, 0.16), (-0.02, 0.2), (-0.3, 0.2)], oliveD, None),
    ], 1)
    pl.slot("wing", "body", [rrect((-0.05, -0.05), 0.62, 0.09, 0.04, olive),
                             path("M -0.2 -0.05 L -0.2 0.22 M 0.2 -0.05 L 0.2 0.22", None, "#3a3a3a", 0.02)], 3)
    pl.slot("prop", "prop", [ellipse((0, 0.0), 0.03, 0.26, "#2a2a2a", None), circle((0, 0), 0.035, "#c8a34a")], 4)

    def fly(a, bomb):
        a.scale("prop", [0, 0.5, 1], [(1, 1), (1, -1), (1, 1)], "linear")
        a.move("body", [0, 0.5, 1], [(0, 0), (0, 0.03), (0, 0)])
        a.color("bomb", [0, 1], ["#ffffff" if bomb else "#ffffff00"] * 2)
    fly(pl.anim("Fly", 0.3, 0), True)
    fly(pl.anim("Fly_no_bomb", 0.3, 0), False)
    a = pl.anim("Bomb_drop", 0.3, 1)
    a.move("bomb", [0, 1], [(0, 0), (0, -0.3)], "inQuad")
    a.color("bomb", [0, 1], ["#ffffff", "#ffffff00"])
    pl.write(os.path.join(RIGS, "brakov_plane.json"))

    bm = Rig("brakov_bomb")
    bm.bone("root")
    bm.bone("body", "root")
    bm.slot("bomb", "body", [
        poly([(-0.1, 0.16), (0.1, 0.16), (0.14, 0.3), (-0.14, 0.3)], "#474d55"),
        ellipse((0, 0), 0.11, 0.2, "#2e3238"),
        ellipse((-0.04, 0.05), 0.025, 0.08, "#6a727c", None),
        rect((0, 0.1), 0.2, 0.03, "#c8a34a", None),
    ], 0)
    a = bm.anim("idle", 0.3, 0)
    a.rot("body", [0, 0.5, 1], [-5, 5, -5])
    bm.write(os.path.join(RIGS, "brakov_bomb.json"))


# ---------------------------------------------------------------- Zemlar

FUR, FUR_D, MUZZLE = "#6e4526", "#54331b", "#c99a6a"


def make_zemlar():
    # the ears twitch on bones of their own, behind the head
    ears = [("earB", (0.2, 0.38), [circle((0.2, 0.42), 0.09, FUR), circle((0.2, 0.42), 0.045, MUZZLE, None)]),
            ("earF", (-0.08, 0.42), [circle((-0.08, 0.46), 0.085, FUR), circle((-0.08, 0.46), 0.04, MUZZLE, None)])]
    head = [
        ellipse((0.04, 0.24), 0.27, 0.25, FUR),
        ellipse((-0.17, 0.14), 0.16, 0.11, MUZZLE),
        ellipse((-0.29, 0.18), 0.055, 0.04, "#1d1a26"),
        path("M -0.28 0.07 Q -0.2 0.03 -0.1 0.08", None, "#3a2214", 0.025),
        circle((-0.1, 0.3), 0.035, "#fff3c0"), circle((-0.115, 0.295), 0.018, "#1d1a26", None),
        circle((0.04, 0.31), 0.03, "#fff3c0"), circle((0.03, 0.305), 0.016, "#1d1a26", None),
        poly([(-0.17, 0.37), (-0.04, 0.33), (-0.04, 0.36), (-0.16, 0.4)], "#2a180c", None),
        poly([(0.0, 0.34), (0.1, 0.37), (0.1, 0.39), (0.0, 0.37)], "#2a180c", None),
    ]
    jaw = [("jaw", "head", [
        poly([(-0.3, 0.1), (-0.08, 0.1), (-0.1, 0.02), (-0.26, 0.03)], "#7a1f22"),
        poly([(-0.28, 0.1), (-0.25, 0.06), (-0.22, 0.1), (-0.16, 0.1), (-0.13, 0.06), (-0.1, 0.1)], "#ffffff", None),
    ], 0)]
    torso = [
        path("M -0.34 0.0 Q -0.46 0.4 -0.26 0.72 Q 0.0 0.86 0.3 0.7 Q 0.46 0.4 0.34 0.0 Z", FUR),
        ellipse((-0.1, 0.32), 0.22, 0.26, MUZZLE, None),
        # a torn green vest
        poly([(0.3, 0.0), (0.04, 0.0), (0.0, 0.3), (0.12, 0.72), (0.3, 0.7), (0.4, 0.4)], "#4f6a3a"),
        poly([(-0.32, 0.0), (-0.2, 0.0), (-0.26, 0.3), (-0.3, 0.5), (-0.4, 0.3)], "#4f6a3a"),
        path("M 0.04 0.0 L 0.08 0.08 L 0.14 0.0", None, OUT, 0.02),
        rect((0.0, 0.02), 0.68, 0.07, "#3a2214", None),
    ]
    claws = lambda back: [circle((0, -0.05), 0.1, FUR_D if back else FUR),
                          poly([(-0.09, -0.1), (-0.07, -0.17), (-0.04, -0.11)], "#f4f0e8", None),
                          poly([(-0.04, -0.12), (-0.01, -0.19), (0.01, -0.13)], "#f4f0e8", None),
                          poly([(0.02, -0.12), (0.05, -0.18), (0.06, -0.11)], "#f4f0e8", None)]
    p = dict(legUp=0.36, legLo=0.34, footH=0.08, torso=0.78, neck=-0.06, neckX=-0.08,
             shoulder=(-0.24, 0.24, 0.64), armUp=0.4, armLo=0.36, legW=0.22, armW=0.18, legF=FUR,
             legB=FUR_D, armF=FUR, armB=FUR_D, foot=shoe(FUR_D, 0.3, 0.12), hand=claws,
             torsoShapes=torso, headShapes=head, front=jaw, lean=14, legGap=0.12, elbow=-18)
    r = H.build("zemlar", p)
    r.bone("jaw", "head")
    for name, at, shapes in ears:
        r.bone(name, "head", *at)
        r.slot(name, name, shift(shapes, -at[0], -at[1]), 0)

    def victory(a):
        # the roar: arms up, jaw wide
        t = [0, 0.25, 0.5, 0.75, 1]
        a.rot("armF_up", t, [0, -140, -150, -140, 0], "outQuad")
        a.rot("armB_up", t, [0, 130, 145, 130, 0], "outQuad")
        a.rot("armF_lo", t, [0, -40, -30, -40, 0])
        a.rot("armB_lo", t, [0, -40, -30, -40, 0])
        a.rot("spine", t, [0, -18, -20, -18, 0])
        a.rot("head", t, [0, -12, -16, -12, 0])
        a.move("jaw", t, [(0, 0), (0.02, -0.12), (0.02, -0.14), (0.02, -0.12), (0, 0)])
        a.move("hip", t, [(0, 0), (0, 0.05), (0, 0.06), (0, 0.05), (0, 0)])
    add_std(r, victory=victory, walk_amp=18, idle_kw=dict(breathe=0.04, nod=4, sway=5))
    H.run(r.anim("Shoot", 0.5, 0), amp=34, lean=14)
    r.anims["Shoot"].move("jaw", [0, 0.5, 1], [(0.02, -0.08), (0.02, -0.11), (0.02, -0.08)])
    A = r.anims
    # he breathes through his open jaw, and the jaw swings with his heavy steps
    A["Idle"].move("jaw", [0, 0.5, 1], [(0, 0), (0.01, -0.035), (0, 0)])
    A["Idle"].rot("earF", [0, 0.3, 0.33, 0.36, 0.4, 1], [0, 0, 16, -6, 0, 0])
    A["Idle"].rot("earB", [0, 0.8, 0.83, 0.87, 1], [0, 0, -12, 4, 0])
    A["Victory"].rot("earF", [0, 0.25, 0.75, 1], [0, -25, -25, 0], "outQuad")
    A["Victory"].rot("earB", [0, 0.25, 0.75, 1], [0, 20, 20, 0], "outQuad")
    A["Enter"].move("jaw", [i / 8 for i in range(9)], [(0, 0), (0.01, -0.04)] * 4 + [(0, 0)])
    L = lids(r, [(-0.1, 0.3, 0.035, 0.035), (0.04, 0.31, 0.03, 0.03)], FUR)
    blink(A["Idle"], L, [0.5])
    blink(A["Enter"], L, [0.7])
    r.write(os.path.join(RIGS, "zemlar.json"))


# ---------------------------------------------------------------- Gorvat and his squad

UNIFORM, UNIFORM_D, GOLD = "#5a6a3e", "#46532f", "#e0b43c"


def make_gorvat():
    head = [
        ellipse((0.22, 0.2), 0.07, 0.09, SKIN_D),
        ellipse((0.0, 0.22), 0.28, 0.27, SKIN),
        ellipse((-0.16, 0.14), 0.07, 0.05, "#f0a890", None),
        # bushy grey brows over a stern stare
        poly([(-0.28, 0.36), (-0.08, 0.33), (-0.07, 0.39), (-0.26, 0.42)], "#c8c8c8"),
        poly([(0.0, 0.34), (0.14, 0.36), (0.14, 0.41), (0.0, 0.4)], "#c8c8c8"),
        ellipse((-0.16, 0.28), 0.04, 0.035, "#ffffff"), circle((-0.175, 0.275), 0.018, "#1d1a26", None),
        ellipse((0.03, 0.29), 0.035, 0.032, "#ffffff"), circle((0.02, 0.285), 0.016, "#1d1a26", None),
        ellipse((-0.24, 0.18), 0.06, 0.075, "#e89a80"),
        path("M -0.22 0.06 L -0.08 0.07", None, "#7a2f2f", 0.03),
        ellipse((0.0, -0.02), 0.2, 0.06, SKIN_D, None),
        # the peaked cap
        path("M -0.26 0.44 Q -0.2 0.7 0.06 0.68 Q 0.36 0.66 0.3 0.42 Z", UNIFORM),
        rect((0.02, 0.44), 0.58, 0.07, "#b52a2a"),
        path("M -0.26 0.42 Q -0.42 0.38 -0.46 0.34 L -0.2 0.38 Z", "#1d1a26"),
        star((-0.12, 0.56), 0.025, 0.06, 5, GOLD),
    ]
    torso = [
        path("M -0.26 -0.02 Q -0.42 0.3 -0.26 0.64 L 0.28 0.64 Q 0.36 0.3 0.26 -0.02 Z", UNIFORM),
        path("M 0.0 0.64 L -0.06 -0.02", None, UNIFORM_D, 0.03),
        rect((-0.02, 0.06), 0.62, 0.08, "#3a2a20", None), rrect((-0.1, 0.06), 0.1, 0.09, 0.02, GOLD),
        rect((-0.2, 0.44), 0.06, 0.08, "#c8342c", None), rect((-0.13, 0.44), 0.06, 0.08, "#3c6ac8", None),
        rect((-0.06, 0.44), 0.06, 0.08, GOLD, None),
        circle((-0.2, 0.36), 0.03, GOLD), circle((-0.12, 0.36), 0.03, "#d8d8d8"), circle((-0.04, 0.36), 0.03, GOLD),
        circle((-0.1, 0.22), 0.02, GOLD, None),
    ]
    top = [("epaulette", "spine", [rrect((-0.18, 0.63), 0.22, 0.07, 0.03, GOLD),
                                    path("M -0.28 0.6 L -0.28 0.54 M -0.22 0.6 L -0.22 0.53 M -0.16 0.6 L -0.16 0.53 M -0.1 0.6 L -0.1 0.54", None, GOLD, 0.02)])]
    p = dict(legUp=0.38, legLo=0.38, torso=0.64, neck=0.0, shoulder=(-0.16, 0.14, 0.58), armUp=0.3,
             armLo=0.3, legW=0.17, armW=0.13, legF=UNIFORM, legB=UNIFORM_D, armF=UNIFORM,
             armB=UNIFORM_D, foot=shoe("#15131a", 0.26, 0.1), hand=glove(SKIN),
             torsoShapes=torso, headShapes=head, top=top,
             shin=[rect((0, -0.22), 0.17, 0.3, "#15131a", None), rect((-0.05, 0.1), 0.03, 0.5, "#b52a2a", None)])
    r = H.build("gorvat", p)

    def stand(a):
        # at attention on his stand, swaying with the arena
        t, v = cycle(2, 0, 2)
        a.rot("spine", t, v)
        a.rot("armF_up", [0, 1], [8, 8]); a.rot("armB_up", [0, 1], [-10, -10])
        a.rot("armF_lo", [0, 1], [12, 12]); a.rot("armB_lo", [0, 1], [12, 12])

    def gti(a):
        t = [0, 0.6, 1]
        a.rot("armF_up", t, [8, -4, 0], "outQuad"); a.rot("armB_up", t, [-10, 4, 0], "outQuad")
        a.rot("armF_lo", t, [12, -4, 0]); a.rot("armB_lo", t, [12, -4, 0])
        a.move("hip", t, [(0, 0), (0, 0.03), (0, 0)])

    def victory(a):
        # the order: a finger pointed at the hero
        t = [0, 0.25, 0.4, 0.55, 0.7, 1]
        a.rot("armF_up", t, [0, -95, -85, -95, -85, -88], "outQuad")
        a.rot("armF_lo", t, [0, 5, 0, 5, 0, 0])
        a.rot("head", t, [0, 6, 10, 6, 10, 8])
        a.rot("spine", t, [0, 6, 8, 6, 8, 6])
        a.move("hip", t, [(0, 0)] * 6)

    def salute(a):
        t = [0, 0.3, 1]
        a.rot("armF_up", t, [-88, -150, -150], "outQuad")
        a.rot("armF_lo", t, [0, -120, -120], "outQuad")
        a.rot("head", t, [8, -4, -4])
        a.rot("spine", t, [6, -3, -3])
    add_std(r, victory=victory, victory_idle=salute, enter=stand, gti=gti, enter_duration=2.0)
    L = lids(r, [(-0.16, 0.28, 0.04, 0.035), (0.03, 0.29, 0.035, 0.032)], SKIN)
    blink(r.anims["Idle"], L, [0.55])
    blink(r.anims["Enter"], L, [0.4])
    r.write(os.path.join(RIGS, "gorvat.json"))

    # the squad: three soldiers marking time, rifles on their shoulders
    s = Rig("gorvat_soldiers")
    s.bone("root")
    helmet_head = [
        ellipse((0.0, 0.2), 0.2, 0.21, SKIN),
        ellipse((-0.12, 0.2), 0.03, 0.03, "#1d1a26", None), ellipse((0.0, 0.21), 0.025, 0.028, "#1d1a26", None),
        path("M -0.16 0.08 L -0.06 0.08", None, "#7a2f2f", 0.02),
        path("M -0.24 0.28 Q -0.22 0.5 0.0 0.5 Q 0.24 0.5 0.24 0.28 Z", UNIFORM_D),
        rect((0, 0.28), 0.54, 0.05, "#3a4426"),
        star((-0.06, 0.4), 0.015, 0.035, 5, "#c8342c", None),
    ]
    soldier_torso = [poly([(-0.17, -0.02), (0.17, -0.02), (0.2, 0.48), (-0.2, 0.48)], UNIFORM),
                     rect((0, 0.05), 0.38, 0.05, "#3a2a20", None), circle((-0.05, 0.3), 0.018, GOLD, None)]
    rifle = [("rifle", "spine", [
        path("M 0.02 0.06 L 0.1 0.95", None, "#5a3a22", 0.06),
        path("M 0.08 0.72 L 0.12 1.2", None, "#2a2a2a", 0.03),
        poly([(0.11, 1.2), (0.14, 1.2), (0.125, 1.34)], "#c8c8c8", None),
    ], -4)]
    sp = dict(legUp=0.3, legLo=0.3, footH=0.06, torso=0.48, neck=0.01, shoulder=(-0.1, 0.1, 0.42),
              armUp=0.24, armLo=0.22, legW=0.13, armW=0.1, legF=UNIFORM, legB=UNIFORM_D, armF=UNIFORM,
              armB=UNIFORM_D, foot=shoe("#15131a", 0.2, 0.08), hand=glove(SKIN, 0.06),
              torsoShapes=soldier_torso, headShapes=helmet_head, front=rifle, armRotB=-25,
              shin=[rect((0, -0.18), 0.13, 0.2, "#15131a", None)])
    xs = [(-0.85, "s1_"), (0.85, "s2_"), (1.55, "s3_")]
    for i, (x, P) in enumerate(xs):
        sp["order"] = 20 * (len(xs) - i)
        H.build("gorvat_soldiers", sp, prefix=P, rig=s, x=x)
    a = s.anim("March", 1.2, 0)
    t, rep = H.strides(2)
    for i, (x, P) in enumerate(xs):
        # marking time: knees up in turn, heads and rifles bobbing with each step
        a.rot(P + "legF_up", t, rep([-35, 0, 0, 0, -35]))
        a.rot(P + "legF_lo", t, rep([40, 0, 0, 0, 40]))
        a.rot(P + "legB_up", t, rep([0, 0, -35, 0, 0]))
        a.rot(P + "legB_lo", t, rep([0, 0, 40, 0, 0]))
        a.move(P + "hip", t, rep([(0, 0.02), (0, 0), (0, 0.02), (0, 0), (0, 0.02)]))
        a.rot(P + "armF_up", t, rep([25, 0, -25, 0, 25]))
        a.rot(P + "armB_up", [0, 1], [-140, -140])
        a.rot(P + "armB_lo", [0, 1], [-40, -40])
        a.rot(P + "spine", t, rep([1.5, 0, -1.5, 0, 1.5]))
        a.rot(P + "head", t, rep([0, 3, 0, 3, 0]))
    # each blinks once a loop, never two at once
    for (x, P), at in zip(xs, [0.2, 0.55, 0.85]):
        L = lids(s, [(-0.12, 0.2, 0.03, 0.03), (0.0, 0.21, 0.025, 0.028)], SKIN, P=P)
        blink(a, L, [at])
    s.write(os.path.join(RIGS, "gorvat_soldiers.json"))


# ---------------------------------------------------------------- Lari

def make_lari():
    gold, goldD, goldL = "#f2c230", "#c99512", "#ffe27a"
    r = Rig("lari")
    r.bone("root")
    r.bone("coin", "root", 0, 0.17)
    r.slot("coin", "coin", [
        circle((0, 0), 0.17, gold, "#8a6410", 0.025),
        circle((0, 0), 0.13, goldD, None),
        circle((0, 0), 0.12, gold, None),
        # the lari sign
        path("M -0.06 -0.07 L 0.07 -0.07", None, "#8a6410", 0.025),
        path("M 0.05 -0.05 Q 0.08 0.06 -0.0 0.07 Q -0.08 0.06 -0.06 -0.04 Q -0.05 -0.08 0.0 -0.07", None, "#8a6410", 0.025),
        path("M -0.02 -0.02 L -0.02 0.1 M 0.02 -0.02 L 0.02 0.1", None, "#8a6410", 0.02),
        ellipse((-0.07, 0.08), 0.03, 0.05, goldL, None),
    ], 0)
    # a glint that twinkles on its rim now and then
    r.bone("sparkle", "coin", 0.09, 0.1)
    r.slot("sparkle", "sparkle", [star((0, 0), 0.012, 0.07, 4, "#fffbe6", None),
                                  circle((0, 0), 0.025, "#ffffff", None)], 1, HIDDEN)
    a = r.anim("Idle", 1.6, 0)
    a.scale("coin", [0, 0.5, 1], [(1, 1), (0.92, 1), (1, 1)])
    a.color("sparkle", [0, 0.62, 0.8, 1], [HIDDEN, "#ffffff", HIDDEN, HIDDEN], "stepped")
    a.scale("sparkle", [0, 0.62, 0.71, 0.8, 1], [(0.2, 0.2), (0.2, 0.2), (1.2, 1.2), (0.2, 0.2), (0.2, 0.2)], "linear")
    a.rot("sparkle", [0, 0.62, 0.8, 1], [0, 0, 45, 45], "linear")
    a = r.anim("Jamp", 0.9, 1)
    t = [0, 0.12, 0.5, 0.85, 0.93, 1]
    a.move("coin", t, [(0, 0), (0, -0.03), (0, 0.75), (0, 0), (0, -0.02), (0, 0)], "outQuad")
    a.scale("coin", [0, 0.12, 0.25, 0.37, 0.5, 0.62, 0.75, 0.85, 0.93, 1],
            [(1, 1), (1.15, 0.85), (0.1, 1.05), (-1, 1), (0.1, 1), (1, 1), (0.1, 1), (1, 1), (1.12, 0.88), (1, 1)])
    r.write(os.path.join(RIGS, "lari.json"))


if __name__ == "__main__":
    make_dr_evil()
    make_alien()
    make_corona()
    make_terminator()
    make_brakov()
    make_zemlar()
    make_gorvat()
    make_lari()
    print("rigs written")
