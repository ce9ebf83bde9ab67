#!/usr/bin/env python3
"""Writes the game's models as glTF 2.0 binaries (content/models/*.glb) and the effects' textures
(content/textures/effects/*.png).

Everything is built from boxes in the game's own frame (left-handed: +X right, +Y up, +Z forward, metres)
and mirrored across X on the way out, because glTF is right-handed; the engine's reader mirrors it back.
The output depends on nothing but this file and the animator graphs (whose state names and lengths the
infantry clips follow), so two runs write identical bytes.

    tools/make_models/make_models.py [content folder [models folder [effect textures folder]]]
"""
import json
import math
import os
import struct
import sys
import zlib

# ---- small maths ---------------------------------------------------------------------------------------


def quat_mul(a, b):
    aw, ax, ay, az = a
    bw, bx, by, bz = b
    return (aw * bw - ax * bx - ay * by - az * bz,
            aw * bx + ax * bw + ay * bz - az * by,
            aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw)


def quat_axis(axis, degrees):
    h = math.radians(degrees) * 0.5
    s = math.sin(h)
    return (math.cos(h), axis[0] * s, axis[1] * s, axis[2] * s)


def euler(x=0.0, y=0.0, z=0.0):
    # The game's order: Y, then X, then Z.
    return quat_mul(quat_mul(quat_axis((0, 1, 0), y), quat_axis((1, 0, 0), x)), quat_axis((0, 0, 1), z))


def r6(v):
    # Rounded so that the bytes do not hang on the last bit of a sine.
    return round(v, 6)


# ---- geometry ------------------------------------------------------------------------------------------

# (normal, four corners as unit-cube signs), wound clockwise seen from outside in the game's frame.
_FACES = [
    ((1, 0, 0), [(1, -1, -1), (1, 1, -1), (1, 1, 1), (1, -1, 1)]),
    ((-1, 0, 0), [(-1, -1, 1), (-1, 1, 1), (-1, 1, -1), (-1, -1, -1)]),
    ((0, 1, 0), [(-1, 1, -1), (-1, 1, 1), (1, 1, 1), (1, 1, -1)]),
    ((0, -1, 0), [(-1, -1, 1), (-1, -1, -1), (1, -1, -1), (1, -1, 1)]),
    ((0, 0, 1), [(1, -1, 1), (1, 1, 1), (-1, 1, 1), (-1, -1, 1)]),
    ((0, 0, -1), [(-1, -1, -1), (-1, 1, -1), (1, 1, -1), (1, -1, -1)]),
]


class Part:
    """One primitive: triangles of one material, optionally with four joint weights per vertex."""

    def __init__(self, material):
        self.material = material
        self.pos, self.nrm, self.uv, self.joints, self.weights, self.idx = [], [], [], [], [], []

    def box(self, center, size, weights=None, rot=None):
        """A box; `weights(local_sign_y)` gives [(joint, weight)...] for its lower (-1) and upper (+1) ends."""
        base = len(self.pos)
        for n, corners in _FACES:
            for i, c in enumerate(corners):
                p = [c[k] * size[k] * 0.5 for k in range(3)]
                nn = list(n)
                if rot is not None:
                    p, nn = rotate(rot, p), rotate(rot, nn)
                self.pos.append(tuple(r6(center[k] + p[k]) for k in range(3)))
                self.nrm.append(tuple(r6(v) for v in nn))
                self.uv.append(((0, 0), (0, 1), (1, 1), (1, 0))[i])
                if weights is not None:
                    w = weights(c[1])
                    w = (w + [(0, 0.0)] * 4)[:4]
                    self.joints.append(tuple(j for j, _ in w))
                    self.weights.append(tuple(r6(x) for _, x in w))
            q = base + len(self.pos) - base - 4
            self.idx += [q, q + 1, q + 2, q, q + 2, q + 3]
        return self

    def cylinder(self, center, radius, length, axis, sides=8):
        """A prism of `sides` faces along axis 0 (X), 1 (Y) or 2 (Z)."""
        a, b = [k for k in range(3) if k != axis]

        def at(angle, h):
            p = [0.0, 0.0, 0.0]
            p[a], p[b], p[axis] = math.cos(angle) * radius, math.sin(angle) * radius, h
            return p

        flip = axis == 1  # keeps the clockwise winding for each axis's (a, b) order
        for s in range(sides):
            t0, t1 = 2 * math.pi * s / sides, 2 * math.pi * (s + 1) / sides
            tm = (t0 + t1) * 0.5
            n = [0.0, 0.0, 0.0]
            n[a], n[b] = math.cos(tm), math.sin(tm)
            quad = [at(t0, -length / 2), at(t0, length / 2), at(t1, length / 2), at(t1, -length / 2)]
            if flip:
                quad.reverse()
            self._quad(center, quad, n)
        for end in (-1, 1):
            n = [0.0, 0.0, 0.0]
            n[axis] = end
            ring = [at(2 * math.pi * s / sides, end * length / 2) for s in range(sides)]
            if (end > 0) != flip:
                ring.reverse()
            base = len(self.pos)
            for p in ring:
                self._vertex(center, p, n, (0.5, 0.5))
            for s in range(1, sides - 1):
                self.idx += [base, base + s, base + s + 1]
        return self

    def _vertex(self, center, p, n, uv):
        self.pos.append(tuple(r6(center[k] + p[k]) for k in range(3)))
        self.nrm.append(tuple(r6(v) for v in n))
        self.uv.append(uv)

    def _quad(self, center, quad, n):
        base = len(self.pos)
        for i, p in enumerate(quad):
            self._vertex(center, p, n, ((0, 0), (0, 1), (1, 1), (1, 0))[i])
        self.idx += [base, base + 1, base + 2, base, base + 2, base + 3]


