# The castle the player builds piece by piece: 27 piece sprites in content/sprites.json and the
# picture that holds them, content/prefabs/ui/castle_picture.json (sky, hill, the faint plan of
# every piece, then the pieces in "BG", in piece order, which is also back-to-front drawing order).
# `python3 castle.py` rewrites both. Piece 10, the great hall, is the first one ever built.
import json
import math
import os

import skel
from skel import C, R, P, L, arc, ellipse, star, shade
import sprites

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "content", "prefabs", "ui",
                   "castle_picture.json")

SCALE = 100       # canvas units per art unit
CENTER_Y = 2.42   # the art height at the middle of the picture
PICTURE = (600, 580)

INK = "#4A3422"
OL = (INK, 0.04)
THIN = (INK, 0.025)
STONE = "#DCCBAE"
STONE_D = "#BFA983"
STONE_L = "#EEE3CF"
MORTAR = "#A89270"
ROOF = "#E8543A"
ROOF_D = "#B3311F"
SLATE = "#4E7FC4"
SLATE_D = "#2F5A94"
WOOD = "#8A5A32"
WOOD_D = "#5E3A1E"
GOLD = "#FFC83D"
DARK = "#2E2118"
LIT = "#FFD766"


def bricks(x0, x1, y0, y1, rows, stagger=True, color=MORTAR):
    """Short mortar lines suggesting courses of stone on a wall face."""
    out = []
    h = (y1 - y0) / rows
    for r in range(1, rows):
        y = y0 + r * h
        out.append(L([(x0 + 0.03, y), (x1 - 0.03, y)], 0.012, color))
    for r in range(rows):
        y = y0 + r * h
        step = 0.28
        off = step / 2 if (stagger and r % 2) else 0
        x = x0 + 0.12 + off
        while x < x1 - 0.08:
            out.append(L([(x, y + 0.02), (x, y + h - 0.02)], 0.012, color))
            x += step
    return out


def window(cx, cy, w, h, lit=False):
    fill = LIT if lit else DARK
    pts = [(cx - w / 2, cy - h / 2), (cx + w / 2, cy - h / 2)] + arc(cx, cy + h / 2 - w / 2, w / 2, w / 2, 0, 180, 10)
    out = [P(pts, fill, ol=THIN)]
    if lit:
        out.append(L([(cx, cy - h / 2 + 0.01), (cx, cy + h / 2 - 0.02)], 0.014, "#C98A12"))
    return out


def merlons(x0, x1, y0, height=0.24, width=0.17, gap=0.11, base=0.07, color=STONE):
    out = [R(((x0 + x1) / 2, y0 + base / 2), (x1 - x0, base), STONE_D, ol=THIN)]
    n = max(2, int(round((x1 - x0 + gap) / (width + gap))))
    w = (x1 - x0 - gap * (n - 1)) / n
    for i in range(n):
        x = x0 + i * (w + gap)
        out.append(R((x + w / 2, y0 + height / 2), (w, height), color, radius=0.015, ol=OL))
    return out


def tower_body(cx, w, y0, y1, window_y, lit=False):
    x0, x1 = cx - w / 2, cx + w / 2
    out = [R((cx, (y0 + y1) / 2), (w, y1 - y0), STONE, ol=OL)]
    out.append(P([(x1 - w * 0.28, y0 + 0.02), (x1 - 0.02, y0 + 0.02), (x1 - 0.02, y1 - 0.02),
                  (x1 - w * 0.28, y1 - 0.02)], "#C9B593", ol=False))
    out.append(P([(x0 + 0.03, y0 + 0.02), (x0 + w * 0.16, y0 + 0.02), (x0 + w * 0.16, y1 - 0.02),
                  (x0 + 0.03, y1 - 0.02)], STONE_L, ol=False))
    out += bricks(x0, x1, y0, y1, int(round((y1 - y0) / 0.3)))
    out += window(cx, window_y, 0.16, 0.34, lit)
    out.append(R((cx, y1 + 0.02), (w + 0.14, 0.1), STONE_D, radius=0.02, ol=OL))
    return out


