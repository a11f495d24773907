#pragma once
// Arguments whose exact ln or exp lies so close to a midpoint between two
// extended values that the fast path's error bound leaves the rounding in
// doubt (ln: within 2^-25 units in the last place, exp: within 2^-36), so
// that the accurate path decides. Found by the searches in
// ElementaryAccuracyTest.cpp, run long with MPFR:
//   GROWTH_PRINT_HARD_CASES=1 GROWTH_ACCURACY_SAMPLES=8000000 elementary_accuracy_tests --gtest_filter=*HardCasesNear*
// ln: large and small arguments, within 2^-30; exp: arguments near 2^-14
// within 2^-36.2, and the closest of those near 2^-30. Each comment is the
// distance the test measures again.
#include <cstdint>

namespace elementary_hard_cases {

struct Argument {
    std::uint16_t signAndExponent;
    std::uint64_t significand;
};

constexpr Argument kLn[] = {
    {0x1113, 0xae608023d7594517u},  // 2^-35.0 units from a midpoint
    {0x6d1a, 0xef764fdccd1ba261u},  // 2^-34.1 units from a midpoint
    {0x5dc4, 0xb7347acaedfb51ccu},  // 2^-33.9 units from a midpoint
    {0x61c3, 0xc6857454150d1d4cu},  // 2^-33.6 units from a midpoint
    {0x7790, 0xa3a5eac727c1d6b6u},  // 2^-33.4 units from a midpoint
    {0x05e3, 0x87ec9860d62703e7u},  // 2^-33.3 units from a midpoint
    {0x7826, 0xb2ac363bb0e4e256u},  // 2^-32.9 units from a midpoint
    {0x6744, 0xaf22c52c15d9ac99u},  // 2^-32.8 units from a midpoint
    {0x0dce, 0xde83efaccd2ebdc0u},  // 2^-32.7 units from a midpoint
    {0x2860, 0xbb2ba5b2a08ec94au},  // 2^-32.7 units from a midpoint
    {0x7296, 0xa077b042a917b6b1u},  // 2^-32.6 units from a midpoint
    {0x7bc8, 0xb4c513af967f3704u},  // 2^-32.4 units from a midpoint
    {0x187c, 0x84e8ce70f5684ab6u},  // 2^-32.3 units from a midpoint
    {0x028b, 0x9c3153537fe36a60u},  // 2^-32.2 units from a midpoint
    {0x1984, 0xe8679a517383c1fbu},  // 2^-32.2 units from a midpoint
    {0x7619, 0xeb62649bef19cb57u},  // 2^-32.1 units from a midpoint
    {0x1dd9, 0xdd49cf916d1b7a5eu},  // 2^-32.0 units from a midpoint
    {0x04b1, 0xe3cd61f0d4de2c2fu},  // 2^-31.9 units from a midpoint
    {0x0467, 0xb352a12212115119u},  // 2^-31.9 units from a midpoint
    {0x1b51, 0xe4eca32cbffc149cu},  // 2^-31.8 units from a midpoint
    {0x7825, 0x90e0d029177d479fu},  // 2^-31.7 units from a midpoint
    {0x1538, 0xfe71bc1f360a1796u},  // 2^-31.5 units from a midpoint
    {0x142e, 0xa681e77d589bbafcu},  // 2^-31.4 units from a midpoint
    {0x6b7e, 0xc7095faf1efbb2a2u},  // 2^-31.4 units from a midpoint
    {0x06e9, 0xa69138f810c3de63u},  // 2^-31.4 units from a midpoint
    {0x0352, 0xef2f8d4b3a7742f5u},  // 2^-31.3 units from a midpoint
    {0x1817, 0xf28f32aa3a36040fu},  // 2^-31.3 units from a midpoint
    {0x1066, 0xa1690f70515fd38eu},  // 2^-31.3 units from a midpoint
    {0x0f64, 0xf2aefdb53fc8fb35u},  // 2^-31.3 units from a midpoint
    {0x0a77, 0xa177506c604df34cu},  // 2^-31.2 units from a midpoint
    {0x7d47, 0x972fad5cda7a58ffu},  // 2^-31.2 units from a midpoint
    {0x0e4a, 0x868302cd9f3a3dc6u},  // 2^-31.1 units from a midpoint
    {0x1d5a, 0xbe27fd8d883502ccu},  // 2^-31.1 units from a midpoint
    {0x77f3, 0xfdf807f754e1aa44u},  // 2^-31.0 units from a midpoint
    {0x75fe, 0xe026ba23549b67bbu},  // 2^-31.0 units from a midpoint
    {0x7e16, 0xe13a9c1bcf193b5au},  // 2^-31.0 units from a midpoint
    {0x6cd9, 0xa53141b251e32779u},  // 2^-31.0 units from a midpoint
    {0x142f, 0xebd9f14945f352d9u},  // 2^-31.0 units from a midpoint
    {0x712d, 0xf46d0a6787a9be3du},  // 2^-30.9 units from a midpoint
    {0x036c, 0xdb9c166fef0fd4bau},  // 2^-30.8 units from a midpoint
    {0x6b76, 0x9e5a6823b5215fe7u},  // 2^-30.8 units from a midpoint
    {0x2698, 0xf551580d0a032e41u},  // 2^-30.7 units from a midpoint
    {0x03b5, 0x8c00546a4f2f6b49u},  // 2^-30.7 units from a midpoint
    {0x0efe, 0xa0b5aaa398937807u},  // 2^-30.7 units from a midpoint
    {0x0434, 0xc0569f3ad0cb13f8u},  // 2^-30.6 units from a midpoint
    {0x2561, 0xbd4b7f0f67b79782u},  // 2^-30.6 units from a midpoint
    {0x7caf, 0x87dae10c679c56e8u},  // 2^-30.5 units from a midpoint
    {0x0ea9, 0xcc6bde892fe5ff67u},  // 2^-30.5 units from a midpoint
    {0x1813, 0xd57a3855e978e84fu},  // 2^-30.5 units from a midpoint
    {0x0b26, 0xd129cecd0d89fa10u},  // 2^-30.5 units from a midpoint
    {0x2041, 0xe0ecda8f1121743eu},  // 2^-30.5 units from a midpoint
    {0x626f, 0x877ba123d043acc6u},  // 2^-30.5 units from a midpoint
    {0x57ae, 0xbc1bb0e581c31526u},  // 2^-30.4 units from a midpoint
    {0x0f3d, 0x8c323d3cda5c24ddu},  // 2^-30.3 units from a midpoint
    {0x6a3b, 0x9254c40620f7796au},  // 2^-30.3 units from a midpoint
    {0x2000, 0x92c9878c73c67cd8u},  // 2^-30.3 units from a midpoint
    {0x138e, 0xe7941d6303f31d0au},  // 2^-30.2 units from a midpoint
    {0x67cf, 0xb1e0ec48f163524bu},  // 2^-30.1 units from a midpoint
    {0x09dd, 0xbac2ef75909e31e7u},  // 2^-30.1 units from a midpoint
    {0x76ea, 0xe45e5b90c284dd2bu},  // 2^-30.1 units from a midpoint
    {0x2526, 0xfd668bd880e532e9u},  // 2^-30.1 units from a midpoint
    {0x0274, 0xb4edac4a7563559bu},  // 2^-30.0 units from a midpoint
    {0x01e0, 0xd8a5be7cbe67c43eu},  // 2^-30.0 units from a midpoint
};

constexpr Argument kExp[] = {
    {0x3ff1, 0xb8189d0aa5d56359u},  // 2^-38.2 units from a midpoint
    {0xbff1, 0xdcebe0e5c97b1710u},  // 2^-36.6 units from a midpoint
    {0xbfe1, 0x993ca7977ee63ac6u},  // 2^-53.9 units from a midpoint
    {0xbfe1, 0xb5e88927d50a94a9u},  // 2^-52.1 units from a midpoint
    {0xbfe1, 0xae7501df8b8d1017u},  // 2^-52.0 units from a midpoint
    {0x3fe1, 0x8b3932c871235849u},  // 2^-51.2 units from a midpoint
    {0x3fe1, 0xa26115bc8403eeadu},  // 2^-50.9 units from a midpoint
    {0x3fe1, 0xa6cde1a8ed416714u},  // 2^-50.7 units from a midpoint
    {0x3fe1, 0xa523e9a2f5e2bf26u},  // 2^-50.7 units from a midpoint
    {0x3fe1, 0xf8b0bbfed9a466f3u},  // 2^-49.8 units from a midpoint
    {0x3fe1, 0xde8cb4f71a1ea32du},  // 2^-49.7 units from a midpoint
    {0xbfe1, 0x9105ce36189e4eeau},  // 2^-49.4 units from a midpoint
    {0xbfe1, 0xbe15c08584912e79u},  // 2^-49.2 units from a midpoint
    {0xbfe1, 0xbdd76a05231f1f37u},  // 2^-49.2 units from a midpoint
    {0xbfe1, 0xe1db3806ed0c50cdu},  // 2^-48.9 units from a midpoint
    {0xbfe1, 0x9ae0f707c6cdbb98u},  // 2^-48.8 units from a midpoint
    {0x3fe1, 0x8cf5cf592988e4beu},  // 2^-48.8 units from a midpoint
    {0xbfe1, 0x9ad9766b86a96ccbu},  // 2^-48.7 units from a midpoint
    {0xbfe1, 0xf11feb089c7471fbu},  // 2^-48.6 units from a midpoint
    {0x3fe1, 0xdd190972a42f0ceeu},  // 2^-48.4 units from a midpoint
    {0xbfe1, 0xb19b9a699ce22866u},  // 2^-48.4 units from a midpoint
    {0x3fe1, 0xf2f297cd05c1cc6bu},  // 2^-48.4 units from a midpoint
    {0x3fe1, 0x82ccfa3594acb706u},  // 2^-48.3 units from a midpoint
    {0x3fe1, 0xdbbe4aec6d83796au},  // 2^-48.3 units from a midpoint
    {0x3fe1, 0xc1a0de7316302dfau},  // 2^-48.3 units from a midpoint
    {0x3fe1, 0xb47033eea3481728u},  // 2^-48.3 units from a midpoint
    {0x3fe1, 0xe21ebe668116d080u},  // 2^-48.2 units from a midpoint
    {0xbfe1, 0xefec1cd7b36ade77u},  // 2^-48.2 units from a midpoint
    {0x3fe1, 0x89dec0d376ff4f29u},  // 2^-48.1 units from a midpoint
    {0x3fe1, 0x8ac2dcdb7325563eu},  // 2^-48.0 units from a midpoint
    {0xbfe1, 0xd7bc194f4735f2dbu},  // 2^-48.0 units from a midpoint
    {0x3fe1, 0x9dd783c41ab7cbc9u},  // 2^-48.0 units from a midpoint
    {0x3fe1, 0x954cc41b03b632ccu},  // 2^-47.9 units from a midpoint
    {0x3fe1, 0xd03b2f0efa7f175eu},  // 2^-47.9 units from a midpoint
    {0x3fe1, 0xbeff324ce600cbbeu},  // 2^-47.9 units from a midpoint
    {0x3fe1, 0xbd5408beefeb3dfdu},  // 2^-47.8 units from a midpoint
    {0x3fe1, 0x8354010fd283ad63u},  // 2^-47.8 units from a midpoint
    {0xbfe1, 0x9e4f7a61b798cef3u},  // 2^-47.7 units from a midpoint
    {0xbfe1, 0x9923a7a9de6e8d7fu},  // 2^-47.7 units from a midpoint
    {0x3fe1, 0xd1802c503235ddddu},  // 2^-47.6 units from a midpoint
    {0x3fe1, 0x8a69272634a9da65u},  // 2^-47.5 units from a midpoint
    {0xbfe1, 0xf23ab69964cc3abcu},  // 2^-47.5 units from a midpoint
    {0x3fe1, 0xa9ebfa86dcda56cdu},  // 2^-47.5 units from a midpoint
    {0xbfe1, 0xa4839fcb56e3a1a3u},  // 2^-47.5 units from a midpoint
    {0x3fe1, 0xbdf1dec7ec43e21au},  // 2^-47.4 units from a midpoint
    {0x3fe1, 0xe790f27e1a246133u},  // 2^-47.4 units from a midpoint
    {0x3fe1, 0x9e315d0358fc1eaau},  // 2^-47.4 units from a midpoint
    {0x3fe1, 0xc17cb1a2d70afdabu},  // 2^-47.4 units from a midpoint
    {0x3fe1, 0xc42cfcd406ac53c9u},  // 2^-47.2 units from a midpoint
    {0x3fe1, 0xe3b568e375d31db5u},  // 2^-47.2 units from a midpoint
    {0x3fe1, 0xcd129cc88ee4be2cu},  // 2^-47.1 units from a midpoint
    {0x3fe1, 0xb49f60faa23df194u},  // 2^-47.1 units from a midpoint
    {0xbfe1, 0xfcf0cb4e17abcaf4u},  // 2^-47.1 units from a midpoint
    {0x3fe1, 0x9365c4644c87dfffu},  // 2^-47.1 units from a midpoint
    {0x3fe1, 0x951f6188c489d276u},  // 2^-47.1 units from a midpoint
    {0x3fe1, 0x842c0198cf0a5b26u},  // 2^-47.0 units from a midpoint
    {0x3fe1, 0xaebda8f2c2e68749u},  // 2^-46.9 units from a midpoint
    {0x3fe1, 0xf2b2417b07aa0048u},  // 2^-46.9 units from a midpoint
    {0x3fe1, 0xb052096afa3c6308u},  // 2^-46.9 units from a midpoint
    {0x3fe1, 0xbc8f616ff4746252u},  // 2^-46.8 units from a midpoint
    {0x3fe1, 0xfecef313a982b959u},  // 2^-46.7 units from a midpoint
    {0x3fe1, 0xcf7be2e67f59ac68u},  // 2^-46.7 units from a midpoint
    {0x3fe1, 0x9506770404fde52cu},  // 2^-46.7 units from a midpoint
    {0xbfe1, 0xb2f50ba88466bb13u},  // 2^-46.7 units from a midpoint
};

}  // namespace elementary_hard_cases
