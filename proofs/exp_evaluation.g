# The fast exp's series as the code evaluates it, against the series in
# exact coefficients: r = r.h + r.l (a two-sum's parts), |r| <= R (R, the
# bound of exp_reduction.py, put in for @R@); r.h^2 as an exact two-double
# product; the r^3 tail in doubles by Horner's rule with the doubles 1/6,
# 1/24 and 1/120, once with fused multiply-adds (fma_) and once without
# (two_); 1 + r.h and the r.h^2 / 2 term as exact fast two-sums; the low
# parts in five additions. Gappa proves the bound of the result less the
# series, relative to the series, for either form.
@rnd = float<ieee_64, ne>;
c6 = rnd(1 / 6);
c24 = rnd(1 / 24);
c120 = rnd(1 / 120);
rh = rnd(r);
rl = r - rh;
sh = rnd(rh * rh);
sl = rh * rh - sh;
fma_h2 = rnd(c120 * rh + c24);
fma_h = rnd(fma_h2 * rh + c6);
two_h2 = rnd(rnd(c120 * rh) + c24);
two_h = rnd(rnd(two_h2 * rh) + c6);
t1 = rnd(sh * rh);
fma_tail = rnd(t1 * fma_h);
two_tail = rnd(t1 * two_h);
ah = rnd(1 + rh);
al = (1 + rh) - ah;
bh = rnd(ah + sh / 2);
bl = (ah + sh / 2) - bh;
l1 = rnd(al + bl);
l2 = rnd(l1 + rl);
l3 = rnd(l2 + sl / 2);
pr = rnd(rh * rl);
l4 = rnd(l3 + pr);
fma_low = rnd(l4 + fma_tail);
two_low = rnd(l4 + two_tail);
H = 1 / 6 + r / 24 + r * r / 120;
TAIL = r * r * r * H;
P = 1 + r + r * r / 2 + TAIL;
LOW = al + bl + rl + sl / 2 + rh * rl + TAIL;
{ |r| <= @R@ -> (bh + fma_low - P) / P in ? /\ (bh + two_low - P) / P in ? }
# The errors, each rounding's own: the result less the series is the low
# part's error less r.l^2 / 2, which the code leaves out.
(bh + fma_low - P) / P -> ((fma_low - LOW) - rl * rl / 2) / P;
(bh + two_low - P) / P -> ((two_low - LOW) - rl * rl / 2) / P;
fma_low - LOW -> (fma_low - (l4 + fma_tail)) + (l4 - (l3 + pr)) + (l3 - (l2 + sl / 2)) + (l2 - (l1 + rl)) + (l1 - (al + bl)) + (pr - rh * rl) + (fma_tail - TAIL);
two_low - LOW -> (two_low - (l4 + two_tail)) + (l4 - (l3 + pr)) + (l3 - (l2 + sl / 2)) + (l2 - (l1 + rl)) + (l1 - (al + bl)) + (pr - rh * rl) + (two_tail - TAIL);
fma_tail - TAIL -> (fma_tail - t1 * fma_h) + (t1 - sh * rh) * fma_h + (sh - rh * rh) * rh * fma_h + rh * rh * rh * (fma_h - H) + (rh * rh * rh - r * r * r) * H;
two_tail - TAIL -> (two_tail - t1 * two_h) + (t1 - sh * rh) * two_h + (sh - rh * rh) * rh * two_h + rh * rh * rh * (two_h - H) + (rh * rh * rh - r * r * r) * H;
fma_h - H -> (fma_h - (fma_h2 * rh + c6)) + (fma_h2 - (c120 * rh + c24)) * rh + (c120 - 1 / 120) * rh * rh + (c24 - 1 / 24) * rh + (c6 - 1 / 6) + (rh - r) / 24 + (rh * rh - r * r) / 120;
two_h - H -> (two_h - (rnd(two_h2 * rh) + c6)) + (rnd(two_h2 * rh) - two_h2 * rh) + (two_h2 - (rnd(c120 * rh) + c24)) * rh + (rnd(c120 * rh) - c120 * rh) * rh + (c120 - 1 / 120) * rh * rh + (c24 - 1 / 24) * rh + (c6 - 1 / 6) + (rh - r) / 24 + (rh * rh - r * r) / 120;
