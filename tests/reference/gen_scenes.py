#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Seeded generator of scene files, with the texel files they name, for the
differential test of the renderer against the reference.

    gen_scenes.py --out DIR [--seed N] [--count K]

writes DIR/seed_N/scene.qfa (and its texel files) for K seeds from N on.
Each seed gives the same scene every time. Roughly a third of the seeds are
ordinary scenes (several lattices and meshes, owner chains, all three modes,
everything in view); the rest also draw from a list of hostile features:
huge coordinates, points far off the screen's axis, vertices behind the near
plane, non-convex and self-intersecting polygons of 4 and 5 corners,
degenerate triangles, texture coordinates outside the texture, textures with
fewer points than corners, missing and short texel files, duplicate names,
odd scales and lexical damage (empty lines, CRLF, tabs, overlong lines,
numbers that cannot be read).
"""

import argparse
import os
import random

HOSTILE = ('huge', 'off_axis', 'near', 'nonconvex', 'degenerate', 'uv_out',
           'few_points', 'texels', 'duplicates', 'scales', 'lexical', 'owners',
           'no_tazu', 'indices', 'clipstorm', 'torture', 'truncated')

# Camera-space pentagons that cross the near plane four times and then zigzag
# across the screen's edges until a clipping pass runs out of room.
OVERFLOWING = (
    ((-557, 439, 111), (344, -381, 58), (-8, 287, 130), (-27, -211, 36), (263, -54, 206)),
    ((174, -54, 158), (208, -249, -48), (-230, 202, 208), (-120, -92, 66), (242, 299, 181)),
    ((-203, -33, 93), (284, 254, 36), (166, 31, 241), (-562, -486, 42), (215, 211, 103)),
    ((-239, 168, 139), (168, -229, 39), (83, 231, 216), (-262, -294, 0), (167, 92, 156)),
    ((-53, 24, 155), (448, -324, -9), (-254, 257, 136), (224, -422, -25), (-2, 298, 194)),
    ((387, 207, 213), (-260, -347, -2), (21, 341, 182), (244, -363, -39), (-519, 518, 247)),
    ((52, -206, 105), (169, 194, 47), (-158, 92, 150), (-191, 169, -11), (126, 0, 92)),
    ((279, -287, 117), (-53, 292, 55), (157, 7, 108), (-177, -146, 54), (146, 204, 162)),
    ((-372, 124, 176), (362, 71, 39), (-417, -347, 159), (285, 398, 2), (-221, 51, 201)),
    ((40, 426, 219), (-422, -383, -67), (396, 120, 202), (-227, 110, 46), (393, -308, 225)),
    ((-411, -453, 137), (200, 599, -10), (39, -494, 195), (-113, 113, 64), (386, 136, 225)),
    ((-195, 227, 183), (92, -441, 39), (248, 204, 223), (10, -349, -93), (-213, -43, 201)),
)


class Scene:
    def __init__(self, rng, features):
        self.rng = rng
        self.f = features
        self.lines = []
        self.files = {}                   # texel file name -> bytes
        self.texel_count = 0

    def add(self, line):
        self.lines.append(line)

    def has(self, name):
        return name in self.f

    # -- numbers ----------------------------------------------------------
    def coord(self, spread):
        rng = self.rng
        if self.has('huge') and rng.random() < 0.15:
            return rng.choice((rng.randint(-32768, 32767), 32767, -32768, rng.randint(-3000, 3000)))
        return rng.randint(-spread, spread)

    def scale_text(self):
        rng = self.rng
        if self.has('scales') and rng.random() < 0.6:
            return rng.choice(('0', '-1', '-0.5', '1e-3', '0.01', '3.3', '100', '1e5', '1e8', '1e30',
                               '1e38', '3.4028235e38', '-2.5e2', '.5', '2.', '+1.25', '7e-1',
                               '1.0000001', '0.3', '16777217'))
        return rng.choice(('1', '1.5', '0.5', '2', '0.75', '1.25', '0.3', '2.5e-1'))

    # -- textures ---------------------------------------------------------
    def texture(self, index, mode, corners):
        rng = self.rng
        self.add('Texture: %d' % index)
        if mode:
            self.add('Mode: %s' % mode)
        elif self.has('lexical') and rng.random() < 0.5:
            self.add('Mode: %s' % rng.choice(('kPolygon ', 'kpolygon', 'kFlat', 'kTexture\t')))
        color = rng.randint(0, 254)
        if rng.random() < 0.15:
            color = rng.choice((255, 300, -1, -200))
        self.add('Color: %d' % color)
        if mode == 'kTexture':
            w = rng.choice((4, 8, 16, 32, 64, rng.randint(1, 40)))
            h = rng.choice((4, 8, 16, 32, 64, rng.randint(1, 40)))
            if self.has('texels') and rng.random() < 0.2:
                w = rng.choice((0, -4, w))
            self.add('Width: %d' % w)
            self.add('Height: %d' % h)
            npoints = corners
            if self.has('few_points') and rng.random() < 0.5:
                npoints = rng.randint(0, max(0, corners - 1))
            if rng.random() < 0.1:
                npoints = 6                # a sixth point is read and dropped
            for _ in range(npoints):
                if self.has('uv_out') and rng.random() < 0.4:
                    u = rng.choice((-5, -1, w, w + 7, rng.randint(-300, 300)))
                    v = rng.choice((-3, -1, h, h + 9, rng.randint(-300, 300)))
                else:
                    u = rng.randint(0, max(0, w - 1))
                    v = rng.randint(0, max(0, h - 1))
                self.add('Point: %d %d' % (u, v))
            self.texel_file(w, h)
            if self.has('texels') and rng.random() < 0.15:
                self.add('Width: %d' % rng.choice((w * 2, max(1, w // 2), w + 3)))
            if self.has('texels') and rng.random() < 0.15:
                # A size of 0 or less at a later "Prefix:": an empty buffer,
                # unless the file cannot be opened.
                self.add('Width: %d' % rng.choice((0, -w)))
                self.add('Prefix: %s' % rng.choice(('tex%d.raw' % self.texel_count, 'absent.raw')))
        if not (self.has('lexical') and rng.random() < 0.1):
            self.add('End: Texture')

    def texel_file(self, w, h):
        rng = self.rng
        self.texel_count += 1
        name = 'tex%d.raw' % self.texel_count
        n = max(0, w) * max(0, h)
        kind = rng.random()
        pattern = rng.randint(0, 2)
        data = bytearray()
        for i in range(n):
            u, v = (i % w, i // w) if w > 0 else (0, 0)
            if pattern == 0:
                data.append((u * 7 + v * 31) % 250)
            elif pattern == 1:
                data.append(((u // 2 + v // 2) % 2) * 200 + (u + v) % 40)
            else:
                data.append(rng.randint(0, 255))
        if self.has('texels') and kind < 0.25:
            data = data[:rng.randint(0, max(0, n - 1))]    # short file
        elif self.has('texels') and kind < 0.35:
            data += bytes(rng.randint(0, 255) for _ in range(50))
        if self.has('texels') and rng.random() < 0.2:
            self.add('Prefix: missing%d.raw' % self.texel_count)
        else:
            self.files[name] = bytes(data)
            self.add('Prefix: %s' % name)
            if self.has('texels') and rng.random() < 0.1:
                self.add('Prefix: %s' % name)              # a second buffer replaces the first

    # -- meshes -----------------------------------------------------------
    def mesh(self, name, earlier, spread):
        rng = self.rng
        self.add('Mesh: %s' % name)
        if earlier and rng.random() < 0.6:
            self.add('Owner: %s' % rng.choice(earlier))
        if self.has('owners') and rng.random() < 0.3:
            self.add('Owner: %s' % rng.choice((name, 'Nobody')))
        nverts = rng.randint(3, 9)
        vindex = list(range(1, nverts + 1))
        if self.has('indices') and rng.random() < 0.3:
            vindex[-1] = vindex[0]                          # a duplicate number
        for i in vindex:
            self.add('Vertex: %d %d %d %d' % (i, self.coord(spread), self.coord(spread), self.coord(spread)))
        modes = ['kWireframe', 'kPolygon', 'kTexture']
        ntex = rng.randint(1, 4)
        tex_modes = {}
        for t in range(1, ntex + 1):
            mode = rng.choice(modes + [None] if self.has('lexical') else modes)
            corners = rng.choice((3, 3, 3, 4, 5)) if (self.has('nonconvex') or self.has('degenerate')) else rng.choice((3, 3, 4))
            tex_modes[t] = (mode, corners)
            self.texture(t, mode, corners)
        # A planar square of four more vertices, for convex quads.
        half = rng.randint(5, spread // 2 + 5)
        cx, cy, cz = self.coord(spread // 2), self.coord(spread // 2), self.coord(spread // 2)
        quad = []
        for n, (dx, dy) in enumerate(((-1, -1), (1, -1), (1, 1), (-1, 1))):
            self.add('Vertex: %d %d %d %d' % (50 + n, cx + dx * half, cy + dy * half, cz))
            quad.append(50 + n)
        wild = self.has('nonconvex') or self.has('degenerate') or self.has('indices')
        ntri = rng.randint(1, 8)
        for k in range(1, ntri + 1):
            t = rng.randint(1, ntex)
            corners = tex_modes[t][1]
            if corners == 4 and (not wild or rng.random() < 0.5):
                cs = quad[:] if rng.random() < 0.5 else quad[::-1]
            elif not wild:
                cs = rng.sample(vindex, 3)
            else:
                if rng.random() < 0.1:
                    corners = rng.randint(0, 6)
                cs = [rng.choice(vindex) for _ in range(corners)] if corners > len(vindex) \
                    else rng.sample(vindex, corners)
            if self.has('degenerate') and rng.random() < 0.3 and len(cs) >= 2:
                cs[1] = cs[0]
            if self.has('indices') and rng.random() < 0.2:
                if cs and rng.random() < 0.5:
                    cs[rng.randrange(len(cs))] = 99
                else:
                    t = 77
            if self.has('indices') and rng.random() < 0.08:
                self.add('Triangle: %d' % k)
                continue
            self.add('Triangle: %d %s %d' % (k, ' '.join(str(c) for c in cs), t) if cs else
                     'Triangle: %d %d' % (k, t))
        if rng.random() < 0.5:
            self.add('Rotate: %d %d %d' % (rng.randint(-400, 400), rng.randint(0, 359), rng.randint(0, 359)))
        if rng.random() < 0.4:
            self.add('Scale: %s %s %s' % (self.scale_text(), self.scale_text(), self.scale_text()))
        if rng.random() < 0.7:
            self.add('Origin: %d %d %d' % (self.coord(spread), self.coord(spread), self.coord(spread)))
        if rng.random() < 0.2:
            self.add('Translate: %d %d %d' % (self.coord(10), self.coord(10), self.coord(10)))
        if not (self.has('lexical') and rng.random() < 0.15):
            self.add('End: Mesh')

    def storm(self):
        """A still lattice at the registry's origin, in a scene whose registry
        placement cancels the viewer's, so that its model positions are camera
        positions: pentagons that cut the near plane and zigzag over the
        screen's edges."""
        rng = self.rng
        self.add('Lattice: Storm')
        self.add('Mesh: S')
        polys = [list(p) for p in rng.sample(OVERFLOWING, rng.randint(1, 3))]
        for _ in range(rng.randint(1, 4)):
            spread = rng.choice((200, 350, 600))
            polys.append([(rng.randint(-spread, spread), rng.randint(-spread, spread),
                           rng.randint(81, 250) if i % 2 == 0 else rng.randint(-100, 79))
                          for i in range(5)])
        for k, poly in enumerate(polys):
            for i, (x, y, z) in enumerate(poly):
                self.add('Vertex: %d %d %d %d' % (10 * k + i + 1, x, y, z))
        for t, mode in enumerate(('kWireframe', 'kPolygon', 'kTexture'), 1):
            self.texture(t, mode, 5)
        for k, poly in enumerate(polys):
            corners = [10 * k + i + 1 for i in range(5)]
            if rng.random() < 0.5:
                corners.reverse()                           # the other winding
            self.add('Triangle: %d %s %d' % (k + 1, ' '.join(map(str, corners)), rng.randint(1, 3)))
        self.add('End: Mesh')
        self.add('End: Lattice')

    def lattice(self, name, nmesh, depth, spread):
        rng = self.rng
        self.add('Lattice: %s' % name)
        names = []
        for i in range(nmesh):
            mname = 'M%d' % i
            if self.has('duplicates') and names and rng.random() < 0.3:
                mname = rng.choice(names)
            self.mesh(mname, names, spread)
            names.append(mname)
        if self.has('near') and rng.random() < 0.6:
            z = rng.choice((80, 60, 100, 120, 0, -50, 40))
        else:
            z = depth
        # The viewer stands 60 to the right and looks 20 degrees down: these
        # offsets bring a lattice at depth z to the middle of the screen.
        x = 60 + rng.randint(-90, 90)
        y = -(z * 36) // 100 + rng.randint(-50, 50)
        if self.has('clipstorm'):                           # the viewer's placement is cancelled
            x, y = rng.randint(-90, 90), rng.randint(-50, 50)
        if self.has('off_axis'):
            x, y = rng.choice(((rng.randint(-400, 400), y), (x, rng.randint(-400, 300)), (250, -300)))
        self.add('Origin: %d %d %d' % (x, y, z))
        if rng.random() < 0.5:
            self.add('Rotate: %d %d %d' % (rng.randint(0, 359), rng.randint(0, 359), rng.randint(0, 359)))
        if rng.random() < 0.3:
            self.add('Scale: %s %s %s' % (self.scale_text(), self.scale_text(), self.scale_text()))
        self.add('End: Lattice')

    # -- lexical extremes -------------------------------------------------
    def torture_line(self, mesh_names):
        """One statement from the edges of the format: lengths at the 79/80
        limit, numbers at and past their widths, odd spellings, separators
        that are not spaces."""
        rng = self.rng
        name79 = 'N' * 79
        pick = rng.randrange(30)
        v = lambda: rng.randint(1, 9)
        return [
            'Lattice: ' + 'L' * rng.choice((78, 79, 80, 81)),
            'Mesh: ' + rng.choice((name79, 'N' * 80, ' lead', 'trail ', 'tab\there')),
            'Owner: ' + rng.choice(mesh_names + [name79, 'N' * 80]),
            'Origin: %s %s %s' % tuple(rng.choice(('32767', '-32768', '32768', '-32769', '+12', '-0', '007',
                                                   '1e2', '12abc', '99999999999999', '0x10', '5.7'))
                                       for _ in range(3)),
            'Rotate: %s %s %s' % (rng.choice(('32767', '-32768', '720', '-721')), v(), v()),
            'Scale: %s %s %s' % tuple(rng.choice(('1e', '1e+', '.', '-', '+.5', '5.', '1e-50', '1e39', '-1e39',
                                                  '3.4028235e38', '3.4028236e38', '1.17549435e-38', '1e-45',
                                                  '0x1p3', 'inf', 'nan', '2e0x', '1.5e1.5', '1E1', '000000000001.5',
                                                  '0.1', '1.00000006', '16777217', '2.5e-1'))
                                      for _ in range(3)),
            'Vertex: %d %d %d %d' % (rng.choice((2147483647, -2147483648, 0, -1)), v(), v(), v()),
            'Vertex: 2147483648 1 1 1',
            'Vertex: %d\t%d %d %d %d' % (v(), v(), v(), v(), v()),
            'Vertex: %d %d %d %d' % (v(), v(), v(), v()) + ' ' + 'z' * rng.choice((78, 79, 80)),
            'Vertex:  %d %d %d %d' % (v(), v(), v(), v()),
            'Vertex: %d' % v() + ' ' * rng.choice((1, 2)) + ('x' * rng.choice((78, 79, 80))) + ' %d %d %d' % (v(), v(), v()),
            'Triangle: %d,%d,%d,%d,%d' % (v(), v(), v(), v(), v()),
            'Triangle: %d  %d %d %d %d' % (v(), v(), v(), v(), v()),
            'Triangle: %d %d %d %d %d ' % (v(), v(), v(), v(), v()),
            'Triangle: %d' % v(),
            'Triangle: %d ' % v(),
            'Triangle: x 1 2 3',
            'Triangle: %d %d %d q %d' % (v(), v(), v(), v()),
            'Triangle: %d %d %d %d %d %d %d %d %d' % tuple(v() for _ in range(9)),
            'Triangle: %d %d %d 2147483648 1' % (v(), v(), v()),
            'Texture: %s' % rng.choice(('32768', '-1', '+3', '7')),
            'Color: %s' % rng.choice(('300', '-1', '-32768', '32767', '256', '65535')),
            'Width: %s' % rng.choice(('-8', '0', '32767', '32768')),
            'Mode: ' + rng.choice(('kTexture', 'kPolygon', 'kWireframe', ' kPolygon', 'kPolygon ', 'KPOLYGON', '')),
            'End: ' + rng.choice(('Mesh', 'Texture', 'Lattice', 'Mesh ', ' Mesh', 'mesh', '')),
            rng.choice(('Origin:1 2 3', 'End:Mesh', 'Lattice:\v', ' Mesh: Lead', 'Point: 1\v2', 'Point: 1\f 2')),
            'Point: %d %d' % (rng.randint(-40000, 40000), rng.randint(-5, 70)),
            'Prefix: ' + rng.choice(('missing.raw', 'P' * 79, 'P' * 80, '')),
            rng.choice(('Vertex: 1 2 3', 'Point: 5', 'Rotate: 1')) + '\n' + rng.choice(('End: Mesh', '4 5', 'Color: 9')),
        ][pick]

    def torture(self):
        rng = self.rng
        mesh_names = ['M0', 'M1', 'M2']
        out = []
        for line in self.lines:
            out.append(line)
            if rng.random() < 0.12:
                out.append(self.torture_line(mesh_names))
        self.lines = out

    # -- damage -----------------------------------------------------------
    def damage(self):
        rng = self.rng
        out = []
        crlf = rng.random() < 0.15
        for line in self.lines:
            r = rng.random()
            if r < 0.03:
                out.append('')                              # swallows the next statement
            elif r < 0.05:
                out.append(rng.choice(('Comment: nothing here', 'vertex: 1 2 3 4', 'Lattice:NoSpace',
                                       'x' * rng.randint(80, 120), 'Origin: a b c', 'Width: 99999',
                                       'Rotate: 1 2', 'Color: --3', 'End: Everything')))
            if rng.random() < 0.04 and ' ' in line:
                head, _, rest = line.partition(' ')
                line = head + ' ' + rest.replace(' ', '\t', 1)
            if rng.random() < 0.03 and line.startswith('Triangle:'):
                line += ' '                                 # reads the next line's number
            if rng.random() < 0.02:
                line += ' ' + 'y' * rng.randint(70, 100)
            out.append(line + ('\r' if crlf and rng.random() < 0.5 else ''))
        self.lines = out


