# Reference heights for TerrainHeightsTest, written from the height steps alone: float32 is emulated
# by rounding after every operation; the lattice tables are read from Noise.cpp. Usage: python3 this.py NAME...
import math, os, struct, sys

def f(x):
    return struct.unpack('f', struct.pack('f', x))[0]

src = open(os.path.join(os.path.dirname(os.path.abspath(__file__)), '../../../src/Game/World/Noise.cpp')).read()
def table(name):
    body = src.split(name + ' = {', 1)[1].split('};', 1)[0]
    return [t.strip().rstrip('f') for t in body.split(',') if t.strip()]
LORDER = [int(t) for t in table('kLatticeOrder')]
LVAL = [f(float(t)) for t in table('kLatticeValues')]
assert len(LORDER) == 2048 and len(LVAL) == 2048
LPERM = LORDER + LORDER

# CRT generator
state = 716
def crand():
    global state
    state = (state * 214013 + 2531011) & 0xFFFFFFFF
    return (state >> 16) & 0x7FFF
perm = list(range(256))
for k in range(255, 0, -1):
    t = perm[k]; r = crand() & 255; perm[k] = perm[r]; perm[r] = t
perm = perm + perm[:258]
G3 = [(1,1,0),(-1,1,0),(1,-1,0),(-1,-1,0),(1,0,1),(-1,0,1),(1,0,-1),(-1,0,-1),(0,1,1),(0,-1,1),(0,1,-1),(0,-1,-1)]

def fade(t):
    return f(f(f(t*t)*t) * f(f(t*f(f(t*6.0)-15.0))+10.0))
def lerp(a, b, t):
    return f(a + f(f(b-a)*t))
def split(c):
    s = f(c + 4096.0)
    i = math.trunc(s)
    return i & 255, f(s - i)
def dot3(g, x, y, z):
    g = G3[g % 12]
    return f(f(f(x*g[0]) + f(y*g[1])) + f(z*g[2]))
def dot2(g, x, y):
    g = G3[g % 12]
    return f(f(x*g[0]) + f(y*g[1]))
def noise1(x):
    I, fr = split(x)
    g0 = G3[perm[I] % 12][0]; g1 = G3[perm[(I+1) & 255] % 12][0]
    s0 = f(fr*g0); s1 = f(f(fr-1.0)*g1)
    return f(s0 + f(f(s1-s0)*fade(fr)))
def noise2(x, y):
    X, fx = split(x); Y, fy = split(y)
    A = perm[X]; B = perm[(X+1) & 255]; Y1 = (Y+1) & 255
    s00 = dot2(perm[A+Y], fx, fy); s10 = dot2(perm[B+Y], f(fx-1), fy)
    s01 = dot2(perm[A+Y1], fx, f(fy-1)); s11 = dot2(perm[B+Y1], f(fx-1), f(fy-1))
    u = fade(fx)
    return lerp(lerp(s00, s10, u), lerp(s01, s11, u), fade(fy))
def noise3(x, y, z):
    X, fx = split(x); Y, fy = split(y); Z, fz = split(z)
    A = perm[X]; B = perm[(X+1) & 255]; Y1 = (Y+1) & 255; Z1 = (Z+1) & 255
    AA = perm[A+Y]; BA = perm[B+Y]; AB = perm[A+Y1]; BB = perm[B+Y1]
    def c(H, Zc, dx, dy, dz):
        return dot3(perm[Zc+H], f(fx-dx), f(fy-dy), f(fz-dz))
    u, v, w = fade(fx), fade(fy), fade(fz)
    near = lerp(lerp(c(AA,Z,0,0,0), c(BA,Z,1,0,0), u), lerp(c(AB,Z,0,1,0), c(BB,Z,1,1,0), u), v)
    far = lerp(lerp(c(AA,Z1,0,0,1), c(BA,Z1,1,0,1), u), lerp(c(AB,Z1,0,1,1), c(BB,Z1,1,1,1), u), v)
    return lerp(near, far, w)

