# Reference circle boxes for VillageBorderMaskTest, written from the circle definitions alone.
import math, os, sys
sys.argv = ['x']
exec(open(os.path.join(os.path.dirname(os.path.abspath(__file__)), 'terrain_heights_reference.py')).read())
def box(x, y, rx, ry):
    return (math.trunc(f(f(x-rx)*256)), math.trunc(f(f(y-ry)*256)), math.trunc(f(f(x+rx)*256)), math.trunc(f(f(y+ry)*256)))
def border(name):
    o = name_offset(name, 5.0)[0]
    Nn = lambda k: noise1(f(f(k)*o))
    c = [[f(0.5), f(0.5), f(0.425)], [f(0.3), f(0.3), f(0.12)], [f(0.7), f(0.3), f(0.12)], [f(0.3), f(0.7), f(0.12)], [f(0.7), f(0.7), f(0.12)]]
    a = lambda v, m: abs(f(v*f(m)))
    c[1][0] = f(c[1][0] - a(Nn(1.17), 0.15)); c[2][0] = f(c[2][0] + a(Nn(2.17), 0.15))
    c[3][0] = f(c[3][0] - a(Nn(4.17), 0.15)); c[4][0] = f(c[4][0] + a(Nn(5.17), 0.15))
    c[1][1] = f(c[1][1] - a(Nn(6.17), 0.15)); c[2][1] = f(c[2][1] - a(Nn(7.17), 0.15))
    c[3][1] = f(c[3][1] + a(Nn(8.17), 0.15)); c[4][1] = f(c[4][1] + a(Nn(9.17), 0.15))
    c[1][2] = f(c[1][2] + a(Nn(1.17), 0.06)); c[2][2] = f(c[2][2] + a(Nn(2.17), 0.12))
    c[3][2] = f(c[3][2] + a(Nn(4.17), 0.12)); c[4][2] = f(c[4][2] + a(Nn(5.17), 0.06))
    ry = [c[0][2], f(c[1][2] + a(Nn(1.17), 0.06)), c[2][2], c[3][2], f(c[4][2] + a(Nn(22.17), 0.06))]
    return o, [box(c[k][0], c[k][1], c[k][2], ry[k]) for k in range(5)]
def lake(name, sx, sz, size):
    l0 = [f(sx/size), f(1.0 - f(sz/size)), f(0.05)]
    l1 = list(l0); l2 = list(l0)
    o = name_offset(name, 5.0)
    Nn = lambda k, v: noise1(f(f(k)*v))
    l1[0] = f(l1[0] + f(Nn(1.17, o[0])*f(0.07))); l2[0] = f(l2[0] + f(Nn(2.17, o[0])*f(0.07)))
    l1[1] = f(l1[1] + f(Nn(6.17, o[1])*f(0.07))); l2[1] = f(l2[1] + f(Nn(7.17, o[1])*f(0.07)))
    l1[2] = f(l1[2] + abs(f(Nn(1.17, o[1])*f(0.025)))); l2[2] = f(l2[2] + abs(f(Nn(2.17, o[1])*f(0.025))))
    return o, [box(c[0], c[1], c[2], c[2]) for c in (l0, l1, l2)]
for n in ['Snowfield', 'Igloo Hollow', 'A']:
    print(n, border(n))
    print(n, lake(n, 75.0, 30.0, 150))
    print(n, lake(n, 36.51730728149414, 70.45634460449219, 150))
