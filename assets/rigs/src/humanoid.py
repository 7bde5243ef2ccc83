"""A two-legged, two-armed character facing left (-x), with its shared animations."""
from rigkit import Rig, limb, rrect, ellipse, OUT

STD_BONES = ["hip", "spine", "head", "legF_up", "legF_lo", "legF_ft", "legB_up", "legB_lo",
             "legB_ft", "armF_up", "armF_lo", "armF_hd", "armB_up", "armB_lo", "armB_hd"]


def build(name, p, root_scale=1.0, prefix="", rig=None, x=0.0):
    """p: dict of proportions and shape lists. Returns the rig (bones prefixed by `prefix`)."""
    r = rig or Rig(name)
    P = prefix
    if not rig:
        r.bone("root", sx=root_scale, sy=root_scale)
    root = "root"
    if prefix:
        root = r.bone(P + "root", "root", x=x)
    lu, ll, ft = p["legUp"], p["legLo"], p.get("footH", 0.07)
    hip_y = lu + ll + ft
    r.bone(P + "hip", root, 0, hip_y)
    r.bone(P + "spine", P + "hip", 0, 0.0, p.get("lean", 0), p["torso"])
    r.bone(P + "head", P + "spine", p.get("neckX", 0.0), p["torso"] + p.get("neck", 0.0),
           -p.get("lean", 0), 0.4)
    for side, dx in (("F", -p.get("legGap", 0.06)), ("B", p.get("legGap", 0.06))):
        r.bone(P + "leg%s_up" % side, P + "hip", dx, 0, 0, lu)
        r.bone(P + "leg%s_lo" % side, P + "leg%s_up" % side, 0, -lu, 0, ll)
        r.bone(P + "leg%s_ft" % side, P + "leg%s_lo" % side, 0, -ll, 0, ft)
    sh = p["shoulder"]
    au, al = p["armUp"], p["armLo"]
    for side, dx, rot in (("F", sh[0], p.get("armRotF", -8)), ("B", sh[1], p.get("armRotB", 10))):
        r.bone(P + "arm%s_up" % side, P + "spine", dx, sh[2], rot - p.get("lean", 0), au)
        r.bone(P + "arm%s_lo" % side, P + "arm%s_up" % side, 0, -au, p.get("elbow", -12), al)
        r.bone(P + "arm%s_hd" % side, P + "arm%s_lo" % side, 0, -al, 0, 0.1)

    base = p.get("order", 0)
    # Behind the body: the far arm and leg, and whatever hangs at the back (a cape).
    for extra in p.get("back", []):
        r.slot(P + extra[0], P + extra[1], extra[2], base - 3)
    r.slot(P + "legB_up", P + "legB_up", [limb(lu, p["legW"], p["legW"] * 0.85, p["legB"])], base - 2)
    r.slot(P + "legB_lo", P + "legB_lo", [limb(ll, p["legW"] * 0.85, p["legW"] * 0.75, p["legB"])] + p.get("shin", []), base - 2)
    r.slot(P + "legB_ft", P + "legB_ft", p["foot"](True), base - 2)
    r.slot(P + "armB_up", P + "armB_up", [limb(au, p["armW"], p["armW"] * 0.85, p["armB"])], base - 2)
    r.slot(P + "armB_lo", P + "armB_lo", [limb(al, p["armW"] * 0.85, p["armW"] * 0.75, p["armB"])], base - 2)
    r.slot(P + "armB_hd", P + "armB_hd", p["hand"](True), base - 2)
    r.slot(P + "legF_up", P + "legF_up", [limb(lu, p["legW"], p["legW"] * 0.85, p["legF"])], base - 1)
    r.slot(P + "legF_lo", P + "legF_lo", [limb(ll, p["legW"] * 0.85, p["legW"] * 0.75, p["legF"])] + p.get("shin", []), base - 1)
    r.slot(P + "legF_ft", P + "legF_ft", p["foot"](False), base - 1)
    r.slot(P + "torso", P + "spine", p["torsoShapes"], base)
    r.slot(P + "head", P + "head", p["headShapes"], base + 1)
    for extra in p.get("front", []):
        r.slot(P + extra[0], P + extra[1], extra[2], base + 2 + extra[3] if len(extra) > 3 else base + 2)
    r.slot(P + "armF_up", P + "armF_up", [limb(au, p["armW"], p["armW"] * 0.85, p["armF"])], base + 3)
    r.slot(P + "armF_lo", P + "armF_lo", [limb(al, p["armW"] * 0.85, p["armW"] * 0.75, p["armF"])], base + 3)
    r.slot(P + "armF_hd", P + "armF_hd", p["hand"](False), base + 4)
    for extra in p.get("top", []):
        r.slot(P + extra[0], P + extra[1], extra[2], base + 5)
    return r


def strides(n):
    """Times of n strides in one loop, and a helper repeating a stride's five keys n times."""
    t = [(c + b) / n for c in range(n) for b in (0, 0.25, 0.5, 0.75)] + [1]
    return t, lambda v: list(v[:4]) * n + [v[4]]


def walk(a, P="", amp=24, bob=0.04, arm=20, lean=0, cycles=1):
    t, rep = strides(cycles)
    _walk(a, P, amp, bob, arm, lean, t, rep)
    return a