def rotate(q, v):
    w, x, y, z = q
    vq = (0.0, v[0], v[1], v[2])
    r = quat_mul(quat_mul(q, vq), (w, -x, -y, -z))
    return [r[1], r[2], r[3]]


# ---- glTF writing ----------------------------------------------------------------------------------------

# Base colours of the shared material names; a template swaps "Side" for its army's uniform or paint.
MATERIALS = {
    "Side": (0.55, 0.55, 0.5, 1.0),
    "Skin": (0.86, 0.67, 0.52, 1.0),
    "Leather": (0.25, 0.17, 0.1, 1.0),
    "Metal": (0.22, 0.23, 0.24, 1.0),
    "Wood": (0.45, 0.3, 0.16, 1.0),
    "Canvas": (0.62, 0.56, 0.4, 1.0),
    "Earth": (0.4, 0.32, 0.22, 1.0),
    "Wire": (0.3, 0.3, 0.3, 1.0),
    "Track": (0.12, 0.12, 0.12, 1.0),
    "Glass": (0.6, 0.75, 0.8, 1.0),
}


class Node:
    def __init__(self, name, translation=(0, 0, 0), rotation=None, parts=None, children=None):
        self.name, self.translation, self.rotation = name, translation, rotation
        self.parts = parts or []
        self.children = children or []