def cone(cx, base_y, w, h, fill, dark):
    out = [P([(cx - w / 2, base_y), (cx + w / 2, base_y), (cx, base_y + h)], fill, ol=OL)]
    out.append(P([(cx + 0.02, base_y + 0.03), (cx + w / 2 - 0.06, base_y + 0.03), (cx + 0.01, base_y + h - 0.1)],
                 dark, ol=False))
    for i in range(1, 4):
        y = base_y + h * i / 4.2
        half = (w / 2) * (1 - i / 4.2)
        out.append(L([(cx - half + 0.04, y), (cx + half - 0.04, y)], 0.014, shade(dark, 0.8)))
    out.append(C((cx, base_y + h), 0.045, GOLD, ol=THIN))
    return out


def flag(x, y0, y1, fill, to_right=True, size=0.36):
    s = 1 if to_right else -1
    out = [L([(x, y0), (x, y1)], 0.035, WOOD_D)]
    out.append(P([(x, y1), (x + s * size * 0.5, y1 + 0.03), (x + s * size, y1 - 0.04), (x + s * size * 0.62, y1 - 0.1),
                  (x + s * size * 0.9, y1 - 0.2), (x + s * size * 0.45, y1 - 0.19), (x, y1 - 0.22)], fill,
                 ol=THIN))
    out.append(C((x, y1 + 0.03), 0.035, GOLD, ol=THIN))
    return out


def banner(cx, top, fill):
    w, h = 0.28, 0.62
    pts = [(cx - w / 2, top), (cx + w / 2, top), (cx + w / 2, top - h), (cx, top - h + 0.12), (cx - w / 2, top - h)]
    out = [R((cx, top + 0.01), (w + 0.1, 0.05), WOOD_D, radius=0.02, ol=THIN), P(pts, fill, ol=THIN)]
    out.append(L([(cx - w / 2 + 0.04, top - 0.06), (cx + w / 2 - 0.04, top - 0.06)], 0.02, GOLD))
    out.append(star((cx, top - 0.28), 0.09, 0.04, GOLD, ol=False))
    return out


# ---- the pieces, back to front --------------------------------------------------------------------

def back_tower(cx):
    return tower_body(cx, 0.6, 0.5, 3.38, 2.62)


def keep_lower():
    x0, x1, y0, y1 = -0.82, 0.82, 0.3, 2.56
    out = [R((0, (y0 + y1) / 2), (x1 - x0, y1 - y0), STONE, ol=OL)]
    out.append(P([(x1 - 0.3, y0 + 0.02), (x1 - 0.02, y0 + 0.02), (x1 - 0.02, y1 - 0.02), (x1 - 0.3, y1 - 0.02)],
                 "#C9B593", ol=False))
    out += bricks(x0, x1, y0, y1, 8)
    for x in (-0.5, 0.0, 0.5):
        out += window(x, 2.26, 0.18, 0.32, lit=True)
    out.append(R((0, y1 + 0.03), (1.78, 0.1), STONE_D, radius=0.02, ol=OL))
    return out


def keep_upper():
    x0, x1, y0, y1 = -0.7, 0.7, 2.61, 3.5
    out = [R((0, (y0 + y1) / 2), (x1 - x0, y1 - y0), STONE_L, ol=OL)]
    out.append(P([(x1 - 0.26, y0 + 0.02), (x1 - 0.02, y0 + 0.02), (x1 - 0.02, y1 - 0.02), (x1 - 0.26, y1 - 0.02)],
                 STONE, ol=False))
    out += bricks(x0, x1, y0, y1, 3)
    out += window(-0.42, 3.0, 0.15, 0.32)
    out += window(0.42, 3.0, 0.15, 0.32)
    return out


def keep_roof():
    return cone(0, 3.48, 1.72, 1.2, ROOF, ROOF_D)


def rose_window():
    c = (0, 3.05)
    out = [C(c, 0.24, STONE_D, ol=OL), C(c, 0.18, "#3A6FB5", ol=THIN)]
    for i in range(8):
        a0, a1 = math.radians(i * 45 - 14), math.radians(i * 45 + 14)
        out.append(P([c, (c[0] + 0.18 * math.cos(a0), c[1] + 0.18 * math.sin(a0)),
                      (c[0] + 0.18 * math.cos(a1), c[1] + 0.18 * math.sin(a1))],
                     GOLD if i % 2 == 0 else "#E8543A", ol=False))
    out.append(C(c, 0.06, LIT, ol=THIN))
    return out


