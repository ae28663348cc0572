import math
import skel
from skel import *
import os
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "content", "skeletons")

# Both humanoid enemies are authored facing right and mirrored on writing: enemies look left at positive
# scaleX.


def rig(s, arm=0.16):
    s.bone("root")
    s.bone("hips", "root", 0, 0.21)
    s.bone("torso", "hips")
    s.bone("cape", "torso", -0.07, 0.2)
    s.bone("head", "torso", 0.01, 0.215)
    s.bone("head_back", "head", -0.12, 0.3)
    s.bone("arm_back", "torso", -0.075, 0.18)
    s.bone("hand_back", "arm_back", 0, -arm)
    s.bone("arm_front", "torso", 0.07, 0.18)
    s.bone("hand_front", "arm_front", 0, -arm)
    s.bone("leg_back", "hips", -0.055, 0.0)
    s.bone("foot_back", "leg_back", 0, -0.16)
    s.bone("leg_front", "hips", 0.05, 0.0)
    s.bone("foot_front", "leg_front", 0, -0.16)


def put_all(s, d):
    for slot, atts in d.items():
        for att, shape in atts.items():
            s.put("default", slot, att, shape)


def eyes(d, ef, eb, white, pupil, fw=0.062, fh=0.07, pr=0.02, look=(0.008, -0.004)):
    d["eye_front"] = {"eye": ellipse(ef, fw / 2, fh / 2, white, 16),
                      "eye_closed": L([(ef[0] - fw * 0.55, ef[1]), (ef[0] + fw * 0.55, ef[1] - 0.004)], 0.016,
                                      skel.OUTLINE["outline"])}
    d["eye_back"] = {"eye": ellipse(eb, fw * 0.42, fh * 0.46, white, 16),
                     "eye_closed": L([(eb[0] - fw * 0.45, eb[1] - 0.004), (eb[0] + fw * 0.45, eb[1])], 0.015,
                                     skel.OUTLINE["outline"])}
    d["pupil_front"] = {"pupil": C((ef[0] + look[0], ef[1] + look[1]), pr, pupil, ol=False)}
    d["pupil_back"] = {"pupil": C((eb[0] + look[0], eb[1] + look[1]), pr * 0.9, pupil, ol=False)}
    dead = lambda c, a, w: L([(c[0] - a, c[1] - a), (c[0] + a, c[1] + a), c, (c[0] - a, c[1] + a),
                              (c[0] + a, c[1] - a)], w, skel.OUTLINE["outline"])
    d["eye_front"]["eye_dead"] = dead(ef, 0.024, 0.016)
    d["eye_back"]["eye_dead"] = dead(eb, 0.02, 0.015)


def blink(anim, t, eye_slots=("eye_front", "eye_back"), pupils=("pupil_front", "pupil_back"), length=0.12):
    for e in eye_slots:
        anim.att(e, (0, "eye"), (t, "eye_closed"), (t + length, "eye"))
    for p in pupils:
        anim.att(p, (0, "pupil"), (t, None), (t + length, "pupil"))


def die(anim, eye_slots=("eye_front", "eye_back"), pupils=("pupil_front", "pupil_back"), mouth=None):
    for e in eye_slots:
        anim.att(e, (0, "eye_dead"))
    for p in pupils:
        anim.att(p, (0, None))
    if mouth:
        anim.att("mouth", (0, mouth))
    anim.rot("root", (0, 0), (0.1, -6), (0.45, 88), (0.56, 82), (0.66, 90), (0.8, 90))
    anim.move("root", (0, 0, 0), (0.1, 0.03, 0.07), (0.45, 0.3, 0.2), (0.56, 0.3, 0.23), (0.66, 0.3, 0.2),
              (0.8, 0.3, 0.2))
    anim.rot("leg_front", (0, 0), (0.2, 25), (0.45, -20), (0.8, -32))
    anim.rot("leg_back", (0, 0), (0.2, 10), (0.45, -30), (0.8, -38))
    anim.rot("head", (0, 0), (0.2, 10), (0.45, -8), (0.8, -12))


