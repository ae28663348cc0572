# The six symbols of the slot machine's reels, written into content/sprites.json:
# `python3 slot_symbols.py`. Each is one unit square, centred, y up.
import math
import skel
from skel import C, R, P, L, arc, ellipse, star
import sprites

INK = "#3A2416"
OL = (INK, 0.04)
THIN = (INK, 0.028)


def coin(c, r, ol=OL):
    return [C(c, r, "#FFC83D", ol=ol), C(c, r * 0.74, "#F2B22A", ol=("#D39516", r * 0.07)),
            star(c, r * 0.42, r * 0.18, "#FFD766", ol=False)]


def sack():
    body = "#D9A05B"
    shapes = [
        ellipse((0, -0.13), 0.37, 0.31, body, 28, ol=OL),
        P([(-0.15, 0.13), (0.15, 0.13), (0.1, 0.26), (-0.1, 0.26)], body, ol=OL),
        P([(-0.22, 0.42), (-0.12, 0.3), (-0.04, 0.4), (0.04, 0.3), (0.13, 0.41), (0.22, 0.33), (0.12, 0.25),
           (-0.12, 0.25)], "#E8B675", ol=OL),
        R((0, 0.25), (0.3, 0.07), "#9E2A1E", radius=0.03, ol=THIN),
        P(arc(-0.05, -0.13, 0.3, 0.24, 200, 250, 8) + arc(-0.05, -0.13, 0.22, 0.17, 250, 200, 8),
          "#B27A3A", ol=False),
    ]
    shapes += coin((0.0, -0.12), 0.15, ol=THIN)
    shapes.append(C((-0.2, 0.0), 0.035, "#FFF1D6", ol=False))
    return shapes


def spins():
    shapes = [C((0, 0), 0.44, "#8E5BE8", ol=("#3E1E7A", 0.045)), C((0, 0.02), 0.34, "#B38CFF", ol=False)]
    for a0, a1 in ((205, 335), (25, 155)):
        pts = arc(0, 0, 0.24, 0.24, a0, a1, 12)
        shapes.append(L(pts, 0.085, "#FFFFFF"))
        # An arrowhead at the end of the arc, pointing along it.
        end = math.radians(a1)
        tip = (0.24 * math.cos(end), 0.24 * math.sin(end))
        along = (-math.sin(end), math.cos(end))
        out = (math.cos(end), math.sin(end))
        shapes.append(P([(tip[0] + along[0] * 0.13, tip[1] + along[1] * 0.13),
                         (tip[0] + out[0] * 0.1, tip[1] + out[1] * 0.1),
                         (tip[0] - out[0] * 0.1, tip[1] - out[1] * 0.1)], "#FFFFFF", ol=False))
    shapes.append(C((-0.2, 0.24), 0.04, "#FFFFFFA0", ol=False))
    return shapes


def shield_outline(s):
    top = 0.4 * s
    pts = [(-0.36 * s, top), (0.36 * s, top), (0.36 * s, 0.04 * s)]
    pts += arc(0, 0.04 * s, 0.36 * s, 0.48 * s, 0, -90, 10)[1:]
    pts += arc(0, 0.04 * s, 0.36 * s, 0.48 * s, -90, -180, 10)[1:]
    return pts


def shield():
    return [
        P(shield_outline(1.0), "#C9D3DD", ol=("#2A3A52", 0.045)),
        P(shield_outline(0.8), "#3A6FB5", ol=("#1E3A66", 0.025)),
        P([(-0.06, 0.3), (0.06, 0.3), (0.06, 0.1), (0.2, 0.1), (0.2, -0.02), (0.06, -0.02), (0.06, -0.26),
           (-0.06, -0.26), (-0.06, -0.02), (-0.2, -0.02), (-0.2, 0.1), (-0.06, 0.1)], "#FFC83D",
          ol=("#8A5A00", 0.02)),
        P([(-0.26, 0.3), (-0.12, 0.3), (-0.24, 0.12)], "#FFFFFF60", ol=False),
    ]


def attack():
    turn = 35
    d = (math.cos(math.radians(90 + turn)), math.sin(math.radians(90 + turn)))
    handle_c = (0.08, -0.1)
    top = (handle_c[0] + d[0] * 0.34, handle_c[1] + d[1] * 0.34)
    return [
        R(handle_c, (0.1, 0.74), "#A5652E", radius=0.04, rot=turn, ol=OL),
        R((handle_c[0] - d[0] * 0.3, handle_c[1] - d[1] * 0.3), (0.13, 0.12), "#7E4A20", radius=0.03, rot=turn,
          ol=THIN),
        R(top, (0.58, 0.27), "#8A96A3", radius=0.05, rot=turn, ol=OL),
        R((top[0] + d[0] * 0.04, top[1] + d[1] * 0.04), (0.5, 0.06), "#C2CCD6", radius=0.03, rot=turn, ol=False),
        R(top, (0.12, 0.31), "#5E6A78", radius=0.03, rot=turn, ol=THIN),
    ]


def coins():
    shapes = []
    shapes += coin((-0.2, -0.12), 0.22)
    shapes += coin((0.2, -0.14), 0.22)
    shapes += coin((0.0, 0.08), 0.3)
    shapes.append(C((-0.12, 0.22), 0.035, "#FFFFFF", ol=False))
    return shapes


def steal():
    pink = "#FFA3BD"
    dark = "#8E3A52"
    mask = "#2B1D22"
    return [
        P([(-0.36, 0.2), (-0.3, 0.45), (-0.1, 0.32)], pink, ol=(dark, 0.035)),
        P([(0.36, 0.2), (0.3, 0.45), (0.1, 0.32)], pink, ol=(dark, 0.035)),
        C((0, -0.02), 0.4, pink, ol=(dark, 0.04)),
        P([(-0.43, 0.14), (-0.2, 0.2), (0, 0.15), (0.2, 0.2), (0.43, 0.14), (0.4, -0.02), (0.2, -0.04),
           (0.0, 0.02), (-0.2, -0.04), (-0.4, -0.02)], mask, ol=False),
        L([(0.42, 0.1), (0.5, 0.16), (0.49, 0.04)], 0.04, mask),
        C((-0.17, 0.07), 0.07, "#FFFFFF", ol=False),
        C((0.17, 0.07), 0.07, "#FFFFFF", ol=False),
        C((-0.15, 0.06), 0.035, mask, ol=False),
        C((0.19, 0.06), 0.035, mask, ol=False),
        ellipse((0, -0.18), 0.16, 0.11, "#FF7AA0", 20, ol=(dark, 0.03)),
        C((-0.055, -0.18), 0.03, dark, ol=False),
        C((0.055, -0.18), 0.03, dark, ol=False),
    ]


SYMBOLS = [
    ("slot_sack", "a money bag: the slot machine's sack", sack),
    ("slot_spins", "two arrows going round: free spins", spins),
    ("slot_shield", "a knight's shield", shield),
    ("slot_attack", "a war hammer: attack", attack),
    ("slot_coin", "a heap of gold coins", coins),
    ("slot_steal", "a pig in a bandit's mask: steal", steal),
]

if __name__ == "__main__":
    sprites.put([sprites.sprite(name, (1, 1), build(), comment) for name, comment, build in SYMBOLS])
