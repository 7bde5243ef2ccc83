"""Small helpers to author vector rigs as Python data and write them as rig JSON.

Units are world units, y up, angles in degrees counter-clockwise. A limb bone with rotation 0
points down its -y axis; its child sits at (0, -length).
"""
import json
import math

OUT = "#1d1a26"  # the outline colour every character shares
SW = 0.035       # outline width


def circle(c, r, fill, stroke=OUT, sw=SW):
    s = {"type": "circle", "center": list(c), "radius": r, "fill": fill}
    if stroke:
        s.update(stroke=stroke, strokeWidth=sw, lineJoin="round")
    return s


def ellipse(c, rx, ry, fill, stroke=OUT, sw=SW):
    s = {"type": "ellipse", "center": list(c), "radii": [rx, ry], "fill": fill}
    if stroke:
        s.update(stroke=stroke, strokeWidth=sw, lineJoin="round")
    return s


def rect(c, w, h, fill, stroke=OUT, sw=SW):
    s = {"type": "rect", "center": list(c), "size": [w, h], "fill": fill}
    if stroke:
        s.update(stroke=stroke, strokeWidth=sw, lineJoin="round")
    return s


def rrect(c, w, h, r, fill, stroke=OUT, sw=SW):
    s = {"type": "roundrect", "center": list(c), "size": [w, h], "radius": r, "fill": fill}
    if stroke:
        s.update(stroke=stroke, strokeWidth=sw, lineJoin="round")
    return s


def poly(points, fill, stroke=OUT, sw=SW):
    s = {"type": "polygon", "points": [list(p) for p in points], "fill": fill}
    if stroke:
        s.update(stroke=stroke, strokeWidth=sw, lineJoin="round")
    return s


def path(d, fill=None, stroke=OUT, sw=SW):
    s = {"type": "path", "d": d}
    if fill:
        s["fill"] = fill
    if stroke:
        s.update(stroke=stroke, strokeWidth=sw, lineJoin="round")
    return s


def limb(length, w0, w1, fill, stroke=OUT):
    """A tapering limb from the bone's origin down to (0, -length)."""
    return poly([(-w0 / 2, 0.02), (w0 / 2, 0.02), (w1 / 2, -length), (-w1 / 2, -length)], fill, stroke)


def star(c, r0, r1, n, fill, stroke=OUT, rot=90):
    pts = []
    for i in range(2 * n):
        a = math.radians(rot + i * 180.0 / n)
        r = r1 if i % 2 == 0 else r0
        pts.append((c[0] + r * math.cos(a), c[1] + r * math.sin(a)))
    return poly(pts, fill, stroke)


def ngon(c, r, n, fill, stroke=OUT, rot=0):
    return poly([(c[0] + r * math.cos(math.radians(rot + 360 * i / n)),
                  c[1] + r * math.sin(math.radians(rot + 360 * i / n))) for i in range(n)],
                fill, stroke)


class Rig:
    def __init__(self, name):
        self.name = name
        self.bones = []
        self.slots = []
        self.anims = {}

    def bone(self, name, parent=None, x=0.0, y=0.0, rot=0.0, length=0.0, sx=1.0, sy=1.0):
        b = {"name": name, "x": round(x, 4), "y": round(y, 4)}
        if parent:
            b["parent"] = parent
        if rot:
            b["rotation"] = round(rot, 3)
        if length:
            b["length"] = round(length, 4)
        if sx != 1.0:
            b["scaleX"] = sx
        if sy != 1.0:
            b["scaleY"] = sy
        self.bones.append(b)
        return name

    def slot(self, name, bone, shapes, order=0, color=None):
        s = {"name": name, "bone": bone, "order": order, "shapes": shapes}
        if color:
            s["color"] = color
        self.slots.append(s)
        return name

    def slot_names(self):
        return [s["name"] for s in self.slots]

    def anim(self, name, duration, repeat=1):
        a = Anim(name, duration, repeat)
        self.anims[name] = a
        return a

    def write(self, path):
        doc = {
            "name": self.name,
            "bones": self.bones,
            "slots": self.slots,
            "animations": {k: v.to_json() for k, v in self.anims.items()},
        }
        with open(path, "w") as f:
            json.dump(doc, f, indent=1)
            f.write("\n")


class Anim:
    def __init__(self, name, duration, repeat):
        self.name = name
        self.duration = duration
        self.repeat = repeat
        self.bones = {}
        self.slots = {}

    def _keys(self, times, values, ease, make):
        keys = []
        for t, v in zip(times, values):
            k = {"time": round(t * self.duration, 4)}
            k.update(make(v))
            if ease and ease != "linear":
                k["ease"] = ease
            keys.append(k)
        return keys

    # times are fractions of the duration
    def rot(self, bone, times, values, ease="inOutSine"):
        self.bones.setdefault(bone, {})["rotate"] = self._keys(
            times, values, ease, lambda v: {"value": round(v, 3)})
        return self

    def move(self, bone, times, values, ease="inOutSine"):
        self.bones.setdefault(bone, {})["translate"] = self._keys(
            times, values, ease, lambda v: {"x": round(v[0], 4), "y": round(v[1], 4)})
        return self

    def scale(self, bone, times, values, ease="inOutSine"):
        self.bones.setdefault(bone, {})["scale"] = self._keys(
            times, values, ease, lambda v: {"x": round(v[0], 4), "y": round(v[1], 4)})
        return self

    def color(self, slot, times, values, ease="linear"):
        self.slots.setdefault(slot, {})["color"] = self._keys(
            times, values, ease, lambda v: {"color": v})
        return self

    def fade_all(self, slots, start, end=1.0, ease="inQuad", base="#ffffff"):
        for s in slots:
            self.color(s, [0, start, end], [base, base, base + "00"], ease)
        return self

    def to_json(self):
        j = {"duration": self.duration, "repeat": self.repeat}
        if self.bones:
            j["bones"] = self.bones
        if self.slots:
            j["slots"] = self.slots
        return j


def cycle(n, a, b):
    """Times and values of a smooth loop between a and b: a, b, a (n=1) ..."""
    times = [i / (2 * n) for i in range(2 * n + 1)]
    values = [a if i % 2 == 0 else b for i in range(2 * n + 1)]
    return times, values
