# The builder's hammer of the castle panel: it strikes the spot where a new piece will stand.
# `python3 hammer.py` rewrites content/skeletons/hammer.json. The root is the point the hammer's
# face lands on; "bua" swings it once per loop and raises "Bua dap" at the moment of the blow.
import math
import os
import skel
from skel import C, R, P, L, ellipse
from enemy import put_all

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "content", "skeletons")

INK = "#3A2416"
WOOD = "#B87A3E"
WOOD_D = "#8A5A2A"
IRON = "#8A96A3"
IRON_L = "#C2CCD6"
IRON_D = "#5E6A78"
GLOVE = "#FFFFFF"

DOWN = 180                      # the handle's direction at the blow, from the grip: level
D = (math.cos(math.radians(DOWN)), math.sin(math.radians(DOWN)))
HEAD_AT = 0.56                  # along the handle, the middle of the head
HEAD_HALF = 0.23                # the head's half length, across the handle
STRIKE_AT = 0.5                 # seconds into "bua"


def along(t, side=0.0):
    """A point `t` along the handle from the grip and `side` across it (the handle's direction turned a
    quarter to the left: down at the blow)."""
    return (D[0] * t - D[1] * side, D[1] * t + D[0] * side)


# The head's lower end is its striking face: it lands on the root.
FACE = along(HEAD_AT, HEAD_HALF)


def build():
    skel.OUTLINE = {"outline": INK, "outlineWidth": 0.022}
    s = skel.Skel("hammer", comment="A builder's hammer. Origin at the point its face strikes; \"bua\" "
                                    "swings it once per loop and raises \"Bua dap\" at the blow.")
    s.bone("root")
    s.bone("grip", "root", -FACE[0], -FACE[1])
    s.bone("hammer", "grip")
    for name, bone, att in [("handle", "hammer", "handle"), ("head", "hammer", "head"),
                            ("head_face", "hammer", "head_face"), ("head_band", "hammer", "head_band"),
                            ("glove", "grip", "glove"), ("thumb", "grip", "thumb")]:
        s.slot(name, bone, att)
    turn = DOWN - 90
    d = {
        "handle": {"handle": R(along(0.2), (0.075, 0.78), WOOD, radius=0.035, rot=turn)},
        "head": {"head": R(along(HEAD_AT), (HEAD_HALF * 2, 0.22), IRON, radius=0.04, rot=turn)},
        "head_face": {"head_face": R(along(HEAD_AT + 0.07), (HEAD_HALF * 2 - 0.08, 0.045), IRON_L, radius=0.02,
                                     rot=turn, ol=False)},
        "head_band": {"head_band": R(along(HEAD_AT, HEAD_HALF - 0.07), (0.06, 0.25), IRON_D, radius=0.02,
                                     rot=turn)},
        "glove": {"glove": ellipse(along(0.02), 0.085, 0.075, GLOVE, 18, rot=turn)},
        "thumb": {"thumb": ellipse(along(0.06, 0.07), 0.04, 0.03, GLOVE, 12, rot=turn)},
    }
    put_all(s, d)

    a = s.anim("bua", 0.6, comment="One swing a loop: the hammer rises, comes down hard, bounces off.")
    a.rot("grip", (0, 0), (0.08, -8), (0.3, -62), (0.38, -66), (STRIKE_AT, 4, "linear"), (0.54, 0), (0.6, 0))
    a.move("root", (0, 0, 0), (0.3, 0.01, 0.04), (STRIKE_AT, 0, 0), (0.6, 0, 0))
    a.scale("hammer", (0, 1, 1), (STRIKE_AT - 0.01, 1, 1), (STRIKE_AT + 0.03, 1.04, 0.94), (0.6, 1, 1))
    a.event("Bua dap", STRIKE_AT)
    return s


if __name__ == "__main__":
    skel.write(build(), os.path.join(OUT, "hammer.json"))
