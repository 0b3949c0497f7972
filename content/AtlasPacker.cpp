// Maximal-rectangles packing: the free space is kept as possibly overlapping maximal rectangles.
#include "content/AtlasPacker.h"

#include <algorithm>
#include <climits>
#include <numeric>

namespace content {

namespace {

// Finds a position, and where it helps a quarter turn, for every rectangle of a batch. pack lists
// candidate texture sizes and hands them one by one to packInto, which picks a spot per rectangle
// and calls splitFree to cut that spot out of the free list. The free list is local to one
// attempt, so a size that fails leaves nothing behind for the next.
bool contains(const IntRect& a, const IntRect& b) {
    return b.x >= a.x && b.y >= a.y && b.x + b.w <= a.x + a.w && b.y + b.h <= a.y + a.h;
}

void splitFree(std::vector<IntRect>& free, const IntRect& used) {
    std::vector<IntRect> next;
    for (const IntRect& f : free) {
        // Rectangles that merely share an edge do not overlap, so such a free rectangle is kept
        // whole.
        if (used.x >= f.x + f.w || used.x + used.w <= f.x || used.y >= f.y + f.h ||
            used.y + used.h <= f.y) {
            next.push_back(f);
            continue;
        }
        // Each strip keeps the full height or width of f, so strips overlap at the corners. A
        // 30x20 piece in the corner of a free 100x100 leaves {30, 0, 70, 100} and {0, 20, 100,
        // 80}.
        if (used.x > f.x) next.push_back({f.x, f.y, used.x - f.x, f.h});
        if (used.x + used.w < f.x + f.w)
            next.push_back({used.x + used.w, f.y, f.x + f.w - used.x - used.w, f.h});
        if (used.y > f.y) next.push_back({f.x, f.y, f.w, used.y - f.y});
        if (used.y + used.h < f.y + f.h)
            next.push_back({f.x, used.y + used.h, f.w, f.y + f.h - used.y - used.h});
    }
    // Drop rectangles that another one holds.
    std::vector<IntRect> pruned;
    for (size_t i = 0; i < next.size(); ++i) {
        bool inside = false;
        for (size_t j = 0; j < next.size() && !inside; ++j) {
            if (i == j || !contains(next[j], next[i])) continue;
            // Of two equal rectangles keep the first.
            inside = !contains(next[i], next[j]) || j < i;
        }
        if (!inside) pruned.push_back(next[i]);
    }
    free.swap(pruned);
}

}  // namespace

std::optional<std::vector<Placement>> AtlasPacker::packInto(const std::vector<IntRect>& sizes,
                                                            int padding, int width, int height) {
    // Largest first: big frames are the hard ones to place.
    std::vector<size_t> order(sizes.size());
    // Indices are sorted rather than sizes, so out keeps the caller's order.
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        int ma = std::max(sizes[a].w, sizes[a].h), mb = std::max(sizes[b].w, sizes[b].h);
        if (ma != mb) return ma > mb;
        return sizes[a].w * sizes[a].h > sizes[b].w * sizes[b].h;
    });
    // Each rectangle carries its padding on its right and bottom only. The extra padding here lets
    // the last one hang over the edge: with padding 2, a 256 wide frame fills a 256 wide texture
    // as 258 of 258.
    std::vector<IntRect> free{{0, 0, width + padding, height + padding}};
    std::vector<Placement> out(sizes.size());
    for (size_t index : order) {
        int w = sizes[index].w + padding, h = sizes[index].h + padding;
        int bestShort = INT_MAX, bestLong = INT_MAX;
        IntRect best{};
        bool bestRotated = false, found = false;
        for (const IntRect& f : free) {
            for (int turn = 0; turn < 2; ++turn) {
                int rw = turn ? h : w, rh = turn ? w : h;
                if (rw > f.w || rh > f.h) continue;
                int leftW = f.w - rw, leftH = f.h - rh;
                int shortSide = std::min(leftW, leftH), longSide = std::max(leftW, leftH);
                // The comparison is strict, so on a full tie the earlier free rectangle and the
                // unturned position win.
                if (shortSide < bestShort || (shortSide == bestShort && longSide < bestLong)) {
                    bestShort = shortSide;
                    bestLong = longSide;
                    best = {f.x, f.y, rw, rh};
                    bestRotated = turn == 1;
                    found = true;
                }
            }
        }
        if (!found) return std::nullopt;
        out[index] = {best.x, best.y, bestRotated};
        splitFree(free, best);
    }
    return out;
}

std::optional<std::vector<Placement>> AtlasPacker::pack(const std::vector<IntRect>& sizes,
                                                        int padding, int maxSide, int& width,
                                                        int& height) {
    long area = 0;
    for (const IntRect& r : sizes)
        area += static_cast<long>(r.w + padding) * (r.h + padding);
    std::vector<std::pair<int, int>> tries;
    // A maxSide of 2048 gives sides of 512, 1024 and 2048, nine pairs before the area test.
    for (int w = maxSide / 4; w <= maxSide; w *= 2)
        for (int h = maxSide / 4; h <= maxSide; h *= 2)
            if (static_cast<long>(w) * h >= area) tries.push_back({w, h});
    std::stable_sort(tries.begin(), tries.end(), [](auto a, auto b) {
        long pa = static_cast<long>(a.first) * a.second, pb = static_cast<long>(b.first) * b.second;
        if (pa != pb) return pa < pb;
        // Of equal areas the wider goes first: 1024x512 before 512x1024.
        return a.first > b.first;
    });
    for (auto [w, h] : tries) {
        // width and height are written only on success. An empty list succeeds with the first size
        // tried.
        if (auto placed = packInto(sizes, padding, w, h)) {
            width = w;
            height = h;
            return placed;
        }
    }
    return std::nullopt;
}

}  // namespace content
