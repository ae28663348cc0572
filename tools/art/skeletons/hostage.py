import skel
from skel import *
import os
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "content", "skeletons")

INK = "#3A1E2C"
SKIN = "#FFDCC2"
DRESS = "#FF6FAE"
DRESS_LIGHT = "#FF9FCB"
DRESS_DARK = "#E04C8E"
FRILL = "#FFD3E6"
HAIR = "#FFC93C"
HAIR_DARK = "#E8A12A"
GOLD = "#FFD54A"

HC = (0.0, 0.17)
HR = 0.185
EF = (0.1, 0.163)
EB = (0.018, 0.163)


def eye_set(c, w, h):
    x, y = c
    return {
        "eye": R(c, (w, h), INK, w / 2, ol=False),
        "eye_closed": L([(x - w * 0.55, y + 0.002), (x, y - 0.013), (x + w * 0.55, y + 0.002)], 0.015, INK),
        "eye_happy": L([(x - w * 0.55, y - 0.008), (x, y + 0.016), (x + w * 0.55, y - 0.008)], 0.016, INK),
        "eye_dead": L([(x - 0.022, y - 0.022), (x + 0.022, y + 0.022), (x, y), (x - 0.022, y + 0.022),
                       (x + 0.022, y - 0.022)], 0.015, INK),
    }


