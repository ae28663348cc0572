from skel import *
import os
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "content", "skeletons")

INK = "#2B1D22"  # outline ink shared by every hero

# Head space: the head bone sits at the neck; the head circle is centred at HC with radius HR.
HC = (0.0, 0.18)
HR = 0.2
EYE_F = (0.115, 0.175)
EYE_B = (0.025, 0.175)


HEAD_TOP = (-0.02, 0.39)


def at_top(points):
    """Head-space points moved into the space of the head_top bone."""
    return [(x - HEAD_TOP[0], y - HEAD_TOP[1]) for x, y in points]


def crescent(c, r, off, a0, a1, n=12):
    """A shadow along the rim of a circle: its arc from a0 to a1, closed by the same circle moved by off."""
    outer = arc(c[0], c[1], r, r, a0, a1, n)
    inner = arc(c[0] + off[0], c[1] + off[1], r, r, a1, a0, n)
    inside = [q for q in inner if (q[0] - c[0]) ** 2 + (q[1] - c[1]) ** 2 <= r * r]
    return outer + inside


def face_parts(p):
    """Eyes, mouth and cheeks; p gives the colours."""
    eye = p.get("eye", INK)
    out = {}
    out["eye_front"] = {
        "eye": R(EYE_F, (0.052, 0.078), eye, 0.026, ol=False),
        "eye_closed": L([(EYE_F[0] - 0.028, EYE_F[1] + 0.004), (EYE_F[0], EYE_F[1] - 0.012),
                         (EYE_F[0] + 0.028, EYE_F[1] + 0.004)], 0.016, eye),
        "eye_dead": L([(EYE_F[0] - 0.025, EYE_F[1] - 0.025), (EYE_F[0] + 0.025, EYE_F[1] + 0.025), EYE_F,
                       (EYE_F[0] - 0.025, EYE_F[1] + 0.025), (EYE_F[0] + 0.025, EYE_F[1] - 0.025)],
                      0.016, p.get("dead", eye)),
    }
    out["eye_back"] = {
        "eye": R(EYE_B, (0.046, 0.072), eye, 0.023, ol=False),
        "eye_closed": L([(EYE_B[0] - 0.025, EYE_B[1] + 0.004), (EYE_B[0], EYE_B[1] - 0.011),
                         (EYE_B[0] + 0.025, EYE_B[1] + 0.004)], 0.015, eye),
        "eye_dead": L([(EYE_B[0] - 0.022, EYE_B[1] - 0.022), (EYE_B[0] + 0.022, EYE_B[1] + 0.022), EYE_B,
                       (EYE_B[0] - 0.022, EYE_B[1] + 0.022), (EYE_B[0] + 0.022, EYE_B[1] - 0.022)],
                      0.015, p.get("dead", eye)),
    }
    shine = p.get("shine", "#FFFFFF")
    out["shine_front"] = {"shine": C((EYE_F[0] + 0.009, EYE_F[1] + 0.018), 0.013, shine, ol=False)}
    out["shine_back"] = {"shine": C((EYE_B[0] + 0.008, EYE_B[1] + 0.017), 0.011, shine, ol=False)}
    m = p.get("mouth", INK)
    mx, my = 0.088, 0.078
    if p.get("no_mouth"):
        out["mouth"] = {k: NONE for k in ("mouth", "mouth_open", "mouth_happy", "mouth_sad")}
    else:
        out["mouth"] = {
            "mouth": L([(mx - 0.03, my + 0.012), (mx, my - 0.006), (mx + 0.03, my + 0.012)], 0.015, m),
            "mouth_open": ellipse((mx, my - 0.004), 0.026, 0.032, p.get("mouth_in", "#8A2838"), 16,
                                  ol=(m, 0.014)),
            "mouth_happy": P([(mx - 0.045, my + 0.014)] + arc(mx, my + 0.014, 0.045, 0.05, 180, 360, 10),
                             p.get("mouth_in", "#8A2838"), ol=(m, 0.014)),
            "mouth_sad": L([(mx - 0.028, my - 0.01), (mx, my + 0.006), (mx + 0.028, my - 0.01)], 0.015, m),
        }
    if p.get("cheek", True):
        out["cheek"] = {"cheek": ellipse((0.155, 0.108), 0.03, 0.02, p.get("cheek_color", "#FF7B7B66"), 14,
                                         ol=False)}
    return out


def limbs(p):
    """Arms, hands, legs and feet in the hero's outfit colours."""
    out = {}
    sleeve = p["sleeve"]
    arm = p.get("arm_shape", "capsule")
    for side in ("front", "back"):
        if arm == "wide":
            out["arm_" + side] = {"arm": P([(-0.036, 0.03), (0.036, 0.03), (0.052, -0.13), (0.0, -0.145),
                                            (-0.052, -0.13)], sleeve)}
        else:
            out["arm_" + side] = {"arm": R((0, -0.065), (0.075, 0.18), sleeve, 0.037)}
        out["hand_" + side] = {"hand": C((0, 0), 0.044, p.get("hand", p["skin"]))}
        out["leg_" + side] = {"leg": R((0, -0.075), (0.085, 0.18), p["pants"], 0.036)}
        boot = p["boot"]
        if p.get("boot_shape") == "curl":
            out["foot_" + side] = {"foot": P([(-0.045, 0.02), (0.03, 0.02), (0.07, 0.0), (0.095, 0.02),
                                              (0.09, -0.03), (0.06, -0.05), (-0.05, -0.05)], boot)}
        else:
            out["foot_" + side] = {"foot": R((0.022, -0.015), (0.125, 0.07), boot, 0.032)}
    return out


