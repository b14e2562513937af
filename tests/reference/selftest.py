#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Holds the reference renderer to the worked examples that the system's
description gives (exact pixel sets, clip polygons, projections, orders), so
that a disagreement with the C++ renderer is not a fault of the reference."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import qfref as q  # noqa: E402


def polygon(points, uv=None):
    tri = q.Triangle()
    for i, (x, y) in enumerate(points):
        c = tri.clip[i]
        c.x, c.y, c.z = x, y, 100
        if uv:
            c.tx, c.ty = uv[i]
    tri.clipCount = len(points)
    return tri


def drawn(renderer):
    """{(x, y): value} of every pixel that is not 255."""
    s = renderer.surface
    return {(i % 480, i // 480): v for i, v in enumerate(s) if v != 255}


def run_fill(points, kind, uv=None, texture=None):
    r = q.Renderer()
    tri = polygon(points, uv)
    if kind == 'wire':
        r.walk(tri, r._wire_row(7))
    elif kind == 'poly':
        r.walk(tri, r._poly_row(7))
    else:
        r.walk(tri, r._text_row(tri, texture))
    return drawn(r)


def rows(pixels):
    out = {}
    for (x, y) in pixels:
        out.setdefault(y, set()).add(x)
    return out


def cols(a, b):
    return set(range(a, b + 1))


def eight_by_eight():
    t = q.Texture()
    t.width = t.height = 8
    t.pixels = bytearray(range(64))
    t.mode = q.K_TEXTURE
    return t


class Rasterisers(unittest.TestCase):
    def test_wireframe_examples(self):
        cases = [
            ([(2, 0), (0, 4), (7, 4)],
             {0: cols(1, 3), 1: {1} | cols(3, 4), 2: cols(0, 1) | cols(4, 5), 3: {0} | cols(5, 7)}),
            ([(10, 10), (20, 10), (20, 20), (10, 20)], {y: {10, 20} for y in range(10, 20)}),
        ]
        for pts, want in cases:
            with self.subTest(pts=pts):
                self.assertEqual(rows(run_fill(pts, 'wire')), want)
        last = rows(run_fill([(5, 5), (40, 30), (5, 30)], 'wire'))[29]
        self.assertEqual(max(last), 39)
        self.assertTrue(cols(38, 39) <= last)

    def test_flat_examples(self):
        self.assertEqual(rows(run_fill([(2, 0), (0, 4), (7, 4)], 'poly')),
                         {0: {2}, 1: cols(1, 3), 2: cols(1, 4), 3: cols(0, 5)})
        sq = [(10, 10), (20, 10), (20, 20), (10, 20)]
        for pts in (sq, sq[::-1]):
            self.assertEqual(set(run_fill(pts, 'poly')),
                             {(x, y) for x in range(10, 21) for y in range(10, 20)})
        self.assertEqual(rows(run_fill([(5, 5), (40, 30), (5, 30)], 'poly'))[29], cols(5, 38))
        a = set(run_fill([(10, 10), (20, 10), (20, 20)], 'poly'))
        b = set(run_fill([(10, 10), (20, 20), (10, 20)], 'poly'))
        self.assertEqual((len(a), len(b)), (65, 55))
        self.assertEqual(a & b, {(10 + k, 10 + k) for k in range(10)})
        self.assertEqual(run_fill([(3, 5), (9, 5), (20, 5)], 'poly'), {})
        self.assertEqual(len(run_fill([(100, 100), (101, 150), (100, 200)], 'poly')), 101)

    def test_texture_examples(self):
        t = eight_by_eight()
        px = run_fill([(10, 10), (14, 10), (14, 14), (10, 14)], 'text',
                      [(0, 0), (4, 0), (4, 4), (0, 4)], t)
        self.assertEqual([px[(x, 10)] for x in range(10, 15)], [0, 0, 1, 2, 3])
        self.assertEqual([px[(x, 11)] for x in range(10, 15)], [8, 8, 9, 10, 11])
        self.assertEqual([px[(x, 13)] for x in range(10, 15)], [24, 24, 25, 26, 27])
        self.assertNotIn(14, rows(px))
        px = run_fill([(10, 10), (10, 14), (14, 14), (14, 10)], 'text',
                      [(0, 0), (0, 4), (4, 4), (4, 0)], t)
        self.assertEqual([px[(x, 10)] for x in range(14, 9, -1)], [4, 4, 3, 2, 1])
        px = rows(run_fill([(20, 10), (10, 20), (30, 20)], 'text', [(0, 0), (0, 7), (7, 7)], t))
        self.assertNotIn(10, px)
        self.assertEqual(px[11], cols(19, 21))
        px = run_fill([(100, 100), (101, 150), (100, 200)], 'text', [(0, 0)] * 3, t)
        self.assertEqual(len(px), 2)
        px = run_fill([(0, 0), (0, 20), (15, 7)], 'text', [(0, 0), (0, 7), (7, 3)], t)
        self.assertTrue(all(0 <= x for x, _ in px))


class Geometry(unittest.TestCase):
    def test_projection(self):
        p = q.Renderer._project
        self.assertEqual(p(100, -50, 200), (339, 129))
        self.assertEqual(p(200, 0, 400)[0], 339)          # 32-bit product, not 176
        self.assertEqual(p(1, 2, 0), (439, 579))

    def near(self, ws, textured=False):
        r = q.Renderer()
        lat = r.create_lattice(b'L')
        m = q.Mesh()
        lat.add_mesh(m, b'M')
        tri = q.Triangle()
        tex = q.Texture()
        tex.mode = q.K_TEXTURE if textured else q.K_POLYGON
        for i, (x, y, z) in enumerate(ws):
            v = q.Vertex()
            v.wx, v.wy, v.wz = x, y, z
            tri.add_vertex(v)
            tex.add_point(q.texture_point(10 * i, 20 * i))
        tri.texture = tex
        m.triangles.add(tri, 1)
        r.zclip(lat)
        return [(c.x, c.y, c.z) for c in tri.clip[:tri.clipCount]]

    def test_near_clip(self):
        self.assertEqual(self.near([(0, 0, 40), (100, 50, 120), (0, 0, 200)])[1], (50, 25, 80))  # I(0->1)
        self.assertEqual(self.near([(0, 0, 0), (-10, 0, 240), (0, 0, 300)])[1], (-3, 0, 80))
        self.assertEqual(len(self.near([(0, 0, 10), (1, 1, 10), (2, 0, 10)])), 0)
        got = self.near([(0, 0, 40), (10, 0, 100), (0, 10, 100)])
        self.assertEqual(len(got), 4)
        self.assertEqual(got[2:], [(10, 0, 100), (0, 10, 100)])

    def test_screen_clip_examples(self):
        def clip(a, b, edge):
            src = []
            for (x, y, z, tx) in (a, b):
                v = q.Vertex()
                v.x, v.y, v.z, v.tx, v.ty = x, y, z, tx, 0
                src.append(v)
            dst = [q.Vertex() for _ in range(20)]
            on_x, e, low = edge
            n = q.Renderer._pass(src, 2, dst, 20, on_x, e, low, True)
            return [(d.x, d.y, d.z, d.tx) for d in dst[:n]]
        self.assertEqual(clip((-10, 100, 100, 0), (10, 120, 300, 64), (True, 0, True))[0], (0, 110, 200, 16))
        self.assertEqual(clip((100, -10, 100, 0), (120, 10, 300, 64), (False, 0, True))[0], (110, 0, 200, 32))
        self.assertEqual(clip((470, 50, 100, 0), (490, 50, 300, 64), (True, 478, False))[2], (478, 50, 180, 11))

    def test_zsort_stable(self):
        r = q.Renderer()
        tris = []
        for z in (100, 100, 200, 100):
            t = q.Triangle()
            t.maxZ = z
            tris.append(t)
        r.triangles = list(tris)
        r.zsort()
        self.assertEqual([tris.index(t) for t in r.triangles], [2, 0, 1, 3])

    def test_backface_plane(self):
        b = q.Triangle()
        for x, y, z in ((0, 0, 100), (0, 10, 100), (10, 0, 100)):
            v = q.Vertex()
            v.wx, v.wy, v.wz = x, y, z
            b.add_vertex(v)
        self.assertEqual(q.Renderer._plane(b), (0, 0, -100, 10000))


class Loader(unittest.TestCase):
    def load(self, text, files=None):
        with tempfile.TemporaryDirectory() as d:
            for name, data in (files or {}).items():
                with open(os.path.join(d, name), 'wb') as f:
                    f.write(data)
            with open(os.path.join(d, 's.qfa'), 'wb') as f:
                f.write(text)
            r = q.Renderer()
            self.assertTrue(q.Loader(r, d).load(os.path.join(d, 's.qfa')))
            return r

    def test_lexical_cases(self):
        r = self.load(b'Lattice: A\nMesh: M\nTexture: 1\nColor: 300\nEnd: Texture\n'
                      b'Texture: 2\nColor: -1\nMode: kPolygon \nEnd: Texture\n'
                      b'Triangle: 7\nVertex: 1 1 2 3\nOrigin: 1 2\n4 5 6\n\nScale: 2 2 2\n')
        m = r.lattices[0][1].meshes[0][1]
        self.assertEqual([t.color for t in m.textures.items()], [44, 255])
        self.assertEqual(m.textures.find(2).mode, 0)
        self.assertEqual(len(r.triangles), 1)
        self.assertEqual((m.origin.mx, m.origin.my, m.origin.mz), (1, 2, 5))
        self.assertEqual(m.scaleX, 1.0)                   # swallowed by the empty line

    def test_triangle_trailing_space_and_failures(self):
        r = self.load(b'Lattice: A\nMesh: M\nVertex: 1 0 0 0\nVertex: 2 1 0 0\nVertex: 3 0 1 0\n'
                      b'Texture: 1\nEnd: Texture\nTriangle: 7 1 2 3 1 \n9\nTriangle: 8 1 2 x 1\n'
                      b'Triangle: 9 1 5 2 1\n')
        tris = {i: t for i, t in r.lattices[0][1].meshes[0][1].triangles.nodes}
        self.assertEqual(len(tris[7].vertices), 4)      # the last 1 became a corner
        self.assertIsNone(tris[7].texture)                # 9 names no texture
        self.assertEqual(len(tris[8].vertices), 2)
        self.assertIsNone(tris[8].texture)
        self.assertEqual(len(tris[9].vertices), 2)        # 5 names no vertex
        self.assertIsNotNone(tris[9].texture)

    def test_texels(self):
        r = self.load(b'Lattice: A\nMesh: M\nTexture: 1\nWidth: 4\nHeight: 2\nPrefix: t.raw\n'
                      b'End: Texture\nTexture: 2\nWidth: 0\nPrefix: t.raw\n', {'t.raw': b'\x01\x02\x03'})
        m = r.lattices[0][1].meshes[0][1]
        self.assertEqual(bytes(m.textures.find(1).pixels), b'\x01\x02\x03\xff\x00\x00\x00\x00')
        self.assertEqual(bytes(m.textures.find(2).pixels), b'')


if __name__ == '__main__':
    unittest.main()
