#!/usr/bin/env python3
"""Writes the level sources in content/levels/src/ from the layouts below.

Each level is a few walls, pins, heaps of matter and characters placed in the 5.625 x 10 view
(play inside x -2.6..2.6, y -4.2..3.6). After changing a layout:
    python3 tools/levels/make_sources.py && build/kast-level bake
and prove it with `build/kast-level solve --level N`.
"""
import json
import os

ROOT = os.path.join(os.path.dirname(__file__), "..", "..", "content", "levels", "src")

BRICK = {"color": "#6B4F3A", "outlineColor": "#2E2118", "outlineWidth": 0.05,
         "pattern": "brick", "patternColor": "#3E2D20", "patternScale": 0.2}


class Level:
    def __init__(self, number, name, quest, about, seed=None, solve=None):
        self.number = number
        self.quest = quest
        self.about = about
        self.seed = seed if seed is not None else 1000 + number
        self.solve = solve or {}
        self.children = []
        self.walls = 0
        self.root = {"name": name, "components": [{"type": "MapLevelManager", "questType": quest}]}

    def add(self, node):
        self.children.append(node)
        return node

    # A static block of brick; `tag` marks floor edges ("Wall_Bottom") and the like.
    def wall(self, x, y, w, h, name=None, tag=None, rotation=0):
        self.walls += 1
        x, y, w, h = (round(v, 3) for v in (x, y, w, h))
        node = {"name": name or "Wall%d" % self.walls, "position": [x, y],
                "components": [{"type": "BoxCollider2D", "size": [w, h]},
                               dict({"type": "ShapeRenderer", "sortingLayer": "Level", "kind": "box",
                                     "size": [w, h], "seed": self.number * 31 + self.walls}, **BRICK)]}
        if rotation:
            node["rotation"] = rotation
        if tag:
            node["tag"] = tag
        return self.add(node)

    # The outer frame: side walls and the floor.
    def frame(self, floor=-3.9, top=3.5, ceiling=False):
        h = top - floor
        self.wall(-2.65, (top + floor) / 2, 0.3, h, "FrameLeft")
        self.wall(2.65, (top + floor) / 2, 0.3, h, "FrameRight")
        self.wall(0, floor, 5.6, 0.4, "Floor")
        if ceiling:  # a closed room: nothing leaves over the top
            self.wall(0, 3.45, 5.6, 0.3, "Ceiling")

    # A pin; it leaves by the end its ring is on: RIGHT, LEFT, UP or DOWN.
    def pin(self, name, x, y, length="medium", way="RIGHT", key=True, free_to=None, speed=None):
        # A pin pulled upwards has the whole height of the view to clear before it retires, and the
        # hero waits for that; it flies twice as fast so he sets off soon after the pull.
        if speed is None:
            speed = 4.0 if way == "UP" else 2.0
        rotation = {"RIGHT": 0, "LEFT": 180, "UP": 90, "DOWN": -90}[way]
        fields = {"_moveType": "FREE" if free_to else way, "key": key, "moveSpeed": speed}
        if free_to:
            fields["vEndPos"] = free_to
        node = {"prefab": "mechanics/pin_" + length, "name": name, "position": [x, y],
                "override": {"": {"StickBarrier": fields}}}
        if rotation:
            node["rotation"] = rotation
        return self.add(node)

    # A heap of matter: water, lava, gems, gas or stone.
    def heap(self, name, kind, x, y, count):
        return self.add({"prefab": "mechanics/container_" + kind, "name": name, "position": [x, y],
                         "override": {"": {"SpawnObject": {"totalGems": count}}}})

    # Several heaps side by side filling a chamber from (x0, y0) to (x1, y1).
    def chamber(self, name, kind, x0, y0, x1, y1, count):
        cols = max(1, int(round((x1 - x0) / 0.5)))
        rows = max(1, int(round((y1 - y0) / 0.5)))
        per = max(1, count // (cols * rows))
        k = 0
        for r in range(rows):
            for c in range(cols):
                x = x0 + (c + 0.5) * (x1 - x0) / cols
                y = y0 + (r + 0.5) * (y1 - y0) / rows
                self.heap("%s%d" % (name, k), kind, round(x, 3), round(y, 3), per)
                k += 1

    def hero(self, x, y, face="RIGHT"):
        node = {"prefab": "characters/hero", "name": "Hero", "position": [x, y]}
        if face == "LEFT":
            node["scale"] = [-1, 1]
        return self.add(node)

    def hostage(self, x, y):
        return self.add({"prefab": "characters/hostage", "name": "Hostage_Female", "position": [x, y]})

    def enemy(self, kind, x, y, face="LEFT", name=None):
        node = {"prefab": "characters/enemy_" + kind, "position": [x, y]}
        if name:
            node["name"] = name
        if face == "RIGHT":
            node["scale"] = [-1, 1]
        return self.add(node)

    def thing(self, prefab, x, y, name=None, **extra):
        node = {"prefab": prefab, "position": [x, y]}
        if name:
            node["name"] = name
        node.update(extra)
        return self.add(node)

    def write(self):
        root = dict(self.root)
        root["children"] = self.children
        doc = {"seed": self.seed, "about": self.about}
        if self.solve:
            doc["solve"] = self.solve
        doc["level"] = root
        path = os.path.join(ROOT, "level_%03d.json" % self.number)
        with open(path, "w") as f:
            json.dump(doc, f, indent=2)
            f.write("\n")


LEVELS = []


def level(fn):
    LEVELS.append(fn)
    return fn


@level
def choose_the_pin():
    lv = Level(1, "Level_001", "COLLECT", "Choose the pin: gems above the hero on the left, lava on the right.")
    lv.frame()
    lv.wall(0, 1.35, 0.3, 3.9, "Divider")
    lv.wall(0, 3.45, 5.6, 0.3, "Ceiling")
    lv.pin("GemPin", -1.25, -0.55, "long", "LEFT")
    lv.pin("LavaPin", 1.25, -0.55, "long", "RIGHT")
    lv.chamber("Gems", "gems", -2.3, -0.3, -0.3, 1.7, 40)
    lv.chamber("Lava", "lava", 0.3, -0.3, 2.3, 1.7, 64)
    lv.hero(-1.3, -3.7)
    # The very first level shows a new player what to touch.
    lv.thing("mechanics/tap_hint", 0, 0, name="Hint", override={"": {"TapHint": {"pin": "GemPin"}}})
    return lv


@level
def lava_first_no():
    lv = Level(2, "Level_002", "COLLECT", "Lava first? No: lava waits above the gems; let the gems down first.",
               solve={"wait": 2.0})
    lv.frame()
    lv.wall(0, 1.35, 0.3, 3.9, "Divider")
    lv.wall(0, 3.45, 5.6, 0.3, "Ceiling")
    lv.pin("GemPin", -1.25, -0.55, "long", "LEFT")
    lv.pin("LavaPin", -1.25, 1.35, "long", "LEFT")
    lv.chamber("Gems", "gems", -2.3, -0.3, -0.3, 1.0, 36)
    lv.chamber("Lava", "lava", -2.3, 1.6, -0.3, 3.1, 48)
    lv.chamber("Water", "water", 0.3, -0.3, 2.3, 1.5, 40)
    lv.wall(1.25, -0.55, 2.5, 0.2, "WaterFloor")
    lv.hero(-1.3, -3.7)
    return lv


def corridor(lv, ceiling=-1.6, gap=None):
    """The frame with a low corridor along the floor; `gap` (x0, x1) leaves a hole in its ceiling."""
    lv.frame(ceiling=True)
    if gap is None:
        lv.wall(0, ceiling, 5.0, 0.2, "CorridorTop")
        return
    x0, x1 = gap
    if x0 > -2.5:
        lv.wall((-2.5 + x0) / 2, ceiling, x0 + 2.5, 0.2, "CorridorTopLeft")
    if x1 < 2.5:
        lv.wall((x1 + 2.5) / 2, ceiling, 2.5 - x1, 0.2, "CorridorTopRight")


@level
def walk_to_the_gems():
    lv = Level(3, "Level_003", "COLLECT", "Walk to the gems: the hero waits behind a key pin; the lava pin is a trap.",
               solve={"wait": 3.0})
    corridor(lv, gap=(0.2, 2.5))
    lv.pin("Gate", -1.3, -2.7, "medium", "UP")
    lv.pin("LavaPin", 1.35, -1.6, "long", "RIGHT", key=False)
    lv.chamber("Lava", "lava", 0.3, -1.4, 2.4, 0.2, 48)
    lv.wall(0.15, -0.6, 0.2, 2.0, "LavaWall")
    lv.heap("Gems", "gems", 1.8, -3.4, 24)
    lv.hero(-2.1, -3.7)
    return lv


@level
def held_by_a_pin():
    lv = Level(4, "Level_004", "COLLECT", "Held by a pin: a plain pin stops the hero; pull it, but keep the lava up.",
               solve={"wait": 2.5})
    corridor(lv, gap=(0.7, 2.5))
    lv.pin("Gate", -1.6, -2.7, "medium", "UP")
    lv.pin("Bar", 0.2, -2.7, "medium", "UP", key=False)
    lv.pin("LavaPin", 1.6, -1.6, "long", "RIGHT", key=False)
    lv.wall(0.6, -0.6, 0.2, 2.0, "LavaWall")
    lv.chamber("Lava", "lava", 0.8, -1.4, 2.4, 0.2, 40)
    lv.heap("Gems", "gems", 1.9, -3.4, 24)
    lv.hero(-2.2, -3.7)
    return lv


@level
def make_stone():
    lv = Level(5, "Level_005", "COLLECT", "Make stone: water on the lava pool gives a floor to walk over.",
               solve={"wait": 4.0})
    lava_trough(lv)
    trough_pocket(lv, "Water", "water", 12)
    lv.heap("Gems", "gems", 2.0, -3.0, 20)
    lv.hero(-2.1, -3.3)
    return lv


def lava_trough(lv, lava=12, shelf_left=True, gate_x=-1.6):
    """The frame with a trough of lava in the floor between two banks; the hero stands on the left
    bank behind a short key gate."""
    lv.frame(ceiling=True)
    lv.wall(-1.55, -3.5, 2.0, 0.4, "BankLeft")
    lv.wall(1.55, -3.5, 2.0, 0.4, "BankRight")
    lv.heap("LavaPool", "lava", 0, -3.5, lava)
    if shelf_left:
        lv.wall(-1.65, -0.9, 1.8, 0.2, "ShelfLeft")
    lv.wall(1.025, -0.9, 0.55, 0.2, "ShelfRight")
    lv.pin("Gate", gate_x, -2.7, "short", "UP")


def trough_pocket(lv, name, kind, count):
    """A pocket right over the trough; its pin slides out to the left."""
    lv.pin(name + "Pin", 0, -0.9, "medium", "LEFT", key=False)
    lv.wall(-0.75, -0.3, 0.2, 1.4, name + "WallL")
    lv.wall(0.75, -0.3, 0.2, 1.4, name + "WallR")
    lv.chamber(name, kind, -0.6, -0.8, 0.6, 0.5, count)


def side_pocket(lv, name, kind, count, lid=False):
    """A pocket over the right bank; its pin flies out to the right."""
    lv.pin(name + "Pin", 1.9, -0.9, "short", "RIGHT", key=False)
    lv.wall(1.25, -0.3, 0.2, 1.4, name + "Wall")
    if lid:
        lv.wall(1.85, 0.5, 1.4, 0.2, name + "Lid")
    lv.chamber(name, kind, 1.4, -0.8, 2.45, 0.4 if lid else 0.5, count)


def falling_stone(lv, x, y, radius=0.28, name="FallingStone"):
    """A rock that falls when its pin goes; it crushes whatever head it lands on. A "FallingStone"
    never turns matter to stone and is no hop for the hero; any other name is a stone he hops."""
    return lv.add({"name": name, "tag": "Tag_Stone", "layer": 9, "position": [x, y],
                   "components": [{"type": "RigidBody2D", "mass": 2.0, "freezeRotation": True},
                                  {"type": "CircleCollider2D", "radius": radius},
                                  {"type": "ShapeRenderer", "sortingLayer": "Matter", "orderInLayer": 3,
                                   "kind": "circle", "radius": radius, "color": "#7A6E66",
                                   "outlineColor": "#4A403A", "outlineWidth": 0.04,
                                   "pattern": "speckle", "patternColor": "#A39890", "patternScale": 0.08,
                                   "seed": lv.number}]})


def head_rock(lv, x, wall_x, ceiling=-1.6, room=1.4):
    """A rock on a short pin over the hero's start, in a pocket whose inner wall stands at
    `wall_x`: pulled while he waits it lands on his head, pulled once he has walked away it
    only thuds onto the floor behind him."""
    lv.pin("RockPin", x, ceiling, "short", "LEFT", key=False)
    falling_stone(lv, x, ceiling + 0.4)
    lv.wall(wall_x, ceiling + 0.1 + room / 2, 0.2, room, "RockWall")


def gas_over_hero(lv, lid=1.1):
    """A cloud of gas shut in over the hero's start; its pin slides out to the left."""
    lv.pin("GasPin", -2.05, -1.6, "short", "LEFT", key=False)
    lv.wall(-1.45, -0.7, 0.2, 1.6, "GasWall")
    lv.wall(-2.0, 0.2, lid, 0.2, "GasLid")
    lv.chamber("Gas", "gas", -2.45, -1.45, -1.6, 0.0, 12)


def gems_before_the_saw(lv, lintel, gems):
    """A gate under a lintel, a gem pocket in the corridor's roof beyond it and a saw on the floor
    further on: the gems must reach the hero before he walks into the blade."""
    lv.wall(-1.25, -1.6, lintel, 0.2, "Lintel")
    lv.pin("Gate", -1.25, -2.7, "medium", "UP")
    lv.wall(-1.05, -0.6, 0.2, 2.0, "GemWallL")
    lv.pin("GemPin", -0.4, -1.6, "short", "RIGHT", key=False)
    lv.wall(0.25, -0.6, 0.2, 2.0, "GemWallR")
    lv.chamber("Gems", "gems", -0.95, -1.4, 0.15, 0.2, gems)
    lv.thing("mechanics/saw", 1.45, -3.45, name="Saw")
    lv.hero(-2.2, -3.7)


def chan(lv, x, y, w=0.4, h=0.3):
    """A low obstacle the hero hops over."""
    return lv.add({"name": "Chan", "tag": "Chan", "position": [x, y],
                   "components": [{"type": "BoxCollider2D", "size": [w, h]},
                                  dict({"type": "ShapeRenderer", "sortingLayer": "Level", "kind": "box",
                                        "size": [w, h], "seed": lv.number}, **BRICK)]})


def sword(lv, x, y):
    """The sword with its blade's tip at (x, y)."""
    return lv.thing("characters/sword", x, y + 2.35, name="Sword")


@level
def gas_above():
    lv = Level(6, "Level_006", "COLLECT", "Gas: a cloud hangs over the hero; walk away before it comes down.",
               solve={"wait": 5.0})
    corridor(lv, gap=(-2.5, -1.2))
    lv.pin("Gate", -0.9, -2.7, "medium", "UP")
    lv.pin("GasPin", -1.85, -1.6, "medium", "LEFT", key=False)
    lv.wall(-1.1, -0.6, 0.2, 2.0, "GasWall")
    lv.chamber("Gas", "gas", -2.4, -1.4, -1.3, 0.2, 24)
    lv.heap("Gems", "gems", 1.9, -3.4, 24)
    lv.hero(-2.0, -3.7)
    return lv


@level
def hop_the_stone():
    lv = Level(7, "Level_007", "COLLECT", "Hop: the hero hops the low block; the rock over his head must wait.",
               solve={"wait": 5.0})
    corridor(lv, ceiling=-1.2, gap=(-2.5, -1.5))
    lv.pin("Gate", -1.0, -2.7, "medium", "UP")
    chan(lv, 0.5, -3.55)
    lv.pin("RockPin", -2.1, -1.2, "short", "LEFT", key=False)
    falling_stone(lv, -2.0, -0.8)
    lv.wall(-1.4, -0.4, 0.2, 1.4, "RockWall")
    lv.heap("Gems", "gems", 1.9, -3.4, 24)
    lv.hero(-2.0, -3.7)
    return lv


@level
def turn_around():
    lv = Level(8, "Level_008", "COLLECT", "Turn around: the marker sends the hero back to the gems behind him.",
               solve={"wait": 8.0})
    corridor(lv, gap=(-2.5, -0.6))
    lv.pin("Gate", 0.4, -2.7, "medium", "UP")
    lv.thing("characters/change_dir_left", 1.9, -3.7, name="TurnBack")
    lv.heap("Gems", "gems", -2.0, -3.4, 16)
    chan(lv, -1.1, -3.55)
    lv.pin("LavaPin", -1.55, -1.6, "long", "LEFT", key=False)
    lv.wall(-0.5, -0.6, 0.2, 2.0, "LavaWall")
    lv.chamber("Lava", "lava", -2.4, -1.4, -0.6, 0.2, 64)
    lv.hero(-0.3, -3.7)
    return lv


@level
def the_sword():
    lv = Level(10, "Level_010", "KILL", "The sword: drop it before opening the way to the enemy; the rock over the hero waits until he has gone.",
               solve={"wait": 2.0})
    corridor(lv, ceiling=-1.6, gap=(-2.5, -0.1))
    head_rock(lv, -1.95, -1.3)
    lv.wall(0.0, -0.8, 0.2, 1.4, "SwordWall")
    lv.pin("SwordPin", -0.7, -1.6, "short", "RIGHT", key=False)
    sword(lv, -0.75, -1.2)
    lv.pin("Gate", 0.45, -2.7, "medium", "UP")
    lv.enemy("melee", 1.9, -3.7)
    lv.hero(-2.05, -3.7)
    return lv


@level
def crush():
    lv = Level(11, "Level_011", "KILL", "Crush: the rock above the enemy falls on its head; keep the gate shut.",
               solve={"wait": 2.5})
    corridor(lv, ceiling=-1.6, gap=(1.3, 2.5))
    lv.pin("Gate", -0.6, -2.7, "medium", "UP")
    lv.pin("RockPin", 1.9, -1.6, "short", "RIGHT", key=False)
    falling_stone(lv, 1.9, -1.2)
    lv.wall(1.3, -0.8, 0.2, 1.4, "RockWall")
    lv.enemy("melee", 1.9, -3.7)
    lv.hero(-2.1, -3.7)
    return lv


@level
def lava_bath():
    lv = Level(12, "Level_012", "KILL", "Lava bath: pour the lava onto both enemies, never onto the hero.",
               solve={"wait": 2.5})
    corridor(lv, ceiling=-1.6, gap=(0.0, 2.5))
    lv.pin("Gate", -0.8, -2.7, "medium", "UP")
    lv.pin("LavaPin", 1.25, -1.6, "long", "RIGHT", key=False)
    lv.wall(-0.05, -0.6, 0.2, 2.0, "LavaWall")
    lv.chamber("Lava", "lava", 0.1, -1.4, 2.4, 0.2, 48)
    lv.enemy("melee", 0.9, -3.7, name="EnemyA")
    lv.enemy("melee", 1.9, -3.7, name="EnemyB")
    lv.hero(-2.1, -3.7)
    return lv


@level
def save_her():
    lv = Level(13, "Level_013", "SAVE_HOSTAGE", "Save her: the hostage waits beyond a pool of lava; cool it with water before the hero walks, and keep the lava over her shut.",
               solve={"wait": 5.0})
    lava_trough(lv)
    trough_pocket(lv, "Water", "water", 12)
    side_pocket(lv, "Lava", "lava", 14)
    lv.hostage(2.0, -3.3)
    lv.hero(-2.1, -3.3)
    return lv


@level
def treasure():
    lv = Level(14, "Level_014", "OPEN_CHEST", "Treasure: a goblin guards the chest; drop the boulder on him first, and the rock over the hero once he has gone.",
               solve={"wait": 3.0})
    lv.frame(ceiling=True)
    head_rock(lv, -1.95, -1.35)
    lv.wall(-0.375, -1.6, 1.75, 0.2, "CorridorTop")
    lv.pin("Gate", -0.9, -2.7, "medium", "UP")
    lv.wall(0.6, -0.8, 0.2, 1.4, "PocketWallLeft")
    lv.wall(1.8, -0.8, 0.2, 1.4, "PocketWall")
    lv.pin("GuardPin", 1.2, -1.6, "short", "LEFT", key=False)
    falling_stone(lv, 0.98, -1.2, name="Boulder")
    lv.wall(2.2, -1.6, 0.6, 0.2, "CorridorTopRight")
    lv.enemy("melee", 1.0, -3.7)
    lv.thing("mechanics/chest", 2.05, -3.7, name="Chest")
    lv.hero(-2.1, -3.7)
    return lv


@level
def saw():
    lv = Level(15, "Level_015", "COLLECT", "Saw: a saw spins beyond the gate; bring the gems down first, and the rock over the hero after he has gone.",
               solve={"wait": 3.0})
    corridor(lv, ceiling=-1.6, gap=(-2.5, 0.35))
    head_rock(lv, -2.05, -1.45)
    gems_before_the_saw(lv, lintel=0.4, gems=28)
    return lv


@level
def cut_the_rope():
    lv = Level(16, "Level_016", "COLLECT", "Cut the rope: the weight drops into the lava and turns it to stone; the rock over the hero waits until he has gone.",
               solve={"wait": 4.0})
    lava_trough(lv, lava=10, shelf_left=False, gate_x=-1.2)
    lv.wall(-1.05, -0.9, 0.6, 0.2, "ShelfLeft")
    head_rock(lv, -1.95, -1.4, ceiling=-0.9, room=1.0)
    lv.wall(0, 1.0, 5.0, 0.2, "Beam")
    lv.thing("mechanics/rope_manager", 0, 0, name="Ropes")
    lv.thing("mechanics/rope", 0, 0.9, name="Rope")
    lv.heap("Gems", "gems", 2.0, -3.0, 20)
    lv.hero(-2.1, -3.3)
    # The first rope: show the swipe that cuts it.
    lv.thing("mechanics/tap_hint", 0, 0, name="Hint", override={"": {"TapHint": {"pin": "Rope"}}})
    return lv


@level
def archer_line():
    lv = Level(17, "Level_017", "COLLECT", "Archer's line: the pin hides the hero from the archer; keep it until the gems are down.",
               solve={"wait": 2.0})
    lv.frame(ceiling=True)
    lv.wall(-1.25, 0.2, 0.2, 1.8, "GemWallR")
    lv.pin("GemPin", -1.65, -0.7, "medium", "LEFT", key=False)
    lv.chamber("Gems", "gems", -2.4, -0.6, -1.4, 1.0, 24)
    lv.pin("Shield", -0.6, -2.7, "medium", "UP")
    lv.enemy("range", 1.9, -3.7)
    lv.hero(-1.9, -3.7)
    return lv


@level
def monster():
    lv = Level(18, "Level_018", "KILL", "Monster: two pockets of lava; one falls on the monster, the other on the hero.",
               solve={"wait": 2.5})
    lv.frame(ceiling=True)
    lv.wall(0.6, -1.5, 0.2, 4.2, "Middle")
    lv.wall(-0.2, -1.6, 1.3, 0.2, "HeroRoof")
    lv.pin("LavaPin", -1.75, -1.6, "medium", "LEFT", key=False)
    lv.wall(-0.8, -0.6, 0.2, 1.9, "LavaWall")
    lv.chamber("Lava", "lava", -2.4, -1.4, -0.9, 0.2, 36)
    lv.pin("MonsterPin", 1.65, -1.6, "medium", "RIGHT", key=False)
    lv.chamber("Fire", "lava", 0.8, -1.4, 2.4, 0.2, 40)
    lv.enemy("monster", 1.5, -3.7)
    lv.hero(-1.9, -3.7)
    return lv


@level
def lava_near_her():
    lv = Level(19, "Level_019", "SAVE_HOSTAGE", "Lava near her: the hero waits for the lava pin too; cool the lava over the way before it falls.",
               solve={"wait": 4.0})
    corridor(lv, gap=(-0.5, 1.1))
    lv.pin("Gate", -1.4, -2.7, "medium", "UP")
    lv.wall(-0.55, 0.0, 0.2, 3.2, "ShaftWallL")
    lv.wall(1.15, 0.0, 0.2, 3.2, "ShaftWallR")
    lv.pin("LavaPin", 0.3, -1.6, "medium", "RIGHT")
    lv.chamber("Lava", "lava", -0.4, -1.45, 1.0, -0.5, 16)
    lv.pin("WaterPin", 0.3, -0.3, "medium", "RIGHT", key=False)
    lv.chamber("Water", "water", -0.4, -0.15, 1.0, 1.3, 24)
    lv.hostage(2.0, -3.7)
    lv.hero(-2.1, -3.7)
    return lv


@level
def enemy_between():
    lv = Level(20, "Level_020", "SAVE_HOSTAGE", "Enemy between: crush the guard in his pit before the hero walks to her; the lava stays up.",
               solve={"wait": 6.0})
    lv.frame(ceiling=True)
    lv.wall(-1.45, -3.5, 2.1, 0.4, "BankLeft")
    lv.wall(1.45, -3.5, 2.1, 0.4, "BankRight")
    lv.wall(-1.5, -1.6, 2.1, 0.2, "CorridorTopLeft")
    lv.wall(0.875, -1.6, 0.85, 0.2, "CorridorTopRight")
    # Lava over her, on a pin of its own.
    lv.pin("LavaPin", 1.9, -1.6, "short", "RIGHT", key=False)
    lv.wall(1.25, -0.8, 0.2, 1.4, "LavaWall")
    lv.chamber("Lava", "lava", 1.4, -1.45, 2.45, -0.1, 20)
    lv.wall(-0.55, -0.8, 0.2, 1.4, "RockWallL")
    lv.wall(0.55, -0.8, 0.2, 1.4, "RockWallR")
    lv.pin("RockPin", 0, -1.6, "short", "LEFT", key=False)
    falling_stone(lv, -0.15, -1.2, name="Boulder")
    lv.enemy("melee", -0.1, -3.7)
    lv.pin("Gate", -1.6, -2.7, "short", "UP")
    lv.hostage(2.0, -3.3)
    lv.hero(-2.1, -3.3)
    return lv


@level
def careful_with_the_rocks():
    lv = Level(21, "Level_021", "SAVE_HOSTAGE", "Careful with the rocks: one pin drops a rock on the guard, the other on her.",
               solve={"wait": 3.0})
    corridor(lv, ceiling=-1.6, gap=(-0.3, 2.5))
    lv.pin("Gate", -1.2, -2.7, "medium", "UP")
    lv.wall(1.0, -0.8, 0.2, 1.4, "PocketWall")
    lv.wall(-0.2, -0.8, 0.2, 1.4, "PocketWallLeft")
    lv.pin("GuardPin", 0.4, -1.6, "short", "LEFT", key=False)
    falling_stone(lv, 0.18, -1.2, name="Boulder")
    lv.pin("HerPin", 1.75, -1.6, "short", "RIGHT", key=False)
    falling_stone(lv, 1.95, -1.2, name="Boulder")
    lv.enemy("melee", 0.2, -3.7)
    chan(lv, 1.2, -3.47, 0.3, 0.46)
    lv.hostage(1.95, -3.7)
    lv.hero(-2.1, -3.7)
    return lv


@level
def two_gates():
    lv = Level(22, "Level_022", "OPEN_CHEST", "Treasure: the chest waits behind two pins, a goblin between them; crush him before the way opens, for lava alone would lie in the hero's way.",
               solve={"wait": 5.0})
    lv.frame(ceiling=True)
    lv.wall(-1.875, -1.6, 1.25, 0.2, "CorridorTopLeft")
    lv.wall(1.8, -1.6, 1.4, 0.2, "CorridorTopRight")
    lv.pin("GateA", -1.85, -2.7, "medium", "UP")
    lv.wall(-1.25, -0.8, 0.2, 1.4, "RockWallL")
    lv.wall(-0.1, -0.8, 0.2, 1.4, "RockWallR")
    lv.pin("RockPin", -0.7, -1.6, "short", "LEFT", key=False)
    falling_stone(lv, -0.85, -1.2, name="Boulder")
    lv.pin("LavaPin", 0.5, -1.6, "short", "RIGHT", key=False)
    lv.wall(1.1, -0.6, 0.2, 1.8, "LavaWall")
    lv.chamber("Lava", "lava", 0.0, -1.45, 1.0, 0.1, 24)
    lv.enemy("melee", -0.8, -3.7)
    lv.pin("GateB", 1.6, -2.7, "medium", "UP")
    lv.thing("mechanics/chest", 2.1, -3.7, name="Chest")
    lv.hero(-2.3, -3.7)
    return lv


@level
def dont_burn_it():
    lv = Level(23, "Level_023", "OPEN_CHEST", "Don't burn it: the hero waits for the lava pin too; cool the lava over the chest with water first.",
               solve={"wait": 2.0})
    corridor(lv, gap=(0.7, 2.5))
    lv.pin("Gate", -1.4, -2.7, "medium", "UP")
    lv.wall(0.65, 0.4, 0.2, 4.0, "ShaftWall")
    lv.pin("LavaPin", 1.6, -1.6, "medium", "RIGHT")
    lv.chamber("Lava", "lava", 0.8, -1.4, 2.45, -0.4, 20)
    lv.pin("WaterPin", 1.6, -0.2, "medium", "RIGHT", key=False)
    lv.chamber("Water", "water", 0.8, 0.0, 2.45, 1.4, 30)
    lv.thing("mechanics/chest", 0.8, -3.7, name="Chest")
    lv.hero(-2.1, -3.7)
    return lv


@level
def free_pin():
    lv = Level(9, "Level_009", "COLLECT", "Free pin: it slides aside instead of flying out; touch it to open the gems.",
               solve={"wait": 2.5})
    lv.frame()
    lv.wall(0, 1.35, 0.3, 3.9, "Divider")
    lv.wall(0, 3.45, 5.6, 0.3, "Ceiling")
    lv.wall(-2.1, -0.55, 0.8, 0.2, "GemLedge")
    lv.pin("Slide", -0.95, -0.55, "medium", "LEFT", free_to=[-2.9, -0.55])
    lv.pin("LavaPin", 1.25, -0.55, "long", "RIGHT")
    lv.chamber("Gems", "gems", -2.3, -0.3, -0.3, 1.7, 40)
    lv.chamber("Lava", "lava", 0.3, -0.3, 2.3, 1.7, 60)
    lv.hero(-1.3, -3.7)
    return lv


@level
def gem_limit():
    lv = Level(24, "Level_024", "COLLECT", "The gem limit: lava over a big pile, and the hero waits for both pins; cool the lava with water before it burns the gems.",
               solve={"wait": 2.5})
    lv.frame(ceiling=True)
    lv.wall(-0.2, 1.1, 0.3, 4.4, "Divider")
    lv.wall(1.3, 1.1, 2.5, 0.3, "Shelf")
    lv.pin("GemPin", -1.35, -1.2, "long", "LEFT")
    lv.chamber("Gems", "gems", -2.4, -1.0, -0.4, 0.5, 45)
    lv.pin("LavaPin", -1.35, 0.9, "long", "LEFT")
    lv.chamber("Lava", "lava", -2.4, 1.05, -0.4, 1.9, 16)
    lv.pin("WaterPin", -1.35, 2.1, "long", "LEFT", key=False)
    lv.chamber("Water", "water", -2.4, 2.25, -0.4, 3.2, 20)
    lv.wall(1.85, -3.5, 1.3, 0.4, "Step")
    lv.hero(2.0, -3.3, face="LEFT")
    return lv


@level
def hop_the_heap():
    lv = Level(25, "Level_025", "COLLECT", "Stones: make a heap of stone, then hop it; liquid lava would burn the hero.",
               solve={"wait": 4.0})
    lava_trough(lv)
    trough_pocket(lv, "Stone", "stone", 20)
    side_pocket(lv, "Gems", "gems", 20)
    lv.hero(-2.1, -3.3)
    return lv


@level
def monster_guard():
    lv = Level(26, "Level_026", "KILL", "Monster: it guards the way; drop the sword where the hero will pick it up, and keep the lava over him shut.",
               solve={"wait": 5.0})
    lv.frame(ceiling=True)
    lv.wall(-0.4, -1.6, 2.1, 0.2, "CorridorTop")
    lv.wall(2.125, -1.6, 0.75, 0.2, "CorridorTopRight")
    lv.pin("LavaPin", -2.05, -1.6, "short", "LEFT", key=False)
    lv.wall(-1.45, -0.8, 0.2, 1.4, "LavaWall")
    lv.chamber("Lava", "lava", -2.45, -1.45, -1.55, -0.1, 18)
    lv.pin("Gate", -1.2, -2.7, "medium", "UP")
    lv.wall(0.75, -0.8, 0.2, 1.4, "SwordWallL")
    lv.wall(1.65, -0.8, 0.2, 1.4, "SwordWallR")
    lv.pin("SwordPin", 1.2, -1.6, "short", "LEFT", key=False)
    sword(lv, 0.97, -1.2)
    lv.enemy("monster", 1.5, -3.7)
    lv.hero(-2.1, -3.7)
    return lv


@level
def two_threats():
    lv = Level(27, "Level_027", "COLLECT", "Two threats: water for the lava, and the gas stays shut away.",
               solve={"wait": 5.0})
    lava_trough(lv)
    trough_pocket(lv, "Water", "water", 10)
    side_pocket(lv, "Gas", "gas", 16, lid=True)
    lv.heap("Gems", "gems", 2.0, -3.0, 18)
    lv.hero(-2.1, -3.3)
    return lv


@level
def long_walk():
    lv = Level(28, "Level_028", "SAVE_HOSTAGE", "Long walk: the hero drops to the floor below and a marker turns him to her; he waits for the lava pin too, so cool the lava over the marker first.",
               solve={"wait": 8.0})
    lv.frame(ceiling=True)
    lv.wall(-0.9, -1.2, 3.2, 0.2, "UpperFloor")
    lv.pin("Gate", -0.9, -0.2, "short", "UP")
    lv.thing("characters/change_dir_left", 2.2, -3.7, name="TurnBack")
    lv.wall(1.5, 1.1, 0.2, 4.4, "LavaWall")
    lv.pin("LavaPin", 2.05, -1.2, "short", "RIGHT")
    lv.chamber("Lava", "lava", 1.65, -1.0, 2.45, 0.4, 18)
    lv.pin("WaterPin", 2.05, 0.7, "short", "RIGHT", key=False)
    lv.chamber("Water", "water", 1.65, 0.9, 2.45, 2.4, 24)
    lv.hostage(-2.0, -3.7)
    lv.hero(-2.0, -1.1)
    return lv


@level
def archer_and_guard():
    lv = Level(29, "Level_029", "KILL", "Archer and guard: drop a sword on the archer, then take the other for the guard.",
               solve={"wait": 2.5})
    corridor(lv, ceiling=-1.6, gap=(-2.5, -0.9))
    lv.pin("SwordPin", -1.7, -1.6, "medium", "LEFT", key=False)
    sword(lv, -1.82, -1.2)
    lv.pin("Gate", -0.5, -2.7, "medium", "UP")
    lv.wall(1.8, 0.0, 1.4, 0.2, "ArcherLedge")
    lv.enemy("range", 2.3, 0.1)
    lv.pin("ArcherSwordPin", 1.9, 1.3, "short", "RIGHT", key=False)
    sword(lv, 2.3, 1.5)
    lv.wall(1.2, 1.9, 0.2, 1.4, "SwordWall")
    lv.enemy("melee", 1.6, -3.7)
    lv.hero(-2.1, -3.7)
    return lv


@level
def drop_the_weight():
    lv = Level(30, "Level_030", "KILL", "Drop the weight: cut the rope over the goblin before he sees the hero; the rock over the hero is for later.",
               solve={"wait": 3.0})
    lv.frame(ceiling=True)
    lv.wall(-0.45, -1.6, 1.7, 0.2, "CorridorTop")
    head_rock(lv, -1.95, -1.3)
    lv.pin("Gate", -0.6, -2.7, "medium", "UP")
    lv.wall(1.5, 1.0, 2.0, 0.2, "Beam")
    lv.thing("mechanics/rope_manager", 0, 0, name="Ropes")
    lv.thing("mechanics/rope", 1.6, 0.9, name="Rope")
    lv.enemy("melee", 1.6, -3.7)
    lv.hero(-2.1, -3.7)
    return lv


def rope_bridge(lv, gate_x, before_rope=None):
    """A lava pool in the floor between two banks, a rope's weight over its left half and a boxed
    gem pocket over its right half whose floor pin flies out to the right; the hero waits on the
    left bank behind a short gate. `before_rope` adds the level's own pieces in between, so the
    objects keep their order in the level."""
    lv.frame(ceiling=True)
    lv.wall(-1.7, -3.5, 1.7, 0.4, "BankLeft")
    lv.wall(1.7, -3.5, 1.7, 0.4, "BankRight")
    lv.chamber("LavaPool", "lava", -0.8, -3.65, 0.8, -3.35, 16)
    lv.pin("Gate", gate_x, -2.7, "short", "UP")
    if before_rope:
        before_rope(lv)
    lv.wall(-0.45, 1.0, 0.8, 0.2, "Beam")
    lv.thing("mechanics/rope_manager", 0, 0, name="Ropes")
    lv.thing("mechanics/rope", -0.45, 0.9, name="Rope")
    lv.wall(0.0, -0.1, 0.2, 1.6, "GemWallL")
    lv.wall(1.0, -0.1, 0.2, 1.6, "GemWallR")
    lv.wall(0.5, 0.8, 1.2, 0.2, "GemLid")
    lv.pin("GemPin", 0.6, -0.9, "short", "RIGHT", key=False)
    lv.chamber("Gems", "gems", 0.1, -0.8, 0.9, 0.6, 12)
    lv.hero(-2.2, -3.3)


@level
def bridge_for_the_gems():
    lv = Level(31, "Level_031", "COLLECT", "Bridge for the gems: cut the rope so its weight turns the lava to stone before the gems pour in; the gems on liquid lava burn.",
               solve={"wait": 3.0})
    rope_bridge(lv, gate_x=-1.55)
    return lv


@level
def gas_and_saw():
    lv = Level(32, "Level_032", "COLLECT", "Gas and saw: the gems must come down before the hero walks, or he walks into the saw; the gas over him waits until he has gone.",
               solve={"wait": 3.0})
    corridor(lv, ceiling=-1.6, gap=(-2.5, 0.35))
    gas_over_hero(lv)
    gems_before_the_saw(lv, lintel=0.2, gems=24)
    return lv


@level
def shield_and_sword():
    lv = Level(34, "Level_034", "KILL", "Shield and sword: the pin hides the hero from the archer; drop the sword on the archer before it goes, let the goblin out only once the hero holds the sword, and the rock over the hero waits until he has gone.",
               solve={"wait": 2.5})
    lv.frame(ceiling=True)
    head_rock(lv, -1.95, -1.3)
    lv.wall(-0.375, -1.6, 1.85, 0.2, "CorridorTop")
    lv.pin("Shield", -0.5, -2.7, "medium", "UP")
    # The sword over the archer; the pin carries it to the pocket's right wall.
    lv.wall(0.55, -0.8, 0.2, 1.4, "SwordWallL")
    lv.wall(1.55, -0.8, 0.2, 1.4, "SwordWallR")
    lv.pin("SwordPin", 1.05, -1.6, "short", "RIGHT", key=False)
    sword(lv, 1.3, -1.2)
    lv.wall(2.025, -1.6, 0.95, 0.2, "CorridorTopRight")
    lv.enemy("range", 1.4, -3.7)
    lv.pin("GoblinPin", 1.9, -3.1, "short", "UP", key=False)
    lv.enemy("melee", 2.25, -3.7)
    lv.hero(-2.1, -3.7)
    return lv


@level
def armed_drop():
    lv = Level(33, "Level_033", "KILL", "Armed drop: the armed hero stands still until a marker sets him going; arm him on the upper floor, then pull the floor from under him onto the marker.",
               solve={"wait": 3.0})
    lv.frame(ceiling=True)
    lv.wall(-1.5, -1.2, 2.1, 0.2, "UpperFloor")
    lv.pin("Gate", -1.3, -0.2, "short", "UP")
    lv.wall(-0.25, 0.6, 0.2, 1.4, "SwordWall")
    lv.pin("SwordPin", 0.35, -0.1, "short", "RIGHT", key=False)
    sword(lv, 0.2, 0.3)
    lv.pin("FloorPin", 0.15, -1.2, "short", "RIGHT", key=False)
    lv.wall(0.9, -1.2, 0.3, 0.2, "FloorEnd")
    lv.thing("characters/change_dir_right", 0.1, -3.7, name="GoRight")
    lv.enemy("monster", 1.9, -3.7)
    lv.hero(-2.1, -1.1)
    return lv


@level
def gas_over_the_bridge():
    lv = Level(35, "Level_035", "COLLECT", "Gas over the bridge: the weight turns the lava to stone before the gems pour in and before the hero walks; the gas over him waits until he has gone.",
               solve={"wait": 3.0})
    rope_bridge(lv, gate_x=-1.15, before_rope=gas_over_hero)
    return lv


@level
def finale():
    lv = Level(36, "Level_036", "OPEN_CHEST", "Finale: gas over the hero, a guard, lava over the chest and the water to cool it.",
               seed=1030, solve={"wait": 4.0})
    corridor(lv, gap=(-2.5, 2.5))
    lv.wall(-0.95, -1.6, 0.8, 0.2, "CorridorTopA")
    lv.pin("Gate", -1.2, -2.7, "medium", "UP")
    gas_over_hero(lv, lid=1.0)
    # A boulder over the guard.
    lv.wall(-0.6, -0.8, 0.2, 1.4, "RockWallL")
    lv.wall(0.5, -0.8, 0.2, 1.4, "RockWallR")
    lv.pin("RockPin", -0.05, -1.25, "short", "LEFT", key=False)
    falling_stone(lv, -0.2, -0.85, name="Boulder")
    lv.enemy("melee", -0.2, -3.7)
    # Lava over the chest, water over the lava.
    lv.pin("LavaPin", 1.65, -1.6, "medium", "RIGHT", key=False)
    lv.chamber("Lava", "lava", 0.7, -1.45, 2.45, -0.6, 16)
    lv.pin("WaterPin", 1.65, -0.4, "medium", "RIGHT", key=False)
    lv.chamber("Water", "water", 0.7, -0.25, 2.45, 1.0, 24)
    lv.wall(0.6, 0.0, 0.2, 3.2, "ShaftWall")
    lv.thing("mechanics/chest", 1.9, -3.7, name="Chest")
    lv.hero(-2.1, -3.7)
    return lv


def main():
    os.makedirs(ROOT, exist_ok=True)
    for fn in LEVELS:
        fn().write()


if __name__ == "__main__":
    main()