def torso_default(p):
    out = {"torso": {"torso": R((0, 0.105), (0.24, 0.26), p["torso"], 0.08)}}
    out["torso_shine"] = {"torso_shine": R((0.062, 0.13), (0.045, 0.15), p.get("torso_light",
                                                                           shade(p["torso"], 1.25)), 0.022,
                                           ol=False)}
    out["torso_detail"] = {"belt": R((0, 0.015), (0.248, 0.045), p.get("belt", "#5B3A22"), 0.016)}
    return out


def knight():
    p = {"skin": "#FFD2AE", "sleeve": "#2C7BD6", "pants": "#46506E", "boot": "#6E4226",
         "torso": "#2F8CE6", "belt": "#6B4226"}
    parts = {}
    parts.update(limbs(p))
    parts.update(torso_default(p))
    parts["torso_detail2"] = {"emblem": P([(0.01, 0.17), (0.085, 0.17), (0.085, 0.12), (0.0475, 0.07),
                                           (0.01, 0.12)], "#F5C542")}
    parts["torso_over"] = {"collar": P(chord_band(0, 0.26, 0.12, 0.19, 0.235, 4), "#C5CFDA")}
    parts["cape"] = {"cape": P([(-0.02, 0.02), (0.06, 0.03), (0.02, -0.14), (-0.04, -0.3), (-0.12, -0.27),
                                (-0.11, -0.12)], "#D33A43")}
    parts["head"] = {"head": C(HC, HR, p["skin"])}
    parts["head_shade"] = {"head_shade": P(crescent(HC, HR - 0.007, (0.035, 0.04), 160, 300), shade(p["skin"], 0.9),
                                           ol=False)}
    parts.update(face_parts(p))
    parts["hair"] = {"hair": P([(0.21, 0.235), (0.14, 0.205), (0.1, 0.225), (0.05, 0.2), (0.0, 0.225),
                                (-0.05, 0.21)], "#8A5230")}
    parts["hat"] = {"hat": P(arc(0, 0.185, 0.222, 0.222, 12, 198, 24) + [(-0.1, 0.17), (0.08, 0.222)],
                             "#C5CFDA")}
    parts["hat_shine"] = {"hat_shine": ellipse((0.06, 0.33), 0.07, 0.028, "#F2F6FA", 16, rot=-22, ol=False)}
    parts["hat_band"] = {"crest": L(arc(0, 0.185, 0.205, 0.205, 150, 40, 10), 0.03, "#98A4B3")}
    parts["hat_detail"] = {"plume": P([(0.03, -0.01), (0.02, 0.05), (-0.05, 0.1), (-0.15, 0.11),
                                       (-0.24, 0.07), (-0.29, -0.01), (-0.2, 0.03), (-0.1, 0.02)], "#E5403A")}
    parts["hat_tip"] = {"plume_light": P([(0.0, 0.04), (-0.06, 0.08), (-0.15, 0.085), (-0.22, 0.055),
                                          (-0.14, 0.06), (-0.06, 0.05)], "#FF7A6B", ol=False)}
    return parts


def ninja():
    p = {"skin": "#F8D3B4", "sleeve": "#34365A", "pants": "#34365A", "boot": "#1E1F33",
         "torso": "#34365A", "belt": "#D8343A", "hand": "#F8D3B4", "no_mouth": True, "cheek": False}
    parts = {}
    parts.update(limbs(p))
    parts.update(torso_default(p))
    parts["torso_shine"] = {"torso_shine": P([(-0.06, 0.23), (0.0, 0.23), (0.1, 0.04), (0.05, 0.03)],
                                             "#4C5088", ol=False)}
    parts["torso_detail2"] = {"knot": P([(0.06, 0.03), (0.09, -0.02), (0.12, -0.09), (0.085, -0.08),
                                         (0.07, -0.03), (0.03, 0.0)], "#B82A30")}
    parts["head"] = {"head": C(HC, HR, "#34365A")}
    parts["head_shade"] = {"head_shade": P(crescent(HC, HR - 0.007, (0.035, 0.04), 160, 300), "#282A48",
                                           ol=False)}
    parts["face_under"] = {"face": R((0.09, 0.175), (0.215, 0.108), p["skin"], 0.05)}
    parts.update(face_parts(p))
    parts["face_over"] = {"mask_light": P(arc(0.0, 0.18, 0.17, 0.17, 110, 160, 6) + [(-0.12, 0.2)],
                                          "#4C5088", ol=False)}
    parts["hat"] = {"band": P(chord_band(0, 0.18, 0.2, 0.252, 0.298, 6), "#E0353B")}
    parts["hat_shine"] = {"band_light": L([(-0.05, 0.286), (0.12, 0.286)], 0.01, "#FF7A7E")}
    parts["hat_tail"] = {"tails": P([(0.02, 0.025), (-0.1, 0.06), (-0.2, 0.035), (-0.1, 0.012),
                                     (-0.18, -0.05), (-0.08, -0.03), (0.02, -0.02)], "#E0353B")}
    parts["hat_band"] = {"knot": C((-0.175, 0.275), 0.025, "#C42C32")}
    return parts