class Writer:
    def __init__(self):
        self.bin = bytearray()
        self.g = {"asset": {"version": "2.0", "generator": "make_models"}, "scene": 0, "scenes": [{"nodes": []}],
                  "nodes": [], "meshes": [], "materials": [], "accessors": [], "bufferViews": []}
        self.mat_index = {}

    def _view(self, data, target=None):
        while len(self.bin) % 4:
            self.bin.append(0)
        view = {"buffer": 0, "byteOffset": len(self.bin), "byteLength": len(data)}
        if target:
            view["target"] = target
        self.bin += data
        self.g["bufferViews"].append(view)
        return len(self.g["bufferViews"]) - 1

    def accessor(self, rows, kind, comp="f", target=None, minmax=False):
        width = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4, "MAT4": 16}[kind]
        flat = [v for row in rows for v in (row if isinstance(row, (tuple, list)) else (row,))]
        data = struct.pack("<%d%s" % (len(flat), comp), *flat)
        view = self._view(data, target)
        ctype = {"f": 5126, "H": 5123, "B": 5121, "I": 5125}[comp]
        acc = {"bufferView": view, "componentType": ctype, "count": len(rows), "type": kind}
        if minmax:
            cols = [[row[k] if width > 1 else row for row in rows] for k in range(width)]
            acc["min"] = [min(c) for c in cols]
            acc["max"] = [max(c) for c in cols]
        self.g["accessors"].append(acc)
        return len(self.g["accessors"]) - 1

    def material(self, name):
        if name not in self.mat_index:
            self.mat_index[name] = len(self.g["materials"])
            self.g["materials"].append({"name": name, "pbrMetallicRoughness": {
                "baseColorFactor": list(MATERIALS[name]), "metallicFactor": 0.0, "roughnessFactor": 0.9}})
        return self.mat_index[name]

    def mesh(self, name, parts):
        prims = []
        for p in parts:
            # Mirrored across X into glTF's frame; the mirror turns the winding, so each triangle is reversed.
            pos = [(-x, y, z) for x, y, z in p.pos]
            nrm = [(-x, y, z) for x, y, z in p.nrm]
            idx = [i for t in range(0, len(p.idx), 3) for i in (p.idx[t], p.idx[t + 2], p.idx[t + 1])]
            attrs = {"POSITION": self.accessor(pos, "VEC3", target=34962, minmax=True),
                     "NORMAL": self.accessor(nrm, "VEC3", target=34962),
                     "TEXCOORD_0": self.accessor(p.uv, "VEC2", target=34962)}
            if p.joints:
                attrs["JOINTS_0"] = self.accessor(p.joints, "VEC4", comp="B", target=34962)
                attrs["WEIGHTS_0"] = self.accessor(p.weights, "VEC4", target=34962)
            prims.append({"attributes": attrs, "indices": self.accessor(idx, "SCALAR", comp="H", target=34963),
                          "material": self.material(p.material)})
        self.g["meshes"].append({"name": name, "primitives": prims})
        return len(self.g["meshes"]) - 1

    def node(self, n, parent=None):
        entry = {"name": n.name}
        x, y, z = n.translation
        if (x, y, z) != (0, 0, 0):
            entry["translation"] = [r6(-x), r6(y), r6(z)]
        if n.rotation is not None:
            w, qx, qy, qz = n.rotation
            entry["rotation"] = [r6(qx), r6(-qy), r6(-qz), r6(w)]
        index = len(self.g["nodes"])
        self.g["nodes"].append(entry)
        if n.parts:
            entry["mesh"] = self.mesh(n.name, n.parts)
        kids = [self.node(c, index) for c in n.children]
        if kids:
            entry["children"] = kids
        if parent is None:
            self.g["scenes"][0]["nodes"].append(index)
        return index

    def bytes(self):
        self.g["buffers"] = [{"byteLength": len(self.bin)}]
        text = json.dumps(self.g, separators=(",", ":"), ensure_ascii=True).encode()
        text += b" " * ((4 - len(text) % 4) % 4)
        while len(self.bin) % 4:
            self.bin.append(0)
        total = 12 + 8 + len(text) + 8 + len(self.bin)
        return (struct.pack("<III", 0x46546C67, 2, total) + struct.pack("<II", len(text), 0x4E4F534A) + text +
                struct.pack("<II", len(self.bin), 0x004E4942) + bytes(self.bin))


# ---- the infantry figure -------------------------------------------------------------------------------

# Joints: name, parent index, position relative to the parent (the rest pose, standing, facing +Z).
JOINTS = [
    ("Hips", -1, (0.0, 0.95, 0.0)),
    ("Spine", 0, (0.0, 0.12, 0.0)),
    ("Head", 1, (0.0, 0.5, 0.0)),
    ("ArmL", 1, (-0.23, 0.44, 0.0)),
    ("ArmR", 1, (0.23, 0.44, 0.0)),
    ("LegL", 0, (-0.1, -0.04, 0.0)),
    ("LegR", 0, (0.1, -0.04, 0.0)),
]
HIPS, SPINE, HEAD, ARM_L, ARM_R, LEG_L, LEG_R = range(7)


def joint_world(i):
    x, y, z = 0.0, 0.0, 0.0
    while i >= 0:
        name, parent, t = JOINTS[i]
        x, y, z, i = x + t[0], y + t[1], z + t[2], parent
    return (x, y, z)


def blend(lower, upper):
    """Weights for a box whose lower end bends with `lower` and upper end with `upper` ([(joint, w)...])."""
    return lambda sign: list(lower if sign < 0 else upper)


