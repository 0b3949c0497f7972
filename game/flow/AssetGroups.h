// The atlas groups of the routing codes 0..10: for each code the atlas stems in the order their
// pictures are requested, released and their frame lists registered.
#pragma once

#include <string>
#include <vector>

class AssetGroups {
  public:
    static constexpr int kCodeCount = 11;
    // The stems of group `code` (0..10); empty for any other code.
    static const std::vector<std::string>& stems(int code);
    static std::string picture(const std::string& stem) { return stem + ".png"; }
    static std::string frameList(const std::string& stem) { return stem + ".plist"; }
};