def build():
    skel.OUTLINE = {"outline": INK, "outlineWidth": 0.017}
    s = Skel("hostage", comment="The captive princess. Faces right at positive scaleX; origin at the soles.")
    s.bone("root")
    s.bone("hips", "root", 0, 0.2)
    s.bone("torso", "hips")
    s.bone("head", "torso", 0.005, 0.2)
    s.bone("hair_back", "head", -0.04, 0.2)
    s.bone("arm_back", "torso", -0.065, 0.165)
    s.bone("hand_back", "arm_back", 0, -0.14)
    s.bone("arm_front", "torso", 0.06, 0.165)
    s.bone("hand_front", "arm_front", 0, -0.14)
    s.bone("leg_back", "hips", -0.04, 0.0)
    s.bone("foot_back", "leg_back", 0, -0.15)
    s.bone("leg_front", "hips", 0.04, 0.0)
    s.bone("foot_front", "leg_front", 0, -0.15)
    s.bone("heart", "root", 0.02, 0.86)

    slots = [
        ("hair_back", "hair_back", "hair_back"),
        ("arm_back", "arm_back", "arm"), ("hand_back", "hand_back", "hand"), ("puff_back", "arm_back", "puff"),
        ("leg_back", "leg_back", "leg"), ("foot_back", "foot_back", "shoe"),
        ("leg_front", "leg_front", "leg"), ("foot_front", "foot_front", "shoe"),
        ("bow", "torso", "bow"),
        ("dress", "torso", "dress"), ("dress_shade", "torso", "dress_shade"), ("dress_shine", "torso", "dress_shine"),
        ("hem", "torso", "hem"), ("sash", "torso", "sash"), ("collar", "torso", "collar"),
        ("head", "head", "head"), ("head_shade", "head", "head_shade"), ("cheek", "head", "cheek"),
        ("eye_back", "head", "eye"), ("shine_back", "head", "shine"), ("lash_back", "head", "lash"),
        ("eye_front", "head", "eye"), ("shine_front", "head", "shine"), ("lash_front", "head", "lash"),
        ("mouth", "head", "mouth_worry"),
        ("hair", "head", "hair"), ("hair_shine", "head", "hair_shine"), ("tiara", "head", "tiara"),
        ("gem", "head", "gem"), ("brow_back", "head", "brow"), ("brow_front", "head", "brow"),
        ("arm_front", "arm_front", "arm"), ("hand_front", "hand_front", "hand"),
        ("puff_front", "arm_front", "puff"),
        ("heart", "heart", None),
    ]
    for name, bone, att in slots:
        s.slot(name, bone, att)

    d = {}
    d["hair_back"] = {"hair_back": P([(0.06, 0.04), (0.0, 0.1), (-0.12, 0.08), (-0.2, 0.0), (-0.23, -0.13),
                                      (-0.22, -0.27), (-0.16, -0.33), (-0.13, -0.25), (-0.08, -0.3),
                                      (-0.04, -0.22), (0.0, -0.13)], HAIR)}
    for side in ("front", "back"):
        d["arm_" + side] = {"arm": R((0, -0.065), (0.06, 0.15), SKIN, 0.03)}
        d["hand_" + side] = {"hand": C((0, 0), 0.038, SKIN)}
        d["puff_" + side] = {"puff": C((0, -0.005), 0.048, DRESS_LIGHT)}
        d["leg_" + side] = {"leg": R((0, -0.075), (0.06, 0.16), SKIN, 0.03)}
        d["foot_" + side] = {"shoe": R((0.018, -0.012), (0.1, 0.058), "#D63C7E", 0.028)}
    d["bow"] = {"bow": P([(-0.09, 0.1), (-0.2, 0.15), (-0.2, 0.04), (-0.09, 0.08), (-0.16, -0.02),
                          (-0.12, -0.03), (-0.08, 0.07)], "#D63C7E")}
    skirt = [(-0.08, 0.205), (0.08, 0.205), (0.095, 0.06), (0.175, -0.1), (0.13, -0.128), (0.0, -0.135),
             (-0.13, -0.128), (-0.175, -0.1), (-0.095, 0.06)]
    d["dress"] = {"dress": P(skirt, DRESS)}
    d["dress_shade"] = {"dress_shade": P([(-0.095, 0.06), (-0.03, 0.06), (-0.06, -0.13), (-0.13, -0.128),
                                          (-0.175, -0.1)], DRESS_DARK, ol=False)}
    d["dress_shine"] = {"dress_shine": P([(0.03, 0.055), (0.075, 0.055), (0.13, -0.09), (0.08, -0.1)],
                                         DRESS_LIGHT, ol=False)}
    d["hem"] = {"hem": P([(-0.172, -0.092), (-0.11, -0.1), (-0.055, -0.093), (0.0, -0.1), (0.055, -0.093),
                          (0.11, -0.1), (0.172, -0.092), (0.175, -0.1), (0.13, -0.128), (0.0, -0.135),
                          (-0.13, -0.128), (-0.175, -0.1)], FRILL, ol=(INK, 0.012))}
    d["sash"] = {"sash": R((0, 0.06), (0.2, 0.04), "#D63C7E", 0.015)}
    d["collar"] = {"collar": P(arc(0.0, 0.205, 0.075, 0.04, 180, 360, 8), FRILL, ol=(INK, 0.012))}
    d["head"] = {"head": C(HC, HR, SKIN)}
    d["head_shade"] = {"head_shade": P([(q[0], q[1]) for q in
                                        arc(HC[0], HC[1], HR - 0.007, HR - 0.007, 170, 300, 12) +
                                        arc(HC[0] + 0.03, HC[1] + 0.035, HR, HR, 300, 170, 12)
                                        if (q[0] - HC[0]) ** 2 + (q[1] - HC[1]) ** 2 <= HR * HR],
                                       shade(SKIN, 0.92), ol=False)}
    d["cheek"] = {"cheek": ellipse((0.148, 0.1), 0.03, 0.02, "#FF6F9166", 14, ol=False)}
    d["eye_front"] = eye_set(EF, 0.056, 0.086)
    d["eye_back"] = eye_set(EB, 0.05, 0.078)
    d["shine_front"] = {"shine": C((EF[0] + 0.01, EF[1] + 0.02), 0.014, "#FFFFFF", ol=False)}
    d["shine_back"] = {"shine": C((EB[0] + 0.009, EB[1] + 0.018), 0.012, "#FFFFFF", ol=False)}
    d["lash_front"] = {"lash": L([(EF[0] - 0.012, EF[1] + 0.045), (EF[0] + 0.018, EF[1] + 0.04),
                                  (EF[0] + 0.038, EF[1] + 0.052)], 0.011, INK)}
    d["lash_back"] = {"lash": L([(EB[0] - 0.012, EB[1] + 0.042), (EB[0] + 0.014, EB[1] + 0.038),
                                 (EB[0] + 0.03, EB[1] + 0.048)], 0.01, INK)}
    d["brow_front"] = {"brow": L([(EF[0] - 0.025, EF[1] + 0.072), (EF[0] + 0.025, EF[1] + 0.06)], 0.012, INK),
                       "brow_happy": L([(EF[0] - 0.025, EF[1] + 0.07), (EF[0], EF[1] + 0.082),
                                        (EF[0] + 0.025, EF[1] + 0.074)], 0.012, INK)}
    d["brow_back"] = {"brow": L([(EB[0] + 0.022, EB[1] + 0.07), (EB[0] - 0.02, EB[1] + 0.058)], 0.011, INK),
                      "brow_happy": L([(EB[0] - 0.02, EB[1] + 0.07), (EB[0], EB[1] + 0.08),
                                       (EB[0] + 0.02, EB[1] + 0.07)], 0.011, INK)}
    mx, my = 0.078, 0.075
    d["mouth"] = {
        "mouth_worry": ellipse((mx, my), 0.014, 0.017, "#B83A55", 12, ol=(INK, 0.012)),
        "mouth_smile": L([(mx - 0.025, my + 0.01), (mx, my - 0.006), (mx + 0.025, my + 0.01)], 0.013, INK),
        "mouth_open": P([(mx - 0.036, my + 0.012)] + arc(mx, my + 0.012, 0.036, 0.042, 180, 360, 10),
                        "#B83A55", ol=(INK, 0.012)),
        "mouth_sad": L([(mx - 0.024, my - 0.01), (mx, my + 0.005), (mx + 0.024, my - 0.01)], 0.013, INK),
    }
    d["hair"] = {"hair": P(arc(HC[0], HC[1] + 0.005, HR + 0.012, HR + 0.012, 95, 215, 12) +
                           [(-0.14, 0.12), (-0.08, 0.2), (-0.06, 0.25), (0.0, 0.262), (0.05, 0.285), (0.1, 0.265),
                            (0.15, 0.275), (0.2, 0.23)] + arc(HC[0], HC[1] + 0.005, HR + 0.012, HR + 0.012, 15, 85, 8),
                           HAIR)}
    d["hair_shine"] = {"hair_shine": P(arc(HC[0] - 0.01, HC[1], HR - 0.02, HR - 0.02, 105, 150, 6) +
                                       arc(HC[0] - 0.01, HC[1] - 0.01, HR - 0.05, HR - 0.05, 150, 105, 6),
                                       "#FFE38A", ol=False)}
    d["tiara"] = {"tiara": P([(-0.07, 0.335), (0.08, 0.35), (0.085, 0.37), (0.06, 0.395), (0.04, 0.375),
                              (0.02, 0.415), (0.0, 0.38), (-0.025, 0.405), (-0.04, 0.37), (-0.06, 0.385),
                              (-0.075, 0.355)], GOLD)}
    d["gem"] = {"gem": C((0.01, 0.365), 0.016, "#4FC3F7", ol=(INK, 0.01))}
    d["heart"] = {"heart": P(heart_points((0, 0), 0.07), "#FF3D6E", ol=(INK, 0.014))}
    for slot, atts in d.items():
        for att, shape in atts.items():
            s.put("default", slot, att, shape)
    animations(s)
    return s


