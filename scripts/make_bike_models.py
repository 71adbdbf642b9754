#!/usr/bin/env python3
"""Writes the bike models, one glTF 2.0 file (.gltf + .bin) per bike class, into
assets/models/bikes/.

    scripts/make_bike_models.py [OUT_DIR]

Each model is built from simple solids in metres, +y up, +z forward, the origin where the
bike's physics body sits (the ground lies 0.66 m below it). The game finds these nodes by
name:

    Body        frame, tank, seat, engine, exhaust, fairing, headlight
    Seat, Grips, Pegs  empty: where the rider sits, holds the bars and rests the feet
    Fork        the steering: fork legs and handlebars, turned about its own y axis
    FrontWheel  child of Fork; spins about its x axis
    RearWheel   spins about its x axis
    TailLight   the brake light

Materials: "Paint" takes the bike's colour in the game; the others keep theirs. Parts are
grouped by material so that a bike draws in a few calls. Any file can be replaced by one made
in a modelling tool as long as it keeps these names.
"""

import json
import math
import os
import struct
import sys

GROUND = -0.66

MATERIALS = [
    # name, base colour, metallic, roughness, emissive
    ("Paint", (0.8, 0.1, 0.1), 0.3, 0.35, None),
    ("Dark", (0.06, 0.06, 0.065), 0.0, 0.8, None),
    ("Metal", (0.72, 0.73, 0.75), 1.0, 0.25, None),
    ("Engine", (0.25, 0.25, 0.27), 0.7, 0.5, None),
    ("Lamp", (1.0, 0.96, 0.8), 0.0, 0.2, (1.0, 0.96, 0.8)),
    ("TailLamp", (0.55, 0.03, 0.03), 0.0, 0.3, (0.4, 0.0, 0.0)),
]
MAT = {m[0]: i for i, m in enumerate(MATERIALS)}


class Part:
    """Triangles of one material, in the node's space."""

    def __init__(self):
        self.pos, self.nrm, self.idx = [], [], []

    def tri_strip_quad(self, a, b, c, d, n):
        base = len(self.pos)
        for p in (a, b, c, d):
            self.pos.append(p)
            self.nrm.append(n)
        self.idx += [base, base + 1, base + 2, base, base + 2, base + 3]


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def mul(a, s):
    return (a[0] * s, a[1] * s, a[2] * s)


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def norm(a):
    l = math.sqrt(a[0] ** 2 + a[1] ** 2 + a[2] ** 2) or 1.0
    return (a[0] / l, a[1] / l, a[2] / l)


def rot_x(p, deg):
    r = math.radians(deg)
    c, s = math.cos(r), math.sin(r)
    return (p[0], p[1] * c - p[2] * s, p[1] * s + p[2] * c)


def box(part, centre, size, pitch=0.0):
    """An axis-aligned box, optionally pitched about x (nose down for positive degrees)."""
    hx, hy, hz = size[0] / 2, size[1] / 2, size[2] / 2
    faces = [
        ((1, 0, 0), [(hx, -hy, -hz), (hx, hy, -hz), (hx, hy, hz), (hx, -hy, hz)]),
        ((-1, 0, 0), [(-hx, -hy, hz), (-hx, hy, hz), (-hx, hy, -hz), (-hx, -hy, -hz)]),
        ((0, 1, 0), [(-hx, hy, -hz), (-hx, hy, hz), (hx, hy, hz), (hx, hy, -hz)]),
        ((0, -1, 0), [(-hx, -hy, hz), (-hx, -hy, -hz), (hx, -hy, -hz), (hx, -hy, hz)]),
        ((0, 0, 1), [(hx, -hy, hz), (hx, hy, hz), (-hx, hy, hz), (-hx, -hy, hz)]),
        ((0, 0, -1), [(-hx, -hy, -hz), (-hx, hy, -hz), (hx, hy, -hz), (hx, -hy, -hz)]),
    ]
    for n, quad in faces:
        q = [add(rot_x(p, pitch), centre) for p in quad]
        part.tri_strip_quad(q[0], q[1], q[2], q[3], rot_x(n, pitch))


