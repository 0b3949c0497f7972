// Routing codes, the numbers nPrevStage and nNextStage carry between scenes: 0 the world map,
// 1..5 the runner stage of world n, 6..10 the boss stage of world n (code n + 5).
#pragma once

namespace routing {

inline constexpr int kMapCode = 0;
inline constexpr int kWorldCount = 5;

constexpr int bossCode(int nWorld) {
    return nWorld + kWorldCount;
}
// Every code past the runner stages counts as a boss stage's.
constexpr bool isBossCode(int nCode) {
    return nCode > kWorldCount;
}
constexpr int worldOf(int nCode) {
    return isBossCode(nCode) ? nCode - kWorldCount : nCode;
}

}  // namespace routing