def figure_parts(rank):
    uniform, skin, leather, metal = Part("Side"), Part("Skin"), Part("Leather"), Part("Metal")
    # Torso: the waist shares the hips and both thighs, so the four-weight skin differs from the two-weight one.
    uniform.box((0, 1.3, 0), (0.4, 0.5, 0.24),
                blend([(SPINE, 0.55), (HIPS, 0.25), (LEG_L, 0.1), (LEG_R, 0.1)], [(SPINE, 1.0)]))
    uniform.box((0, 0.99, 0), (0.36, 0.16, 0.22), blend([(HIPS, 0.8), (LEG_L, 0.1), (LEG_R, 0.1)], [(HIPS, 1.0)]))
    for side, arm in ((-1, ARM_L), (1, ARM_R)):
        uniform.box((side * 0.28, 1.25, 0), (0.11, 0.55, 0.12), blend([(arm, 1.0)], [(arm, 0.7), (SPINE, 0.3)]))
        skin.box((side * 0.28, 0.93, 0), (0.09, 0.1, 0.1), blend([(arm, 1.0)], [(arm, 1.0)]))
    for side, leg in ((-1, LEG_L), (1, LEG_R)):
        uniform.box((side * 0.1, 0.52, 0), (0.14, 0.78, 0.15), blend([(leg, 1.0)], [(leg, 0.7), (HIPS, 0.3)]))
        leather.box((side * 0.1, 0.07, 0.03), (0.14, 0.14, 0.24), blend([(leg, 1.0)], [(leg, 1.0)]))
    skin.box((0, 1.72, 0), (0.2, 0.24, 0.22), blend([(HEAD, 0.8), (SPINE, 0.2)], [(HEAD, 1.0)]))
    head = blend([(HEAD, 1.0)], [(HEAD, 1.0)])
    if rank == "infantry":
        metal.box((0, 1.86, 0), (0.3, 0.07, 0.32), head)  # helmet brim
        metal.box((0, 1.9, 0), (0.22, 0.08, 0.24), head)
    else:
        uniform.box((0, 1.87, 0), (0.24, 0.08, 0.26), head)  # peaked cap
        leather.box((0, 1.84, 0.13), (0.22, 0.02, 0.08), head)
        leather.box((0, 1.08, 0), (0.42, 0.05, 0.26), blend([(HIPS, 1.0)], [(SPINE, 1.0)]))  # belt
    if rank == "general":
        # The long coat and the gold of the cap band.
        uniform.box((0, 0.7, 0), (0.42, 0.5, 0.26), blend([(HIPS, 0.5), (LEG_L, 0.25), (LEG_R, 0.25)], [(HIPS, 1.0)]))
        skin.box((0, 1.835, 0), (0.25, 0.03, 0.27), head)
    return [p for p in (uniform, skin, leather, metal) if p.idx]


# Poses: per joint (x, y, z) Euler degrees, plus the hips' offset, as functions of the phase 0..1.
def _swing(t, amp, offset=0.0):
    return amp * math.sin(2 * math.pi * t) + offset


def pose_idle(t):
    return {SPINE: (_swing(t, 2), 0, 0), ARM_L: (0, 0, -4), ARM_R: (0, 0, 4)}, (0, 0, 0)


def pose_walk(t, amp=28, lean=4, drop=0.0):
    return {LEG_L: (_swing(t, amp), 0, 0), LEG_R: (_swing(t, -amp), 0, 0),
            ARM_L: (_swing(t, -amp * 0.8), 0, -4), ARM_R: (_swing(t, amp * 0.8), 0, 4),
            SPINE: (lean, 0, 0)}, (0, -drop + 0.03 * abs(math.sin(2 * math.pi * t)), 0)


def pose_run(t):
    return pose_walk(t, amp=50, lean=14, drop=0.05)


def pose_crouch(t):
    return {LEG_L: (-75, 0, 0), LEG_R: (-20, 0, 0), SPINE: (25 + _swing(t, 1), 0, 0),
            ARM_L: (-40, 0, 0), ARM_R: (-40, 0, 0)}, (0, -0.38, 0)


def pose_crouch_walk(t, direction=1):
    r, _ = pose_crouch(t)
    r[LEG_L] = (-60 + direction * _swing(t, 20), 0, 0)
    r[LEG_R] = (-35 - direction * _swing(t, 20), 0, 0)
    return r, (0, -0.35, 0)


def pose_prone(t, crawl=0.0):
    return {HIPS: (90, 0, 0), HEAD: (-60, 0, 0), ARM_L: (-150 + _swing(t, crawl), 0, 0),
            ARM_R: (-150 - _swing(t, crawl), 0, 0), LEG_L: (_swing(t, crawl * 0.5), 0, 0),
            LEG_R: (_swing(t, -crawl * 0.5), 0, 0)}, (0, -0.8, 0)


def pose_aim(t, recoil=0.0):
    k = recoil * max(0.0, 1.0 - 4 * t)
    return {ARM_R: (-85 + k * 15, 0, -10), ARM_L: (-80 + k * 15, 0, 20), HEAD: (5, 0, 0),
            SPINE: (5 - k * 4, 0, 0)}, (0, 0, 0)