def tube(part, a, b, radius, sides=8):
    """A closed cylinder from point a to point b."""
    axis = norm(sub(b, a))
    helper = (1, 0, 0) if abs(axis[0]) < 0.9 else (0, 1, 0)
    u = norm(cross(axis, helper))
    v = cross(axis, u)
    ring = []
    for i in range(sides):
        t = 2 * math.pi * i / sides
        ring.append(add(mul(u, math.cos(t)), mul(v, math.sin(t))))
    for i in range(sides):
        n0, n1 = ring[i], ring[(i + 1) % sides]
        base = len(part.pos)
        for p, n in ((add(a, mul(n0, radius)), n0), (add(a, mul(n1, radius)), n1),
                     (add(b, mul(n1, radius)), n1), (add(b, mul(n0, radius)), n0)):
            part.pos.append(p)
            part.nrm.append(n)
        part.idx += [base, base + 2, base + 1, base, base + 3, base + 2]
    for end, n in ((a, mul(axis, -1)), (b, axis)):
        centre = len(part.pos)
        part.pos.append(end)
        part.nrm.append(n)
        for i in range(sides):
            part.pos.append(add(end, mul(ring[i], radius)))
            part.nrm.append(n)
        for i in range(sides):
            j, k = centre + 1 + i, centre + 1 + (i + 1) % sides
            part.idx += [centre, k, j] if n is axis else [centre, j, k]


def ellipsoid(part, centre, radii, rings=6, segments=10, flat_bottom=False):
    first = len(part.pos)
    for r in range(rings + 1):
        phi = math.pi * r / rings
        for s in range(segments + 1):
            th = 2 * math.pi * s / segments
            n = (math.sin(phi) * math.sin(th), math.cos(phi), math.sin(phi) * math.cos(th))
            y = n[1]
            if flat_bottom:
                y = max(y, -0.35)
            part.pos.append(add(centre, (n[0] * radii[0], y * radii[1], n[2] * radii[2])))
            part.nrm.append(norm((n[0] / radii[0], n[1] / radii[1], n[2] / radii[2])))
    for r in range(rings):
        for s in range(segments):
            a = first + r * (segments + 1) + s
            b = a + segments + 1
            part.idx += [a, b, a + 1, a + 1, b, b + 1]


def torus(part, centre, major, minor, sides=16, tube_sides=6):
    """A tyre: a ring about the x axis."""
    first = len(part.pos)
    for i in range(sides + 1):
        t = 2 * math.pi * i / sides
        c = (0, math.cos(t), math.sin(t))
        for j in range(tube_sides + 1):
            p = 2 * math.pi * j / tube_sides
            n = (math.sin(p), c[1] * math.cos(p), c[2] * math.cos(p))
            part.pos.append(add(centre, add(mul(c, major), mul(n, minor))))
            part.nrm.append(n)
    for i in range(sides):
        for j in range(tube_sides):
            a = first + i * (tube_sides + 1) + j
            b = a + tube_sides + 1
            part.idx += [a, a + 1, b, a + 1, b + 1, b]


def wheel(radius, width, spokes, hub_colour="Metal"):
    """Tyre, rim and spokes (or a disc) about the x axis, centred on the node."""
    parts = {"Dark": Part(), hub_colour: Part()}
    minor = min(width / 2, radius * 0.28)
    torus(parts["Dark"], (0, 0, 0), radius - minor, minor)
    rim = parts[hub_colour]
    rim_r = radius - 2 * minor
    # The rim: a thin ring of tubes.
    n = 14
    for i in range(n):
        a = 2 * math.pi * i / n
        b = 2 * math.pi * (i + 1) / n
        tube(rim, (0, math.cos(a) * rim_r, math.sin(a) * rim_r),
             (0, math.cos(b) * rim_r, math.sin(b) * rim_r), 0.018, 5)
    tube(rim, (-width * 0.35, 0, 0), (width * 0.35, 0, 0), 0.05, 8)  # hub
    for i in range(spokes):
        a = 2 * math.pi * i / spokes
        tube(rim, (0, 0, 0), (0, math.cos(a) * rim_r, math.sin(a) * rim_r), 0.012 if spokes > 8 else 0.03, 4)
    return parts


