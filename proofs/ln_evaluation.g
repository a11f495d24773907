# The fast ln's series as the code evaluates it, against the series in
# exact coefficients, r - r^2/2 + r^3/3 + r^4 (-1/4 + r/5 - r^2/6): r =
# r.h + r.l (a two-sum's parts) in [@LO@, @HI@] in magnitude (check.py
# runs it binade by binade, and takes the largest bound over |r|); r.h^2
# and r.h^3 as exact two-double products, r^3 / 3 with 1/3 as the tables'
# double-double, its small terms in doubles; the r^4 tail by Horner's rule
# in doubles, once with fused multiply-adds (fma_) and once without (two_);
# r.h - r.h^2 / 2 and the r^3 / 3 term as exact fast two-sums; the low
# parts in six additions. Gappa proves the bound of the result less the
# series for either form.
@rnd = float<ieee_64, ne>;
T3h = rnd(1 / 3);
T3l = rnd((1 - 3 * T3h) / 3);  # as the tables make it: 1 - 3 h is exact
c6 = rnd(1 / 6);
c5 = rnd(1 / 5);
rh = rnd(r);
rl = r - rh;
sh = rnd(rh * rh);
sl = rh * rh - sh;
ch = rnd(sh * rh);
cl = sh * rh - ch;
th = rnd(ch * T3h);
tl = ch * T3h - th;
k1 = rnd(ch * T3l);
k2 = rnd(tl + k1);
k3 = rnd(sl * rh);
k4 = rnd(cl + k3);
k5 = rnd(k4 * T3h);
k6 = rnd(k2 + k5);
k7 = rnd(sh * rl);
ctl = rnd(k6 + k7);
fma_h2 = rnd(-c6 * rh + c5);
fma_h = rnd(fma_h2 * rh - 1 / 4);
two_h2 = rnd(rnd(-c6 * rh) + c5);
two_h = rnd(rnd(two_h2 * rh) - 1 / 4);
s4 = rnd(sh * sh);
fma_tail = rnd(s4 * fma_h);
two_tail = rnd(s4 * two_h);
ah = rnd(rh - sh / 2);
al = (rh - sh / 2) - ah;
bh = rnd(ah + th);
bl = (ah + th) - bh;
m1 = rnd(al + bl);
m2 = rnd(m1 + rl);
p1 = rnd(rh * rl);
m3 = rnd(m2 - sl / 2);
m4 = rnd(m3 - p1);
m5 = rnd(m4 + ctl);
fma_low = rnd(m5 + fma_tail);
two_low = rnd(m5 + two_tail);
# exact counterparts
CTL = tl + ch * T3l + (cl + sl * rh) * T3h + sh * rl;
H = -1 / 4 + r / 5 - r * r / 6;
TAIL = r * r * r * r * H;
LOWX = al + bl + rl - sl / 2 - rh * rl + CTL + TAIL;
S = r - r * r / 2 + r * r * r / 3 + TAIL;
{ |r| in [@LO@, @HI@] -> bh + fma_low - S in ? /\ bh + two_low - S in ? }
# The errors, each rounding's own, and the terms the code leaves out.
bh + fma_low - S -> (fma_low - LOWX) + (bh + LOWX - S);
bh + two_low - S -> (two_low - LOWX) + (bh + LOWX - S);
fma_low - LOWX -> (fma_low - (m5 + fma_tail)) + (m5 - (m4 + ctl)) + (m4 - (m3 - p1)) - (p1 - rh * rl) + (m3 - (m2 - sl / 2)) + (m2 - (m1 + rl)) + (m1 - (al + bl)) + (ctl - CTL) + (fma_tail - TAIL);
two_low - LOWX -> (two_low - (m5 + two_tail)) + (m5 - (m4 + ctl)) + (m4 - (m3 - p1)) - (p1 - rh * rl) + (m3 - (m2 - sl / 2)) + (m2 - (m1 + rl)) + (m1 - (al + bl)) + (ctl - CTL) + (two_tail - TAIL);
ctl - CTL -> (ctl - (k6 + k7)) + (k6 - (k2 + k5)) + (k2 - (tl + k1)) + (k1 - ch * T3l) + (k5 - k4 * T3h) + (k4 - (cl + k3)) * T3h + (k3 - sl * rh) * T3h + (k7 - sh * rl);
fma_tail - TAIL -> (fma_tail - s4 * fma_h) + (s4 - sh * sh) * fma_h + (sh * sh - rh * rh * rh * rh) * fma_h + rh * rh * rh * rh * (fma_h - H) + (rh * rh * rh * rh - r * r * r * r) * H;
two_tail - TAIL -> (two_tail - s4 * two_h) + (s4 - sh * sh) * two_h + (sh * sh - rh * rh * rh * rh) * two_h + rh * rh * rh * rh * (two_h - H) + (rh * rh * rh * rh - r * r * r * r) * H;
fma_h - H -> (fma_h - (fma_h2 * rh - 1 / 4)) + (fma_h2 - (-c6 * rh + c5)) * rh + (c5 - 1 / 5) * rh - (c6 - 1 / 6) * rh * rh + (rh - r) / 5 - (rh * rh - r * r) / 6;
two_h - H -> (two_h - (rnd(two_h2 * rh) - 1 / 4)) + (rnd(two_h2 * rh) - two_h2 * rh) + (two_h2 - (rnd(-c6 * rh) + c5)) * rh + (rnd(-c6 * rh) + c6 * rh) * rh + (c5 - 1 / 5) * rh - (c6 - 1 / 6) * rh * rh + (rh - r) / 5 - (rh * rh - r * r) / 6;
# bh + LOWX - S: the terms the code leaves out, and 1/3's own error.
bh + LOWX - S -> rl * rl / 2 + rl * ((sh - rh * rh) - rh * rl - rl * rl / 3) + rh * rh * rh * (T3l - (1 - 3 * T3h) / 3) - (cl + sl * rh) * T3l;
sh * sh - rh * rh * rh * rh -> (sh - rh * rh) * (sh + rh * rh);
rh * rh * rh * rh - r * r * r * r -> (rh - r) * (rh + r) * (rh * rh + r * r);
