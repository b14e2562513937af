#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes knot.ply: a (3, 2) torus knot as a tube with a rainbow of vertex
colours along it, the model of the "Import your models" picture.

    python3 docs/knot.py > knot.ply
    qf import knot.ply -o knot.qfa
    qf render --scene knot.qfa --turns 30 --png docs/import.png
"""
import colorsys
import math

ALONG, AROUND, TUBE = 360, 12, 0.45


def knot(t):
    r = 2 + math.cos(3 * t)
    return (r * math.cos(2 * t), r * math.sin(2 * t), math.sin(3 * t))


def sub(a, b):
    return tuple(x - y for x, y in zip(a, b))


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def unit(a):
    n = math.sqrt(sum(x * x for x in a))
    return tuple(x / n for x in a)


vertices, faces = [], []
for i in range(ALONG):
    t = 2 * math.pi * i / ALONG
    p = knot(t)
    tangent = unit(sub(knot(t + 1e-3), knot(t - 1e-3)))
    normal = unit(cross(tangent, (0, 0, 1)))
    binormal = cross(tangent, normal)
    r, g, b = colorsys.hsv_to_rgb(i / ALONG, 0.8, 1.0)
    for j in range(AROUND):
        a = 2 * math.pi * j / AROUND
        q = tuple(p[k] + TUBE * (math.cos(a) * normal[k] + math.sin(a) * binormal[k]) for k in range(3))
        vertices.append((q, (int(r * 255), int(g * 255), int(b * 255))))
for i in range(ALONG):
    for j in range(AROUND):
        a = i * AROUND + j
        b = i * AROUND + (j + 1) % AROUND
        c = (i + 1) % ALONG * AROUND + (j + 1) % AROUND
        d = (i + 1) % ALONG * AROUND + j
        faces.append((a, b, c, d))

print("ply\nformat ascii 1.0")
print(f"element vertex {len(vertices)}")
print("property float x\nproperty float y\nproperty float z")
print("property uchar red\nproperty uchar green\nproperty uchar blue")
print(f"element face {len(faces)}\nproperty list uchar int vertex_indices\nend_header")
for (x, y, z), (r, g, b) in vertices:
    print(f"{x:.5f} {y:.5f} {z:.5f} {r} {g} {b}")
for f in faces:
    print("4 " + " ".join(map(str, f)))
