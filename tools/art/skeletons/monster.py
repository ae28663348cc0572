import math
import skel
from skel import *
from enemy import put_all
import os
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "content", "skeletons")

INK = "#2A080B"
BODY = "#9A1D25"
LIGHT = "#C2453F"
DARK = "#6A1118"
BELLY = "#CF6A58"
HORN = "#EFE3C6"
EYE = "#FFD23F"


def build():
    skel.OUTLINE = {"outline": INK, "outlineWidth": 0.02}
    s = Skel("enemy_monster", comment="Horned red brute, the big enemy. Looks left at positive scaleX; origin at "
                                      "the soles.")
    s.bone("root")
    s.bone("hips", "root", 0, 0.25)
    s.bone("torso", "hips")
    s.bone("head", "torso", 0.15, 0.55)
    s.bone("jaw", "head", 0.06, 0.02)
    s.bone("arm_back", "torso", -0.17, 0.38)
    s.bone("fist_back", "arm_back", 0, -0.3)
    s.bone("arm_front", "torso", 0.12, 0.36)
    s.bone("fist_front", "arm_front", 0, -0.3)
    s.bone("leg_back", "hips", -0.12, 0.02)
    s.bone("foot_back", "leg_back", 0, -0.19)
    s.bone("leg_front", "hips", 0.1, 0.02)
    s.bone("foot_front", "leg_front", 0, -0.19)
    slots = [
        ("arm_back", "arm_back", "arm"), ("fist_back", "fist_back", "fist"),
        ("leg_back", "leg_back", "leg"), ("foot_back", "foot_back", "foot"),
        ("spikes", "torso", "spikes"), ("torso", "torso", "torso"), ("torso_shade", "torso", "torso_shade"),
        ("belly", "torso", "belly"), ("belly_lines", "torso", "belly_lines"),
        ("leg_front", "leg_front", "leg"), ("foot_front", "foot_front", "foot"),
        ("loincloth", "hips", "loincloth"),
        ("horn_back", "head", "horn"), ("mouth", "head", "mouth"), ("head", "head", "head"),
        ("head_shine", "head", "head_shine"), ("brow", "head", "brow"),
        ("eye_back", "head", "eye"), ("pupil_back", "head", "pupil"),
        ("eye_front", "head", "eye"), ("pupil_front", "head", "pupil"), ("nose", "head", "nose"),
        ("horn_front", "head", "horn"), ("horn_shade", "head", "horn_shade"),
        ("jaw", "jaw", "jaw"), ("tusk_back", "jaw", "tusk"), ("tusk_front", "jaw", "tusk"),
        ("arm_front", "arm_front", "arm"), ("arm_shine", "arm_front", "arm_shine"),
        ("fist_front", "fist_front", "fist"), ("knuckles", "fist_front", "knuckles"),
    ]
    for name, bone, att in slots:
        s.slot(name, bone, att)
    d = {}
    for side in ("front", "back"):
        col = BODY if side == "front" else DARK
        d["arm_" + side] = {"arm": R((0, -0.13), (0.15, 0.33), col, 0.075)}
        d["fist_" + side] = {"fist": C((0, -0.01), 0.09, col)}
        d["leg_" + side] = {"leg": R((0, -0.08), (0.15, 0.2), DARK, 0.07)}
        d["foot_" + side] = {"foot": R((0.04, -0.035), (0.22, 0.09), DARK, 0.045)}
    d["arm_shine"] = {"arm_shine": R((0.035, -0.1), (0.03, 0.2), LIGHT, 0.015, ol=False)}
    d["knuckles"] = {"knuckles": L(arc(0.0, -0.01, 0.06, 0.06, -20, 70, 6), 0.014, DARK)}
    # Spikes along the back: triangles standing on the top of the body.
    cx, cy, rx, ry = 0.0, 0.24, 0.29, 0.3
    spike = []
    for a in (95, 118, 141, 164):
        for da, k in ((-10, 0.95), (0, 1.25), (10, 0.95)):
            t = math.radians(a + da)
            spike.append((cx + rx * k * math.cos(t), cy + ry * k * math.sin(t)))
    spike += [(cx + rx * 0.5 * math.cos(math.radians(174)), cy), (cx, cy)]
    d["spikes"] = {"spikes": P(spike, DARK)}
    d["torso"] = {"torso": ellipse((cx, cy), rx, ry, BODY, 32)}
    d["torso_shade"] = {"torso_shade": P([q for q in arc(cx, cy, rx - 0.01, ry - 0.01, 150, 260, 12)] +
                                         arc(cx + 0.05, cy + 0.02, rx - 0.02, ry - 0.02, 250, 155, 12), DARK,
                                         ol=False)}
    d["belly"] = {"belly": ellipse((0.08, 0.17), 0.18, 0.19, BELLY, 24)}
    d["belly_lines"] = {"belly_lines": L([(0.0, 0.2), (0.08, 0.185), (0.16, 0.2)], 0.012, "#B04E40")}
    d["loincloth"] = {"loincloth": P([(-0.21, 0.03), (0.23, 0.03), (0.21, -0.08), (0.12, -0.13), (0.04, -0.08),
                                      (-0.06, -0.13), (-0.14, -0.08), (-0.21, -0.07)], "#4E321C")}
    d["horn_back"] = {"horn": P([(-0.08, 0.19), (-0.005, 0.21), (-0.025, 0.3), (-0.085, 0.37), (-0.15, 0.39),
                                 (-0.12, 0.32), (-0.11, 0.24)], "#CDBE9C")}
    d["mouth"] = {"mouth": ellipse((0.08, 0.0), 0.145, 0.055, "#3A0A0E", 18, ol=False)}
    d["head"] = {"head": R((0.03, 0.085), (0.34, 0.28), BODY, 0.12)}
    d["head_shine"] = {"head_shine": ellipse((-0.03, 0.19), 0.07, 0.02, LIGHT, 14, rot=10, ol=False)}
    d["brow"] = {"brow": P([(-0.08, 0.185), (0.06, 0.16), (0.21, 0.195), (0.215, 0.152), (0.06, 0.122),
                            (-0.08, 0.148)], DARK, ol=(INK, 0.014))}
    ef, eb = (0.14, 0.112), (0.038, 0.112)
    for name, c, w in (("eye_front", ef, 1.0), ("eye_back", eb, 0.85)):
        x, y = c
        d[name] = {"eye": P([(x - 0.036 * w, y + 0.02), (x + 0.036 * w, y + 0.002), (x + 0.026 * w, y - 0.026),
                             (x - 0.028 * w, y - 0.022)], EYE, ol=(INK, 0.012)),
                   "eye_closed": L([(x - 0.03 * w, y - 0.004), (x + 0.03 * w, y - 0.01)], 0.014, INK),
                   "eye_dead": L([(x - 0.02, y - 0.02), (x + 0.02, y + 0.02), c, (x - 0.02, y + 0.02),
                                  (x + 0.02, y - 0.02)], 0.015, INK)}
    d["pupil_front"] = {"pupil": C((ef[0] + 0.008, ef[1] - 0.006), 0.012, INK, ol=False)}
    d["pupil_back"] = {"pupil": C((eb[0] + 0.008, eb[1] - 0.006), 0.011, INK, ol=False)}
    d["nose"] = {"nose": ellipse((0.19, 0.06), 0.032, 0.022, DARK, 12, ol=False)}
    d["horn_front"] = {"horn": P([(0.07, 0.2), (0.15, 0.2), (0.2, 0.27), (0.22, 0.36), (0.2, 0.42),
                                  (0.16, 0.35), (0.1, 0.28)], HORN)}
    d["horn_shade"] = {"horn_shade": P([(0.1, 0.22), (0.14, 0.22), (0.18, 0.28), (0.14, 0.27)], "#CDBE9C",
                                       ol=False)}
    d["jaw"] = {"jaw": R((0.035, -0.045), (0.33, 0.11), BODY, 0.05)}
    d["tusk_back"] = {"tusk": P([(-0.065, 0.0), (-0.035, 0.085), (-0.008, 0.0)], "#FBF5E4", ol=(INK, 0.012))}
    d["tusk_front"] = {"tusk": P([(0.095, 0.0), (0.135, 0.115), (0.17, 0.0)], "#FBF5E4", ol=(INK, 0.012))}
    put_all(s, d)
    animations(s)
    return s