def viking():
    p = {"skin": "#FFC7A1", "sleeve": "#FFC7A1", "pants": "#6B4A2E", "boot": "#D2A66E",
         "torso": "#B9472E", "belt": "#4E321C", "mouth": "#5A2A14"}
    parts = {}
    parts.update(limbs(p))
    for side in ("front", "back"):
        parts["arm_" + side]["arm"] = R((0, -0.07), (0.08, 0.18), p["skin"], 0.04)
    parts.update(torso_default(p))
    parts["torso_over"] = {"fur": P([(-0.135, 0.245), (0.135, 0.245), (0.14, 0.16), (0.1, 0.185), (0.07, 0.15),
                                     (0.035, 0.18), (0.0, 0.145), (-0.035, 0.18), (-0.07, 0.15), (-0.1, 0.185),
                                     (-0.14, 0.16)], "#D8B07A")}
    parts["torso_detail2"] = {"buckle": R((0.04, 0.015), (0.05, 0.05), "#F2C94C", 0.01)}
    parts["head"] = {"head": C(HC, HR, p["skin"])}
    parts["head_shade"] = {"head_shade": P(crescent(HC, HR - 0.007, (0.035, 0.04), 160, 300), shade(p["skin"], 0.9),
                                           ol=False)}
    parts["hair_back"] = {"hair": P([(-0.1, 0.26), (-0.2, 0.24), (-0.26, 0.14), (-0.25, 0.02), (-0.19, -0.04),
                                     (-0.16, 0.06), (-0.11, 0.12)], "#E07226")}
    parts["face_under"] = {"beard": P([(-0.07, 0.17), (-0.02, 0.125), (0.05, 0.115), (0.12, 0.125),
                                       (0.2, 0.125), (0.215, 0.05), (0.18, -0.04), (0.11, -0.1), (0.04, -0.12),
                                       (-0.04, -0.08), (-0.1, 0.0), (-0.12, 0.1)], "#E8762A")}
    parts.update(face_parts(p))
    parts["cheek"] = {"cheek": ellipse((0.16, 0.145), 0.025, 0.016, "#FF7B7B66", 14, ol=False)}
    parts["face_over"] = {"moustache": P([(0.03, 0.1), (0.07, 0.125), (0.1, 0.112), (0.13, 0.125),
                                          (0.175, 0.098), (0.2, 0.07), (0.14, 0.092), (0.1, 0.085),
                                          (0.06, 0.095), (0.0, 0.07)], "#C95E1A")}
    parts["face_over2"] = {"beard_light": P([(0.06, 0.03), (0.13, 0.02), (0.1, -0.05), (0.05, -0.07)],
                                            "#F59A52", ol=False)}
    parts["hat"] = {"helmet": P(arc(0, 0.185, 0.218, 0.218, 8, 192, 24) + [(-0.12, 0.2), (0.06, 0.215)],
                                "#B9C2CC")}
    parts["hat_shine"] = {"shine": ellipse((0.07, 0.33), 0.065, 0.025, "#EEF2F6", 16, rot=-20, ol=False)}
    parts["hat_band"] = {"rim": L(arc(0, 0.185, 0.21, 0.21, 190, 10, 1)[:1] + [(-0.08, 0.205), (0.08, 0.228),
                                                                              (0.21, 0.222)], 0.035,
                                  "#A8763E", ol=(INK, 0.014))}
    parts["hat_detail"] = {"horn": P(at_top([(0.1, 0.3), (0.17, 0.29), (0.24, 0.34), (0.285, 0.43),
                                             (0.275, 0.5), (0.24, 0.42), (0.18, 0.37), (0.12, 0.35)]),
                                     "#F3E6C8")}
    parts["hat_back"] = {"horn": P([(-0.1, 0.3), (-0.17, 0.29), (-0.24, 0.34), (-0.285, 0.43),
                                    (-0.275, 0.5), (-0.24, 0.42), (-0.18, 0.37), (-0.12, 0.35)], "#E2D2AE")}
    return parts