def wall(x0, x1):
    y0, y1 = 0.05, 1.26
    out = [R(((x0 + x1) / 2, (y0 + y1) / 2), (x1 - x0, y1 - y0), STONE, ol=OL)]
    out += bricks(x0, x1, y0, y1, 4)
    out.append(R(((x0 + x1) / 2, y0 + 0.06), (x1 - x0 - 0.04, 0.1), STONE_D, ol=False))
    return out


def gate_house():
    x0, x1, y0, y1 = -0.6, 0.6, 0.05, 1.8
    out = [R((0, (y0 + y1) / 2), (x1 - x0, y1 - y0), STONE_L, ol=OL)]
    out += bricks(x0, x1, 0.95, y1, 3)
    arch_out = [(-0.4, y0)] + arc(0, 0.78, 0.4, 0.4, 180, 0, 16) + [(0.4, y0)]
    arch_in = [(-0.3, y0)] + arc(0, 0.78, 0.3, 0.3, 180, 0, 16) + [(0.3, y0)]
    out.append(P(arch_out, STONE_D, ol=OL))
    out.append(P(arch_in, "#24180F", ol=THIN))
    out += window(-0.36, 1.42, 0.1, 0.26)
    out += window(0.36, 1.42, 0.1, 0.26)
    return out


def gate_crown():
    out = merlons(-0.66, 0.66, 1.78, height=0.26, width=0.2, gap=0.12)
    shield_pts = [(-0.15, 1.6), (0.15, 1.6), (0.15, 1.42)] + arc(0, 1.42, 0.15, 0.2, 0, -180, 10)[1:]
    out.append(P(shield_pts, "#E8543A", ol=OL))
    out.append(star((0, 1.45), 0.09, 0.04, GOLD, ol=False))
    return out


def gate_doors():
    door = [(-0.29, 0.05)] + arc(0, 0.78, 0.29, 0.29, 180, 0, 16) + [(0.29, 0.05)]
    out = [P(door, WOOD, ol=OL)]
    for x in (-0.19, -0.09, 0.09, 0.19):
        out.append(L([(x, 0.08), (x, 0.98 if abs(x) < 0.1 else 0.92)], 0.014, WOOD_D))
    out.append(L([(0, 0.06), (0, 1.06)], 0.03, WOOD_D))
    for y in (0.3, 0.7):
        out.append(R((0, y), (0.56, 0.06), "#5E6A78", radius=0.02, ol=THIN))
    out.append(C((-0.07, 0.5), 0.035, GOLD, ol=THIN))
    out.append(C((0.07, 0.5), 0.035, GOLD, ol=THIN))
    return out


def front_tower(cx, lit):
    return tower_body(cx, 0.72, 0.0, 2.46, 1.7, lit)


def bridge():
    out = [P([(-0.42, 0.06), (0.42, 0.06), (0.56, -0.32), (-0.56, -0.32)], WOOD, ol=OL)]
    for i in range(1, 5):
        y = 0.06 - 0.38 * i / 5
        half = 0.42 + 0.14 * i / 5
        out.append(L([(-half + 0.03, y), (half - 0.03, y)], 0.016, WOOD_D))
    out.append(L([(-0.38, 0.04), (-0.36, 0.82)], 0.022, "#5E6A78"))
    out.append(L([(0.38, 0.04), (0.36, 0.82)], 0.022, "#5E6A78"))
    return out


