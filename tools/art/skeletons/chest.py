import math
import skel
from skel import *
from enemy import put_all
import os
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "content", "skeletons")

INK = "#3A2210"
WOOD = "#A5652E"
WOOD_DARK = "#7E4A20"
WOOD_LIGHT = "#C98444"
GOLD = "#F2C230"
GOLD_LIGHT = "#FFE27A"

W, H = 0.6, 0.3   # box width and height
LID_H = 0.17
HINGE = (-W / 2, H)


def lid_height(x):
    u = (x - W / 2) / (W / 2 + 0.01)
    return LID_H * math.sqrt(max(0.0, 1 - u * u))


def strap(x0, x1):
    pts = [(x0, 0.0), (x1, 0.0)]
    for i in range(5):
        x = x1 - (x1 - x0) * i / 4
        pts.append((x, lid_height(x) + 0.004))
    return pts


def build():
    skel.OUTLINE = {"outline": INK, "outlineWidth": 0.018}
    s = Skel("chest", comment="Treasure chest. Origin at the bottom centre. \"open\" plays once: a rattle, the lid "
                              "flies open, coins pop and the gold glows.")
    s.bone("root")
    s.bone("base", "root")
    s.bone("glow", "root", 0, H)
    s.bone("coin_1", "root", -0.1, 0.2)
    s.bone("coin_2", "root", 0.02, 0.2)
    s.bone("coin_3", "root", 0.13, 0.2)
    s.bone("lid", "root", *HINGE)
    s.bone("sparkle", "lid", 0.47, 0.09)
    slots = [
        ("glow", "glow", None), ("glow_core", "glow", None),
        ("coin_1", "coin_1", None), ("coin_2", "coin_2", None), ("coin_3", "coin_3", None),
        ("inside", "base", "inside"), ("gold", "base", "gold"), ("gold_shine", "base", "gold_shine"),
        ("base", "base", "base"), ("base_shade", "base", "base_shade"), ("plank", "base", "plank"),
        ("band_left", "base", "band"), ("band_right", "base", "band"), ("rim", "base", "rim"),
        ("lock", "base", "lock"), ("keyhole", "base", "keyhole"),
        ("lid", "lid", "lid"), ("lid_shine", "lid", "lid_shine"), ("lid_plank", "lid", "lid_plank"),
        ("lid_band_left", "lid", "band"), ("lid_band_right", "lid", "band"), ("lid_rim", "lid", "rim"),
        ("sparkle", "sparkle", None),
    ]
    for name, bone, att in slots:
        s.slot(name, bone, att)
    d = {}
    rays = []
    for i in range(11):
        a = 10 + i * 16
        r = 0.55 if i % 2 == 0 else 0.22
        rays.append((r * math.cos(math.radians(a)), r * math.sin(math.radians(a))))
    d["glow"] = {"rays": P([(0.0, -0.02)] + rays, "#FFD94AB0", ol=False)}
    d["glow_core"] = {"core": ellipse((0.0, 0.05), 0.24, 0.13, "#FFF3B0D0", 20, ol=False)}
    for i in (1, 2, 3):
        d["coin_%d" % i] = {"coin": C((0, 0), 0.058, GOLD, ol=(INK, 0.016))}
    d["inside"] = {"inside": P([(-0.29, H - 0.01), (0.29, H - 0.01), (0.27, H + 0.035), (-0.27, H + 0.035)],
                               "#4A2A12", ol=False)}
    d["gold"] = {"gold": P([(-0.27, H), (-0.22, H + 0.04), (-0.15, H + 0.035), (-0.08, H + 0.07),
                            (0.0, H + 0.05), (0.07, H + 0.08), (0.15, H + 0.045), (0.22, H + 0.05),
                            (0.27, H)], GOLD)}
    d["gold_shine"] = {"gold_shine": P([(-0.1, H + 0.05), (-0.07, H + 0.062), (0.0, H + 0.045),
                                        (-0.06, H + 0.045)], GOLD_LIGHT, ol=False)}
    d["base"] = {"base": R((0, H / 2), (W, H), WOOD, 0.035)}
    d["base_shade"] = {"base_shade": R((0, 0.04), (W - 0.04, 0.05), WOOD_DARK, 0.02, ol=False)}
    d["plank"] = {"plank": L([(-W / 2 + 0.01, 0.15), (W / 2 - 0.01, 0.15)], 0.012, WOOD_DARK)}
    d["band_left"] = {"band": R((-0.19, H / 2), (0.06, H), GOLD, 0.01)}
    d["band_right"] = {"band": R((0.19, H / 2), (0.06, H), GOLD, 0.01)}
    d["rim"] = {"rim": R((0, H - 0.01), (W + 0.02, 0.045), GOLD, 0.02)}
    d["lock"] = {"lock": R((0, H - 0.04), (0.11, 0.13), "#FFD54A", 0.03)}
    d["keyhole"] = {"keyhole": P(arc(0, H - 0.03, 0.017, 0.017, -60, 240, 10) + [(-0.011, H - 0.075),
                                                                               (0.011, H - 0.075)],
                                 "#3A2210", ol=False)}
    top = [(x, lid_height(x)) for x in [W - i * W / 16 for i in range(17)]]
    d["lid"] = {"lid": P([(0.0, 0.0), (W, 0.0)] + top, WOOD)}
    d["lid_shine"] = {"lid_shine": P([(W * 0.25, lid_height(W * 0.25) - 0.03), (W * 0.5, LID_H - 0.025),
                                      (W * 0.72, lid_height(W * 0.72) - 0.03), (W * 0.5, LID_H - 0.05)],
                                     WOOD_LIGHT, ol=False)}
    d["lid_plank"] = {"lid_plank": L([(0.02, 0.085), (W - 0.02, 0.085)], 0.012, WOOD_DARK)}
    d["lid_band_left"] = {"band": P(strap(W / 2 - 0.19 - 0.03, W / 2 - 0.19 + 0.03), GOLD)}
    d["lid_band_right"] = {"band": P(strap(W / 2 + 0.19 - 0.03, W / 2 + 0.19 + 0.03), GOLD)}
    d["lid_rim"] = {"rim": R((W / 2, 0.015), (W + 0.02, 0.04), GOLD, 0.018)}
    d["sparkle"] = {"sparkle": star((0, 0), 0.06, 0.014, "#FFFFFF", points=4, rot=90, ol=False)}
    put_all(s, d)

    a = s.anim("idle", 2.4, comment="Closed; a glint runs over the lid now and then.")
    a.att("sparkle", (0, None), (1.6, "sparkle"), (2.1, None))
    a.scale("sparkle", (0, 0, 0), (1.6, 0, 0), (1.85, 1, 1), (2.1, 0, 0))
    a.rot("sparkle", (0, 0), (1.6, 0), (2.1, 90))
    a.scale("root", (0, 1, 1), (1.2, 1.01, 0.99), (2.4, 1, 1))

    o = s.anim("open", 1.0, comment="Once: rattles, the lid flies open, coins jump and the treasure glows. "
                                    "Ends open.")
    o.rot("root", (0, 0, "linear"), (0.05, -4, "linear"), (0.1, 4, "linear"), (0.15, -4, "linear"),
          (0.2, 3, "linear"), (0.25, 0))
    o.scale("root", (0, 1, 1), (0.25, 1, 1), (0.33, 1.08, 0.9), (0.43, 0.96, 1.06), (0.56, 1, 1))
    o.rot("lid", (0, 0), (0.33, 0), (0.46, 120), (0.58, 100), (0.7, 108), (0.85, 105))
    o.att("glow", (0, None), (0.36, "rays"))
    o.att("glow_core", (0, None), (0.36, "core"))
    o.scale("glow", (0, 0.2, 0.2), (0.36, 0.2, 0.2), (0.56, 1.12, 1.12), (0.72, 1, 1))
    o.rot("glow", (0, 0), (0.36, 0), (1.0, 12))
    o.color("glow", (0, "#FFFFFF00"), (0.36, "#FFFFFF00"), (0.5, "#FFFFFF"))
    for i, (x, y, t0) in enumerate([(-0.14, 0.42, 0.38), (0.02, 0.52, 0.42), (0.16, 0.45, 0.4)]):
        name = "coin_%d" % (i + 1)
        o.att(name, (0, None), (t0, "coin"), (t0 + 0.5, None))
        o.move(name, (0, 0, 0), (t0, 0, 0), (t0 + 0.22, x, y), (t0 + 0.5, x * 1.3, 0.02))
        o.scale(name, (0, 1, 1), (t0, 1, 1), (t0 + 0.1, 0.25, 1), (t0 + 0.2, 1, 1), (t0 + 0.3, 0.25, 1),
                (t0 + 0.4, 1, 1))
    o.att("sparkle", (0, None), (0.6, "sparkle"), (0.95, None))
    o.scale("sparkle", (0, 0, 0), (0.6, 0, 0), (0.78, 1.3, 1.3), (0.95, 0, 0))
    o.rot("sparkle", (0, 0), (0.6, 0), (0.95, 90))
    return s


if __name__ == "__main__":
    write(build(), os.path.join(OUT, "chest.json"))
