// The atlas groups of the routing codes 0..10: for each code the atlas stems in the order their
// pictures are requested, released and their frame lists registered, and the loose pictures
// (drawn whole, without a frame list) its scene opens with, requested after the atlases so that
// they too are decoded on the workers and released with the group.
#pragma once

#include <string>
#include <vector>

class AssetGroups {
  public:
    static constexpr int kCodeCount = 11;
    // The stems of group `code` (0..10); empty for any other code.
    static const std::vector<std::string>& stems(int code);
    // The loose pictures of group `code`, file names with their extension; empty for any other
    // code.
    static const std::vector<std::string>& loosePictures(int code);
    static std::string picture(const std::string& stem) { return stem + ".png"; }
    static std::string frameList(const std::string& stem) { return stem + ".plist"; }
};