EXP = None
def fractal(x, y, z, H, L, octaves, offset, gain):
    global EXP
    if EXP is None:
        EXP = [math.pow(L, -k*H) for k in range(8)]
    result = noise2(x, y) + offset
    weight = result * gain
    x, y, z = f(x*L), f(y*L), f(z*L)
    i = 1
    while weight > 0.001 and i < octaves:
        if weight > 1: weight = 1.0
        signal = (noise3(x, y, z) + offset) * EXP[i] * weight
        result += signal
        weight = signal * gain
        x, y, z = f(x*L), f(y*L), f(z*L)
        i += 1
    rem = octaves - math.trunc(octaves)
    if rem != 0:
        result += noise3(x, y, z) * EXP[i] * rem
    return result

def lattice(a, b):
    ia = math.trunc(f(a-1) if a < 0 else a) & 2047
    ib = math.trunc(f(b-1) if b < 0 else b) & 2047
    return LVAL[LPERM[ia]], LVAL[LPERM[ib + LPERM[LPERM[ia]]]]

def name_offset(text, cell):
    if cell == 0 or cell != cell: cell = 10.0
    vs = [float(b - 256 if b > 127 else b) for b in text.encode('latin-1')]
    sa = 0.0
    for k in range(len(vs)):
        sa = f(sa + f(f(f(k+1) * lattice(vs[k], 0.0)[0]) * vs[k]))
    sb = 0.0
    for k in range(len(vs)-1, -1, -1):
        sb = f(sb + f(f(f(k-1) * lattice(0.0, vs[k])[1]) * vs[k]))
    snap = lambda s: f(math.trunc(f(f(s + f(cell/2)) / cell)) * cell)
    return snap(sa), snap(sb)

N = 129; SIZE = 150.0; HALF = 75.0; R = 20.0; HS = 12.0; BOWL = 1.5; SCALE = 10.0
S = f(SIZE / 128)
def mi(k): return 256 * k // 129
def dist(x, z, cx, cz):
    dx = f(x-cx); dz = f(z-cz)
    return f(math.sqrt(f(f(dx*dx) + f(dz*dz))))
def smooth(t): return f(f(t*t) * f(3.0 - f(2.0*t)))

def border_mask():  # synthetic: white outside a disc of 100 texels round the centre
    return [[0 if (x-128)**2 + (y-128)**2 <= 100*100 else 255 for x in range(256)] for y in range(256)]
def lake_mask(sx, sz):  # synthetic: black disc of 10 texels at the mirrored site
    cx = int(sx / SIZE * 256); cy = int((1 - sz / SIZE) * 256)
    return [[0 if (x-cx)**2 + (y-cy)**2 <= 100 else 255 for x in range(256)] for y in range(256)]

def box(vals):
    out = [0.0]*(N*N)
    for i in range(N):
        for j in range(N):
            s = 0.0
            for di in (-1, 0, 1):
                r = min(max(i+di, 0), N-1)
                for dj in (-1, 0, 1):
                    c = min(max(j+dj, 0), N-1)
                    s = f(s + vals[r*N+c])
            out[i*N+j] = f(s * f(0.11111111))
    return out

