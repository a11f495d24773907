#pragma once
// Arguments whose exact ln or exp lies within 2^-32 units in the last place
// of a midpoint between two extended values, closer than the fast path's
// error bound, so that the accurate path decides. Found by the search in
// ElementaryAccuracyTest.cpp, run long with MPFR:
//   GROWTH_PRINT_HARD_CASES=1 GROWTH_ACCURACY_SAMPLES=16000000 elementary_accuracy_tests --gtest_filter=*Hard*
#include <cstdint>

namespace elementary_hard_cases {

struct Argument {
    std::uint16_t signAndExponent;
    std::uint64_t significand;
};

constexpr Argument kLn[] = {
    {0x1984, 0xe8679a517383c1fbu},  // 0x1.cc5468p-33 units from a midpoint
    {0x1113, 0xae608023d7594517u},  // 0x1.074dp-35 units from a midpoint
    {0x028b, 0x9c3153537fe36a60u},  // 0x1.afcdcp-33 units from a midpoint
    {0x6744, 0xaf22c52c15d9ac99u},  // 0x1.1d5a6p-33 units from a midpoint
    {0x6d1a, 0xef764fdccd1ba261u},  // 0x1.e44fp-35 units from a midpoint
    {0x7790, 0xa3a5eac727c1d6b6u},  // 0x1.868ddp-34 units from a midpoint
    {0x187c, 0x84e8ce70f5684ab6u},  // 0x1.aa12bp-33 units from a midpoint
    {0x2860, 0xbb2ba5b2a08ec94au},  // 0x1.45e1e8p-33 units from a midpoint
    {0x05e3, 0x87ec9860d62703e7u},  // 0x1.9aa3p-34 units from a midpoint
    {0x0dce, 0xde83efaccd2ebdc0u},  // 0x1.31e57p-33 units from a midpoint
    {0x5dc4, 0xb7347acaedfb51ccu},  // 0x1.1780ap-34 units from a midpoint
    {0x61c3, 0xc6857454150d1d4cu},  // 0x1.5d539p-34 units from a midpoint
    {0x7826, 0xb2ac363bb0e4e256u},  // 0x1.0b952p-33 units from a midpoint
    {0x7619, 0xeb62649bef19cb57u},  // 0x1.d729bp-33 units from a midpoint
    {0x7bc8, 0xb4c513af967f3704u},  // 0x1.7cfd8p-33 units from a midpoint
    {0x7296, 0xa077b042a917b6b1u},  // 0x1.51bf3p-33 units from a midpoint
    {0x1dd9, 0xdd49cf916d1b7a5eu},  // 0x1.f83c4p-33 units from a midpoint
    {0x1627, 0xa922f6d7121be916u},  // 0x1.e2ffcp-35 units from a midpoint
    {0x7dd0, 0xdedb8cad3e63bfe4u},  // 0x1.e1a8cp-35 units from a midpoint
    {0x7aff, 0xfb6a13cb0d073ce6u},  // 0x1.ef1d5p-33 units from a midpoint
    {0x5de2, 0xb69e86713a32e5dbu},  // 0x1.05548p-35 units from a midpoint
    {0x0bf3, 0xcefa28778c06211eu},  // 0x1.03c38p-36 units from a midpoint
    {0x7319, 0xee69a4ae721f42d1u},  // 0x1.feb52p-33 units from a midpoint
    {0x650e, 0xccf48313b0749401u},  // 0x1.550cep-34 units from a midpoint
    {0x719b, 0x99079fc7a133a19bu},  // 0x1.f7352p-34 units from a midpoint
    {0x023e, 0xe036a505fd133a27u},  // 0x1.d3722p-34 units from a midpoint
    {0x0fdf, 0xf533898ae911902eu},  // 0x1.0d485p-33 units from a midpoint
    {0x7aa7, 0xe3165ed210051127u},  // 0x1.23328p-35 units from a midpoint
    {0x5eb6, 0xb7017643fac4a066u},  // 0x1.d63dcp-35 units from a midpoint
    {0x0856, 0x8472ec1674e104acu},  // 0x1.27becp-33 units from a midpoint
    {0x1e29, 0x84bee5cd98d14f9du},  // 0x1.25401p-33 units from a midpoint
};

constexpr Argument kExp[] = {
    {0x3ff1, 0xa5660ff79bbe9924u},  // 0x1.8d931p-33 units from a midpoint
    {0xbff1, 0xf613ddb93e978935u},  // 0x1.fbe7fp-33 units from a midpoint
    {0xbff1, 0xa89a6eabfb1648d9u},  // 0x1.be4a4p-36 units from a midpoint
    {0xbff1, 0x894dcac6cdaf0cebu},  // 0x1.91512p-34 units from a midpoint
    {0xbff1, 0xd6ee799827802c87u},  // 0x1.47508p-34 units from a midpoint
    {0x3ff1, 0x943115640ebede8fu},  // 0x1.f592d8p-33 units from a midpoint
    {0x3ff1, 0x96a344c3093aee89u},  // 0x1.bfc8p-40 units from a midpoint
    {0xbff1, 0xb9b3c0c76d2619a9u},  // 0x1.5095p-34 units from a midpoint
    {0x3ff1, 0xa4902458824ee859u},  // 0x1.24498p-34 units from a midpoint
    {0xbff1, 0xa37ebe3610f9215au},  // 0x1.58178p-36 units from a midpoint
    {0xbff1, 0x93dfa9e0404faffdu},  // 0x1.5e1ebp-33 units from a midpoint
    {0x3ff1, 0xa926071a41ea5d28u},  // 0x1.ac962p-33 units from a midpoint
    {0x3ff1, 0xf1cd02cf79656240u},  // 0x1.fc544p-35 units from a midpoint
    {0x3ff1, 0xc511339d2b1e32a3u},  // 0x1.f0382p-33 units from a midpoint
    {0x3ff1, 0xadc88494d31abcb9u},  // 0x1.277a8p-33 units from a midpoint
    {0xbff1, 0x9c478bf808e3bee0u},  // 0x1.c76a7p-33 units from a midpoint
    {0x3ff1, 0xf441c52e7c5f7326u},  // 0x1.43cd2p-34 units from a midpoint
    {0x3ff1, 0x91b7a2d731dbcf04u},  // 0x1.13e5d8p-33 units from a midpoint
    {0x3ff1, 0x88419fcc7fc27054u},  // 0x1.7578ap-34 units from a midpoint
    {0x3ff1, 0xb19833d96bd75f51u},  // 0x1.9f26ap-33 units from a midpoint
    {0xbff1, 0xa19c36a10aa2d38bu},  // 0x1.c8e48p-35 units from a midpoint
    {0x3ff1, 0xb1e046e54a1c16a3u},  // 0x1.94de9p-33 units from a midpoint
    {0xbff1, 0xf49766cd27651e1cu},  // 0x1.d96838p-33 units from a midpoint
    {0x3ff1, 0xc12c4fd7ec78492eu},  // 0x1.90b45p-33 units from a midpoint
    {0x3ff1, 0xd25fa71e5e8161c8u},  // 0x1.75a7p-37 units from a midpoint
    {0x3ff1, 0xd96ac8ffafa916d2u},  // 0x1.0e273p-34 units from a midpoint
    {0x3ff1, 0xded0a38c6ba1c85bu},  // 0x1.9fdap-34 units from a midpoint
    {0x3ff1, 0xd92457492ab797ecu},  // 0x1.49953p-33 units from a midpoint
    {0x3ff1, 0xa5d46c4ce6c37410u},  // 0x1.234ap-37 units from a midpoint
    {0x3ff1, 0x8beae8e406f14b03u},  // 0x1.94cb5p-33 units from a midpoint
    {0x3ff1, 0xb943af1b33301a03u},  // 0x1.4f8a8p-36 units from a midpoint
    {0xbff1, 0xc683e0fd2813beb6u},  // 0x1.aec22p-35 units from a midpoint
    {0xbff1, 0x9a2e2d4283ff0336u},  // 0x1.340cbp-33 units from a midpoint
    {0x3ff1, 0xfb7915948ea115a4u},  // 0x1.2d4258p-33 units from a midpoint
    {0xbff1, 0xbf57b1d745da1312u},  // 0x1.f16c2p-33 units from a midpoint
    {0xbff1, 0xdc9a558bd91d6615u},  // 0x1.4a8968p-33 units from a midpoint
    {0xbff1, 0xdffc625630d5f29eu},  // 0x1.3b8ffp-33 units from a midpoint
    {0x3ff1, 0xc50143ec3c23fb2eu},  // 0x1.3336p-33 units from a midpoint
    {0x3ff1, 0xbb854b31a7ae1b0eu},  // 0x1.4762ep-33 units from a midpoint
    {0xbff1, 0xd3cd56e161fc7b3eu},  // 0x1.c5519p-33 units from a midpoint
    {0x3ff1, 0x8a0a997db178c5adu},  // 0x1.8c21p-35 units from a midpoint
    {0x3ff1, 0x8c0ba0c4f16f97d9u},  // 0x1.a376f8p-33 units from a midpoint
    {0xbff1, 0x9cc25818ed304803u},  // 0x1.c4268p-36 units from a midpoint
    {0xbff1, 0xbae36061d9ed709eu},  // 0x1.a384p-34 units from a midpoint
    {0xbff1, 0xbb1ed4f5e53c922du},  // 0x1.51f34p-35 units from a midpoint
    {0x3ff1, 0xf009d746bf2256edu},  // 0x1.9c882p-34 units from a midpoint
    {0xbff1, 0x940f1e602e2865f6u},  // 0x1.f2132p-33 units from a midpoint
    {0x3ff1, 0x8ba55926d9b25879u},  // 0x1.0ce2cp-35 units from a midpoint
    {0x3ff1, 0xf6d579bf91751a9eu},  // 0x1.d4c2p-38 units from a midpoint
    {0x3ff1, 0xb9908f19da2eb237u},  // 0x1.ae2ecp-34 units from a midpoint
    {0x3ff1, 0x82984edf5d9ab765u},  // 0x1.3687p-33 units from a midpoint
    {0x3ff1, 0xece706780a3dca97u},  // 0x1.4f1f8p-33 units from a midpoint
    {0x3ff1, 0x8b2782c6a6cd3d0bu},  // 0x1.127dd8p-33 units from a midpoint
    {0x3ff1, 0x823166979770721fu},  // 0x1.e56f4p-33 units from a midpoint
};

}  // namespace elementary_hard_cases