def wizard():
    p = {"skin": "#FFDCC0", "sleeve": "#4B4BD0", "pants": "#2E2E7A", "boot": "#7A3E8C",
         "torso": "#4B4BD0", "belt": "#E0B64A", "arm_shape": "wide", "boot_shape": "curl"}
    parts = {}
    parts.update(limbs(p))
    parts["torso"] = {"torso": P([(-0.11, 0.235), (0.11, 0.235), (0.13, 0.2), (0.165, -0.095), (0.14, -0.11),
                                  (-0.14, -0.11), (-0.165, -0.095), (-0.13, 0.2)], p["torso"])}
    parts["torso_shine"] = {"torso_shine": P([(0.04, 0.2), (0.08, 0.2), (0.12, -0.09), (0.07, -0.09)],
                                             "#6D6DE8", ol=False)}
    parts["torso_over"] = {"hem": P([(-0.163, -0.07), (0.163, -0.07), (0.165, -0.095), (0.14, -0.11),
                                     (-0.14, -0.11), (-0.165, -0.095)], "#F2C94C", ol=(INK, 0.012))}
    parts["torso_detail"] = {"belt": L([(-0.13, 0.03), (0.0, 0.02), (0.14, 0.03)], 0.03, "#F2C94C",
                                       ol=(INK, 0.012))}
    parts["torso_detail2"] = {"star": star((0.0, -0.02), 0.035, 0.016, "#F2C94C", ol=(INK, 0.01))}
    parts["head"] = {"head": C(HC, HR, p["skin"])}
    parts["head_shade"] = {"head_shade": P(crescent(HC, HR - 0.007, (0.035, 0.04), 160, 300), shade(p["skin"], 0.9),
                                           ol=False)}
    parts["face_under"] = {"beard": P([(-0.08, 0.15), (-0.02, 0.12), (0.06, 0.11), (0.14, 0.12), (0.2, 0.12),
                                       (0.21, 0.04), (0.17, -0.06), (0.12, -0.15), (0.06, -0.23),
                                       (0.02, -0.16), (-0.04, -0.08), (-0.1, 0.02), (-0.12, 0.1)], "#F4F4F8")}
    parts["face_over2"] = {"beard_shade": P([(-0.02, 0.0), (0.03, -0.06), (0.06, -0.14), (0.02, -0.1),
                                             (-0.04, -0.04)], "#D8DAE6", ol=False)}
    parts.update(face_parts(p))
    parts["face_over"] = {"moustache": P([(0.03, 0.1), (0.07, 0.122), (0.1, 0.11), (0.13, 0.122),
                                          (0.175, 0.098), (0.205, 0.06), (0.14, 0.09), (0.1, 0.084),
                                          (0.06, 0.093), (-0.005, 0.065)], "#E3E4EE")}
    parts["hair_back"] = {"hair": P([(-0.12, 0.26), (-0.21, 0.22), (-0.24, 0.12), (-0.2, 0.04),
                                     (-0.15, 0.1), (-0.12, 0.18)], "#E8E8F0")}
    parts["hat"] = {"hat": P([(-0.2, 0.28), (0.22, 0.29), (0.12, 0.4), (0.04, 0.47), (-0.05, 0.515),
                              (-0.15, 0.53), (-0.21, 0.5), (-0.12, 0.47), (-0.12, 0.38)], "#4B4BD0")}
    parts["hat_shine"] = {"hat_light": P([(0.08, 0.31), (0.16, 0.31), (0.09, 0.38), (0.03, 0.43)],
                                         "#6D6DE8", ol=False)}
    parts["hat_band"] = {"brim": R((0.01, 0.28), (0.52, 0.06), "#3A3AB0", 0.03)}
    parts["hat_detail"] = {"star": star((0.035 - 0.0, 0.38 - 0.37), 0.042, 0.019, "#F2C94C", ol=(INK, 0.012))}
    parts["hat_tip"] = {"moon": P(arc(-0.1, 0.08, 0.03, 0.03, 60, 300, 10) + arc(-0.088, 0.083, 0.022, 0.022,
                                                                                 280, 80, 8),
                                  "#F2C94C", ol=False)}
    return parts


def pirate():
    p = {"skin": "#F2BC90", "sleeve": "#F5F0E6", "pants": "#2F4A7A", "boot": "#2A2430",
         "torso": "#F5F0E6", "belt": "#5B3A22", "cheek_color": "#FF6B5B55"}
    parts = {}
    parts.update(limbs(p))
    for side in ("front", "back"):
        parts["arm_" + side]["arm"] = R((0, -0.06), (0.085, 0.17), p["sleeve"], 0.042)
    parts.update(torso_default(p))
    parts["torso_shine"] = {"stripes": L([(-0.09, 0.16), (0.11, 0.16)], 0.025, "#D84B4B")}
    parts["torso_over"] = {"vest": P([(-0.12, 0.225), (-0.01, 0.235), (0.03, 0.12), (0.01, -0.01),
                                      (-0.12, -0.01)], "#C9333B")}
    parts["torso_detail2"] = {"buckle": R((0.045, 0.015), (0.05, 0.05), "#F2C94C", 0.01)}
    parts["head"] = {"head": C(HC, HR, p["skin"])}
    parts["head_shade"] = {"head_shade": P(crescent(HC, HR - 0.007, (0.035, 0.04), 160, 300), shade(p["skin"], 0.9),
                                           ol=False)}
    parts["hair_back"] = {"hair": P([(-0.08, 0.28), (-0.2, 0.24), (-0.25, 0.15), (-0.23, 0.06), (-0.28, 0.0),
                                     (-0.18, 0.02), (-0.13, 0.1), (-0.1, 0.18)], "#3A2418")}
    parts["face_under"] = {"goatee": P([(0.07, 0.045), (0.12, 0.045), (0.11, 0.0), (0.095, -0.02),
                                        (0.08, 0.0)], "#3A2418", ol=(INK, 0.012))}
    parts.update(face_parts(p))
    parts["face_over"] = {"patch": ellipse(EYE_B, 0.04, 0.047, "#1E1A22", 16)}
    parts["face_over2"] = {"strap": L([(-0.19, 0.27), (-0.06, 0.235), (EYE_B[0], EYE_B[1] + 0.03)], 0.016,
                                      "#1E1A22")}
    parts["hat"] = {"hat": P([(-0.28, 0.27), (-0.17, 0.3), (-0.15, 0.4), (-0.07, 0.46), (0.05, 0.47),
                              (0.15, 0.43), (0.2, 0.34), (0.3, 0.3), (0.19, 0.3), (0.05, 0.285),
                              (-0.1, 0.285)], "#2B2B36")}
    parts["hat_shine"] = {"hat_light": P([(-0.06, 0.43), (0.04, 0.445), (0.12, 0.41), (0.03, 0.42)],
                                         "#4A4A5C", ol=False)}
    parts["hat_band"] = {"trim": L([(-0.27, 0.275), (-0.1, 0.29), (0.05, 0.29), (0.19, 0.305), (0.29, 0.3)],
                                   0.014, "#F2C94C")}
    parts["hat_detail"] = {"skull": C((0.02, 0.0), 0.036, "#F5F0E6", ol=(INK, 0.012))}
    parts["hat_tip"] = {"skull_eyes": L([(0.005, 0.002), (0.012, 0.002), (0.028, 0.002), (0.035, 0.002)],
                                        0.012, "#2B2B36")}
    return parts


