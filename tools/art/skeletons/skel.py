# Authoring helpers shared by the skeleton generators.
import json, math, copy

OUTLINE = {"outline": "#2B1D22", "outlineWidth": 0.018}


def r4(v):
    v = round(float(v), 3)
    if v == 0:
        return 0
    if v == int(v):
        return int(v)
    return v


def pt(p):
    return [r4(p[0]), r4(p[1])]


def _ol(d, ol):
    if ol is True:
        d.update(OUTLINE)
    elif isinstance(ol, str):
        d["outline"] = ol
        d["outlineWidth"] = OUTLINE["outlineWidth"]
    elif isinstance(ol, tuple):
        d["outline"] = ol[0]
        d["outlineWidth"] = ol[1]
    return d


def C(center, r, fill, ol=True):
    return _ol({"type": "circle", "center": pt(center), "radius": r4(r), "fill": fill}, ol)


def R(center, size, fill, radius=0, rot=0, ol=True):
    d = {"type": "rect", "center": pt(center), "size": pt(size)}
    if radius:
        d["radius"] = r4(min(radius, min(size) / 2))
    if rot:
        d["rotation"] = r4(rot)
    d["fill"] = fill
    return _ol(d, ol)


def P(points, fill, ol=True):
    return _ol({"type": "polygon", "points": [pt(p) for p in points], "fill": fill}, ol)


def L(points, width, fill, ol=False):
    return _ol({"type": "line", "points": [pt(p) for p in points], "width": r4(width), "fill": fill}, ol)


NONE = {"type": "circle", "center": [0, 0], "radius": 0.001, "fill": "#00000000"}


def arc(cx, cy, rx, ry, a0, a1, n=16, rot=0):
    out = []
    cr, sr = math.cos(math.radians(rot)), math.sin(math.radians(rot))
    for i in range(n + 1):
        a = math.radians(a0 + (a1 - a0) * i / n)
        x, y = rx * math.cos(a), ry * math.sin(a)
        out.append((cx + x * cr - y * sr, cy + x * sr + y * cr))
    return out


def ellipse(c, rx, ry, fill, n=24, rot=0, ol=True):
    return P(arc(c[0], c[1], rx, ry, 0, 360 - 360 / n, n - 1, rot), fill, ol)


def star(c, r_out, r_in, fill, points=5, rot=90, ol=True):
    pts = []
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180 / points)
        pts.append((c[0] + r * math.cos(a), c[1] + r * math.sin(a)))
    return P(pts, fill, ol)


def chord_band(cx, cy, r, y0, y1, n=6):
    # The part of a circle between two heights, as a polygon.
    def half(y):
        return math.sqrt(max(r * r - (y - cy) ** 2, 0))
    pts = []
    for i in range(n + 1):
        y = y0 + (y1 - y0) * i / n
        pts.append((cx + half(y), y))
    for i in range(n + 1):
        y = y1 - (y1 - y0) * i / n
        pts.append((cx - half(y), y))
    return pts


def heart_points(c, s):
    pts = []
    for i in range(28):
        t = 2 * math.pi * i / 28
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        pts.append((c[0] + x * s / 16, c[1] + y * s / 16))
    return pts


def shade(hexc, f):
    # f < 1 darker, f > 1 lighter (towards white).
    h = hexc.lstrip("#")
    rgb = [int(h[i:i + 2], 16) for i in (0, 2, 4)]
    a = h[6:8]
    if f <= 1:
        rgb = [int(v * f) for v in rgb]
    else:
        k = f - 1
        rgb = [int(v + (255 - v) * k) for v in rgb]
    return "#" + "".join("%02X" % max(0, min(255, v)) for v in rgb) + a


def alpha(hexc, a):
    return hexc[:7] + "%02X" % int(a * 255)


class Anim:
    def __init__(self, duration=None, comment=None):
        self.duration = duration
        self.comment = comment
        self.bones = {}
        self.slots = {}
        self.events = []

    def _keys(self, keys, kind):
        out = []
        for k in keys:
            k = list(k)
            curve = "ease"
            if isinstance(k[-1], str) and kind != "attachment" and kind != "color":
                curve = k.pop()
            if kind == "color" and len(k) == 3:
                curve = k.pop()
            d = {"time": r4(k[0])}
            if kind == "rotate":
                d["value"] = r4(k[1])
            elif kind in ("translate", "scale"):
                d["x"] = r4(k[1])
                d["y"] = r4(k[2])
            elif kind == "attachment":
                d["name"] = k[1]
            elif kind == "color":
                d["color"] = k[1]
            if kind in ("rotate", "translate", "scale", "color") and curve != "linear":
                d["curve"] = curve
            out.append(d)
        return out

    def rot(self, bone, *keys):
        self.bones.setdefault(bone, {})["rotate"] = self._keys(keys, "rotate")
        return self

    def move(self, bone, *keys):
        self.bones.setdefault(bone, {})["translate"] = self._keys(keys, "translate")
        return self

    def scale(self, bone, *keys):
        self.bones.setdefault(bone, {})["scale"] = self._keys(keys, "scale")
        return self

    def att(self, slot, *keys):
        self.slots.setdefault(slot, {})["attachment"] = self._keys(keys, "attachment")
        return self

    def color(self, slot, *keys):
        self.slots.setdefault(slot, {})["color"] = self._keys(keys, "color")
        return self

    def event(self, name, t, **values):
        e = {"name": name, "time": r4(t)}
        for k, v in values.items():
            e[k] = v
        self.events.append(e)
        return self

    def json(self):
        d = {}
        if self.comment:
            d["comment"] = self.comment
        if self.duration is not None:
            d["duration"] = r4(self.duration)
        if self.bones:
            d["bones"] = self.bones
        if self.slots:
            d["slots"] = self.slots
        if self.events:
            d["events"] = sorted(self.events, key=lambda e: e["time"])
        return d