def pose_reload(t):
    return {ARM_R: (-50 + _swing(t * 2, 15), 0, -15), ARM_L: (-60, 0, 25), HEAD: (20, 0, 0),
            SPINE: (8, 0, 0)}, (0, 0, 0)


def pose_throw(t):
    return {ARM_R: (170 - 260 * min(1.0, t * 1.6), 0, 0), ARM_L: (-60, 0, 0),
            SPINE: (-10 + 30 * min(1.0, t * 1.6), 0, 0), LEG_L: (-20, 0, 0), LEG_R: (15, 0, 0)}, (0, 0, 0)


def pose_victory(t):
    return {ARM_L: (0, 0, -160 + _swing(t, 10)), ARM_R: (0, 0, 160 - _swing(t, 10)), HEAD: (-10, 0, 0)}, (0, 0, 0)


def pose_death(t, direction):
    k = min(1.0, t * 1.5)
    k = k * k * (3 - 2 * k)
    return {HIPS: (direction * 88 * k, 0, 0), ARM_L: (0, 0, -70 * k), ARM_R: (0, 0, 70 * k),
            LEG_L: (-15 * k, 0, 0), HEAD: (direction * 15 * k, 0, 0)}, (0, -0.8 * k, -direction * 0.2 * k)


CLIPS = {
    "Idle": (pose_idle, True), "Walk": (pose_walk, True), "Run": (pose_run, True),
    "CrouchIdle": (pose_crouch, True), "Crouch": (pose_crouch, True),
    "CrouchWalk": (pose_crouch_walk, True), "CrouchWalkBack": (lambda t: pose_crouch_walk(t, -1), True),
    "Prone": (pose_prone, True), "ProneForward": (lambda t: pose_prone(t, 25), True),
    "Aim": (pose_aim, True), "Shoot": (lambda t: pose_aim(t, 1.0), True), "Reload": (pose_reload, False),
    "Grenade": (pose_throw, False), "Victory": (pose_victory, True),
    "DeathBackward": (lambda t: pose_death(t, -1), False), "DeathForward": (lambda t: pose_death(t, 1), False),
}
DEFAULT_LENGTHS = {"Run": 0.7, "Aim": 1.0, "Crouch": 1.0, "DeathBackward": 1.2, "DeathForward": 1.2}
KEYS = 9


def graph_lengths(content):
    """Each state's length from the animator graphs, so a clip plays as long as its state expects."""
    lengths = {}
    folder = os.path.join(content, "animators")
    # The figures are the infantry's: its own graphs name the lengths first, so a state of the same name in
    # another graph (the first-person arms, the gun crew) cannot set the clip's length.
    names = sorted(n for n in os.listdir(folder) if n.endswith(".anim.json"))
    names.sort(key=lambda n: 0 if n.startswith("infantry") else 1)
    for name in names:
        with open(os.path.join(folder, name), encoding="utf-8") as f:
            graph = json.load(f)
        for layer in graph.get("layers", []):
            for state in layer.get("states", []):
                if state.get("name") in CLIPS and "length" in state:
                    lengths.setdefault(state["name"], float(state["length"]))
    return lengths