def walk_legs(anim, period, swing=28, bob=0.02, lean=-5):
    h = period / 2
    q = period / 4
    anim.rot("leg_front", (0, swing), (h, -swing), (period, swing))
    anim.rot("leg_back", (0, -swing), (h, swing), (period, -swing))
    anim.rot("foot_front", (0, -18), (q, 0), (h, 12), (h + q, 0), (period, -18))
    anim.rot("foot_back", (0, 12), (q, 0), (h, -18), (h + q, 0), (period, 12))
    anim.move("hips", (0, 0, -bob), (q, 0, bob * 0.4), (h, 0, -bob), (h + q, 0, bob * 0.4), (period, 0, -bob))
    anim.rot("torso", (0, lean), (q, lean + 2), (h, lean), (h + q, lean + 2), (period, lean))


# ---------------------------------------------------------------------------------------------- melee

G_INK = "#1C2A12"
G_SKIN = "#79C043"
G_LIGHT = "#A4DB6A"
G_DARK = "#579A2D"
LEATHER = "#7A4E2D"
WOOD = "#A5703F"


def melee():
    skel.OUTLINE = {"outline": G_INK, "outlineWidth": 0.018}
    s = Skel("enemy_melee", comment="Goblin brute with a spiked club. Looks left at positive scaleX; origin at "
                                    "the soles.")
    rig(s)
    s.bone("club", "hand_front", 0, 0, 35)
    slots = [
        ("arm_back", "arm_back", "arm"), ("hand_back", "hand_back", "hand"),
        ("leg_back", "leg_back", "leg"), ("foot_back", "foot_back", "foot"),
        ("leg_front", "leg_front", "leg"), ("foot_front", "foot_front", "foot"),
        ("torso", "torso", "torso"), ("belly", "torso", "belly"), ("vest", "torso", "vest"),
        ("belt", "torso", "belt"), ("loincloth", "hips", "loincloth"),
        ("club", "club", "club"), ("club_shade", "club", "club_shade"), ("stud_1", "club", "stud"),
        ("stud_2", "club", "stud"), ("stud_3", "club", "stud"),
        ("ear_far", "head", "ear"), ("head", "head", "head"), ("head_shade", "head", "head_shade"),
        ("ear_near", "head", "ear"), ("ear_inner", "head", "ear_inner"),
        ("eye_back", "head", "eye"), ("pupil_back", "head", "pupil"),
        ("eye_front", "head", "eye"), ("pupil_front", "head", "pupil"),
        ("brow", "head", "brow"), ("mouth", "head", "mouth"), ("teeth", "head", "teeth"), ("nose", "head", "nose"),
        ("arm_front", "arm_front", "arm"), ("hand_front", "hand_front", "hand"),
    ]
    for name, bone, att in slots:
        s.slot(name, bone, att)
    hc, hr = (0.01, 0.165), 0.19
    d = {}
    for side in ("front", "back"):
        d["arm_" + side] = {"arm": R((0, -0.065), (0.08, 0.18), G_SKIN, 0.04)}
        d["hand_" + side] = {"hand": C((0, 0), 0.05, G_SKIN)}
        d["leg_" + side] = {"leg": R((0, -0.075), (0.085, 0.17), "#5B3A22", 0.036)}
        d["foot_" + side] = {"foot": P([(-0.05, 0.02), (0.04, 0.02), (0.1, -0.005), (0.105, -0.04),
                                        (-0.055, -0.045)], G_SKIN)}
    d["torso"] = {"torso": R((0, 0.1), (0.27, 0.25), G_SKIN, 0.09)}
    d["belly"] = {"belly": ellipse((0.045, 0.08), 0.075, 0.08, G_LIGHT, 18, ol=False)}
    d["vest"] = {"vest": P([(-0.13, 0.2), (-0.06, 0.23), (0.0, 0.2), (-0.03, 0.08), (-0.02, 0.0),
                            (-0.13, 0.0)], LEATHER)}
    d["belt"] = {"belt": R((0, 0.01), (0.275, 0.045), "#4E321C", 0.016)}
    d["loincloth"] = {"loincloth": P([(-0.02, 0.0), (0.11, 0.0), (0.1, -0.08), (0.06, -0.1), (0.03, -0.08),
                                      (-0.01, -0.09)], LEATHER)}
    club = [(-0.06, -0.022), (0.1, -0.03), (0.28, -0.058), (0.35, -0.045), (0.385, 0.0), (0.355, 0.05),
            (0.28, 0.066), (0.1, 0.032), (-0.06, 0.022)]
    d["club"] = {"club": P(club, WOOD)}
    d["club_shade"] = {"club_shade": P([(0.1, -0.026), (0.28, -0.052), (0.34, -0.04), (0.3, -0.02),
                                        (0.1, -0.01)], "#7D5028", ol=False)}
    for i, (x, y, a) in enumerate([(0.22, 0.055, 95), (0.31, 0.062, 70), (0.375, 0.02, 20)]):
        tip = (x + 0.035 * math.cos(math.radians(a)), y + 0.035 * math.sin(math.radians(a)))
        base1 = (x + 0.018 * math.cos(math.radians(a + 90)), y + 0.018 * math.sin(math.radians(a + 90)))
        base2 = (x - 0.018 * math.cos(math.radians(a + 90)), y - 0.018 * math.sin(math.radians(a + 90)))
        d["stud_%d" % (i + 1)] = {"stud": P([base1, tip, base2], "#C9CED6", ol=(G_INK, 0.012))}
    d["ear_far"] = {"ear": P([(0.1, 0.3), (0.2, 0.39), (0.25, 0.43), (0.235, 0.34), (0.19, 0.25)], G_DARK)}
    d["head"] = {"head": C(hc, hr, G_SKIN)}
    d["head_shade"] = {"head_shade": P([q for q in arc(hc[0], hc[1], hr - 0.007, hr - 0.007, 170, 300, 12) +
                                        arc(hc[0] + 0.03, hc[1] + 0.035, hr, hr, 300, 170, 12)
                                        if (q[0] - hc[0]) ** 2 + (q[1] - hc[1]) ** 2 <= hr * hr],
                                       G_DARK, ol=False)}
    d["ear_near"] = {"ear": P([(-0.11, 0.22), (-0.24, 0.3), (-0.33, 0.33), (-0.27, 0.22), (-0.2, 0.13),
                               (-0.13, 0.12)], G_SKIN)}
    d["ear_inner"] = {"ear_inner": P([(-0.14, 0.2), (-0.24, 0.27), (-0.28, 0.29), (-0.23, 0.21), (-0.17, 0.15)],
                                     "#E59A8A", ol=False)}
    ef, eb = (0.115, 0.19), (0.03, 0.19)
    eyes(d, ef, eb, "#FFF6C8", "#2A1A10", fw=0.064, fh=0.066, pr=0.019, look=(0.01, -0.006))
    d["brow"] = {"brow": P([(0.0, 0.245), (0.07, 0.222), (0.16, 0.248), (0.155, 0.228), (0.072, 0.2),
                            (0.0, 0.225)], "#2F4A18", ol=False),
                 "brow_dead": P([(0.0, 0.24), (0.16, 0.24), (0.155, 0.228), (0.0, 0.228)], "#2F4A18", ol=False)}
    d["mouth"] = {"mouth": P([(0.03, 0.08), (0.1, 0.07), (0.18, 0.085), (0.16, 0.045), (0.1, 0.03),
                              (0.05, 0.045)], "#7A1E22", ol=(G_INK, 0.014)),
                  "mouth_shout": P([(0.03, 0.085), (0.1, 0.075), (0.18, 0.09), (0.17, 0.03), (0.1, 0.0),
                                    (0.045, 0.025)], "#7A1E22", ol=(G_INK, 0.014))}
    d["teeth"] = {"teeth": P([(0.06, 0.045), (0.07, 0.075), (0.08, 0.042), (0.13, 0.042), (0.14, 0.078),
                              (0.15, 0.048)], "#FFFBEA", ol=(G_INK, 0.01))}
    d["nose"] = {"nose": ellipse((0.17, 0.135), 0.035, 0.028, G_DARK, 14)}
    put_all(s, d)

    a = s.anim("idle", 1.4, comment="Menacing breathing, club ready; blinks once per loop.")
    a.move("hips", (0, 0, 0), (0.7, 0, -0.008), (1.4, 0, 0))
    a.scale("torso", (0, 1, 1), (0.7, 1.02, 1.035), (1.4, 1, 1))
    a.rot("head", (0, 0), (0.7, -3), (1.4, 0))
    a.rot("arm_front", (0, 10), (0.7, 16), (1.4, 10))
    a.rot("arm_back", (0, -6), (0.7, -2), (1.4, -6))
    a.rot("club", (0, 0), (0.7, -6), (1.4, 0))
    blink(a, 1.1)

    r = s.anim("run", 0.45, comment="Charging run, club held high.")
    walk_legs(r, 0.45, swing=34, bob=0.025, lean=-10)
    r.rot("arm_front", (0, 55), (0.225, 70), (0.45, 55))
    r.rot("club", (0, 5), (0.225, -10), (0.45, 5))
    r.rot("arm_back", (0, 40), (0.225, -40), (0.45, 40))
    r.rot("head", (0, 6), (0.11, 3), (0.225, 6), (0.34, 3), (0.45, 6))
    r.att("mouth", (0, "mouth_shout"))

    at = s.anim("attack", 0.6, comment="Overhead club smash; the hit event is the moment of impact.")
    at.rot("arm_front", (0, 10), (0.24, 165), (0.33, 60, "linear"), (0.45, 55), (0.6, 10))
    at.rot("club", (0, 0), (0.24, -45), (0.33, -115, "linear"), (0.45, -110), (0.6, 0))
    at.rot("arm_back", (0, -6), (0.24, -45), (0.33, 35), (0.6, -6))
    at.rot("torso", (0, 0), (0.24, 10), (0.33, -16, "linear"), (0.45, -14), (0.6, 0))
    at.rot("head", (0, 0), (0.24, 6), (0.33, -8), (0.6, 0))
    at.move("root", (0, 0, 0), (0.24, -0.03, 0), (0.33, 0.06, 0, "linear"), (0.45, 0.06, 0), (0.6, 0, 0))
    at.scale("root", (0, 1, 1), (0.24, 0.97, 1.04), (0.33, 1.06, 0.94, "linear"), (0.45, 1, 1))
    at.rot("leg_front", (0, 0), (0.24, -8), (0.33, 24), (0.45, 22), (0.6, 0))
    at.rot("leg_back", (0, 0), (0.24, 10), (0.33, -18), (0.45, -16), (0.6, 0))
    at.att("mouth", (0, "mouth_shout"))
    at.event("hit", 0.33)

    dd = s.anim("death", 0.8, comment="Knocked flat; the club slips from the hand.")
    die(dd, mouth="mouth_shout")
    dd.att("brow", (0, "brow_dead"))
    dd.rot("arm_front", (0, 10), (0.2, 120), (0.45, 70), (0.8, 15))
    dd.rot("arm_back", (0, -6), (0.2, 140), (0.45, 60), (0.8, -10))
    dd.rot("club", (0, 0), (0.3, 60), (0.8, -140))
    return s


