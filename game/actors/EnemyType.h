// The kinds of enemy and medallion the runner stages spawn; the values are what the spawner's
// per-world mixes and the catalogue rows are keyed by.
#pragma once

enum EnemyType : int {
    ENEMY_BEHOLDER = 0,
    ENEMY_EYES = 1,
    ENEMY_GNOLL = 2,
    ENEMY_GOBLIN = 3,
    ENEMY_GOBLIN_JUMP = 4,
    ENEMY_MUD = 5,
    ENEMY_ONE_EYE = 6,
    ENEMY_MEDALLION = 7,
    ENEMY_MEDALLION2 = 8,
    ENEMY_MEDALLION3 = 9,
    ENEMY_FLY_MONSTER = 10,
    ENEMY_GIANT = 11,
    ENEMY_BALL = 12,
    ENEMY_SPIDER = 13,
    ENEMY_WARM = 14,
    ENEMY_YELLOW = 15,
    ENEMY_YETI = 16,
    ENEMY_AIRBALLON = 17,
    ENEMY_COCCATRICE = 18,
    ENEMY_HANDS = 19,
    ENEMY_DRAG = 20,
    ENEMY_ROC = 21,
    ENEMY_ROCKET = 22,
    ENEMY_MUD_VIOLET = 23,
    ENEMY_BEE = 24,
    ENEMY_FORMIAN = 25,
    ENEMY_FROG = 26,
    ENEMY_KILLER_CLOUD = 27,
    ENEMY_LITTLE_FLY = 28,
    ENEMY_RINO = 29,
    ENEMY_TORNADO = 30,
    ENEMY_HEADS = 31,
    ENEMY_HERMIT_CRAB = 32,
    ENEMY_MANTA = 33,
    ENEMY_OCTOPUS = 34,
    ENEMY_SNAKE = 35,
    ENEMY_TRITON = 36,
    ENEMY_WAVE = 37,
};

inline constexpr int kEnemyTypeCount = 38;

// Medallions stand still in the air and are collected, not fought.
constexpr bool isMedallion(EnemyType eType) {
    return eType == ENEMY_MEDALLION || eType == ENEMY_MEDALLION2 || eType == ENEMY_MEDALLION3;
}