class Skel:
    def __init__(self, name, comment=None):
        self.name = name
        self.comment = comment
        self.bones = []
        self.slots = []
        self.skins = {}
        self.anims = {}

    def bone(self, name, parent=None, x=0, y=0, rot=0, sx=1, sy=1):
        d = {"name": name}
        if parent:
            d["parent"] = parent
        if x:
            d["x"] = r4(x)
        if y:
            d["y"] = r4(y)
        if rot:
            d["rotation"] = r4(rot)
        if sx != 1:
            d["scaleX"] = r4(sx)
        if sy != 1:
            d["scaleY"] = r4(sy)
        self.bones.append(d)

    def slot(self, name, bone, att=None, color=None):
        d = {"name": name, "bone": bone}
        d["attachment"] = att
        if color:
            d["color"] = color
        self.slots.append(d)

    def put(self, skin, slot, att, shape):
        self.skins.setdefault(skin, {}).setdefault(slot, {})[att] = copy.deepcopy(shape)

    def anim(self, name, duration=None, comment=None):
        a = Anim(duration, comment)
        self.anims[name] = a
        return a

    def json(self):
        d = {}
        if self.comment:
            d["comment"] = self.comment
        d["name"] = self.name
        d["bones"] = self.bones
        d["slots"] = self.slots
        # Slots in draw order inside every skin, so the file reads top to bottom.
        order = {s["name"]: i for i, s in enumerate(self.slots)}
        skins = {}
        for sk, slots in self.skins.items():
            skins[sk] = {k: slots[k] for k in sorted(slots, key=lambda n: order[n])}
        d["skins"] = skins
        d["animations"] = {k: a.json() for k, a in self.anims.items()}
        return d


def mirror(skel):
    # Authored facing right; enemies are drawn looking left at positive scale.
    s = copy.deepcopy(skel)
    for b in s.bones:
        if "x" in b:
            b["x"] = r4(-b["x"])
        if "rotation" in b:
            b["rotation"] = r4(-b["rotation"])

    def fix_shape(sh):
        if "points" in sh:
            sh["points"] = [[r4(-p[0]), p[1]] for p in sh["points"]]
        if "center" in sh:
            sh["center"] = [r4(-sh["center"][0]), sh["center"][1]]
        if "rotation" in sh:
            sh["rotation"] = r4(-sh["rotation"])

    for sk in s.skins.values():
        for atts in sk.values():
            for sh in atts.values():
                fix_shape(sh)
    for a in s.anims.values():
        for tl in a.bones.values():
            for k in tl.get("rotate", []):
                k["value"] = r4(-k["value"])
            for k in tl.get("translate", []):
                k["x"] = r4(-k["x"])
    return s


def fmt(o, indent=0, width=110):
    flat = json.dumps(o, separators=(", ", ": "))
    if not isinstance(o, (dict, list)) or len(flat) + indent <= width:
        return flat
    pad = " " * (indent + 2)
    if isinstance(o, list) and o and all(isinstance(v, list) and len(v) == 2 for v in o):
        # Point lists: as many points per line as fit.
        lines, cur = [], ""
        for v in o:
            item = json.dumps(v, separators=(", ", ": "))
            if cur and len(pad) + len(cur) + len(item) + 2 > width:
                lines.append(cur + ",")
                cur = ""
            cur = cur + (", " if cur else "") + item
        lines.append(cur)
        return "[\n" + "\n".join(pad + l for l in lines) + "\n" + " " * indent + "]"
    if isinstance(o, list):
        items = [pad + fmt(v, indent + 2, width) for v in o]
        return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"
    items = []
    for k, v in o.items():
        head = pad + json.dumps(k) + ": "
        items.append(head + fmt(v, indent + 2, width))
    return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"


def write(skel, path):
    with open(path, "w") as f:
        f.write(fmt(skel.json()) + "\n")