PIECES = [
    ("back tower, left", back_tower(-1.55)),
    ("back tower, right", back_tower(1.55)),
    ("back roof, left", cone(-1.55, 3.42, 0.82, 0.95, SLATE, SLATE_D)),
    ("back roof, right", cone(1.55, 3.42, 0.82, 0.95, SLATE, SLATE_D)),
    ("back flag, left", flag(-1.55, 4.35, 4.82, GOLD, to_right=False)),
    ("back flag, right", flag(1.55, 4.35, 4.82, GOLD)),
    ("keep, upper floor", keep_upper()),
    ("keep roof", keep_roof()),
    ("keep flag", flag(0, 4.66, 5.16, ROOF, size=0.5)),
    ("rose window", rose_window()),
    ("great hall", keep_lower()),
    ("wall, left", wall(-2.02, -0.55)),
    ("wall, right", wall(0.55, 2.02)),
    ("battlements, left", merlons(-2.02, -0.58, 1.24)),
    ("battlements, right", merlons(0.58, 2.02, 1.24)),
    ("gatehouse", gate_house()),
    ("gatehouse crown", gate_crown()),
    ("gate doors", gate_doors()),
    ("front tower, left", front_tower(-2.25, False)),
    ("front tower, right", front_tower(2.25, True)),
    ("front roof, left", cone(-2.25, 2.5, 0.98, 1.08, ROOF, ROOF_D)),
    ("front roof, right", cone(2.25, 2.5, 0.98, 1.08, ROOF, ROOF_D)),
    ("front flag, left", flag(-2.25, 3.55, 4.08, "#3DB8F0", to_right=False)),
    ("front flag, right", flag(2.25, 3.55, 4.08, "#3DB8F0")),
    ("banner, left", banner(-1.2, 1.1, "#3A6FB5")),
    ("banner, right", banner(1.2, 1.1, "#3A6FB5")),
    ("drawbridge", bridge()),
]
assert len(PIECES) == 27


# ---- placing shapes -------------------------------------------------------------------------------

def points_of(sh):
    if sh["type"] == "circle":
        (x, y), r = sh["center"], sh["radius"]
        return [(x - r, y - r), (x + r, y + r)]
    if sh["type"] == "rect":
        (x, y), (w, h) = sh["center"], sh["size"]
        a = math.radians(sh.get("rotation", 0))
        out = []
        for dx, dy in ((-w / 2, -h / 2), (w / 2, -h / 2), (w / 2, h / 2), (-w / 2, h / 2)):
            out.append((x + dx * math.cos(a) - dy * math.sin(a), y + dx * math.sin(a) + dy * math.cos(a)))
        return out
    pts = [tuple(p) for p in sh["points"]]
    if sh["type"] == "line":
        w = sh["width"] / 2
        pts = [(x + dx, y + dy) for x, y in pts for dx, dy in ((-w, -w), (w, w))]
    return pts


def box(shapes):
    xs, ys = [], []
    for sh in shapes:
        pad = sh.get("outlineWidth", 0) / 2 if "outline" in sh else 0
        for x, y in points_of(sh):
            xs += [x - pad, x + pad]
            ys += [y - pad, y + pad]
    return min(xs), min(ys), max(xs), max(ys)


def moved(sh, dx, dy):
    sh = json.loads(json.dumps(sh))
    if "center" in sh:
        sh["center"] = skel.pt((sh["center"][0] + dx, sh["center"][1] + dy))
    if "points" in sh:
        sh["points"] = [skel.pt((x + dx, y + dy)) for x, y in sh["points"]]
    return sh


PLAN_FILL = "#B2D8F2"
PLAN_LINE = "#8CBEE2"


def planned(sh):
    """A shape as the plan shows it: one pale tone of the sky, its edges a little darker."""
    sh = json.loads(json.dumps(sh))
    if sh["type"] == "line":
        sh["fill"] = PLAN_LINE
        return sh
    alpha = sh.get("fill", "#FFFFFF")[7:9]
    sh["fill"] = PLAN_FILL if alpha in ("", "FF") else "#00000000"
    if "outline" in sh:
        sh["outline"] = PLAN_LINE
        sh["outlineWidth"] = 0.025
    return sh


def widget(size):
    return {"type": "Widget", "size": [round(size[0], 1), round(size[1], 1)], "raycastTarget": False}


def image(sprite, color="#FFFFFF"):
    return {"type": "Image", "color": color, "sprite": sprite}


def node(name, pos, comps, children=None, **kw):
    d = {"name": name}
    d.update(kw)
    d["position"] = [round(pos[0], 1), round(pos[1], 1)]
    d["components"] = comps
    if children:
        d["children"] = children
    return d