def _walk(a, P, amp, bob, arm, lean, t, rep):
    a.rot(P + "legF_up", t, rep([-amp, 0, amp, 0, -amp]))
    a.rot(P + "legB_up", t, rep([amp, 0, -amp, 0, amp]))
    a.rot(P + "legF_lo", t, rep([4, 4, 8, 38, 4]))
    a.rot(P + "legB_lo", t, rep([8, 38, 4, 4, 8]))
    a.rot(P + "legF_ft", t, rep([-6, 0, 12, 0, -6]))
    a.rot(P + "legB_ft", t, rep([12, 0, -6, 0, 12]))
    a.move(P + "hip", t, rep([(0, 0), (0, bob), (0, 0), (0, bob), (0, 0)]))
    a.rot(P + "armF_up", t, rep([arm, 0, -arm, 0, arm]))
    a.rot(P + "armB_up", t, rep([-arm, 0, arm, 0, -arm]))
    a.rot(P + "armF_lo", t, rep([0, -8, -16, -8, 0]))
    a.rot(P + "armB_lo", t, rep([-16, -8, 0, -8, -16]))
    if lean:
        a.rot(P + "spine", [0, 1], [lean, lean])


def run(a, P="", amp=40, bob=0.08, arm=45, lean=14):
    t = [0, 0.25, 0.5, 0.75, 1]
    a.rot(P + "legF_up", t, [-amp, 0, amp * 0.8, 0, -amp])
    a.rot(P + "legB_up", t, [amp * 0.8, 0, -amp, 0, amp * 0.8])
    a.rot(P + "legF_lo", t, [10, 20, 30, 70, 10])
    a.rot(P + "legB_lo", t, [30, 70, 10, 20, 30])
    a.move(P + "hip", t, [(0, 0), (0, bob), (0, 0), (0, bob), (0, 0)])
    a.rot(P + "armF_up", t, [arm, 0, -arm, 0, arm])
    a.rot(P + "armB_up", t, [-arm, 0, arm, 0, -arm])
    a.rot(P + "armF_lo", t, [-50, -60, -70, -60, -50])
    a.rot(P + "armB_lo", t, [-70, -60, -50, -60, -70])
    a.rot(P + "spine", [0, 0.5, 1], [lean, lean + 3, lean])
    a.rot(P + "head", [0, 0.5, 1], [-lean * 0.6, -lean * 0.6 - 3, -lean * 0.6])
    return a


def idle(a, P="", breathe=0.025, nod=3, sway=4):
    t = [0, 0.5, 1]
    a.scale(P + "spine", t, [(1, 1), (1.01, 1 + breathe), (1, 1)])
    a.rot(P + "head", t, [0, nod, 0])
    a.rot(P + "armF_up", t, [0, sway, 0])
    a.rot(P + "armB_up", t, [0, -sway, 0])
    a.rot(P + "armF_lo", t, [0, -sway, 0])
    a.move(P + "hip", t, [(0, 0), (0, -0.012), (0, 0)])
    return a


def go_to_idle(a, P="", amp=24):
    """From the walk's first pose to the idle's."""
    t = [0, 1]
    e = "outQuad"
    a.rot(P + "legF_up", t, [-amp, 0], e)
    a.rot(P + "legB_up", t, [amp, 0], e)
    a.rot(P + "legF_lo", t, [4, 0], e)
    a.rot(P + "legB_lo", t, [8, 0], e)
    a.rot(P + "legF_ft", t, [-6, 0], e)
    a.rot(P + "legB_ft", t, [12, 0], e)
    a.rot(P + "armF_up", t, [20, 0], e)
    a.rot(P + "armB_up", t, [-20, 0], e)
    a.rot(P + "armB_lo", t, [-16, 0], e)
    a.move(P + "hip", [0, 0.6, 1], [(0, 0), (0, -0.04), (0, 0)])
    return a


def predeath(a, P=""):
    t = [0, 0.3, 0.6, 1]
    a.rot(P + "spine", t, [0, -22, -14, -16], "outQuad")
    a.rot(P + "head", t, [0, -25, -12, -16], "outQuad")
    a.rot(P + "armF_up", t, [0, -70, -40, -50], "outQuad")
    a.rot(P + "armB_up", t, [0, 60, 35, 40], "outQuad")
    a.rot(P + "armF_lo", t, [0, -40, -20, -30], "outQuad")
    a.rot(P + "legF_up", t, [0, -14, -8, -10], "outQuad")
    a.rot(P + "legB_up", t, [0, 8, 4, 5], "outQuad")
    a.rot(P + "legB_lo", t, [0, 22, 14, 16], "outQuad")
    a.move(P + "hip", t, [(0, 0), (0.1, -0.03), (0.06, -0.02), (0.07, -0.02)], "outQuad")
    return a


def death(a, slots, P="", fall=-84):
    t = [0, 0.25, 0.6, 1]
    a.rot("root", t, [0, -12, fall * 0.8, fall], "inQuad")
    a.move("root", t, [(0, 0), (0.05, 0.05), (0.25, 0.1), (0.45, 0.05)], "inQuad")
    a.rot(P + "head", t, [0, -30, -20, -10])
    a.rot(P + "armF_up", t, [0, -120, -90, -70])
    a.rot(P + "armB_up", t, [0, 100, 80, 60])
    a.rot(P + "armF_lo", t, [0, -30, -10, 0])
    a.rot(P + "legF_up", t, [0, -30, -40, -20])
    a.rot(P + "legB_lo", t, [0, 40, 20, 10])
    a.fade_all(slots, 0.6, 1.0)
    return a