def write_figure(path, rank, lengths):
    w = Writer()
    parts = figure_parts(rank)
    root = Node("Figure")
    w.node(root)
    joint_nodes = []
    for i, (name, parent, t) in enumerate(JOINTS):
        entry = {"name": name}
        if t != (0, 0, 0):
            entry["translation"] = [r6(-t[0]), r6(t[1]), r6(t[2])]
        joint_nodes.append(len(w.g["nodes"]))
        w.g["nodes"].append(entry)
    for i, (_, parent, _) in enumerate(JOINTS):
        host = w.g["nodes"][0] if parent < 0 else w.g["nodes"][joint_nodes[parent]]
        host.setdefault("children", []).append(joint_nodes[i])
    body = {"name": "Body", "mesh": w.mesh("Body", parts), "skin": 0}
    w.g["nodes"].append(body)
    w.g["nodes"][0]["children"].append(len(w.g["nodes"]) - 1)
    inverse = []
    for i in range(len(JOINTS)):
        x, y, z = joint_world(i)
        inverse.append((1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, r6(x), r6(-y), r6(-z), 1))
    w.g["skins"] = [{"name": "Skeleton", "joints": joint_nodes, "skeleton": joint_nodes[0],
                     "inverseBindMatrices": w.accessor(inverse, "MAT4")}]
    animations = []
    for clip in sorted(CLIPS):
        pose, loop = CLIPS[clip]
        length = lengths.get(clip, DEFAULT_LENGTHS.get(clip, 1.0))
        times = [r6(length * k / (KEYS - 1)) for k in range(KEYS)]
        samples = [pose((k / (KEYS - 1)) if not loop else (k / (KEYS - 1)) % 1.0) for k in range(KEYS)]
        time_acc = w.accessor(times, "SCALAR", minmax=True)
        channels, samplers = [], []
        for j in range(len(JOINTS)):
            rows = []
            for rot, _ in samples:
                q = euler(*rot.get(j, (0, 0, 0)))
                rows.append((r6(q[1]), r6(-q[2]), r6(-q[3]), r6(q[0])))
            samplers.append({"input": time_acc, "output": w.accessor(rows, "VEC4"), "interpolation": "LINEAR"})
            channels.append({"sampler": len(samplers) - 1, "target": {"node": joint_nodes[j], "path": "rotation"}})
        hx, hy, hz = JOINTS[HIPS][2]
        moves = [(r6(-(hx + o[0])), r6(hy + o[1]), r6(hz + o[2])) for _, o in samples]
        samplers.append({"input": time_acc, "output": w.accessor(moves, "VEC3"), "interpolation": "LINEAR"})
        channels.append({"sampler": len(samplers) - 1, "target": {"node": joint_nodes[HIPS], "path": "translation"}})
        animations.append({"name": clip, "channels": channels, "samplers": samplers})
    w.g["animations"] = animations
    with open(path, "wb") as f:
        f.write(w.bytes())


# ---- weapons, vehicles and props ---------------------------------------------------------------------------


def P(material):
    return Part(material)


def rifle():
    return [Node("Rifle", parts=[P("Wood").box((0, 0, -0.15), (0.05, 0.08, 0.6)),
                                 P("Metal").box((0, 0.02, 0.3), (0.03, 0.03, 0.7))])]


def machine_gun():
    return [Node("MachineGun", parts=[P("Metal").box((0, 0, 0), (0.1, 0.12, 0.5)).box((0, 0.01, 0.45), (0.04, 0.04, 0.5))
                                      .box((0, -0.12, 0.4), (0.3, 0.02, 0.02))])]


def grenade():
    return [Node("Grenade", parts=[P("Metal").cylinder((0, 0.04, 0), 0.035, 0.08, 1),
                                   P("Wood").cylinder((0, -0.1, 0), 0.015, 0.22, 1)])]


def tank():
    # Laid out in the tank's own frame, its origin in the middle of the running gear: the hull, the turret
    # and the gun are also drawn one node at a time in the places of the objects that turn them.
    hull = Node("Hull", (0, 0.4, 0), parts=[P("Side").box((0, 0.45, 0), (3.1, 1.5, 5.8)).box((0, -0.45, 0.2), (2.3, 0.7, 5.4))
                                            .box((0, 0.9, 2.45), (2.6, 0.5, 0.9)).box((0, 1.23, -2.3), (2.2, 0.16, 1.0))])
    barrel = Node("Barrel", (0, 0.05, 1.3), parts=[P("Metal").cylinder((0, 0, 1.4), 0.11, 2.8, 2).box((0, 0, 0.1), (0.5, 0.5, 0.4))])
    turret = Node("Turret", (0, 2.35, -0.3), parts=[P("Side").box((0, -0.3, 0), (2.0, 0.9, 2.4)).box((0, -0.4, -1.45), (1.6, 0.6, 0.5))
                                                    .box((0.45, 0.3, -0.4), (0.6, 0.3, 0.6))],
                  children=[barrel])
    tracks = [Node("Track" + s, (x, -0.35, 0), parts=[P("Track").box((0, 0, 0), (0.55, 0.9, 6.4))]) for s, x in (("L", -1.5), ("R", 1.5))]
    return [Node("Tank", children=[hull, turret] + tracks)]


def plane():
    prop = Node("Propeller", (0, 0, 3.1), parts=[P("Wood").box((0, 0, 0), (0.15, 2.4, 0.06)).box((0, 0, 0), (2.4, 0.15, 0.06))])
    body = Node("Fuselage", parts=[P("Side").box((0, 0, 0), (0.9, 0.9, 6.0)).box((0, 0.1, 0.6), (9.0, 0.12, 1.6))
                                   .box((0, 0.15, -2.7), (3.0, 0.08, 0.8)).box((0, 0.6, -2.7), (0.08, 1.0, 0.8)),
                                   P("Glass").box((0, 0.55, 0.3), (0.6, 0.35, 0.8))])
    return [Node("Plane", children=[body, prop])]