OPEN_EYES = lambda t: [("eye_front", "eye"), ("eye_back", "eye"), ("shine_front", "shine"),
                       ("shine_back", "shine")]


def animations(s):
    a = s.anim("idle", 2.0, comment="Waiting to be saved: waves for help, then wrings her hands.")
    a.rot("arm_front", (0, 15), (0.25, 140), (0.42, 115), (0.6, 140), (0.78, 115), (0.96, 140), (1.25, 55),
          (1.6, 60), (2.0, 15))
    a.rot("arm_back", (0, -10), (0.3, -20), (1.0, -15), (1.25, 50), (1.6, 55), (2.0, -10))
    a.rot("head", (0, 0), (0.5, -5), (1.0, 4), (1.5, -3), (2.0, 0))
    a.rot("torso", (0, 0), (0.5, 3), (1.0, -2), (1.5, 2), (2.0, 0))
    a.move("hips", (0, 0, 0), (0.25, 0, 0.01), (0.5, 0, 0), (0.75, 0, 0.01), (1.0, 0, 0), (1.5, 0, 0.005),
           (2.0, 0, 0))
    a.rot("hair_back", (0, 0), (0.5, 6), (1.0, -4), (1.5, 5), (2.0, 0))
    a.att("eye_front", (0, "eye"), (1.62, "eye_closed"), (1.74, "eye"))
    a.att("eye_back", (0, "eye"), (1.62, "eye_closed"), (1.74, "eye"))
    a.att("shine_front", (0, "shine"), (1.62, None), (1.74, "shine"))
    a.att("shine_back", (0, "shine"), (1.62, None), (1.74, "shine"))

    def joy(anim):
        anim.att("eye_front", (0, "eye_happy"))
        anim.att("eye_back", (0, "eye_happy"))
        anim.att("shine_front", (0, None))
        anim.att("shine_back", (0, None))
        anim.att("lash_front", (0, None))
        anim.att("lash_back", (0, None))
        anim.att("brow_front", (0, "brow_happy"))
        anim.att("brow_back", (0, "brow_happy"))

    w = s.anim("saved", 1.0, comment="Once, when the hero reaches her: a jump for joy, then hands to cheeks.")
    joy(w)
    w.att("mouth", (0, "mouth_open"))
    w.scale("root", (0, 1, 1), (0.12, 1.08, 0.9), (0.25, 0.95, 1.06), (0.45, 1.06, 0.92), (0.56, 1, 1))
    w.move("root", (0, 0, 0), (0.12, 0, 0), (0.3, 0, 0.13), (0.45, 0, 0), (1.0, 0, 0))
    w.rot("arm_front", (0, 0), (0.12, -15), (0.3, 125), (0.5, 120), (0.7, 150), (1.0, 150))
    w.rot("arm_back", (0, 0), (0.12, 15), (0.3, -125), (0.5, -120), (0.7, 150), (1.0, 150))
    w.rot("head", (0, 0), (0.3, 6), (0.7, -8), (1.0, -10))
    w.rot("hair_back", (0, 0), (0.3, -12), (0.5, 10), (0.8, -3), (1.0, 0))
    w.att("heart", (0, None), (0.3, "heart"))
    w.scale("heart", (0, 0.2, 0.2), (0.3, 0.2, 0.2), (0.45, 1.25, 1.25), (0.6, 1, 1), (1.0, 1, 1))
    w.move("heart", (0, 0, -0.1), (0.3, 0, -0.1), (0.6, 0, 0), (1.0, 0, 0.02))

    l = s.anim("saved_loop", 1.0, comment="Looped after saved: happy hops, arms waving, a heart floating up.")
    joy(l)
    l.att("mouth", (0, "mouth_open"))
    l.att("heart", (0, "heart"))
    l.color("heart", (0, "#FFFFFF00"), (0.15, "#FFFFFF"), (0.6, "#FFFFFF"), (0.85, "#FFFFFF00"),
            (1.0, "#FFFFFF00"))
    l.move("heart", (0, 0, 0, "linear"), (0.85, 0, 0.2, "stepped"), (1.0, 0, 0))
    l.scale("heart", (0, 0.6, 0.6), (0.3, 1.1, 1.1), (0.85, 1, 1, "stepped"), (1.0, 0.6, 0.6))
    l.scale("root", (0, 1.05, 0.93), (0.1, 0.97, 1.04), (0.25, 1, 1), (0.42, 0.98, 1.03), (0.5, 1.05, 0.93),
            (0.6, 0.97, 1.04), (0.75, 1, 1), (0.92, 0.98, 1.03), (1.0, 1.05, 0.93))
    l.move("root", (0, 0, 0), (0.25, 0, 0.07), (0.5, 0, 0), (0.75, 0, 0.07), (1.0, 0, 0))
    l.rot("arm_front", (0, 100), (0.25, 125), (0.5, 100), (0.75, 125), (1.0, 100))
    l.rot("arm_back", (0, -125), (0.25, -100), (0.5, -125), (0.75, -100), (1.0, -125))
    l.rot("head", (0, -5), (0.5, 5), (1.0, -5))
    l.rot("hair_back", (0, 5), (0.25, -6), (0.5, 5), (0.75, -6), (1.0, 5))

    d = s.anim("death", 0.8, comment="Falls over backwards and stays down.")
    d.att("eye_front", (0, "eye_dead"))
    d.att("eye_back", (0, "eye_dead"))
    d.att("shine_front", (0, None))
    d.att("shine_back", (0, None))
    d.att("lash_front", (0, None))
    d.att("lash_back", (0, None))
    d.att("mouth", (0, "mouth_sad"))
    d.rot("root", (0, 0), (0.1, -6), (0.45, 88), (0.56, 82), (0.66, 90), (0.8, 90))
    d.move("root", (0, 0, 0), (0.1, 0.03, 0.06), (0.45, 0.28, 0.18), (0.56, 0.28, 0.21), (0.66, 0.28, 0.18),
           (0.8, 0.28, 0.18))
    d.rot("arm_front", (0, 0), (0.2, 120), (0.45, 70), (0.8, 15))
    d.rot("arm_back", (0, 0), (0.2, 140), (0.45, 60), (0.8, -10))
    d.rot("leg_front", (0, 0), (0.2, 25), (0.45, -15), (0.8, -25))
    d.rot("leg_back", (0, 0), (0.2, 10), (0.45, -25), (0.8, -32))
    d.rot("head", (0, 0), (0.2, 10), (0.45, -8), (0.8, -12))
    d.rot("hair_back", (0, 0), (0.3, 20), (0.8, 45))


if __name__ == "__main__":
    import sys
    write(build(), sys.argv[1] if len(sys.argv) > 1 else os.path.join(OUT, "hostage.json"))
