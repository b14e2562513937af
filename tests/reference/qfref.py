#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""QuillFen reference renderer: a second, independent implementation of the
scene loader, the scene model and the frame pipeline, written in plain Python
so that its frames can be held byte for byte against the C++ renderer's.

It is deliberately written straight from the description of the system, not
from the C++ code, and it favours being obviously right over being fast.

Every width is emulated: 16-bit stores wrap (w16), 32-bit products and sums
wrap (w32), single-precision values are rounded to float32 (f32), arithmetic
shifts round toward minus infinity (Python's >>), and C-style divisions
truncate toward zero (tdiv).

    qfref.py [render] [--scene FILE] [--turns N] [--surface OUT.pgm] [--bounds]

behaves like `qf render`: it runs in the current directory, loads the scene,
applies the viewer's start-up placement and runs N turns.
"""

import argparse
import math
import os
import struct
import sys
from fractions import Fraction

if hasattr(sys, 'set_int_max_str_digits'):
    sys.set_int_max_str_digits(0)         # numbers of any length convert

# ---------------------------------------------------------------------------
# Event counts: how often each rarely taken rule fired (read by the
# differential test to show what its scenes reach).

STATS = {}


def note(event):
    STATS[event] = STATS.get(event, 0) + 1


# ---------------------------------------------------------------------------
# Widths

INT32_MIN = -(1 << 31)
INT32_MAX = (1 << 31) - 1


def w16(v):
    """The low 16 bits of v as a signed value."""
    return ((v + 0x8000) & 0xFFFF) - 0x8000


def w32(v):
    """The low 32 bits of v as a signed value."""
    return ((v + 0x80000000) & 0xFFFFFFFF) - 0x80000000


def tdiv(a, b):
    """Integer division truncating toward zero, as C does."""
    q = abs(a) // abs(b)
    return q if (a < 0) == (b < 0) else -q


def sat16(v):
    return -32768 if v < -32768 else (32767 if v > 32767 else v)


def f32(x):
    """Round a double to single precision (overflow gives an infinity)."""
    try:
        return struct.unpack('<f', struct.pack('<f', x))[0]
    except OverflowError:
        return math.copysign(math.inf, x)


FLT_MAX = f32(3.4028234663852886e38)


def f32_exact(q, negative=False):
    """Round an exact rational q >= 0 to single precision, ties to even.
    Returns (value, overflowed)."""
    if q == 0:
        return (-0.0 if negative else 0.0), False
    e = q.numerator.bit_length() - q.denominator.bit_length()
    # Bring e to floor(log2(q)).
    if Fraction(2) ** e > q:
        e -= 1
    if Fraction(2) ** (e + 1) <= q:
        e += 1
    e = max(e, -126)                      # subnormals share the least exponent
    scaled = q * (Fraction(2) ** (23 - e))
    m = scaled.numerator // scaled.denominator
    rest = scaled - m
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and m % 2 == 1):
        m += 1
    value = Fraction(m) * (Fraction(2) ** (e - 23))
    if value > Fraction(FLT_MAX):
        return (-math.inf if negative else math.inf), True
    v = float(value)
    return (-v if negative else v), False


def trunc_to_int32(v):
    """A float converted to a 32-bit integer by truncation; a value out of
    range, or NaN, gives the integer indefinite -2147483648."""
    if v != v or math.isinf(v):
        note('scale entry not finite')
        return INT32_MIN
    t = math.trunc(v)
    if t < INT32_MIN or t > INT32_MAX:
        note('scale entry out of range')
        return INT32_MIN
    return t


# ---------------------------------------------------------------------------
# The sine and cosine tables (every node builds the same ones)

def _tables():
    step = Fraction(0.017453292)          # the double nearest 0.017453292
    sine, cosine = [], []
    for i in range(360):
        a, _ = f32_exact(step * i)        # formed exactly, rounded once
        s = f32(math.sin(a))
        c = f32(math.cos(a))
        sine.append(math.trunc(s * 256.0))
        cosine.append(math.trunc(c * 256.0))
    return sine, cosine


SINE, COSINE = _tables()


# ---------------------------------------------------------------------------
# Geometry records

class Vertex:
    __slots__ = ('x', 'y', 'z', 'mx', 'my', 'mz', 'tx', 'ty', 'tz',
                 'wx', 'wy', 'wz', 'sx', 'sy')

    def __init__(self, x=0, y=0, z=0):
        self.x, self.y, self.z = x, y, z
        self.mx, self.my, self.mz = x, y, z
        self.wx, self.wy, self.wz = x, y, z
        # Fields a constructor leaves unset: no stage reads them before it
        # writes them; 0 keeps the record printable.
        self.tx = self.ty = self.tz = 0
        self.sx = self.sy = 0


def texture_point(u, v):
    p = Vertex()
    p.sx, p.sy = u, v
    return p


K_WIREFRAME, K_POLYGON, K_TEXTURE = 1, 2, 3


class Texture:
    def __init__(self):
        self.points = []
        self.mode = 0
        self.pixels = None                # bytes/bytearray once attached
        self.color = 0
        self.width = 0
        self.height = 0

    def add_point(self, p):
        if len(self.points) < 5:
            self.points.append(p)


class Triangle:
    def __init__(self):
        self.vertices = []
        self.clip = [Vertex() for _ in range(12)]
        self.texture = None
        self.clipCount = 0
        self.minX = self.minY = self.minZ = 0
        self.maxX = self.maxY = self.maxZ = 0

    def add_vertex(self, v):
        if len(self.vertices) < 5:
            self.vertices.append(v)

    def add_texture(self, t):
        if self.texture is None:
            self.texture = t


class NumberedList:
    """A list whose new nodes go right after the head (1, 2, 3, 4 stand as
    1, 4, 3, 2); Find returns the node nearest the head."""

    def __init__(self):
        self.nodes = []                   # (index, object) in list order

    def add(self, obj, index):
        if not self.nodes:
            self.nodes.append((index, obj))
        else:
            self.nodes.insert(1, (index, obj))

    def find(self, index):
        for i, obj in self.nodes:
            if i == index:
                return obj
        return None

    def items(self):
        return [obj for _, obj in self.nodes]


def identity():
    return [[256, 0, 0, 0], [0, 256, 0, 0], [0, 0, 256, 0], [0, 0, 0, 256]]


def mat_mul(a, b):
    return [[w32(a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j]
                 + a[i][3] * b[3][j]) >> 8 for j in range(4)] for i in range(4)]


class MorphNode:
    def __init__(self):
        self.origin = Vertex()
        self.owner = None
        self.reset()

    def reset(self):
        self.matrix = identity()
        self.angleX = self.angleY = self.angleZ = 0
        self.scaleX = self.scaleY = self.scaleZ = 1.0

    def translate(self, dx, dy, dz):
        o = self.origin
        o.mx, o.my, o.mz = w16(o.mx + dx), w16(o.my + dy), w16(o.mz + dz)
        o.wx, o.wy, o.wz = w16(o.wx + dx), w16(o.wy + dy), w16(o.wz + dz)

    def scale(self, fx, fy, fz):
        self.scaleX = f32(self.scaleX * fx)
        self.scaleY = f32(self.scaleY * fy)
        self.scaleZ = f32(self.scaleZ * fz)

    @staticmethod
    def _wrap_angle(a):
        while a > 359:
            a -= 360
        while a < 0:
            a += 360
        return a

    def rotate(self, ax, ay, az):
        self.angleX = self._wrap_angle(w16(self.angleX + ax))
        self.angleY = self._wrap_angle(w16(self.angleY + ay))
        self.angleZ = self._wrap_angle(w16(self.angleZ + az))

    def set_origin(self, x, y, z):
        o = self.origin
        o.x, o.y, o.z = x, y, z
        o.mx, o.my, o.mz = x, y, z
        o.wx, o.wy, o.wz = x, y, z

    def morph_node(self):
        sx, cx = SINE[self.angleX], COSINE[self.angleX]
        sy, cy = SINE[self.angleY], COSINE[self.angleY]
        sz, cz = SINE[self.angleZ], COSINE[self.angleZ]
        ry = [[cy, 0, -sy, 0], [0, 256, 0, 0], [sy, 0, cy, 0], [0, 0, 0, 256]]
        rx = [[256, 0, 0, 0], [0, cx, sx, 0], [0, -sx, cx, 0], [0, 0, 0, 256]]
        rz = [[cz, sz, 0, 0], [-sz, cz, 0, 0], [0, 0, 256, 0], [0, 0, 0, 256]]
        m = mat_mul(mat_mul(mat_mul(identity(), ry), rx), rz)
        s = [[trunc_to_int32(self.scaleX * 256.0), 0, 0, 0],
             [0, trunc_to_int32(self.scaleY * 256.0), 0, 0],
             [0, 0, trunc_to_int32(self.scaleZ * 256.0), 0],
             [0, 0, 0, 256]]
        self.matrix = mat_mul(m, s)
        if self.owner is None:
            return
        p = [row[:] for row in self.owner.matrix]   # may be this node's own
        o = self.origin
        o.tx = w16(w32(o.mx * p[0][0] + o.my * p[1][0] + o.mz * p[2][0] + p[3][0]) >> 8)
        o.ty = w16(w32(o.mx * p[0][1] + o.my * p[1][1] + o.mz * p[2][1] + p[3][1]) >> 8)
        o.tz = w16(w32(o.mx * p[0][2] + o.my * p[1][2] + o.mz * p[2][2] + p[3][2]) >> 8)
        ow = self.owner.origin
        o.wx, o.wy, o.wz = w16(o.tx + ow.wx), w16(o.ty + ow.wy), w16(o.tz + ow.wz)
        self.matrix = mat_mul(p, self.matrix)

    def transform(self, v):
        m = self.matrix
        v.tx = w16(w32(v.mx * m[0][0] + v.my * m[1][0] + v.mz * m[2][0] + m[3][0]) >> 8)
        v.ty = w16(w32(v.mx * m[0][1] + v.my * m[1][1] + v.mz * m[2][1] + m[3][1]) >> 8)
        v.tz = w16(w32(v.mx * m[0][2] + v.my * m[1][2] + v.mz * m[2][2] + m[3][2]) >> 8)


class Mesh(MorphNode):
    def __init__(self):
        super().__init__()
        self.vertices = NumberedList()
        self.triangles = NumberedList()
        self.textures = NumberedList()

    def morph(self):
        self.morph_node()
        for v in self.vertices.items():
            self.transform(v)


class Lattice(MorphNode):
    def __init__(self):
        super().__init__()
        o = self.origin                   # the default position never shows
        o.x, o.y, o.z = 0, 0, 50
        o.wx, o.wy, o.wz = 0, 0, 50
        self.meshes = []                  # (name, mesh) in the order added
        self.left = self.top = self.right = self.bottom = 0

    def add_mesh(self, mesh, name):
        self.meshes.append((name, mesh))
        mesh.owner = self

    def find_mesh(self, name):
        for n, m in self.meshes:
            if n == name:
                return m
        return None

    def morph(self):
        self.morph_node()
        for _, m in self.meshes:
            m.morph()

    def bounds(self):
        left = right = self.origin.sx
        top = bottom = self.origin.sy
        for _, mesh in self.meshes:
            for tri in mesh.triangles.items():
                for i in range(tri.clipCount):
                    c = tri.clip[i]
                    if c.x < left:
                        left = c.x
                    if c.x > right:
                        right = c.x
                    if c.y < top:
                        top = c.y
                    if c.y > bottom:
                        bottom = c.y
        self.left, self.top = w16(left - 4), w16(top - 4)
        self.right, self.bottom = w16(right + 4), w16(bottom + 4)


def c_name(raw):
    """A name as a zero-terminated field holds it."""
    nul = raw.find(b'\0')
    return raw if nul < 0 else raw[:nul]


class Registry(MorphNode):
    def __init__(self):
        super().__init__()
        self.lattices = []                # (name, lattice) in creation order
        self.triangles = []               # items of the triangle list, in node order

    def create_lattice(self, name):
        lat = Lattice()
        self.lattices.append((c_name(name), lat))
        lat.owner = self
        return lat

    def find_lattice(self, name):
        for n, l in self.lattices:
            if n == name:
                return l
        return None

    def register_triangle(self, tri):
        if not self.triangles:
            self.triangles.append(tri)
        else:
            self.triangles.insert(1, tri)

    def data_translate(self, a, b, c):
        self.translate(w16(-a), w16(-b), w16(-c))

    def data_rotate(self, a, b, c):
        self.rotate(w16(-a), w16(-b), w16(-c))


# ---------------------------------------------------------------------------
# Scene file loader

class ReadFailed(Exception):
    pass


WHITE = b' \t\n\r\v\f'
DIGITS = b'0123456789'


class Stream:
    """The scene file as a byte stream with the loader's reading primitives.
    A read of 80 or more characters before its delimiter, or a number that
    is missing or does not fit, raises ReadFailed with the position left
    where the read stopped."""

    LIMIT = 79

    def __init__(self, data):
        self.d = data
        self.p = 0
        self.eof = False

    def _until(self, delim):
        d, p = self.d, self.p
        i = d.find(delim, p)
        end = len(d) if i < 0 else i
        if end - p > self.LIMIT:
            self.p = p + self.LIMIT
            raise ReadFailed()
        text = d[p:end]
        if i < 0:
            self.p = len(d)
            self.eof = True
        else:
            self.p = i + 1
        return text

    def keyword(self):
        return self._until(b' ')

    def separator(self):
        self._until(b' ')

    def line(self):
        self._until(b'\n')

    def text(self):
        return self._until(b'\n')

    def char(self):
        if self.p >= len(self.d):
            self.eof = True
            return None
        c = self.d[self.p]
        self.p += 1
        return c

    def discard_line(self):
        i = self.d.find(b'\n', self.p)
        if i < 0:
            self.p = len(self.d)
            self.eof = True
        else:
            self.p = i + 1

    class _CutOff(Exception):
        """The end of the file came before the number was complete."""

    def _skip_white(self):
        d, p, n = self.d, self.p, len(self.d)
        while p < n and d[p] in WHITE:
            p += 1
        self.p = p
        if p >= n:
            self.eof = True
            raise Stream._CutOff()

    def _peek(self):
        if self.p < len(self.d):
            return self.d[self.p]
        self.eof = True
        return None

    # A number that the end of the file cuts off (nothing but white space, a
    # lone sign, "1e", ".") is read as 0 and the statement goes on: a read
    # that meets the end of the file is not a failure. A complete number that
    # does not fit, or one followed by anything else, is.
    def integer(self, bits):
        try:
            return self._integer(bits)
        except Stream._CutOff:
            return 0

    def real(self):
        try:
            return self._real()
        except Stream._CutOff:
            return 0.0

    def _integer(self, bits):
        self._skip_white()
        d = self.d
        negative = False
        c = self._peek()
        if c in (0x2B, 0x2D):             # '+', '-'
            negative = c == 0x2D
            self.p += 1
        start = self.p
        while True:
            c = self._peek()
            if c is None or c not in DIGITS:
                break
            self.p += 1
        if self.p == start:
            if self.p >= len(d):
                raise Stream._CutOff()
            raise ReadFailed()
        digits = d[start:self.p].lstrip(b'0')
        if len(digits) > 12:
            raise ReadFailed()            # far beyond any width
        value = int(digits or b'0')
        if negative:
            value = -value
        lo, hi = -(1 << (bits - 1)), (1 << (bits - 1)) - 1
        if value < lo or value > hi:
            raise ReadFailed()
        return value

    def _real(self):
        """A single-precision number: [sign] digits [. digits] [e [sign] digits],
        converted with correct rounding; one that overflows fails."""
        self._skip_white()
        d = self.d
        negative = False
        c = self._peek()
        if c in (0x2B, 0x2D):
            negative = c == 0x2D
            self.p += 1
        int_start = self.p
        while self._peek() is not None and self._peek() in DIGITS:
            self.p += 1
        int_digits = d[int_start:self.p]
        frac_digits = b''
        if self._peek() == 0x2E:          # '.'
            self.p += 1
            fs = self.p
            while self._peek() is not None and self._peek() in DIGITS:
                self.p += 1
            frac_digits = d[fs:self.p]
        mantissa = int_digits + frac_digits
        exp_text = None
        if mantissa and self._peek() in (0x65, 0x45):   # 'e', 'E'
            self.p += 1
            es = self.p
            if self._peek() in (0x2B, 0x2D):
                self.p += 1
            ds = self.p
            while self._peek() is not None and self._peek() in DIGITS:
                self.p += 1
            if self.p == ds:
                if self.p >= len(d):
                    raise Stream._CutOff()
                raise ReadFailed()        # "1e" or "1e+" does not convert
            exp_text = d[es:self.p]
        if not mantissa:
            if self.p >= len(d):
                raise Stream._CutOff()
            raise ReadFailed()
        exponent = int(exp_text) if exp_text is not None else 0
        digits = mantissa.lstrip(b'0')
        if not digits:
            return -0.0 if negative else 0.0
        # decimal value = int(mantissa) * 10^(exponent - len(frac))
        scale = exponent - len(frac_digits)
        magnitude = len(digits) + scale    # value lies in [10^(m-1), 10^m)
        if magnitude > 40:
            raise ReadFailed()            # beyond single precision
        if magnitude < -50:
            return -0.0 if negative else 0.0
        q = Fraction(int(digits)) * (Fraction(10) ** scale)
        v, overflow = f32_exact(q, negative)
        if overflow:
            raise ReadFailed()
        return v


KEYWORDS = (b'Lattice:', b'Mesh:', b'Owner:', b'Origin:', b'Rotate:', b'Scale:',
            b'Translate:', b'Vertex:', b'Triangle:', b'Texture:', b'Point:',
            b'Width:', b'Height:', b'Color:', b'Mode:', b'Prefix:', b'End:')

MODES = {b'kWireframe': K_WIREFRAME, b'kPolygon': K_POLYGON, b'kTexture': K_TEXTURE}


class Loader:
    def __init__(self, registry, base_dir='.'):
        self.reg = registry
        self.base = base_dir
        self.lattice = None
        self.mesh = None
        self.texture = None

    def load(self, path):
        try:
            with open(path, 'rb') as f:
                data = f.read()
        except OSError:
            return False
        s = self.s = Stream(data)
        while not s.eof:
            try:
                token = s.keyword()
            except ReadFailed:
                s.discard_line()
                continue
            try:
                self.token(c_name(token))
            except ReadFailed:
                note('statement dropped')
                s.discard_line()
        return True

    def _three(self, read):
        s = self.s
        x = read()
        s.separator()
        y = read()
        s.separator()
        z = read()
        s.line()
        return x, y, z

    def token(self, tok):
        s = self.s
        i16 = lambda: s.integer(16)
        if tok == b'Lattice:':
            name = s.text()
            self.lattice = self.reg.create_lattice(name)
        elif tok == b'Mesh:':
            name = s.text()
            if self.lattice is not None:
                self.mesh = Mesh()
                self.lattice.add_mesh(self.mesh, c_name(name))
        elif tok == b'Owner:':
            name = s.text()
            if self.lattice is not None and self.mesh is not None:
                m = self.lattice.find_mesh(c_name(name))
                if m is not None:
                    self.mesh.owner = m
        elif tok == b'Origin:':
            x, y, z = self._three(i16)
            target = self.mesh or self.lattice
            if target is not None:
                target.set_origin(x, y, z)
        elif tok in (b'Rotate:', b'Translate:'):
            x, y, z = self._three(i16)
            rotate = tok == b'Rotate:'
            target = self.mesh or self.lattice
            if target is not None:
                (target.rotate if rotate else target.translate)(x, y, z)
            elif rotate:
                self.reg.data_rotate(x, y, z)
            else:
                self.reg.data_translate(x, y, z)
        elif tok == b'Scale:':
            x, y, z = self._three(s.real)
            target = self.mesh or self.lattice
            if target is not None:
                target.scale(x, y, z)
        elif tok == b'Vertex:':
            index = s.integer(32)
            s.separator()
            x, y, z = self._three(i16)
            if self.mesh is not None:
                self.mesh.vertices.add(Vertex(x, y, z), index)
        elif tok == b'Triangle:':
            self.triangle()
        elif tok == b'Texture:':
            index = i16()
            s.line()
            if self.mesh is not None:
                self.texture = Texture()
                self.mesh.textures.add(self.texture, index)
        elif tok == b'Point:':
            u = i16()
            s.separator()
            v = i16()
            s.line()
            if self.texture is not None:
                self.texture.add_point(texture_point(u, v))
        elif tok in (b'Width:', b'Height:', b'Color:'):
            value = i16()
            s.line()
            if self.texture is not None:
                if tok == b'Width:':
                    self.texture.width = value
                elif tok == b'Height:':
                    self.texture.height = value
                else:
                    self.texture.color = value & 0xFF
        elif tok == b'Mode:':
            word = c_name(s.text())
            if self.texture is not None:
                self.texture.mode = MODES.get(word, 0)
        elif tok == b'Prefix:':
            name = s.text()
            self.prefix(c_name(name))
        elif tok == b'End:':
            word = c_name(s.text())
            if word == b'Lattice':
                self.lattice = None
            elif word == b'Mesh':
                self.mesh = None
            elif word == b'Texture':
                self.texture = None
        else:
            s.line()

    def triangle(self):
        s = self.s
        if self.mesh is None or self.lattice is None:
            s.line()
            return
        index = s.integer(32)
        tri = Triangle()
        self.mesh.triangles.add(tri, index)
        self.reg.register_triangle(tri)
        c = s.char()
        if c is None or c == 0x0A:
            return
        while True:
            n = s.integer(32)             # a failure keeps the corners so far
            c = s.char()
            if c is None or c == 0x0A:
                tri.add_texture(self.mesh.textures.find(n))
                return
            v = self.mesh.vertices.find(n)
            if v is not None:
                tri.add_vertex(v)

    def prefix(self, name):
        tex = self.texture
        if tex is None:
            return
        try:
            path = name.decode('latin-1')
            if not os.path.isabs(path):
                path = os.path.join(self.base, path)
            with open(path, 'rb') as f:
                data = f.read()
        except (OSError, ValueError):
            return
        n = w32(tex.width * tex.height)
        if n <= 0:
            tex.pixels = bytearray()
            return
        buf = bytearray(n)                # texels a short file does not reach are 0
        if len(data) >= n:
            buf[:] = data[:n]
        else:
            buf[:len(data)] = data
            buf[len(data)] = 255           # the end-of-file value's low 8 bits
        tex.pixels = buf


# ---------------------------------------------------------------------------
# Renderer

SURFACE_W, SURFACE_H = 480, 360
WIDTH, HEIGHT = SURFACE_W - 1, SURFACE_H - 1     # index of the last column / row
BYTES_PER_ROW = SURFACE_W
NEAR = 80
FOCAL = 200


def use_picture(width, height):
    """Renders pictures of width x height: the surface is a pixel narrower
    and shorter, and the focal length keeps the viewer's 200 pixels over
    360 rows on the surface's shorter side, rounded to the nearest pixel
    (half up), at least 1."""
    global SURFACE_W, SURFACE_H, WIDTH, HEIGHT, BYTES_PER_ROW, FOCAL, PGM_HEADER
    SURFACE_W, SURFACE_H = width - 1, height - 1
    WIDTH, HEIGHT = SURFACE_W - 1, SURFACE_H - 1
    BYTES_PER_ROW = SURFACE_W
    shorter = min(SURFACE_W, SURFACE_H)
    FOCAL = max(1, (shorter * 200 + 180) // 360)
    PGM_HEADER = b'P5\n%d %d\n255\n' % (SURFACE_W, SURFACE_H)


class Side:
    __slots__ = ('s', 'e', 'dy', 'slope', 'x')


class Renderer(Registry):
    def __init__(self):
        super().__init__()
        self.surface = bytearray(b'\xff' * (SURFACE_H * BYTES_PER_ROW))

    # -- the frame ----------------------------------------------------------
    def render(self, draw=True):
        self.erase()
        self.morph_node()
        for _, lat in self.lattices:
            lat.morph()
            self.unimatrix(lat)
            self.zclip(lat)
            self.project(lat)
        self.xyclip()
        self.extents()
        self.zsort()
        self.painters()
        if draw:
            self.draw_triangles()

    def erase(self):
        blocks = tdiv((HEIGHT + 1) * BYTES_PER_ROW, 32)
        if blocks > 0:
            self.surface[:blocks * 32] = b'\xff' * (blocks * 32)

    @staticmethod
    def unimatrix(lat):
        for _, mesh in lat.meshes:
            o = mesh.origin
            for v in mesh.vertices.items():
                v.wx, v.wy, v.wz = w16(o.wx + v.tx), w16(o.wy + v.ty), w16(o.wz + v.tz)

    # -- near plane ---------------------------------------------------------
    @staticmethod
    def zclip(lat):
        for _, mesh in lat.meshes:
            for tri in mesh.triangles.items():
                tex = tri.texture
                textured = tex is not None and tex.mode == K_TEXTURE
                n = len(tri.vertices)
                if n < 1:
                    tri.clipCount = 0
                    continue

                def uv(i):
                    if i < len(tex.points):
                        p = tex.points[i]
                        return p.sx, p.sy
                    return 0, 0

                out = 0
                clip = tri.clip
                for j in range(n):
                    ia = n - 1 if j == 0 else j - 1
                    a, b = tri.vertices[ia], tri.vertices[j]
                    a_in, b_in = a.wz >= NEAR, b.wz >= NEAR
                    if a_in != b_in:
                        note('near-plane crossing')
                        t = (NEAR - a.wz) / (b.wz - a.wz)
                        c = clip[out]
                        out += 1
                        c.x = w16(int(a.wx + t * (b.wx - a.wx)))
                        c.y = w16(int(a.wy + t * (b.wy - a.wy)))
                        c.z = NEAR
                        if textured:
                            (ua, va), (ub, vb) = uv(ia), uv(j)
                            c.tx = w16(int(ua + t * (ub - ua)))
                            c.ty = w16(int(va + t * (vb - va)))
                    if b_in:
                        c = clip[out]
                        out += 1
                        c.x, c.y, c.z = b.wx, b.wy, b.wz
                        if textured:
                            c.tx, c.ty = uv(j)
                tri.clipCount = out

    @staticmethod
    def _project(px, py, pz):
        qx, qy = px * FOCAL, py * FOCAL
        if abs(px) > 163 or abs(py) > 163:
            note('projected beyond 163')
        if pz != 0:
            qx, qy = tdiv(qx, pz), tdiv(qy, pz)
        sx, sy = qx + tdiv(WIDTH, 2), qy + tdiv(HEIGHT, 2)
        if sx != sat16(sx) or sy != sat16(sy):
            note('projection saturated')
        return sat16(sx), sat16(sy)

    def project(self, lat):
        o = lat.origin
        o.sx, o.sy = self._project(o.wx, o.wy, o.wz)
        for _, mesh in lat.meshes:
            o = mesh.origin
            o.sx, o.sy = self._project(o.wx, o.wy, o.wz)
            for tri in mesh.triangles.items():
                for k in range(tri.clipCount):
                    c = tri.clip[k]
                    c.x, c.y = self._project(c.x, c.y, c.z)

    # -- screen edges -------------------------------------------------------
    @staticmethod
    def _pass(src, n, dst, cap, on_x, edge, low_side, textured):
        """One clipping pass; returns the vertices produced, or None when the
        output array would overflow."""
        out = 0

        def coord(v):
            return v.x if on_x else v.y

        def inside(v):
            return coord(v) >= edge if low_side else coord(v) <= edge

        for j in range(n):
            a = src[n - 1 if j == 0 else j - 1]
            b = src[j]
            a_in, b_in = inside(a), inside(b)
            if a_in != b_in:
                if out >= cap:
                    note('screen clip overflow')
                    return None
                note('screen-edge crossing')
                c = dst[out]
                out += 1
                t = (edge - coord(a)) / (coord(b) - coord(a))
                if on_x:
                    c.x = edge
                    c.y = w16(int(a.y + t * (b.y - a.y)))
                else:
                    c.y = edge
                    c.x = w16(int(a.x + t * (b.x - a.x)))
                c.z = w16(int(a.z + t * (b.z - a.z)))
                if textured:
                    if on_x:
                        pa = w32((a.x - edge) * a.z)
                        pb = w32((b.x - edge) * b.z)
                        s = pa / w32(pa - pb)
                    else:
                        s = t
                    c.tx = w16(int(a.tx + s * (b.tx - a.tx)))
                    c.ty = w16(int(a.ty + s * (b.ty - a.ty)))
            if b_in:
                if out >= cap:
                    note('screen clip overflow')
                    return None
                c = dst[out]
                out += 1
                c.x, c.y, c.z = b.x, b.y, b.z
                if textured:
                    c.tx, c.ty = b.tx, b.ty
        return out

    def xyclip(self):
        right, bottom = WIDTH - 1, HEIGHT - 1
        for tri in self.triangles:
            tex = tri.texture
            textured = tex is not None and tex.mode == K_TEXTURE
            if tri.clipCount <= 2:
                continue
            scratch = [Vertex() for _ in range(20)]
            clip = tri.clip
            passes = ((clip, scratch, 20, True, 0, True),
                      (scratch, clip, 12, True, right, False),
                      (clip, scratch, 20, False, 0, True),
                      (scratch, clip, 12, False, bottom, False))
            for src, dst, cap, on_x, edge, low in passes:
                out = self._pass(src, tri.clipCount, dst, cap, on_x, edge, low, textured)
                if out is None:
                    tri.clipCount = 0
                    break
                tri.clipCount = out
                if out <= 2:
                    break

    # -- ordering -----------------------------------------------------------
    def extents(self):
        for tri in self.triangles:
            c = tri.clip[0]
            x0 = x1 = c.x
            y0 = y1 = c.y
            z0 = z1 = c.z
            for i in range(1, tri.clipCount):
                c = tri.clip[i]
                x0, x1 = min(x0, c.x), max(x1, c.x)
                y0, y1 = min(y0, c.y), max(y1, c.y)
                z0, z1 = min(z0, c.z), max(z1, c.z)
            tri.minX, tri.minY, tri.minZ = x0, y0, z0
            tri.maxX, tri.maxY, tri.maxZ = x1, y1, z1

    def zsort(self):
        items = self.triangles
        n = len(items)
        if n < 2:
            return
        left, right = 0, 1
        while True:
            if items[right].maxZ > items[left].maxZ:
                items[left], items[right] = items[right], items[left]
                if left > 0:
                    right, left = left, left - 1
                    continue
            left, right = right, right + 1
            if right >= n:
                return

    @staticmethod
    def _plane(t):
        p0, p1, p2 = t.vertices[0], t.vertices[1], t.vertices[2]
        x0, y0, z0 = p0.wx, p0.wy, p0.wz
        x1, y1, z1 = p1.wx, p1.wy, p1.wz
        x2, y2, z2 = p2.wx, p2.wy, p2.wz
        nx = y0 * (z1 - z2) + y1 * (z2 - z0) + y2 * (z0 - z1)
        ny = z0 * (x1 - x2) + z1 * (x2 - x0) + z2 * (x0 - x1)
        nz = x0 * (y1 - y2) + x1 * (y2 - y0) + x2 * (y0 - y1)
        d = -(x0 * (y1 * z2 - y2 * z1) + x1 * (y2 * z0 - y0 * z2) + x2 * (y0 * z1 - y1 * z0))
        return nx, ny, nz, d

    @staticmethod
    def _side32(plane, v):
        """The side value in 32-bit arithmetic, only to see where 64 bits
        decide (every product and sum wrapping)."""
        nx, ny, nz, d = (w32(c) for c in plane)
        return w32(w32(nx * v.wx) + w32(ny * v.wy) + w32(nz * v.wz) + d)

    def _inside(self, a, b):
        if len(a.vertices) < 3 or len(b.vertices) < 3:
            note('plane test with fewer than three corners')
            return True
        plane = nx, ny, nz, d = self._plane(b)
        for v in a.vertices[:3]:
            side = nx * v.wx + ny * v.wy + nz * v.wz + d
            if (side < 0) != (self._side32(plane, v) < 0):
                note('plane side decided by 64 bits')
            if side < 0:
                return False
        return True

    def _outside(self, a, b):
        if len(a.vertices) < 3 or len(b.vertices) < 3:
            note('plane test with fewer than three corners')
            return True
        plane = nx, ny, nz, d = self._plane(a)
        for v in b.vertices[:3]:
            side = nx * v.wx + ny * v.wy + nz * v.wz + d
            if (side > 0) != (self._side32(plane, v) > 0):
                note('plane side decided by 64 bits')
            if side > 0:
                return False
        return True

    def painters(self):
        items = self.triangles
        for k in range(len(items) - 1):
            a, b = items[k], items[k + 1]
            if a.maxZ != b.minZ:
                continue
            if not (a.minX <= b.maxX and b.minX <= a.maxX
                    and a.minY <= b.maxY and b.minY <= a.maxY):
                continue
            note('painters planes tested')
            if self._inside(a, b) or self._outside(a, b):
                continue
            note('painters exchange')
            items[k], items[k + 1] = b, a

    # -- drawing ------------------------------------------------------------
    def draw_triangles(self):
        for tri in list(self.triangles):
            self.render_triangle(tri)

    def render_triangle(self, tri):
        if len(tri.vertices) > 2:
            p, q, r = tri.vertices[0], tri.vertices[1], tri.vertices[2]
            s = (r.wx * (p.wz * q.wy - p.wy * q.wz)
                 + r.wy * (p.wx * q.wz - p.wz * q.wx)
                 + r.wz * (p.wy * q.wx - p.wx * q.wy))
            if (s <= 0) != (w32(s) <= 0):
                note('back face decided by 64 bits')
            if s <= 0:
                note('back face')
                return
        tex = tri.texture
        if tri.clipCount >= 3:
            note('drawn mode %d' % (tex.mode if tex is not None else 0))
        mode = tex.mode if tex is not None else 0
        if mode == K_WIREFRAME:
            self.walk(tri, self._wire_row(tex.color))
        elif mode == K_POLYGON:
            self.walk(tri, self._poly_row(tex.color))
        elif mode == K_TEXTURE:
            if len(tex.points) < len(tri.vertices) or not tex.pixels:
                note('texture triangle not drawn')
                return
            self.walk(tri, self._text_row(tri, tex))

    def _fill(self, y, a, b, color):
        lo, hi = (a, b) if a <= b else (b, a)
        if lo < 0 or hi > WIDTH:
            note('run pixel off the surface')
        lo, hi = max(lo, 0), min(hi, WIDTH)
        if lo <= hi and 0 <= y <= HEIGHT:
            row = y * BYTES_PER_ROW
            self.surface[row + lo:row + hi + 1] = bytes((color,)) * (hi - lo + 1)

    def _wire_row(self, color):
        def action(y, b, f):
            for side in (b, f):
                self._fill(y, side.x >> 8, w32(side.x + side.slope) >> 8, color)
        return action

    def _poly_row(self, color):
        def action(y, b, f):
            self._fill(y, b.x >> 8, f.x >> 8, color)
        return action

    def _text_row(self, tri, tex):
        clip = tri.clip
        pixels = tex.pixels
        size = len(pixels)
        width = tex.width
        surface = self.surface

        def edge_uv(side, y):
            s, e = clip[side.s], clip[side.e]
            t = tdiv(w32((y - e.y) * 256), side.dy)
            f = 256 - abs(t)
            u = w32(s.tx * 256 + w32((e.tx - s.tx) * f))
            v = w32(s.ty * 256 + w32((e.ty - s.ty) * f))
            return u, v

        def action(y, b, f):
            n = w16(w32(f.x - b.x) >> 8)
            if n == 0:
                return
            bu, bv = edge_uv(b, y)
            fu, fv = edge_uv(f, y)
            count = n + 1 if n > 0 else 1 - n
            du = tdiv(w32(fu - bu), count)
            dv = tdiv(w32(fv - bv), count)
            sdu, adu = (-1 if du < 0 else 1), abs(du)
            sdv, adv = (-1 if dv < 0 else 1), abs(dv)
            index = w32((bv >> 8) * width + (bu >> 8))
            c = b.x >> 8
            step = 1 if n > 0 else -1
            row = y * BYTES_PER_ROW
            ua = va = 0
            for _ in range(count):
                if 0 <= c <= WIDTH:
                    k = 0 if index < 0 else (size - 1 if index >= size else index)
                    if k != index:
                        note('texel clamped')
                    surface[row + c] = pixels[k]
                else:
                    note('span pixel off the surface')
                ua += adu
                if ua > 255:
                    index = w32(index + sdu * (ua >> 8))
                    ua &= 255
                va += adv
                if va > 255:
                    index = w32(index + sdv * w32(width * (va >> 8)))
                    va &= 255
                c += step
        return action

    @staticmethod
    def _setup(side, clip):
        s, e = clip[side.s], clip[side.e]
        side.dy = w16(e.y - s.y)
        if side.dy != 0:
            side.slope = tdiv(w16(e.x - s.x) * 256, side.dy)
        side.x = s.x * 256

    def walk(self, tri, action):
        n = tri.clipCount
        if n < 3:
            return
        clip = tri.clip
        top = 0
        for i in range(1, n):
            if clip[i].y < clip[top].y:
                top = i
        b, f = Side(), Side()
        b.s, b.e, b.slope = top, (top - 1) % n, 0
        f.s, f.e, f.slope = top, (top + 1) % n, 0
        self._setup(b, clip)
        self._setup(f, clip)
        y = clip[top].y
        left = n - 1
        while left > 0:
            if b.dy < 0 or f.dy < 0:
                note('walk stopped on a rising edge')
                return
            if b.dy != 0 and f.dy != 0:
                while True:
                    if y < 0 or y > HEIGHT:
                        note('walk stopped off the surface')
                        return
                    action(y, b, f)
                    b.x = w32(b.x + b.slope)
                    f.x = w32(f.x + f.slope)
                    y = w16(y + 1)
                    if not (y < clip[b.e].y and y < clip[f.e].y):
                        break
            if y == clip[b.e].y or b.dy == 0:
                b.s, b.e = b.e, (b.e - 1) % n
                self._setup(b, clip)
                left -= 1
            if y == clip[f.e].y or f.dy == 0:
                f.s, f.e = f.e, (f.e + 1) % n
                self._setup(f, clip)
                left -= 1


# ---------------------------------------------------------------------------
# The headless run, as `qf render` does it

PGM_HEADER = b'P5\n480 360\n255\n'


class Result:
    def __init__(self, surface, bounds):
        self.surface = surface            # bytes, 480 x 360
        self.bounds = bounds              # list of bytes lines

    def pgm(self):
        return PGM_HEADER + self.surface


def run(scene, turn_counts, cwd='.'):
    """Load `scene` (relative to cwd), place it as the viewer does and run
    up to max(turn_counts) turns; returns {turns: Result} for each count
    asked for. Returns None when the scene file cannot be read."""
    r = Renderer()
    path = scene if os.path.isabs(scene) else os.path.join(cwd, scene)
    if not Loader(r, cwd).load(path):
        return None
    wanted = set(turn_counts)
    tazu = r.find_lattice(b'Tazu')
    r.data_rotate(20, 0, 0)
    if tazu is not None:
        tazu.scale(2.0, 2.0, 2.0)
    r.data_translate(60, 0, 0)
    results = {}

    def snapshot(k):
        lines = [b'bounds ' + name + (' %d %d %d %d' % (l.left, l.top, l.right, l.bottom)).encode()
                 for name, l in r.lattices]
        results[k] = Result(bytes(r.surface), lines)

    if 0 in wanted:
        snapshot(0)
    for k in range(1, max(wanted) + 1 if wanted else 1):
        if tazu is not None:
            tazu.rotate(1, 2, 1)
        for _, lat in r.lattices:
            lat.bounds()
        r.render(draw=k in wanted)
        if k in wanted:
            snapshot(k)
    return results, tazu is not None


def main(argv=None):
    argv = list(sys.argv[1:] if argv is None else argv)
    if argv and argv[0] == 'render':
        argv = argv[1:]
    ap = argparse.ArgumentParser(prog='qfref.py',
                                 description='Reference renderer: renders a scene headlessly, as qf render does.')
    ap.add_argument('--scene', default='circumvent.qfa', help='scene file, relative to the current directory')
    ap.add_argument('--turns', type=int, default=1, help='turns of the animation to run (default 1)')
    ap.add_argument('--surface', help='write the 8-bit surface after the last turn as binary PGM')
    ap.add_argument('--bounds', action='store_true', help="print each lattice's rectangle after the last turn")
    ap.add_argument('--size', help='the picture, WIDTHxHEIGHT (default 481x361)')
    args = ap.parse_args(argv)
    if args.size:
        w, h = (int(n) for n in args.size.lower().split('x'))
        use_picture(w, h)
    if args.turns < 0:
        ap.error('--turns must not be negative')
    out = run(args.scene, [args.turns])
    if out is None:
        print('qfref: %s: cannot read the scene file' % args.scene, file=sys.stderr)
        return 2
    results, found = out
    if not found:
        print('qfref: %s: no lattice "Tazu"; rendering without the turn' % args.scene, file=sys.stderr)
    res = results[args.turns]
    if args.surface:
        with open(args.surface, 'wb') as f:
            f.write(res.pgm())
    if args.bounds:
        sys.stdout.buffer.write(b''.join(line + b'\n' for line in res.bounds))
    return 0


if __name__ == '__main__':
    sys.exit(main())