# One entry per class: how the bike is put together.
CLASSES = {
    "scooter": dict(wb=0.62, rf=0.24, rr=0.24, tw=0.11, bar_h=0.55, bar_w=0.32, spokes=5,
                    seat=(0.0, 0.22, -0.25, 0.28, 0.1, 0.6), style="scooter"),
    "naked": dict(wb=0.72, rf=0.32, rr=0.32, tw=0.16, bar_h=0.5, bar_w=0.38, spokes=5,
                  seat=(0.0, 0.22, -0.35, 0.26, 0.08, 0.5), style="naked"),
    "cafe racer": dict(wb=0.70, rf=0.33, rr=0.33, tw=0.12, bar_h=0.3, bar_w=0.3, spokes=24,
                       seat=(0.0, 0.22, -0.38, 0.24, 0.08, 0.45), style="cafe"),
    "dirt bike": dict(wb=0.74, rf=0.38, rr=0.35, tw=0.12, bar_h=0.62, bar_w=0.44, spokes=24,
                      seat=(0.0, 0.36, -0.2, 0.2, 0.08, 0.8), style="dirt"),
    "chopper": dict(wb=0.95, rf=0.34, rr=0.31, tw=0.17, bar_h=0.85, bar_w=0.42, spokes=24,
                    seat=(0.0, 0.02, -0.3, 0.32, 0.1, 0.45), style="chopper"),
    "tourer": dict(wb=0.78, rf=0.32, rr=0.32, tw=0.17, bar_h=0.55, bar_w=0.4, spokes=6,
                   seat=(0.0, 0.25, -0.35, 0.34, 0.12, 0.7), style="tourer"),
    "sport": dict(wb=0.70, rf=0.31, rr=0.31, tw=0.17, bar_h=0.35, bar_w=0.3, spokes=3,
                  seat=(0.0, 0.28, -0.38, 0.22, 0.07, 0.4), style="sport"),
    "superbike": dict(wb=0.70, rf=0.31, rr=0.31, tw=0.19, bar_h=0.33, bar_w=0.3, spokes=5,
                      seat=(0.0, 0.3, -0.4, 0.22, 0.07, 0.38), style="superbike"),
    "special": dict(wb=0.74, rf=0.32, rr=0.33, tw=0.2, bar_h=0.42, bar_w=0.4, spokes=10,
                    seat=(0.0, 0.24, -0.38, 0.26, 0.08, 0.45), style="special"),
}


