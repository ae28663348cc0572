# Writing vector sprites into content/sprites.json, in the layout the file keeps: one sprite a
# block, one shape a line. Sprites are replaced by name; new ones go at the end.
import json
import os

PATH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "content", "sprites.json")


def _dump(doc):
    items = []
    for sp in doc["sprites"]:
        head = dict(sp)
        shapes = head.pop("shapes")
        lines = [json.dumps(head, ensure_ascii=False)[:-1] + ', "shapes": [']
        for i, sh in enumerate(shapes):
            lines.append("      " + json.dumps(sh, ensure_ascii=False) + ("," if i < len(shapes) - 1 else ""))
        lines.append("    ]}")
        items.append("    " + "\n".join(lines))
    return "{\n  \"sprites\": [\n" + ",\n".join(items) + "\n  ]\n}\n"


def sprite(name, size, shapes, comment=None):
    d = {"name": name}
    if comment:
        d["comment"] = comment
    d["size"] = [size[0], size[1]]
    d["shapes"] = shapes
    return d


def put(sprites):
    """Writes `sprites` (dicts made by sprite()) into the sprite file."""
    with open(PATH) as f:
        doc = json.load(f)
    index = {sp["name"]: i for i, sp in enumerate(doc["sprites"])}
    for sp in sprites:
        if sp["name"] in index:
            doc["sprites"][index[sp["name"]]] = sp
        else:
            index[sp["name"]] = len(doc["sprites"])
            doc["sprites"].append(sp)
    with open(PATH, "w") as f:
        f.write(_dump(doc))