def build():
    out_sprites, plan_shapes, pieces = [], [], []
    for i, (what, shapes) in enumerate(PIECES):
        x0, y0, x1, y1 = box(shapes)
        cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
        name = "castle_piece_%02d" % i
        size = (skel.r4(x1 - x0), skel.r4(y1 - y0))
        out_sprites.append(sprites.sprite(name, size, [moved(sh, -cx, -cy) for sh in shapes],
                                          "castle piece %d: %s" % (i, what)))
        at = (cx * SCALE, (cy - CENTER_Y) * SCALE)
        wsize = (size[0] * SCALE, size[1] * SCALE)
        plan_shapes += [planned(sh) for sh in shapes]
        pieces.append(node("piece%02d" % i, at, [widget(wsize), image(name), {"type": "AnimationPlayer"}],
                           active=False))

    hill = [ellipse((0, -0.32), 3.5, 0.62, "#7ED957", 40, ol=("#3E9A2A", 0.04)),
            ellipse((-1.6, -0.12), 1.3, 0.28, "#95E36E", 24, ol=False),
            P([(-0.5, -0.3), (0.5, -0.3), (0.95, -1.0), (-0.95, -1.0)], "#E3C48E", ol=False)]
    for x, y, s in ((-2.7, 0.1, 1.0), (2.8, 0.05, 0.8), (-1.0, -0.55, 0.7), (1.5, -0.6, 0.9)):
        hill.append(ellipse((x, y), 0.22 * s, 0.16 * s, "#3E9A2A", 14, ol=False))
        hill.append(ellipse((x - 0.05 * s, y + 0.04 * s), 0.14 * s, 0.1 * s, "#5CBF3F", 12, ol=False))
    clouds = []
    for x, y, s in ((-2.2, 4.6, 1.0), (1.9, 5.0, 0.8), (2.6, 3.9, 0.6), (-2.8, 3.6, 0.55)):
        for dx, dy, r in ((-0.25, 0, 0.18), (0, 0.08, 0.24), (0.27, 0.01, 0.19), (0.05, -0.06, 0.2)):
            clouds.append(C((x + dx * s, y + dy * s), r * s, "#FFFFFFE0", ol=False))
    rays = []
    for i in range(12):
        a0, a1 = math.radians(i * 30 - 7), math.radians(i * 30 + 7)
        rays.append(P([(0, 0), (2 * math.cos(a0), 2 * math.sin(a0)), (2 * math.cos(a1), 2 * math.sin(a1))],
                      "#FFF3B0", ol=False))
    extra = [("castle_rays", "rays of light behind a piece the roulette found", rays),
             ("castle_hill", "the castle's hill and the path to its gate", hill),
             ("castle_clouds", "clouds over the castle", clouds),
             ("castle_plan", "the plan of the castle: where the pieces still to build will stand", plan_shapes)]
    out_rays = extra.pop(0)
    out_sprites.append(sprites.sprite(out_rays[0], (4, 4), out_rays[2], out_rays[1]))
    scenery = []
    for name, what, shapes in extra:
        x0, y0, x1, y1 = box(shapes)
        cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
        size = (skel.r4(x1 - x0), skel.r4(y1 - y0))
        out_sprites.append(sprites.sprite(name, size, [moved(sh, -cx, -cy) for sh in shapes], what))
        scenery.append(node(name.split("_")[1].capitalize(), (cx * SCALE, (cy - CENTER_Y) * SCALE),
                            [widget((size[0] * SCALE, size[1] * SCALE)), image(name)]))

    sky = {"type": "Image", "color": "#7CC8F5", "shape": "roundedRect", "cornerRadius": 26, "gradient": True,
           "gradientColor": "#DDF3FF"}
    picture = node("Picture", (0, 0), [widget(PICTURE), sky, {"type": "RectMask"}], [
        node("Sun", (200, 200), [widget((120, 120)), {"type": "Image", "color": "#FFF3B0", "shape": "circle",
                                                       "outlineColor": "#FFE27A80", "outlineWidth": 14}]),
        scenery[1],
        scenery[0],
        scenery[2],
        node("BG", (0, 0), [widget(PICTURE)], pieces, id="BG"),
    ])
    return out_sprites, picture


if __name__ == "__main__":
    found, picture = build()
    sprites.put(found)
    with open(OUT, "w") as f:
        f.write(skel.fmt(picture) + "\n")