def build(cls):
    c = CLASSES[cls]
    style = c["style"]
    wb, rf, rr = c["wb"], c["rf"], c["rr"]
    front_axle = (0, GROUND + rf, wb)
    rear_axle = (0, GROUND + rr, -wb)
    body = {m: Part() for m in ("Paint", "Dark", "Metal", "Engine", "Lamp")}
    P, D, M, E, L = (body[k] for k in ("Paint", "Dark", "Metal", "Engine", "Lamp"))

    head = (0, 0.3 if style != "chopper" else 0.35, wb - 0.35)  # steering head
    if style == "chopper":
        head = (0, 0.32, wb - 0.52)
    if style == "scooter":
        head = (0, 0.25, wb - 0.22)

    # Frame, engine and swingarm.
    if style == "scooter":
        box(P, (0, -0.25, 0.05), (0.3, 0.1, 0.8))             # floorboard
        box(P, (0, 0.05, wb - 0.22), (0.36, 0.65, 0.1), -15)  # leg shield
        ellipsoid(P, (0, -0.02, -0.35), (0.2, 0.24, 0.42))    # rear body over the engine
        box(E, (0.08, -0.35, -0.5), (0.14, 0.16, 0.4))        # engine and swingarm in one
        tube(M, (0.1, -0.4, -0.5), (0.14, -0.33, -0.9), 0.04)  # exhaust
        ellipsoid(P, (0, -0.28, wb - 0.02), (0.1, 0.04, 0.2))  # mudguard
    else:
        tube(D, head, (0, -0.05, -0.35), 0.045)               # backbone
        tube(D, head, (0, -0.32, 0.15), 0.04)                 # down tube
        tube(D, (0, -0.05, -0.35), (0, -0.32, -0.1), 0.04)
        tube(D, (0, -0.2, -0.35), rear_axle, 0.04)            # swingarm
        tube(D, (0.12, -0.2, -0.35), (0.12, rear_axle[1], rear_axle[2]), 0.03)
        if style == "chopper":
            tube(D, (0, -0.05, -0.35), (0, 0.0, -wb - 0.05), 0.035)
            box(E, (0, -0.2, 0.05), (0.3, 0.3, 0.42))         # V-twin
            tube(E, (0, -0.15, 0.1), (0, 0.12, 0.25), 0.08)
            tube(E, (0, -0.15, -0.05), (0, 0.1, -0.2), 0.08)
        else:
            box(E, (0, -0.22, 0.0), (0.3, 0.3, 0.45))
            box(E, (0, 0.0, 0.08), (0.26, 0.22, 0.22), -20)
        if style == "dirt":
            box(E, (0, -0.3, 0.0), (0.22, 0.22, 0.35))

    # Tank and tail.
    if style in ("naked", "cafe", "special"):
        ellipsoid(P, (0, 0.28, 0.05), (0.17, 0.14, 0.32), flat_bottom=True)
        box(P, (0, 0.2, -0.62), (0.16, 0.08, 0.28), -8)        # tail
    elif style == "chopper":
        ellipsoid(P, (0, 0.33, 0.1), (0.14, 0.1, 0.26), flat_bottom=True)
        ellipsoid(P, (0, -0.02, -wb - 0.08), (0.16, 0.05, 0.3))  # rear fender
        box(D, (0, 0.16, -0.35), (0.18, 0.35, 0.04))          # sissy bar back rest
    elif style == "dirt":
        ellipsoid(P, (0, 0.34, 0.12), (0.15, 0.12, 0.25), flat_bottom=True)
        box(P, (0, 0.3, -0.2), (0.3, 0.2, 0.35))              # side plates
        box(P, (0, 0.35, -0.75), (0.12, 0.03, 0.5), 10)        # rear fender up high
        box(P, (0, 0.05, wb + 0.05), (0.12, 0.03, 0.4), -10)   # front fender high
    elif style == "tourer":
        ellipsoid(P, (0, 0.3, 0.05), (0.24, 0.18, 0.35), flat_bottom=True)
        box(P, (0.28, 0.0, -0.55), (0.18, 0.32, 0.5))         # panniers
        box(P, (-0.28, 0.0, -0.55), (0.18, 0.32, 0.5))
        box(P, (0, 0.42, -0.85), (0.4, 0.28, 0.36))           # top box
        box(P, (0, 0.05, 0.25), (0.5, 0.4, 0.6))              # wide fairing
        box(D, (0, 0.42, wb - 0.3), (0.42, 0.36, 0.03), -25)  # tall screen
        box(D, (0, 0.45, -0.52), (0.3, 0.22, 0.05), -15)      # back rest
    elif style in ("sport", "superbike"):
        ellipsoid(P, (0, 0.3, 0.0), (0.18, 0.14, 0.3), flat_bottom=True)
        box(P, (0, 0.28, -0.65), (0.18, 0.12, 0.42), -12)     # high tail
        # Full fairing: nose, sides and belly pan.
        ellipsoid(P, (0, 0.22, wb - 0.25), (0.2, 0.2, 0.32))
        ellipsoid(P, (0, -0.04, 0.2), (0.19, 0.27, 0.5), 8, 14)  # side panels round the engine
        box(P, (0, -0.34, 0.05), (0.26, 0.08, 0.6))            # belly pan
        box(D, (0, 0.4, wb - 0.34), (0.26, 0.16, 0.03), -55)   # bubble screen
        if style == "superbike":
            box(P, (0, 0.06, wb - 0.06), (0.14, 0.03, 0.34), -5)  # front mudguard
            box(M, (0, 0.05, -0.75), (0.12, 0.1, 0.3), -20)    # under-tail exhausts
        else:
            box(P, (0, 0.03, wb - 0.06), (0.14, 0.03, 0.34), -5)
    if style == "cafe":
        ellipsoid(P, (0, 0.38, wb - 0.28), (0.13, 0.13, 0.09))  # headlight cowl
        box(P, (0, 0.32, -0.58), (0.2, 0.14, 0.14))           # seat hump
    if style == "special":
        box(P, (0.18, 0.1, 0.1), (0.04, 0.3, 0.5), -15)        # side scoops
        box(P, (-0.18, 0.1, 0.1), (0.04, 0.3, 0.5), -15)
        ellipsoid(P, (0, 0.32, wb - 0.28), (0.16, 0.1, 0.14))

    # Seat.
    sx, sy, sz, w, h, l = c["seat"]
    box(D, (sx, sy, sz), (w, h, l))

    # Exhausts.
    if style == "chopper":
        for y in (-0.1, -0.22):
            tube(M, (0.16, y, 0.1), (0.18, y - 0.1, -wb - 0.1), 0.04)
    elif style == "dirt":
        tube(M, (0.12, -0.1, 0.05), (0.18, 0.25, -0.35), 0.035)
        tube(M, (0.18, 0.25, -0.35), (0.18, 0.32, -0.8), 0.055)
    elif style == "tourer":
        for x in (0.2, -0.2):
            tube(M, (x, -0.35, 0.0), (x, -0.28, -0.75), 0.05)
    elif style == "sport":
        tube(M, (0.14, -0.35, 0.1), (0.2, -0.05, -0.5), 0.06)
    elif style in ("naked", "cafe", "special"):
        tube(M, (0.1, -0.38, 0.2), (0.16, -0.3, -0.3), 0.035)
        tube(M, (0.16, -0.3, -0.3), (0.18, -0.15, -0.75), 0.06)
        if style == "cafe":
            tube(M, (-0.1, -0.38, 0.2), (-0.16, -0.3, -0.3), 0.035)
            tube(M, (-0.16, -0.3, -0.3), (-0.18, -0.15, -0.75), 0.06)

    # Headlight and a licence plate hanger.
    lamp_z = wb - 0.17
    if style in ("sport", "superbike"):
        box(L, (0.08, 0.2, wb - 0.0), (0.1, 0.05, 0.03), -30)
        box(L, (-0.08, 0.2, wb - 0.0), (0.1, 0.05, 0.03), -30)
    elif style == "tourer":
        box(L, (0, 0.15, wb - 0.03), (0.3, 0.08, 0.03), -20)
    elif style == "scooter":
        ellipsoid(L, (0, 0.52, wb - 0.18), (0.07, 0.06, 0.04))
    else:
        ellipsoid(L, (0, head[1] + 0.05, lamp_z + 0.12), (0.09, 0.09, 0.05))

    # Fork: pivot at the steering head, raked back; the front wheel hangs on it.
    fork = {"Metal": Part(), "Dark": Part()}
    # In the fork's own frame, the axle lies down its -y axis.
    to_axle = sub(front_axle, head)
    fork_len = math.sqrt(to_axle[1] ** 2 + to_axle[2] ** 2)
    fork_rake = math.degrees(math.atan2(to_axle[2], -to_axle[1]))
    axle_local = (0, -fork_len, 0)
    for x in (0.09, -0.09):
        tube(fork["Metal"], (x, 0.12, 0), (x, -fork_len, 0), 0.028)
    box(fork["Metal"], (0, 0.08, 0), (0.24, 0.04, 0.06))      # triple clamp
    bar_h, bar_w = c["bar_h"] - head[1], c["bar_w"]
    if style in ("sport", "superbike", "cafe"):
        for x in (1, -1):  # clip-ons
            tube(fork["Dark"], (x * 0.09, 0.05, 0), (x * bar_w, bar_h, -0.08), 0.016)
    else:
        riser = (0, bar_h * 0.6, 0.02)
        tube(fork["Metal"], (0, 0.08, 0), riser, 0.015)
        tube(fork["Metal"], (-bar_w, bar_h, -0.12), (bar_w, bar_h, -0.12), 0.015)
        tube(fork["Metal"], (-0.06, riser[1], riser[2]), (-bar_w * 0.6, bar_h, -0.12), 0.015)
        tube(fork["Metal"], (0.06, riser[1], riser[2]), (bar_w * 0.6, bar_h, -0.12), 0.015)
        for x in (1, -1):
            tube(fork["Dark"], (x * bar_w * 0.75, bar_h, -0.12), (x * bar_w * 1.05, bar_h, -0.12), 0.022)
    fork_tilt = -fork_rake  # leans the fork's -y axis forward onto the axle

    spokes = c["spokes"]
    front = wheel(rf, c["tw"] * 0.85, spokes)
    rear = wheel(rr, c["tw"], spokes)

    tail = {"TailLamp": Part()}
    tail_z = -wb - 0.05 if style not in ("tourer", "chopper") else -wb - 0.25
    if style == "tourer":
        tail_z = -1.04
    box(tail["TailLamp"], (0, 0, 0), (0.14, 0.05, 0.03))
    tail_pos = {"tourer": (0, 0.38, tail_z), "chopper": (0, 0.03, -wb - 0.36),
                "dirt": (0, 0.38, -1.0), "scooter": (0, 0.1, -0.76)}.get(style, (0, 0.3, -0.87))

    # Where the rider sits, holds on and puts the feet: empty nodes in the body's space.
    seat_top = (0, sy + h / 2, sz + l * 0.1)
    grips = add(head, rot_x((0, bar_h, -0.12), fork_tilt))
    pegs = {"chopper": (0, -0.3, 0.3), "scooter": (0, -0.2, 0.05), "tourer": (0, -0.32, -0.1)}.get(
        style, (0, -0.3, -0.2) if style not in ("sport", "superbike") else (0, -0.22, -0.3))

    nodes = [
        {"name": "Seat", "parts": {}, "translation": seat_top, "rotation_x": 0, "parent": None},
        {"name": "Grips", "parts": {}, "translation": grips, "rotation_x": 0, "parent": None},
        {"name": "Pegs", "parts": {}, "translation": pegs, "rotation_x": 0, "parent": None},
        {"name": "Body", "parts": body, "translation": (0, 0, 0), "rotation_x": 0, "parent": None},
        {"name": "Fork", "parts": fork, "translation": head, "rotation_x": fork_tilt, "parent": None},
        {"name": "FrontWheel", "parts": front, "translation": axle_local, "rotation_x": -fork_tilt,
         "parent": "Fork"},
        {"name": "RearWheel", "parts": rear, "translation": rear_axle, "rotation_x": 0, "parent": None},
        {"name": "TailLight", "parts": tail, "translation": tail_pos, "rotation_x": 0, "parent": None},
    ]
    return nodes