def animations(s):
    a = s.anim("idle", 1.6, comment="Heavy breathing, shoulders rising, jaw working.")
    a.scale("torso", (0, 1, 1), (0.8, 1.025, 1.04), (1.6, 1, 1))
    a.move("hips", (0, 0, 0), (0.8, 0, -0.01), (1.6, 0, 0))
    a.rot("head", (0, 0), (0.8, -4), (1.6, 0))
    a.rot("jaw", (0, -4), (0.8, -12), (1.6, -4))
    a.rot("arm_front", (0, 4), (0.8, 10), (1.6, 4))
    a.rot("arm_back", (0, -4), (0.8, -10), (1.6, -4))
    for e in ("eye_front", "eye_back"):
        a.att(e, (0, "eye"), (1.25, "eye_closed"), (1.38, "eye"))
    for p in ("pupil_front", "pupil_back"):
        a.att(p, (0, "pupil"), (1.25, None), (1.38, "pupil"))

    r = s.anim("run", 0.9, comment="Heavy stomping walk: each footfall squashes the whole body.")
    p = 0.9
    h, q = p / 2, p / 4
    r.rot("leg_front", (0, 22), (h, -22), (p, 22))
    r.rot("leg_back", (0, -22), (h, 22), (p, -22))
    r.rot("foot_front", (0, -14), (h, 14), (p, -14))
    r.rot("foot_back", (0, 14), (h, -14), (p, 14))
    r.move("hips", (0, 0, -0.035), (q, 0, 0.02), (h, 0, -0.035), (h + q, 0, 0.02), (p, 0, -0.035))
    r.scale("root", (0, 1.04, 0.96), (0.12, 1, 1), (h, 1.04, 0.96), (h + 0.12, 1, 1), (p, 1.04, 0.96))
    r.rot("torso", (0, -8), (q, -4), (h, -8), (h + q, -4), (p, -8))
    r.rot("arm_front", (0, -25), (h, 25), (p, -25))
    r.rot("arm_back", (0, 25), (h, -25), (p, 25))
    r.rot("head", (0, 4), (q, 0), (h, 4), (h + q, 0), (p, 4))
    r.rot("jaw", (0, -12), (q, -6), (h, -12), (h + q, -6), (p, -12))

    at = s.anim("attack", 0.9, comment="Both fists raised, then slammed down with a stomp at the hit event.")
    at.rot("arm_front", (0, 0), (0.35, 165), (0.47, 40, "linear"), (0.6, 38), (0.9, 0))
    at.rot("arm_back", (0, 0), (0.35, 170), (0.47, 50, "linear"), (0.6, 48), (0.9, 0))
    at.rot("torso", (0, 0), (0.35, 10), (0.47, -20, "linear"), (0.6, -18), (0.9, 0))
    at.rot("head", (0, 0), (0.35, 8), (0.47, -8), (0.9, 0))
    at.rot("jaw", (0, 0), (0.3, -22), (0.47, -26), (0.7, -10), (0.9, 0))
    at.scale("root", (0, 1, 1), (0.35, 0.96, 1.05), (0.47, 1.08, 0.92, "linear"), (0.56, 1, 1))
    at.move("root", (0, 0, 0), (0.47, 0.04, 0, "linear"), (0.5, 0.055, 0), (0.53, 0.03, 0), (0.56, 0.045, 0),
            (0.9, 0, 0))
    at.rot("leg_front", (0, 0), (0.35, 30), (0.47, 4, "linear"), (0.9, 0))
    at.move("leg_front", (0, 0, 0), (0.35, 0, 0.07), (0.47, 0, 0, "linear"))
    at.rot("leg_back", (0, 0), (0.35, -6), (0.47, -10), (0.9, 0))
    at.event("hit", 0.47)

    d = s.anim("death", 1.0, comment="Topples backwards with a heavy bounce.")
    for e in ("eye_front", "eye_back"):
        d.att(e, (0, "eye_dead"))
    for pu in ("pupil_front", "pupil_back"):
        d.att(pu, (0, None))
    d.rot("jaw", (0, 0), (0.2, -25), (1.0, -18))
    d.rot("root", (0, 0), (0.15, -5), (0.55, 86), (0.68, 80), (0.8, 88), (1.0, 88))
    d.move("root", (0, 0, 0), (0.15, 0.02, 0.03), (0.55, 0.4, 0.29), (0.68, 0.4, 0.32), (0.8, 0.4, 0.29),
           (1.0, 0.4, 0.29))
    d.rot("arm_front", (0, 0), (0.25, 110), (0.55, 60), (1.0, 20))
    d.rot("arm_back", (0, 0), (0.25, 120), (0.55, 50), (1.0, -10))
    d.rot("leg_front", (0, 0), (0.3, 25), (0.55, -25), (1.0, -35))
    d.rot("leg_back", (0, 0), (0.3, 10), (0.55, -30), (1.0, -40))
    d.rot("head", (0, 0), (0.3, 10), (0.55, -12), (1.0, -15))


if __name__ == "__main__":
    write(mirror(build()), os.path.join(OUT, "enemy_monster.json"))