def bomber():
    prop = Node("Propeller", (0, 0, 4.6), parts=[P("Wood").box((0, 0, 0), (0.15, 2.4, 0.06)).box((0, 0, 0), (2.4, 0.15, 0.06))])
    body = Node("Fuselage", parts=[P("Side").box((0, 0, 0), (1.3, 1.3, 9.0)).box((0, -0.2, 0.6), (16.0, 0.16, 2.0))
                                   .box((0, 0.2, -4.0), (4.0, 0.1, 1.0)).box((0, 0.8, -4.0), (0.1, 1.4, 1.0))
                                   .box((-3.6, -0.3, 1.1), (0.7, 0.7, 2.4)).box((3.6, -0.3, 1.1), (0.7, 0.7, 2.4)),
                                   P("Glass").box((0, 0.75, 2.2), (0.8, 0.4, 1.2)).box((0, 0, 4.4), (0.9, 0.9, 0.3))])
    return [Node("Bomber", children=[body, prop])]


def field_gun():
    # Nodes stand where the gun's moving objects do: the carriage traverses, the barrel elevates within it
    # and the wheels roll.
    wheels = [Node("Wheel" + s, (x, 0.6, 0), parts=[P("Wood").cylinder((0, 0, 0), 0.6, 0.1, 0)]) for s, x in (("L", -0.95), ("R", 0.95))]
    barrel = Node("Barrel", (0, 0.3, 0), parts=[P("Metal").cylinder((0, 0, 1.0), 0.08, 2.4, 2).box((0, 0, -0.25), (0.3, 0.3, 0.7))])
    carriage = Node("Carriage", (0, 0.7, 0), parts=[P("Side").box((0, 0.45, 0.55), (1.7, 1.0, 0.05)).box((0, 0.1, 0), (0.5, 0.25, 0.9))],
                    children=[barrel])
    trail = Node("Trail", (0, 0.35, -1.65), euler(x=-12), parts=[P("Side").box((0, 0, 0), (0.3, 0.2, 3.0))])
    axle = Node("Axle", (0, 0.6, 0), parts=[P("Metal").cylinder((0, 0, 0), 0.06, 1.9, 0)])
    posts = [Node("CrewPost" + str(i + 1), (x, 0, z)) for i, (x, z) in enumerate(((-0.8, -0.9), (0.8, -0.9), (0, -2.4)))]
    return [Node("FieldGun", children=[carriage, trail, axle] + wheels + posts)]


def sandbags():
    bags = P("Canvas")
    for row, (y, off) in enumerate(((0.15, 0.0), (0.42, 0.3), (0.67, 0.0))):
        for i in range(5 - row % 2):
            bags.box((-1.2 + off + i * 0.6, y, 0), (0.56, 0.26, 0.7 - row * 0.08))
    return [Node("Sandbags", parts=[bags])]


def mg_nest():
    ring = P("Canvas")
    for i in range(8):
        a = 2 * math.pi * i / 8
        if i == 2:
            continue  # the gap behind for the crew
        ring.box((math.sin(a) * 1.4, 0.35, math.cos(a) * 1.4), (1.1, 0.7, 0.5), rot=euler(y=math.degrees(a)))
    return [Node("MachineGunNest", parts=[ring, P("Earth").box((0, 0.02, 0), (3.2, 0.04, 3.2))])]


def trench():
    earth = P("Earth").box((-1.3, 0.3, 0), (0.6, 0.6, 4.0)).box((1.3, 0.3, 0), (0.6, 0.6, 4.0))
    wood = P("Wood").box((-0.95, -0.4, 0), (0.06, 1.4, 4.0)).box((0.95, -0.4, 0), (0.06, 1.4, 4.0))
    return [Node("Trench", parts=[earth, wood])]


def wire():
    # One fence piece: a post at its start and one halfway, strands running 3 m along +Z to the next piece.
    posts, strands = P("Wood"), P("Wire")
    for z in (0.0, 1.5):
        posts.box((0, 0.6, z), (0.08, 1.2, 0.08))
    for y in (0.3, 0.65, 1.0):
        strands.box((0, y, 1.5), (0.015, 0.015, 3.0))
    for k in range(6):
        strands.box((0, 0.65, 0.25 + k * 0.5), (0.015, 0.8, 0.015), rot=euler(x=35 if k % 2 else -35))
    return [Node("Wire", parts=[posts, strands])]