def generate(seed, out_dir):
    """Writes one scene (scene.qfa and texel files) into out_dir; returns the
    hostile features that it uses."""
    rng = random.Random(seed)
    features = set()
    if seed % 3 != 0:
        features = set(rng.sample(HOSTILE, rng.randint(1, 4)))
    sc = Scene(rng, features)
    names = ['Tazu'] if not sc.has('no_tazu') else ['Tazo']
    names += ['Still%d' % i for i in range(rng.randint(0, 2))]
    if sc.has('duplicates'):
        names.append(rng.choice(names))
    rng.shuffle(names)
    if sc.has('clipstorm'):
        sc.add('Rotate: -20 0 0')
        sc.add('Translate: -60 0 0')
        sc.storm()
    elif rng.random() < 0.2:
        sc.add('Rotate: %d %d %d' % (rng.randint(-30, 30), rng.randint(-30, 30), 0))
    for name in names:
        spread = 45 if name.startswith('Taz') else 80
        sc.lattice(name, rng.randint(1, 4), rng.randint(220, 520), spread)
    if rng.random() < 0.3:
        sc.add('Translate: %d %d %d' % (rng.randint(-40, 40), rng.randint(-40, 40), rng.randint(-100, 100)))
    if sc.has('lexical'):
        sc.damage()
    if sc.has('torture'):
        sc.torture()
    text = ''.join(line + '\n' for line in sc.lines).encode('ascii')
    if sc.has('truncated'):
        text = text[:rng.randint(len(text) // 2, len(text))]
    os.makedirs(out_dir, exist_ok=True)
    with open(os.path.join(out_dir, 'scene.qfa'), 'wb') as f:
        f.write(text)
    for name, data in sc.files.items():
        with open(os.path.join(out_dir, name), 'wb') as f:
            f.write(data)
    return sorted(features)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    ap.add_argument('--out', required=True, help='folder to write seed_N folders into')
    ap.add_argument('--seed', type=int, default=1, help='first seed (default 1)')
    ap.add_argument('--count', type=int, default=1, help='number of scenes (default 1)')
    args = ap.parse_args()
    for s in range(args.seed, args.seed + args.count):
        feats = generate(s, os.path.join(args.out, 'seed_%d' % s))
        print('seed_%d %s' % (s, ' '.join(feats) or 'ordinary'))


if __name__ == '__main__':
    main()