def robot():
    metal = "#BFCBD8"
    p = {"skin": metal, "sleeve": "#8FA0B4", "pants": "#8FA0B4", "boot": "#4A5568", "torso": "#AEBDCC",
         "belt": "#4A5568", "hand": "#D6DEE7", "eye": "#63F3FF", "dead": "#FF5A5A", "shine": "#FFFFFF",
         "mouth": "#4A5568", "mouth_in": "#2A3444", "cheek": False}
    parts = {}
    parts.update(limbs(p))
    for side in ("front", "back"):
        parts["arm_" + side]["arm"] = R((0, -0.065), (0.06, 0.18), p["sleeve"], 0.02)
        parts["leg_" + side]["leg"] = R((0, -0.075), (0.07, 0.18), p["pants"], 0.02)
        parts["hand_" + side]["hand"] = R((0, -0.005), (0.085, 0.075), p["hand"], 0.03)
    parts.update(torso_default(p))
    parts["torso"] = {"torso": R((0, 0.105), (0.25, 0.25), p["torso"], 0.045)}
    parts["torso_shine"] = {"torso_shine": R((-0.075, 0.12), (0.03, 0.18), "#E6EEF5", 0.015, ol=False)}
    parts["torso_over"] = {"panel": R((0.035, 0.13), (0.13, 0.1), "#2A3444", 0.02)}
    parts["torso_detail2"] = {"core": C((0.035, 0.13), 0.028, "#63F3FF", ol=("#2A3444", 0.01))}
    parts["head"] = {"head": R((0, 0.18), (0.4, 0.35), metal, 0.09)}
    parts["head_shade"] = {"head_shade": R((0, 0.035), (0.33, 0.03), "#9DAABA", 0.015, ol=False)}
    parts["face_under"] = {"visor": R((0.08, 0.175), (0.25, 0.14), "#203248", 0.05)}
    parts.update(face_parts(p))
    parts["hair"] = {"bolt": C((-0.1, 0.17), 0.048, "#8FA0B4")}
    parts["hat"] = {"cap": R((0.0, 0.36), (0.07, 0.04), "#8FA0B4", 0.012)}
    parts["hat_shine"] = {"shine": R((-0.05, 0.3), (0.22, 0.025), "#EEF3F8", 0.012, ol=False)}
    parts["hat_band"] = {"bolt_light": C((-0.1, 0.17), 0.018, "#FF9A3C", ol=False)}
    parts["hat_detail"] = {"antenna": L([(0.0, -0.01), (0.0, 0.08)], 0.018, "#4A5568")}
    parts["hat_tip"] = {"bulb": C((0.0, 0.095), 0.028, "#FF4D5E")}
    return parts


SWORDS = {
    "knight": {"grip": "#7A4A2A", "pommel": "#F2C94C", "blade": "#E4EAF1", "shine": "#FFFFFFCC",
               "guard": "#F2C94C", "shape": "broad"},
    "ninja": {"grip": "#C0303A", "pommel": "#2B2B36", "blade": "#DCE3EB", "shine": "#FFFFFFCC",
              "guard": "#C9A23A", "shape": "katana"},
    "viking": {"grip": "#5B3A22", "pommel": "#A8763E", "blade": "#C9D1DA", "shine": "#F4F7FACC",
               "guard": "#A8763E", "shape": "wide"},
    "wizard": {"grip": "#3A3AB0", "pommel": "#F2C94C", "blade": "#8FE6FF", "shine": "#FFFFFFDD",
               "guard": "#F2C94C", "shape": "crystal"},
    "pirate": {"grip": "#3A2418", "pommel": "#F2C94C", "blade": "#E4EAF1", "shine": "#FFFFFFCC",
               "guard": "#F2C94C", "shape": "cutlass"},
    "robot": {"grip": "#FF9A3C", "pommel": "#4A5568", "blade": "#7DF9FF", "shine": "#FFFFFFEE",
              "guard": "#4A5568", "shape": "energy"},
}