def flag():
    return [Node("Flag", children=[Node("Pole", parts=[P("Wood").cylinder((0, 1.5, 0), 0.04, 3.0, 1)]),
                                   Node("Cloth", (0.45, 2.6, 0), parts=[P("Side").box((0, 0, 0), (0.9, 0.55, 0.02))])])]


def crate():
    return [Node("Crate", parts=[P("Wood").box((0, 0.4, 0), (0.8, 0.8, 0.8)),
                                 P("Metal").box((0, 0.4, 0), (0.82, 0.06, 0.82))])]


def raft():
    logs = P("Wood")
    for i in range(6):
        logs.cylinder((-1.25 + i * 0.5, 0.15, 0), 0.22, 2.0, 2, sides=6)
    return [Node("Raft", parts=[logs])]


def shell():
    return [Node("Shell", parts=[P("Metal").cylinder((0, 0, 0), 0.05, 0.2, 1, sides=6)])]


PROPS = {"bomber": bomber, "rifle": rifle, "machine_gun": machine_gun, "grenade": grenade, "tank": tank, "plane": plane,
         "field_gun": field_gun, "sandbags": sandbags, "mg_nest": mg_nest, "trench": trench, "wire": wire,
         "flag": flag, "crate": crate, "raft": raft, "shell": shell}


def write_prop(path, build):
    w = Writer()
    for n in build():
        w.node(n)
    with open(path, "wb") as f:
        f.write(w.bytes())


# ---- effect textures ------------------------------------------------------------------------------------


def write_png(path, size, pixel):
    """An RGBA PNG of size x size whose pixel(u, v) gives (r, g, b, a) in 0..1 (u, v in -1..1 from the centre)."""
    rows = bytearray()
    for y in range(size):
        rows.append(0)
        for x in range(size):
            u, v = (x + 0.5) / size * 2 - 1, (y + 0.5) / size * 2 - 1
            rows += bytes(max(0, min(255, int(round(c * 255)))) for c in pixel(u, v))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def puff(u, v):
    # A soft round cloud, a little lumpy so that overlapping puffs do not look like discs.
    r = math.hypot(u, v)
    lump = 0.08 * math.sin(5 * math.atan2(v, u)) * r
    a = max(0.0, 1.0 - (r + lump)) ** 1.6
    return (1, 1, 1, a)


def flash(u, v):
    # A bright core with four short rays: muzzle flashes and sparks.
    r = math.hypot(u, v)
    core = max(0.0, 1.0 - r * 2.2)
    rays = max(0.0, 1.0 - r) * max(0.0, 1.0 - min(abs(u), abs(v)) * 9)
    a = min(1.0, core + rays)
    return (1, 1, 1, a)


def dot(u, v):
    # Small hard drops: rain, snow and debris.
    return (1, 1, 1, 1.0 if math.hypot(u, v) < 0.7 else 0.0)


def streak(u, v):
    # A thin falling drop, drawn stretched along its fall: rain.
    a = max(0.0, 1.0 - abs(u) * 3.0) * max(0.0, 1.0 - abs(v))
    return (1, 1, 1, min(1.0, a * 1.5))


def flake(u, v):
    # A soft round flake with a firm middle: snow.
    r = math.hypot(u, v)
    return (1, 1, 1, 1.0 if r < 0.35 else max(0.0, 1.0 - (r - 0.35) / 0.55))


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "content")
    out = sys.argv[2] if len(sys.argv) > 2 else os.path.join(content, "models")
    os.makedirs(out, exist_ok=True)
    lengths = graph_lengths(content)
    for rank in ("infantry", "officer", "general"):
        write_figure(os.path.join(out, rank + ".glb"), rank, lengths)
    for name in sorted(PROPS):
        write_prop(os.path.join(out, name + ".glb"), PROPS[name])
    effects = sys.argv[3] if len(sys.argv) > 3 else os.path.join(content, "textures", "effects")
    os.makedirs(effects, exist_ok=True)
    for name, pixel in (("puff", puff), ("flash", flash), ("dot", dot), ("streak", streak), ("flake", flake)):
        write_png(os.path.join(effects, name + ".png"), 32, pixel)


if __name__ == "__main__":
    main()
