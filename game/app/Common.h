// The factory through which scenes and characters make their scaled, placed sprites and their
// frame animations. Names are given without ".png"; positions are fractions of the window.
#pragma once

#include "engine/content/Animation.h"
#include "engine/sprites/Sprite.h"

class Common {
  public:
    // Longest name the factory takes: with ".png" and its terminator it fits 52 bytes.
    static constexpr int kMaxNameLength = 47;

    // From a picture file; stretch: x by fScaleX and y by fScaleY, else uniform by fScaleN.
    static engine::Sprite* newSprite(const char* name, float fx, float fy, engine::Node* parent,
                                     int z, bool stretch, float scale);
    // As newSprite, uniform by fScaleY.
    static engine::Sprite* newSprite_Y(const char* name, float fx, float fy, engine::Node* parent,
                                       int z, bool stretch, float scale);
    // From an atlas frame of the frame cache.
    static engine::Sprite* newSpriteFromPlist(const char* name, float fx, float fy,
                                              engine::Node* parent, int z, bool stretch,
                                              float scale);
    static engine::Sprite* newSpriteFromPlist_Y(const char* name, float fx, float fy,
                                                engine::Node* parent, int z, bool stretch,
                                                float scale);

    // Frames format(1)..format(count).
    static engine::Animation* newAnimation(const char* format, int count, float delay,
                                           bool restore);
    // Frames format(count)..format(1).
    static engine::Animation* newAnimation1(const char* format, int count, float delay,
                                            bool restore);
    // Frames format(first)..format(last), both included.
    static engine::Animation* newAnimation2(const char* format, int first, int last, float delay,
                                            bool restore);

    static void setNormalScale(engine::Node* node);
    static void setAdjustScale(engine::Node* node);
};