def quat_x(deg):
    r = math.radians(deg) / 2
    return [math.sin(r), 0.0, 0.0, math.cos(r)]


def write(cls, nodes, out_dir):
    stem = cls.replace(" ", "_")
    blob = bytearray()
    accessors, views, meshes = [], [], []

    def add_view(data, target):
        while len(blob) % 4:
            blob.append(0)
        views.append({"buffer": 0, "byteOffset": len(blob), "byteLength": len(data), "target": target})
        blob.extend(data)
        return len(views) - 1

    gl_nodes = []
    for node in nodes:
        prims = []
        for mat_name, part in node["parts"].items():
            if not part.idx:
                continue
            pos = b"".join(struct.pack("<3f", *p) for p in part.pos)
            nrm = b"".join(struct.pack("<3f", *n) for n in part.nrm)
            idx = b"".join(struct.pack("<I", i) for i in part.idx)
            lo = [min(p[k] for p in part.pos) for k in range(3)]
            hi = [max(p[k] for p in part.pos) for k in range(3)]
            accessors.append({"bufferView": add_view(pos, 34962), "componentType": 5126, "count": len(part.pos),
                              "type": "VEC3", "min": lo, "max": hi})
            a_pos = len(accessors) - 1
            accessors.append({"bufferView": add_view(nrm, 34962), "componentType": 5126, "count": len(part.nrm),
                              "type": "VEC3"})
            a_nrm = len(accessors) - 1
            accessors.append({"bufferView": add_view(idx, 34963), "componentType": 5125, "count": len(part.idx),
                              "type": "SCALAR"})
            prims.append({"attributes": {"POSITION": a_pos, "NORMAL": a_nrm}, "indices": len(accessors) - 1,
                          "material": MAT[mat_name]})
        gl = {"name": node["name"], "translation": [round(v, 5) for v in node["translation"]]}
        if prims:
            meshes.append({"name": node["name"], "primitives": prims})
            gl["mesh"] = len(meshes) - 1
        if node["rotation_x"]:
            gl["rotation"] = [round(v, 6) for v in quat_x(node["rotation_x"])]
        gl_nodes.append(gl)
    names = [n["name"] for n in nodes]
    root_children = []
    for i, node in enumerate(nodes):
        if node["parent"] is None:
            root_children.append(i + 1)
        else:
            gl_nodes[names.index(node["parent"])].setdefault("children", []).append(i + 1)
    root = {"name": "Bike", "children": root_children}
    materials = []
    for name, colour, metal, rough, emissive in MATERIALS:
        m = {"name": name, "pbrMetallicRoughness": {"baseColorFactor": [*colour, 1.0], "metallicFactor": metal,
                                                    "roughnessFactor": rough}}
        if emissive:
            m["emissiveFactor"] = list(emissive)
        materials.append(m)
    doc = {
        "asset": {"version": "2.0", "generator": "make_bike_models.py"},
        "scene": 0,
        "scenes": [{"name": cls, "nodes": [0]}],
        "nodes": [root] + gl_nodes,
        "meshes": meshes,
        "materials": materials,
        "accessors": accessors,
        "bufferViews": views,
        "buffers": [{"uri": stem + ".bin", "byteLength": len(blob)}],
    }
    with open(os.path.join(out_dir, stem + ".bin"), "wb") as f:
        f.write(blob)
    with open(os.path.join(out_dir, stem + ".gltf"), "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "assets", "models", "bikes")
    os.makedirs(out_dir, exist_ok=True)
    for cls in CLASSES:
        write(cls, build(cls), out_dir)
        print(os.path.join(out_dir, cls.replace(" ", "_") + ".gltf"))


if __name__ == "__main__":
    main()