# --------------------------------------------------------------------------------------------- archer

A_INK = "#22123A"
PURPLE = "#7E3FC4"
PURPLE_LIGHT = "#A86BE8"
PURPLE_DARK = "#55288F"
BOW = "#8B5A2B"

# Bow space: the grip at the origin, the limbs curving back to tips at (TIP_X, +-TIP_Y).
BOW_C = (-0.25, 0.0)
BOW_R = 0.25
BOW_A = 58
TIP_X = BOW_C[0] + BOW_R * math.cos(math.radians(BOW_A))
TIP_Y = BOW_R * math.sin(math.radians(BOW_A))
SHOULDER_F = (0.07, 0.39)
SHOULDER_B = (-0.075, 0.39)
ARM = 0.16


def string_pose(dx):
    """Rotation (from straight down) and stretch of the top half of the string with the nock pulled dx."""
    ang = math.degrees(math.atan2(-TIP_Y, -dx)) + 90
    return ang, math.hypot(dx, TIP_Y) / TIP_Y


def archer():
    skel.OUTLINE = {"outline": A_INK, "outlineWidth": 0.018}
    s = Skel("enemy_range", comment="Hooded archer. Looks left at positive scaleX; origin at the soles. The "
                                    "shot event is the moment the arrow leaves the string.")
    rig(s, ARM)
    s.bone("bow", "hand_front")
    s.bone("string_top", "bow", TIP_X, TIP_Y, -90)
    s.bone("string_bottom", "bow", TIP_X, -TIP_Y, 90)
    s.bone("arrow", "bow", TIP_X, 0)
    s.bone("quiver", "torso", -0.09, 0.1, 25)
    slots = [
        ("cape", "cape", "cape"), ("quiver_arrows", "quiver", "arrows"), ("quiver", "quiver", "quiver"),
        ("arm_back", "arm_back", "arm"), ("hand_back", "hand_back", "hand"),
        ("leg_back", "leg_back", "leg"), ("foot_back", "foot_back", "foot"),
        ("leg_front", "leg_front", "leg"), ("foot_front", "foot_front", "foot"),
        ("torso", "torso", "torso"), ("torso_shine", "torso", "torso_shine"), ("belt", "torso", "belt"),
        ("strap", "torso", "strap"),
        ("hood_back", "head", "hood_back"), ("hood_tip", "head_back", "hood_tip"), ("head", "head", "face"),
        ("eye_back", "head", "eye"), ("eye_front", "head", "eye"), ("mouth", "head", "mouth"),
        ("hood_front", "head", "hood_front"), ("hood_shine", "head", "hood_shine"),
        ("string_top", "string_top", "string"), ("string_bottom", "string_bottom", "string"),
        ("arrow_shaft", "arrow", "shaft"), ("arrow_head", "arrow", "head"), ("arrow_fletch", "arrow", "fletch"),
        ("bow", "bow", "bow"), ("bow_grip", "bow", "grip"),
        ("arm_front", "arm_front", "arm"), ("hand_front", "hand_front", "hand"),
        ("hand_draw", "hand_back", None),
    ]
    for name, bone, att in slots:
        s.slot(name, bone, att)
    d = {}
    d["cape"] = {"cape": P([(-0.02, 0.03), (0.06, 0.02), (0.03, -0.15), (-0.03, -0.32), (-0.13, -0.3),
                            (-0.12, -0.12)], PURPLE_DARK)}
    d["quiver"] = {"quiver": R((0.0, 0.0), (0.07, 0.22), "#6B4226", 0.025)}
    d["quiver_arrows"] = {"arrows": P([(-0.03, 0.1), (-0.05, 0.17), (-0.02, 0.2), (0.0, 0.15), (0.02, 0.21),
                                       (0.05, 0.18), (0.03, 0.1)], "#E04848")}
    skin = "#B9A6CF"
    for side in ("front", "back"):
        d["arm_" + side] = {"arm": R((0, -0.065), (0.07, 0.18), PURPLE, 0.035)}
        d["hand_" + side] = {"hand": C((0, 0), 0.042, skin)}
        d["leg_" + side] = {"leg": R((0, -0.075), (0.075, 0.17), "#3B2A4F", 0.032)}
        d["foot_" + side] = {"foot": R((0.02, -0.015), (0.115, 0.065), "#5B3A22", 0.03)}
    d["hand_draw"] = {"hand": C((0, 0), 0.042, skin)}
    d["torso"] = {"torso": P([(-0.11, 0.235), (0.11, 0.235), (0.125, 0.15), (0.14, -0.03), (0.1, -0.05),
                              (-0.1, -0.05), (-0.14, -0.03), (-0.125, 0.15)], PURPLE)}
    d["torso_shine"] = {"torso_shine": P([(0.04, 0.2), (0.085, 0.2), (0.1, -0.02), (0.06, -0.03)], PURPLE_LIGHT,
                                         ol=False)}
    d["belt"] = {"belt": R((0, 0.03), (0.27, 0.04), "#3B2A4F", 0.015)}
    d["strap"] = {"strap": P([(-0.1, 0.22), (-0.06, 0.235), (0.11, 0.05), (0.08, 0.03)], "#6B4226",
                             ol=(A_INK, 0.012))}
    hc, hr = (0.01, 0.17), 0.18
    d["hood_back"] = {"hood_back": P(arc(hc[0], hc[1], hr + 0.035, hr + 0.035, -40, 200, 20) +
                                     [(-0.12, 0.0), (0.0, -0.03)], PURPLE)}
    d["hood_tip"] = {"hood_tip": P([(0.06, 0.06), (-0.06, 0.07), (-0.17, 0.0), (-0.24, -0.12), (-0.13, -0.07),
                                    (-0.03, -0.09), (0.05, -0.08)], PURPLE)}
    d["head"] = {"face": C((hc[0] + 0.03, hc[1] - 0.01), hr - 0.02, "#2E1A47")}
    ef, eb = (0.12, 0.17), (0.04, 0.17)
    glow = "#FFE14D"
    d["eye_front"] = {"eye": P([(ef[0] - 0.03, ef[1] + 0.018), (ef[0] + 0.03, ef[1] + 0.002),
                                (ef[0] + 0.02, ef[1] - 0.018), (ef[0] - 0.022, ef[1] - 0.012)], glow, ol=False),
                      "eye_closed": L([(ef[0] - 0.03, ef[1] + 0.002), (ef[0] + 0.03, ef[1] - 0.006)], 0.012, glow),
                      "eye_dead": L([(ef[0] - 0.02, ef[1] - 0.02), (ef[0] + 0.02, ef[1] + 0.02), ef,
                                     (ef[0] - 0.02, ef[1] + 0.02), (ef[0] + 0.02, ef[1] - 0.02)], 0.014, glow)}
    d["eye_back"] = {"eye": P([(eb[0] - 0.022, eb[1] + 0.004), (eb[0] + 0.026, eb[1] + 0.016),
                               (eb[0] + 0.02, eb[1] - 0.012), (eb[0] - 0.016, eb[1] - 0.016)], glow, ol=False),
                     "eye_closed": L([(eb[0] - 0.024, eb[1] - 0.004), (eb[0] + 0.026, eb[1] + 0.002)], 0.011, glow),
                     "eye_dead": L([(eb[0] - 0.017, eb[1] - 0.017), (eb[0] + 0.017, eb[1] + 0.017), eb,
                                    (eb[0] - 0.017, eb[1] + 0.017), (eb[0] + 0.017, eb[1] - 0.017)], 0.013, glow)}
    d["mouth"] = {"mouth": L([(0.085, 0.088), (0.115, 0.078), (0.145, 0.09)], 0.012, "#B9A6CF"),
                  "mouth_open": ellipse((0.1, 0.08), 0.025, 0.02, "#150A22", 12, ol=("#B9A6CF", 0.01))}
    # The rim of the hood: a crescent between the hood's outline and the face opening.
    outer = arc(hc[0], hc[1], hr + 0.035, hr + 0.035, -35, 205, 24)
    inner = arc(hc[0] + 0.05, hc[1] - 0.02, hr - 0.025, hr - 0.025, 200, -40, 22)
    d["hood_front"] = {"hood_front": P(outer + inner, PURPLE)}
    d["hood_shine"] = {"hood_shine": P(arc(hc[0], hc[1], hr + 0.02, hr + 0.02, 60, 130, 8) +
                                       arc(hc[0] + 0.01, hc[1] - 0.005, hr - 0.005, hr - 0.005, 130, 60, 8),
                                       PURPLE_LIGHT, ol=False)}
    d["string_top"] = {"string": L([(0, 0), (TIP_Y, 0)], 0.008, "#F1EAD8")}
    d["string_bottom"] = {"string": L([(0, 0), (TIP_Y, 0)], 0.008, "#F1EAD8")}
    d["arrow_shaft"] = {"shaft": L([(0.0, 0.0), (0.34, 0.0)], 0.016, "#D9B57A", ol=(A_INK, 0.01))}
    d["arrow_head"] = {"head": P([(0.33, -0.025), (0.39, 0.0), (0.33, 0.025)], "#C9CED6", ol=(A_INK, 0.012))}
    d["arrow_fletch"] = {"fletch": P([(-0.01, 0.0), (0.02, 0.028), (0.07, 0.028), (0.05, 0.0), (0.07, -0.028),
                                      (0.02, -0.028)], "#E04848", ol=(A_INK, 0.01))}
    bow = arc(BOW_C[0], BOW_C[1], BOW_R + 0.014, BOW_R + 0.014, -BOW_A, BOW_A, 16) + \
        arc(BOW_C[0], BOW_C[1], BOW_R - 0.014, BOW_R - 0.014, BOW_A, -BOW_A, 16)
    d["bow"] = {"bow": P(bow, BOW)}
    d["bow_grip"] = {"grip": R((0.0, 0.0), (0.04, 0.07), "#4E321C", 0.012)}
    put_all(s, d)

    a = s.anim("idle", 1.6, comment="On watch: breathing, bow lowered with an arrow on the string.")
    a.move("hips", (0, 0, 0), (0.8, 0, -0.006), (1.6, 0, 0))
    a.scale("torso", (0, 1, 1), (0.8, 1.01, 1.03), (1.6, 1, 1))
    a.rot("head", (0, 0), (0.8, 3), (1.6, 0))
    a.rot("head_back", (0, 0), (0.8, -6), (1.6, 0))
    a.rot("arm_front", (0, 12), (0.8, 8), (1.6, 12))
    a.rot("bow", (0, -12), (0.8, -8), (1.6, -12))
    a.rot("arm_back", (0, -5), (0.8, 0), (1.6, -5))
    a.rot("cape", (0, 0), (0.8, 5), (1.6, 0))
    for e in ("eye_front", "eye_back"):
        a.att(e, (0, "eye"), (1.2, "eye_closed"), (1.32, "eye"))

    r = s.anim("run", 0.5, comment="Hurried run, bow in hand.")
    walk_legs(r, 0.5, swing=30, bob=0.022, lean=-8)
    r.rot("arm_front", (0, 20), (0.25, 40), (0.5, 20))
    r.rot("bow", (0, -20), (0.25, -40), (0.5, -20))
    r.rot("arm_back", (0, 35), (0.25, -35), (0.5, 35))
    r.rot("cape", (0, 14), (0.25, 8), (0.5, 14))
    r.rot("head_back", (0, 10), (0.25, 4), (0.5, 10))

    # The shot: raise the bow (to 0.2 s), draw (to 0.6 s), loose at 0.62 s, lower and nock a new arrow.
    at = s.anim("attack", 1.1, comment="Raise, draw, loose: the shot event fires as the string is released.")
    raise_t, full_t, loose_t = 0.2, 0.58, 0.62
    draw_max = 0.1
    at.rot("arm_front", (0, 12), (raise_t, 88), (loose_t, 88), (0.8, 86), (1.0, 12))
    at.rot("bow", (0, -12), (raise_t, -88), (loose_t, -88), (0.8, -86), (1.0, -12))
    at.rot("torso", (0, 0), (raise_t, 3), (loose_t, 3), (0.7, 0), (1.1, 0))
    at.rot("head", (0, 0), (raise_t, -4), (loose_t, -5), (0.8, 0))

    def back_arm(dx):
        # Rotation, stretch of the upper arm and counter-scale of the hand so the hand sits on the nock.
        nock_x = SHOULDER_F[0] + ARM - (-TIP_X) - dx
        reach = nock_x - SHOULDER_B[0]
        return reach / ARM

    draw_keys = [(raise_t, 0.0), (0.4, draw_max * 0.7), (full_t, draw_max)]
    arm_keys, hand_keys, top_keys, bottom_keys, stretch_keys, arrow_keys = [], [], [], [], [], []
    for t, dx in draw_keys:
        k = back_arm(dx)
        arm_keys.append((t, 1.0, k))
        hand_keys.append((t, 1.0, 1.0 / k))
        ang, st = string_pose(dx)
        top_keys.append((t, ang))
        bottom_keys.append((t, -ang))
        stretch_keys.append((t, st, 1.0))
        arrow_keys.append((t, -dx, 0))
    ang, st = string_pose(draw_max)
    at.rot("arm_back", (0, -5), (raise_t, 90), (loose_t, 90), (0.7, 60), (0.85, -20), (1.0, -30), (1.1, -5))
    at.scale("arm_back", (0, 1, 1), *arm_keys, (loose_t, 1.0, back_arm(draw_max)), (0.7, 1, 1))
    at.scale("hand_back", (0, 1, 1), *hand_keys, (loose_t, 1.0, 1.0 / back_arm(draw_max)), (0.7, 1, 1))
    at.rot("string_top", (0, 0), *top_keys, (loose_t, ang, "linear"), (0.65, -8), (0.69, 4), (0.73, 0))
    at.rot("string_bottom", (0, 0), *bottom_keys, (loose_t, -ang, "linear"), (0.65, 8), (0.69, -4), (0.73, 0))
    at.scale("string_top", (0, 1, 1), *stretch_keys, (loose_t, st, 1, "linear"), (0.65, 1, 1))
    at.scale("string_bottom", (0, 1, 1), *stretch_keys, (loose_t, st, 1, "linear"), (0.65, 1, 1))
    at.move("arrow", (0, 0, 0), *arrow_keys, (loose_t, -draw_max, 0, "stepped"), (1.0, 0, 0))
    for part in ("arrow_shaft", "arrow_head", "arrow_fletch"):
        at.att(part, (0, {"arrow_shaft": "shaft", "arrow_head": "head", "arrow_fletch": "fletch"}[part]),
               (loose_t, None), (1.0, {"arrow_shaft": "shaft", "arrow_head": "head",
                                       "arrow_fletch": "fletch"}[part]))
    at.att("hand_draw", (0, None), (raise_t, "hand"), (0.7, None))
    at.att("hand_back", (0, "hand"), (raise_t, None), (0.7, "hand"))
    at.rot("cape", (0, 0), (raise_t, -6), (loose_t, -6), (0.7, 8), (1.1, 0))
    at.event("shot", loose_t)

    dd = s.anim("death", 0.8, comment="Knocked flat; the bow drops.")
    die(dd, pupils=())
    dd.att("mouth", (0, "mouth_open"))
    dd.rot("arm_front", (0, 12), (0.2, 120), (0.45, 70), (0.8, 15))
    dd.rot("arm_back", (0, -5), (0.2, 140), (0.45, 60), (0.8, -10))
    dd.rot("bow", (0, -12), (0.3, 40), (0.8, -15))
    dd.rot("cape", (0, 0), (0.3, -25), (0.55, 10), (0.8, 5))
    dd.rot("head_back", (0, 0), (0.3, -30), (0.8, -80))
    for part in ("arrow_shaft", "arrow_head", "arrow_fletch"):
        dd.att(part, (0, None))
    return s


if __name__ == "__main__":
    write(mirror(melee()), os.path.join(OUT, "enemy_melee.json"))
    write(mirror(archer()), os.path.join(OUT, "enemy_range.json"))
