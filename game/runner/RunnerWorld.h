// What makes each runner world its own: one row per world of layers, sky, picture pairs, props,
// blocks, hazards, spacing ranges, kill target, sounds and falling particles.
#pragma once

#include <span>

#include "engine/core/Geometry.h"

struct RunnerWorld {
    // The scenery lists a world may have, named as the stage names them.
    enum class ListId { FarRocks, FarTrees, NearTrees, Clouds, NearRocks };
    // The day cycles of the celestial pieces.
    enum class Cycle { Moon, Sun, Planet };
    // The tint's endless fade.
    enum class Fade { None, Day, Sea };

    // An atlas frame that crosses the sky: placed at (fX, 0.5) of the screen.
    struct SkyPiece {
        const char* pFrame;
        float fX;
        bool bOnStage;  // on the stage itself (the glows), else in the sky layer
        int nZ;
        float fScale;
        Cycle cycle;
    };

    // Two copies of a loose picture tiling horizontally; the frame loop scrolls them by fFactor.
    struct PictureRow {
        const char* pPicture;
        float fY;  // fraction of the height; the ground strip sits on the ground instead
        int nLayerZ;
        int nZ;
        bool bMirrorSecond;
        float fSpacing;  // the second copy starts fSpacing widths on, less one point
        float fFactor;
        bool bOnGround;
    };

    // A loose picture that does not move.
    struct StillPiece {
        const char* pPicture;
        float fX, fY;
        int nLayerZ;
        int nZ;
        engine::Vec2 anchor;
    };

    // One picture a prop run may draw, with its height: y = (fY + fYPerStep * k) * H.
    struct PropPicture {
        const char* pFrame;
        float fY;
        float fYPerStep;
    };

    // A run of props of one refill: its count, pictures and the draws made for each sprite.
    struct PropRun {
        int nCount;       // sprites, plus a draw % nCountRange when that is not 0
        int nCountRange;  // drawn once per call
        std::span<const PropPicture> vecPictures;  // several: one is drawn per sprite
        bool bMirror;                              // a coin per sprite mirrors it
        int nHeightRange;                          // k = draw % nHeightRange
        float fStep;     // the sprite starts fStep newest widths on (plus draw % nStepRange)
        int nStepRange;  // drawn per sprite when not 0
        bool bRandomZ;   // z-order -1, 0 or 1, drawn per sprite
        bool bBob;       // bobs up and down for ever
    };

    // A scenery list: what it scrolls by, where it lives and what one refill adds.
    struct ListRow {
        ListId id;
        float fFactor;
        int nLayerZ;
        std::span<const PropRun> vecRuns;
    };

    // One kind of hazard, made at (1.1, fY) of the screen.
    struct HazardRow {
        const char* pFrame;
        float fY;
        const char* pAnimation;  // printf pattern of its endless animation; nullptr: none
        int nFrames;
        float fDelay;
        bool bTopLeft;     // a cloud: top-left anchored at 400 points (scaled) high
        float fFallbackX;  // fraction of the width it moves to when placed over a block
        int nTag;
        const char* pWakeSound;
    };

    // The world's falling particles (snow emitter, or rain for the sea).
    struct ParticleRow {
        bool bRain;
        const char* pTexture;
        float fX;               // fraction of the width; y is 1.2 of the height
        float fLife, fLifeVar;  // fLifeVar < 0 keeps the emitter's own variance
        engine::Vec2 gravity;
        float fSpeed, fSpeedVar;
        bool bPaleStart;  // start colour 0.9 grey with a blue variance of 0.1
    };

    int nWorld;
    std::span<const int> vecLayerZ;  // back to front: the sky layer first, the front layer last

    const char* pSky;
    std::span<const SkyPiece> vecSkyPieces;
    const char* pTint;  // nullptr: no tint
    int nTintLayerZ;
    Fade fade;
    std::span<const PictureRow> vecPairs;  // in the order the frame loop scrolls them
    const char* pGround;
    float fGroundY;
    std::span<const StillPiece> vecStills;
    std::span<const ListRow> vecLists;  // in the order the frame loop handles them

    const char* pBlockFrames[2];  // by the lowest bit of one draw per block
    float fBlockTopDrop;          // the ground on a block lies this far (scaled) below its top
    std::span<const HazardRow> vecHazards;  // several: a coin per hazard picks one
    float fWakeX;                           // fraction of the width where hazards wake up

    int nBlockGapMin, nBlockGapRange;
    int nHazardGapMin, nHazardGapRange;
    int nKillTarget;  // the stage is cleared once the kills exceed it
    const char* pAmbient;
    ParticleRow particles;

    // The row of world 1 (forest) .. 5 (sea).
    static const RunnerWorld& get(int nWorld);
    static constexpr int kWorldCount = 5;
};
