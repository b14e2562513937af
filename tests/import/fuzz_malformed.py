#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Small malformed PLY, OBJ and STL files, each given to qf import: every run
must end with status 0 or 2 and, on 2, one "qf import: FILE: cause" line;
no crash, no abort, no sanitizer report.

  python3 tests/import/fuzz_malformed.py --qf build/sanitize/tools/qf --count 400 --seed 1

Under the sanitize build, the importer library leaks on its own error paths
(allocations made and lost inside it); tests/import/lsan.supp names only it:
  LSAN_OPTIONS=suppressions=tests/import/lsan.supp:print_suppressions=0
"""
import argparse, os, random, struct, subprocess, sys, tempfile
def num():
    return random.choice(['0','1','-1','2','-2','3','5','1e30','-1e30','inf','-inf','nan','0.5','4294967295','-2147483648','x','',str(random.randint(-10,10)),'1e400'])
def ascii_ply():
    nv = random.choice([0,1,2,3,4,5])
    nf = random.choice([0,1,2,3,5])
    dv = random.choice([nv, nv, nv+1, max(nv-1,0), 1000])
    df = random.choice([nf, nf, nf+1, max(nf-1,0), 1000])
    props = random.choice([['x','y','z'], ['x','y','z'], ['blue'], ['x'], ['x','y','z','red','green','blue'], ['x','y','z','nx','ny','nz'], ['x','y','z','s','t']])
    ptype = random.choice(['float','uchar','int','double'])
    h = 'ply\nformat ascii 1.0\n'
    h += 'element vertex %d\n' % dv
    for p in props: h += 'property %s %s\n' % (random.choice([ptype,'float']), p)
    if random.random() < 0.8:
        h += 'element face %d\n' % df
        h += 'property list %s %s vertex_indices\n' % (random.choice(['uchar','int','uint']), random.choice(['int','uint','uchar']))
    h += 'end_header\n'
    body = ''
    for i in range(nv): body += ' '.join(num() if random.random()<0.3 else str(random.uniform(-1,1)) for _ in props) + '\n'
    for i in range(nf):
        k = random.choice([0,1,2,3,3,3,4,5,6,255])
        k2 = k if random.random()<0.8 else random.randint(0,8)
        body += str(k) + ' ' + ' '.join(str(random.choice([0,1,2,3,-1,-2,7,100,4294967295])) for _ in range(k2)) + '\n'
    if random.random()<0.2: body = body[:random.randint(0,len(body))]
    return (h+body).encode()
def bin_ply():
    nv = random.choice([0,1,3,4]); nf = random.choice([0,1,2])
    dv = random.choice([nv, nv+1, 10**random.randint(1,9)])
    df = random.choice([nf, nf+1, 10**random.randint(1,9)])
    h = 'ply\nformat binary_little_endian 1.0\nelement vertex %d\nproperty float x\nproperty float y\nproperty float z\nelement face %d\nproperty list uchar int vertex_indices\nend_header\n' % (dv, df)
    b = b''
    for i in range(nv): b += struct.pack('<3f', *[random.choice([0.0,1.0,float('inf'),float('nan'),random.uniform(-1,1)]) for _ in range(3)])
    for i in range(nf):
        k = random.choice([0,1,3,3,4,200])
        b += bytes([k]) + b''.join(struct.pack('<i', random.choice([0,1,2,-1,5,2**31-1])) for _ in range(random.choice([k, k, 1])))
    return h.encode()+b
def obj():
    s = ''
    for i in range(random.randint(0,5)):
        s += 'v ' + ' '.join(num() if random.random()<0.3 else str(random.uniform(-1,1)) for _ in range(random.choice([3,3,2,4,1]))) + '\n'
    for i in range(random.randint(0,3)):
        s += random.choice(['vt 0 0\n','vn 0 0 1\n','o a\n','g b\n','usemtl m\n','mtllib none.mtl\n','s 1\n'])
    for i in range(random.randint(0,4)):
        k = random.choice([0,1,2,3,3,4,6])
        s += random.choice(['f','l','p']) + ' ' + ' '.join(random.choice(['1','2','3','-1','-7','0','9','1/1','1//1','2/5/9','x','4294967296']) for _ in range(k)) + '\n'
    return s.encode()
def stl():
    if random.random()<0.5:
        s = 'solid x\n'
        for i in range(random.randint(0,3)):
            s += 'facet normal 0 0 1\nouter loop\n'
            for j in range(random.choice([3,3,2,4,0])): s += 'vertex ' + ' '.join(num() for _ in range(3)) + '\n'
            s += 'endloop\nendfacet\n'
        if random.random()<0.7: s += 'endsolid x\n'
        return s.encode()
    n = random.choice([0,1,2,1000,2**31])
    b = b'\0'*80 + struct.pack('<I', n)
    for i in range(random.choice([0,1,2])):
        b += struct.pack('<12fH', *[random.choice([0.0,1.0,float('inf'),float('nan')]) for _ in range(12)], 0)
    return b
KINDS = [('ply', ascii_ply), ('ply', bin_ply), ('obj', obj), ('stl', stl)]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--qf', required=True)
    parser.add_argument('--count', type=int, default=400)
    parser.add_argument('--seed', type=int, default=1)
    args = parser.parse_args()
    random.seed(args.seed)
    qf = os.path.abspath(args.qf)
    bad = 0
    with tempfile.TemporaryDirectory() as folder:
        for i in range(args.count):
            ext, make = KINDS[i % 4]
            data = make()
            if random.random() < 0.1 and data:
                d = bytearray(data)
                d[random.randrange(len(d))] = random.randrange(256)
                data = bytes(d)
            name = 'f%04d.%s' % (i, ext)
            with open(os.path.join(folder, name), 'wb') as f:
                f.write(data)
            try:
                run = subprocess.run([qf, 'import', '-q', name, '-o', 'out.qfa', '--force'], cwd=folder,
                                     capture_output=True, text=True, errors='replace', timeout=60)
            except subprocess.TimeoutExpired:
                print('TIMEOUT', name)
                bad += 1
                continue
            err = run.stderr
            ok = run.returncode in (0, 2) and not any(w in err for w in ('Sanitizer', 'runtime error', 'ai_assert'))
            if run.returncode == 2:
                ok = ok and err.startswith('qf import: %s: ' % name) and err.count('\n') == 1
            if not ok:
                bad += 1
                print('BAD %s status %d: %s' % (name, run.returncode, err[:300]))
                with open(os.path.join(os.getcwd(), 'fuzz-' + name), 'wb') as f:
                    f.write(data)
    print('%d files, %d bad' % (args.count, bad))
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main())