def sword_parts(s):
    # Sword space: the grip at the origin, the blade along +x.
    out = {"sword_grip": {"grip": R((0.0, 0.0), (0.12, 0.036), s["grip"], 0.014)},
           "sword_pommel": {"pommel": C((-0.07, 0.0), 0.023, s["pommel"])}}
    shape = s["shape"]
    if shape == "katana":
        blade = [(0.07, -0.018), (0.38, -0.012), (0.45, 0.012), (0.38, 0.016), (0.07, 0.018)]
        guard = C((0.065, 0.0), 0.032, s["guard"])
        shine = L([(0.09, 0.005), (0.37, 0.006)], 0.008, s["shine"])
    elif shape == "wide":
        blade = [(0.07, -0.036), (0.33, -0.036), (0.4, 0.0), (0.33, 0.036), (0.07, 0.036)]
        guard = R((0.065, 0.0), (0.035, 0.13), s["guard"], 0.012)
        shine = L([(0.09, 0.0), (0.34, 0.0)], 0.012, s["shine"])
    elif shape == "crystal":
        blade = [(0.07, -0.026), (0.22, -0.038), (0.42, 0.0), (0.22, 0.038), (0.07, 0.026)]
        guard = P([(0.05, -0.06), (0.085, -0.02), (0.085, 0.02), (0.05, 0.06), (0.06, 0.0)], s["guard"])
        shine = L([(0.09, 0.004), (0.22, 0.012), (0.36, 0.004)], 0.012, s["shine"])
    elif shape == "cutlass":
        blade = [(0.07, -0.022), (0.22, -0.03), (0.33, -0.02), (0.42, 0.03), (0.34, 0.03), (0.2, 0.035),
                 (0.07, 0.024)]
        guard = P(arc(0.03, -0.005, 0.05, 0.05, -90, 90, 8) + [(0.035, 0.03), (0.035, -0.035)], s["guard"])
        shine = L([(0.09, 0.008), (0.2, 0.012), (0.33, 0.006)], 0.01, s["shine"])
    elif shape == "energy":
        blade = [(0.07, -0.026), (0.4, -0.026), (0.43, 0.0), (0.4, 0.026), (0.07, 0.026)]
        guard = R((0.062, 0.0), (0.03, 0.09), s["guard"], 0.01)
        shine = L([(0.08, 0.0), (0.4, 0.0)], 0.016, s["shine"])
    else:
        blade = [(0.07, -0.028), (0.36, -0.028), (0.43, 0.0), (0.36, 0.028), (0.07, 0.028)]
        guard = R((0.065, 0.0), (0.032, 0.12), s["guard"], 0.012)
        shine = L([(0.09, 0.006), (0.36, 0.006)], 0.01, s["shine"])
    out["sword_blade"] = {"blade": P(blade, s["blade"])}
    out["sword_shine"] = {"shine": shine}
    out["sword_guard"] = {"guard": guard}
    return out


HEROES = [("knight", knight), ("ninja", ninja), ("viking", viking), ("wizard", wizard), ("pirate", pirate),
          ("robot", robot)]

SLOTS = [
    ("cape", "cape", "cape"),
    ("arm_back", "arm_back", "arm"), ("hand_back", "hand_back", "hand"),
    ("leg_back", "leg_back", "leg"), ("foot_back", "foot_back", "foot"),
    ("leg_front", "leg_front", "leg"), ("foot_front", "foot_front", "foot"),
    ("torso", "torso", "torso"), ("torso_shine", "torso", "torso_shine"), ("torso_over", "torso", "torso_over"),
    ("torso_detail", "torso", "belt"), ("torso_detail2", "torso", "emblem"),
    ("sword_grip", "sword", "grip"), ("sword_pommel", "sword", "pommel"), ("sword_blade", "sword", "blade"),
    ("sword_shine", "sword", "shine"), ("sword_guard", "sword", "guard"),
    ("hat_back", "head", "hat_back"), ("hat_tail", "head_back", "hat_tail"), ("hair_back", "head", "hair_back"),
    ("head", "head", "head"), ("head_shade", "head", "head_shade"), ("face_under", "head", "face_under"), ("cheek", "head", "cheek"),
    ("eye_back", "head", "eye"), ("shine_back", "head", "shine"),
    ("eye_front", "head", "eye"), ("shine_front", "head", "shine"),
    ("mouth", "head", "mouth"), ("face_over", "head", "face_over"), ("face_over2", "head", "face_over2"),
    ("hair", "head", "hair"), ("hat", "head", "hat"), ("hat_shine", "head", "hat_shine"),
    ("hat_band", "head", "hat_band"), ("hat_detail", "head_top", "hat_detail"),
    ("hat_tip", "head_top", "hat_tip"),
    ("arm_front", "arm_front", "arm"), ("hand_front", "hand_front", "hand"),
]
SWORD_SLOTS = ["sword_grip", "sword_pommel", "sword_blade", "sword_shine", "sword_guard"]


def normalise(parts):
    """Every hero names one attachment per slot by the slot's setup name, plus the face extras."""
    setup = {s: a for s, _, a in SLOTS}
    out = {}
    for slot, _, att in SLOTS:
        if slot in SWORD_SLOTS:
            continue
        given = parts.get(slot)
        if not given:
            out[slot] = {att: NONE}
            continue
        atts = {}
        for name, shape in given.items():
            # Outfit pieces are stored under the slot's setup name; face slots keep their own names.
            if slot in ("eye_back", "eye_front", "mouth", "shine_back", "shine_front"):
                atts[name] = shape
            else:
                atts[setup[slot]] = shape
        out[slot] = atts
    return out


def build():
    s = Skel("hero", comment="The hero: one skeleton, one skin per hero of the shop and a sword variant of "
                             "each. \"kiem\" holds only the sword, to be added over any hero skin. Faces "
                             "right at positive scaleX; the origin is at the soles.")
    s.bone("root")
    s.bone("hips", "root", 0, 0.215)
    s.bone("torso", "hips")
    s.bone("cape", "torso", -0.075, 0.2)
    s.bone("head", "torso", 0.005, 0.225)
    s.bone("head_top", "head", *HEAD_TOP)
    s.bone("head_back", "head", -0.19, 0.27)
    s.bone("arm_back", "torso", -0.075, 0.185)
    s.bone("hand_back", "arm_back", 0, -0.16)
    s.bone("arm_front", "torso", 0.07, 0.185)
    s.bone("hand_front", "arm_front", 0, -0.16)
    s.bone("sword", "hand_front", 0, 0, 60)
    s.bone("leg_back", "hips", -0.05, 0.0)
    s.bone("foot_back", "leg_back", 0, -0.165)
    s.bone("leg_front", "hips", 0.045, 0.0)
    s.bone("foot_front", "leg_front", 0, -0.165)
    for name, bone, att in SLOTS:
        s.slot(name, bone, att)
    skins = {}
    for name, fn in HEROES:
        skins[name] = normalise(fn())
    # The default skin is the first hero, so a lone "kiem" (test levels) still shows a whole hero.
    for skin, parts in [("default", skins["knight"])] + list(skins.items()):
        for slot, atts in parts.items():
            for att, shape in atts.items():
                s.put(skin, slot, att, shape)
    for name, _ in HEROES:
        for slot, atts in skins[name].items():
            for att, shape in atts.items():
                s.put(name + "-sword", slot, att, shape)
        for slot, atts in sword_parts(SWORDS[name]).items():
            for att, shape in atts.items():
                s.put(name + "-sword", slot, att, shape)
    for slot, atts in sword_parts(SWORDS["knight"]).items():
        for att, shape in atts.items():
            s.put("kiem", slot, att, shape)
    animations(s)
    return s