def build(name):
    h = [0.0]*(N*N)
    xs = [f(j*S) for j in range(N)]
    bm = border_mask()
    for i in range(N):
        for j in range(N):
            if bm[mi(i)][mi(j)] != 0: h[i*N+j] = f(h[i*N+j] + 6.0)
    for i in range(N):
        for j in range(N):
            d = dist(xs[j], xs[i], HALF, HALF)
            m = 0.0 if d < 25 else 1.0 if d >= 45 else smooth(f(f(d-25)/20.0))
            h[i*N+j] = f(h[i*N+j] + f(f(f(m*BOWL)*0.25) + f(0.2)))
    ox, oy = name_offset(name, SCALE)
    mx = 1.17549435e-38
    for i in range(N):
        for j in range(N):
            n = fractal(f(ox + f(f(SCALE*j)/128)), f(oy + f(f(SCALE*i)/128)), 0.0, 0.5, f(1.7), 4.0, 1.0, 2.0)
            d = dist(xs[j], xs[i], HALF, HALF)
            if d < 30: q = f(d/30.0); C = f(f(0.15) * f(q*q))
            else: C = f(f(f(d-30)/35.0) + f(0.15))
            C = min(max(C, 0.0), 1.0)
            v = f(n * C)
            k = i*N+j
            h[k] = f(h[k] + v)
            for (pk, c) in (((i-1)*N+j, f(xs[i-1]-xs[i])) if i > 0 else (None, None), ((k-1), f(xs[j-1]-xs[j])) if j > 0 else (None, None)):
                if pk is None: continue
                dd = f(f(h[pk]-h[k]) / c)
                if dd > f(0.7): h[k] = f(h[pk] - f(f(0.7)*c))
                elif dd < f(-0.7): h[k] = f(h[pk] + f(f(0.7)*c))
            if v > mx: mx = v
    h = [f(f(f(x/mx)*HS)*0.5) for x in h]
    after_noise = list(h)
    # lake site
    o = name_offset(name, 31.0)
    dx = noise1(f(o[0]*f(1.3333))); dz = noise1(f(o[1]*f(1.3333)))
    if abs(dx) < f(0.00001): dx = f(-0.6)
    if abs(dz) < f(0.00001): dz = f(0.3)
    ln = f(math.sqrt(f(f(dx*dx) + f(dz*dz))))
    ux, uz = f(dx/ln), f(dz/ln)
    RR = f(f(abs(f(f(noise1(f(f(o[1]+o[0])*25.0))*SIZE)*f(0.125))) + R) + f(SIZE*f(0.125)))
    site = (f(HALF + f(RR*ux)), f(HALF + f(RR*uz)))
    lm = lake_mask(*site)
    field = [0.0]*(N*N); rng = [2**32-1, 0, 2**32-1, 0]
    for i in range(N):
        for j in range(N):
            if lm[mi(i)][mi(j)] != 0: field[i*N+j] = 1.0
            else:
                field[i*N+j] = -1.0
                rng = [min(rng[0], j), max(rng[1], j), min(rng[2], i), max(rng[3], i)]
    conv = lambda c: f(f(c/129.0)*SIZE)
    rect = (conv(rng[0]), conv(rng[2]), conv(rng[1]), conv(rng[3]))
    field = box(field)
    ldx = abs(f(rect[2]-rect[0])); ldz = abs(f(rect[3]-rect[1]))
    cen = (f(rect[0] + f(ldx/2)), f(rect[1] + f(ldz/2)))
    inner = f(0.25*min(ldx, ldz)); outer = f(2.0*min(ldx, ldz))
    for i in range(N):
        for j in range(N):
            k = i*N+j
            d = dist(xs[j], xs[i], cen[0], cen[1])
            a = 0.0 if d < inner else 1.0 if d >= outer else smooth(f(f(d-inner)/f(outer-inner)))
            L = field[k]
            h[k] = f(L + f(a * f(h[k]-L)))
    b = [2**32-1, 0, 2**32-1, 0]
    for i in range(N):
        for j in range(N):
            if h[i*N+j] < 0: b = [min(b[0], j), max(b[1], j), min(b[2], i), max(b[3], i)]
    bounds = (conv(b[0]), conv(b[2]), conv(b[1]), conv(b[3]))
    for _ in range(6): h = box(h)
    return dict(offset=(ox, oy), maxValue=mx, after_noise=after_noise, site=site, rect=rect, centre=cen,
                radius=max(ldx, ldz), bounds=bounds, final=h, cells=rng)

cells = [(0, 0), (64, 64), (10, 100), (100, 37), (128, 128), (70, 20)]
for name in sys.argv[1:]:
    r = build(name)
    print(name, 'offset', r['offset'], 'max %r' % r['maxValue'])
    print(' site', r['site'], 'rect', r['rect'], 'centre', r['centre'], 'radius', r['radius'], 'bounds', r['bounds'], 'cells', r['cells'])
    for (i, j) in cells:
        k = i*N+j
        print('  cell', (i, j), 'noise %r' % r['after_noise'][k], 'final %r' % r['final'][k])