EYES_OPEN = [("eye_front", "eye"), ("eye_back", "eye"), ("shine_front", "shine"), ("shine_back", "shine")]


def animations(s):
    a = s.anim("idle", 1.6)
    a.move("hips", (0, 0, 0), (0.8, 0, -0.006), (1.6, 0, 0))
    a.scale("torso", (0, 1, 1), (0.8, 1.01, 1.03), (1.6, 1, 1))
    a.rot("head", (0, 0), (0.8, 2.5), (1.6, 0))
    a.rot("arm_front", (0, 2), (0.8, -3), (1.6, 2))
    a.rot("arm_back", (0, -2), (0.8, 3), (1.6, -2))
    a.rot("cape", (0, 0), (0.8, 4), (1.6, 0))
    a.rot("head_top", (0, 0), (0.8, -5), (1.6, 0))
    a.rot("head_back", (0, 0), (0.8, 6), (1.6, 0))

    def walk(name, sword):
        w = s.anim(name, 0.6)
        w.rot("leg_front", (0, 28), (0.3, -28), (0.6, 28))
        w.rot("leg_back", (0, -28), (0.3, 28), (0.6, -28))
        w.rot("foot_front", (0, -18), (0.15, 0), (0.3, 12), (0.45, 0), (0.6, -18))
        w.rot("foot_back", (0, 12), (0.15, 0), (0.3, -18), (0.45, 0), (0.6, 12))
        w.move("hips", (0, 0, -0.02), (0.15, 0, 0.008), (0.3, 0, -0.02), (0.45, 0, 0.008), (0.6, 0, -0.02))
        w.rot("torso", (0, -5), (0.15, -3), (0.3, -5), (0.45, -3), (0.6, -5))
        w.rot("head", (0, 3), (0.15, 1), (0.3, 3), (0.45, 1), (0.6, 3))
        w.rot("arm_back", (0, 30), (0.3, -30), (0.6, 30))
        if sword:
            w.rot("arm_front", (0, 40), (0.15, 46), (0.3, 40), (0.45, 46), (0.6, 40))
            w.rot("sword", (0, -25), (0.15, -30), (0.3, -25), (0.45, -30), (0.6, -25))
        else:
            w.rot("arm_front", (0, -30), (0.3, 30), (0.6, -30))
        w.rot("cape", (0, 12), (0.15, 6), (0.3, 12), (0.45, 6), (0.6, 12))
        w.rot("head_top", (0, -8), (0.15, 0), (0.3, -8), (0.45, 0), (0.6, -8))
        w.rot("head_back", (0, 10), (0.15, 2), (0.3, 10), (0.45, 2), (0.6, 10))

    walk("walk", False)
    walk("walk_sword", True)

    at = s.anim("attack", 0.6, comment="Overhead swing; the blade meets the enemy at the hit event.")
    at.rot("arm_front", (0, 0), (0.18, 165), (0.27, 70, "linear"), (0.4, 62), (0.6, 10))
    at.rot("sword", (0, 0), (0.18, -75), (0.27, -150, "linear"), (0.4, -145), (0.6, -10))
    at.rot("arm_back", (0, 0), (0.18, -50), (0.27, 40), (0.6, 0))
    at.rot("torso", (0, 0), (0.18, 9), (0.27, -14, "linear"), (0.4, -12), (0.6, 0))
    at.rot("head", (0, 0), (0.18, 5), (0.27, -6), (0.6, 0))
    at.move("root", (0, 0, 0), (0.18, -0.03, 0), (0.27, 0.06, 0, "linear"), (0.4, 0.07, 0), (0.6, 0, 0))
    at.rot("leg_front", (0, 0), (0.18, -8), (0.27, 22), (0.4, 20), (0.6, 0))
    at.rot("leg_back", (0, 0), (0.18, 10), (0.27, -18), (0.4, -16), (0.6, 0))
    at.rot("cape", (0, 0), (0.18, -8), (0.27, 18), (0.6, 0))
    at.att("mouth", (0, "mouth"), (0.15, "mouth_open"), (0.45, "mouth"))
    at.event("hit", 0.27)

    def opening(name, sword):
        o = s.anim(name, 0.7, comment="Reaching the goal: a happy hop that ends in a ta-da pose.")
        o.scale("root", (0, 1, 1), (0.12, 1.08, 0.9), (0.3, 0.95, 1.06), (0.5, 1.06, 0.93), (0.62, 1, 1))
        o.move("root", (0, 0, 0), (0.12, 0, 0), (0.3, 0, 0.12), (0.5, 0, 0), (0.7, 0, 0))
        o.rot("arm_back", (0, 0), (0.12, 20), (0.3, -125), (0.7, -112))
        if sword:
            o.rot("arm_front", (0, 0), (0.12, -20), (0.3, 130), (0.7, 122))
            o.rot("sword", (0, 0), (0.3, -110), (0.7, -100))
        else:
            o.rot("arm_front", (0, 0), (0.12, -20), (0.3, 125), (0.7, 112))
        o.rot("head", (0, 0), (0.12, -6), (0.3, 8), (0.7, 5))
        o.rot("leg_front", (0, 0), (0.3, 14), (0.5, 0))
        o.rot("leg_back", (0, 0), (0.3, -10), (0.5, 0))
        o.rot("cape", (0, 0), (0.3, -15), (0.5, 10), (0.7, 4))
        o.att("mouth", (0, "mouth_open"), (0.3, "mouth_happy"))

    opening("open", False)
    opening("open_sword", True)

    v = s.anim("victory", 0.8, comment="Looped cheering jumps, arms up.")
    v.scale("root", (0, 1.08, 0.9), (0.12, 0.95, 1.06), (0.4, 1, 1), (0.66, 0.96, 1.05), (0.8, 1.08, 0.9))
    v.move("root", (0, 0, 0), (0.12, 0, 0.03), (0.4, 0, 0.16), (0.68, 0, 0.0), (0.8, 0, 0))
    v.rot("arm_front", (0, 100), (0.2, 125), (0.4, 100), (0.6, 125), (0.8, 100))
    v.rot("arm_back", (0, -125), (0.2, -100), (0.4, -125), (0.6, -100), (0.8, -125))
    v.rot("sword", (0, -80), (0.4, -110), (0.8, -80))
    v.rot("head", (0, -4), (0.4, 6), (0.8, -4))
    v.rot("leg_front", (0, 0), (0.4, 16), (0.8, 0))
    v.rot("leg_back", (0, 0), (0.4, -12), (0.8, 0))
    v.rot("cape", (0, 8), (0.4, -14), (0.8, 8))
    v.rot("head_top", (0, 6), (0.4, -10), (0.8, 6))
    v.rot("head_back", (0, -4), (0.4, 14), (0.8, -4))
    v.att("mouth", (0, "mouth_happy"))

    v2 = s.anim("victory_hostage", 1.3, comment="Once, for a rescue: two jumps, then a proud wave.")
    v2.scale("root", (0, 1, 1), (0.1, 1.08, 0.9), (0.22, 0.95, 1.06), (0.42, 1.07, 0.91), (0.52, 0.95, 1.06),
             (0.74, 1.07, 0.91), (0.86, 1, 1))
    v2.move("root", (0, 0, 0), (0.1, 0, 0), (0.3, 0, 0.14), (0.42, 0, 0), (0.6, 0, 0.14), (0.74, 0, 0),
            (1.3, 0, 0))
    v2.rot("arm_front", (0, 0), (0.1, -20), (0.3, 125), (0.55, 110), (0.86, 130), (1.0, 100), (1.15, 130),
           (1.3, 115))
    v2.rot("arm_back", (0, 0), (0.1, 20), (0.3, -125), (0.55, -110), (0.86, -20), (1.3, -12))
    v2.rot("sword", (0, 0), (0.3, -100), (1.3, -95))
    v2.rot("head", (0, 0), (0.3, 8), (0.86, 4), (1.3, 6))
    v2.rot("cape", (0, 0), (0.3, -14), (0.6, 10), (0.9, -6), (1.3, 4))
    v2.att("mouth", (0, "mouth_open"), (0.22, "mouth_happy"))

    d = s.anim("death", 0.9, comment="Knocked over backwards; ends lying on the ground.")
    d.rot("root", (0, 0), (0.12, -6), (0.5, 88), (0.62, 82), (0.72, 90), (0.9, 90))
    d.move("root", (0, 0, 0), (0.12, 0.04, 0.08), (0.5, 0.3, 0.2), (0.62, 0.3, 0.23), (0.72, 0.3, 0.2),
           (0.9, 0.3, 0.2))
    d.rot("leg_front", (0, 0), (0.2, 25), (0.5, -20), (0.9, -32))
    d.rot("leg_back", (0, 0), (0.2, 10), (0.5, -30), (0.9, -38))
    d.rot("arm_front", (0, 0), (0.2, 120), (0.5, 70), (0.9, 15))
    d.rot("arm_back", (0, 0), (0.2, 140), (0.5, 60), (0.9, -10))
    d.rot("head", (0, 0), (0.2, 10), (0.5, -10), (0.9, -14))
    d.rot("cape", (0, 0), (0.3, -25), (0.6, 10), (0.9, 5))
    d.att("eye_front", (0, "eye_dead"))
    d.att("eye_back", (0, "eye_dead"))
    d.att("shine_front", (0, None))
    d.att("shine_back", (0, None))
    d.att("mouth", (0, "mouth_sad"))

    b = s.anim("blink", 0.16, comment="Overlay on track 1: shuts the eyes and opens them again.")
    b.att("eye_front", (0, "eye_closed"), (0.1, "eye"))
    b.att("eye_back", (0, "eye_closed"), (0.1, "eye"))
    b.att("shine_front", (0, None), (0.1, "shine"))
    b.att("shine_back", (0, None), (0.1, "shine"))


if __name__ == "__main__":
    import sys
    write(build(), sys.argv[1] if len(sys.argv) > 1 else os.path.join(OUT, "hero.json"))
