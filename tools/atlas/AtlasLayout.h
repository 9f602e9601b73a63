#pragma once
// Packing of sprite rectangles into atlas pages. Header-only so the tests can use it directly.
//
// Each sprite reserves its own size plus `padding` pixels on every side; the packer fills that ring
// with the sprite's extruded edge pixels, so bilinear sampling at a sprite's border never reaches a
// neighbour. Pages are filled with a MaxRects packer (best short side fit), and the last page is
// shrunk to the smallest size, in steps of kPageStep pixels each way, that still holds what is left
// (every renderer SDL drives takes such textures: they are never mipmapped nor wrapped).

#include <algorithm>
#include <cstddef>
#include <limits>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zs::atlas {

struct Rect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;

    int right() const { return x + w; }
    int bottom() const { return y + h; }
    bool contains(const Rect& other) const {
        return other.x >= x && other.y >= y && other.right() <= right() && other.bottom() <= bottom();
    }
    bool overlaps(const Rect& other) const {
        return x < other.right() && other.x < right() && y < other.bottom() && other.y < bottom();
    }
};

struct Size {
    int w = 0;
    int h = 0;
};

class MaxRectsPacker {
  public:
    MaxRectsPacker(int width, int height) : width_(width), height_(height) {
        free_.push_back({0, 0, width, height});
    }

    std::optional<Rect> insert(int w, int h) {
        if (w <= 0 || h <= 0) return std::nullopt;
        int bestShort = std::numeric_limits<int>::max();
        int bestLong = std::numeric_limits<int>::max();
        std::optional<Rect> best;
        for (const Rect& f : free_) {
            if (f.w < w || f.h < h) continue;
            int leftoverW = f.w - w;
            int leftoverH = f.h - h;
            int shortSide = std::min(leftoverW, leftoverH);
            int longSide = std::max(leftoverW, leftoverH);
            if (shortSide < bestShort || (shortSide == bestShort && longSide < bestLong)) {
                bestShort = shortSide;
                bestLong = longSide;
                best = Rect{f.x, f.y, w, h};
            }
        }
        if (best) place(*best);
        return best;
    }

    int width() const { return width_; }
    int height() const { return height_; }

  private:
    void place(const Rect& used) {
        std::vector<Rect> next;
        next.reserve(free_.size() + 4);
        for (const Rect& f : free_) {
            if (!f.overlaps(used)) {
                next.push_back(f);
                continue;
            }
            if (used.x > f.x) next.push_back({f.x, f.y, used.x - f.x, f.h});
            if (used.right() < f.right()) next.push_back({used.right(), f.y, f.right() - used.right(), f.h});
            if (used.y > f.y) next.push_back({f.x, f.y, f.w, used.y - f.y});
            if (used.bottom() < f.bottom())
                next.push_back({f.x, used.bottom(), f.w, f.bottom() - used.bottom()});
        }
        // Drop free rectangles that lie inside another one.
        std::vector<Rect> pruned;
        pruned.reserve(next.size());
        for (std::size_t i = 0; i < next.size(); ++i) {
            bool inside = false;
            for (std::size_t j = 0; j < next.size() && !inside; ++j) {
                if (i == j || !next[j].contains(next[i])) continue;
                // Of two identical rectangles keep the first one only.
                inside = !next[i].contains(next[j]) || j < i;
            }
            if (!inside) pruned.push_back(next[i]);
        }
        free_ = std::move(pruned);
    }

    int width_;
    int height_;
    std::vector<Rect> free_;
};

struct Placement {
    int page = 0;
    Rect rect; // where the sprite's own pixels go (the padding ring surrounds it)
};

struct Layout {
    std::vector<Placement> placements; // one per input size, same order
    std::vector<Size> pages;
    std::vector<int> pageGroups; // the group of each page (see layoutGroups)
};

inline constexpr int kPageStep = 64;

inline int nextPowerOfTwo(int v) {
    int p = 1;
    while (p < v) p <<= 1;
    return p;
}

namespace detail {

// Packs as many of `order` (indices into sizes) as fit on one page of the given size. Returns the
// indices that did not fit.
inline std::vector<std::size_t> packPage(const std::vector<Size>& sizes,
                                         const std::vector<std::size_t>& order, int pageW, int pageH,
                                         int padding, int pageIndex, std::vector<Placement>& out) {
    MaxRectsPacker packer(pageW, pageH);
    std::vector<std::size_t> rest;
    for (std::size_t i : order) {
        auto cell = packer.insert(sizes[i].w + 2 * padding, sizes[i].h + 2 * padding);
        if (!cell) {
            rest.push_back(i);
            continue;
        }
        out[i] = Placement{pageIndex, Rect{cell->x + padding, cell->y + padding, sizes[i].w, sizes[i].h}};
    }
    return rest;
}

} // namespace detail

inline Layout layoutSprites(const std::vector<Size>& sizes, int maxPageSize, int padding) {
    for (const Size& s : sizes) {
        if (s.w <= 0 || s.h <= 0) throw std::invalid_argument("sprite with empty size");
        if (s.w + 2 * padding > maxPageSize || s.h + 2 * padding > maxPageSize)
            throw std::invalid_argument("sprite of " + std::to_string(s.w) + "x" + std::to_string(s.h) +
                                        " does not fit a " + std::to_string(maxPageSize) + " page");
    }
    std::vector<std::size_t> order(sizes.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        int sideA = std::max(sizes[a].w, sizes[a].h);
        int sideB = std::max(sizes[b].w, sizes[b].h);
        if (sideA != sideB) return sideA > sideB;
        return sizes[a].w * sizes[a].h > sizes[b].w * sizes[b].h;
    });

    Layout layout;
    layout.placements.resize(sizes.size());
    std::vector<std::size_t> remaining = order;
    while (!remaining.empty()) {
        int page = static_cast<int>(layout.pages.size());
        std::vector<Placement> trial = layout.placements;
        std::vector<std::size_t> rest =
            detail::packPage(sizes, remaining, maxPageSize, maxPageSize, padding, page, trial);
        if (!rest.empty()) {
            layout.placements = std::move(trial);
            layout.pages.push_back({maxPageSize, maxPageSize});
            remaining = std::move(rest);
            continue;
        }
        // Everything left fits on this page: find the smallest page that still holds it. For each width,
        // the least height is searched by halving, as a taller page holds what a shorter one does.
        Size best{maxPageSize, maxPageSize};
        std::vector<Placement> bestPlacements = std::move(trial);
        const int step = std::min(kPageStep, maxPageSize);
        const int steps = (maxPageSize + step - 1) / step;
        auto side = [&](int n) { return std::min(n * step, maxPageSize); };
        long long area = 0;
        int widest = 0, tallest = 0;
        for (std::size_t i : remaining) {
            const int w = sizes[i].w + 2 * padding, h = sizes[i].h + 2 * padding;
            area += static_cast<long long>(w) * h;
            widest = std::max(widest, w), tallest = std::max(tallest, h);
        }
        for (int wi = 1; wi <= steps; ++wi) {
            const int w = side(wi);
            if (w < widest) continue;
            // The least height that holds everything at this width lies in [lo, hi]: no shorter page
            // holds the tallest sprite or the sprites' whole area.
            const long long least = std::max<long long>(tallest, (area + w - 1) / w);
            int lo = static_cast<int>(std::min<long long>(steps, (least + step - 1) / step)), hi = steps;
            std::vector<Placement> found;
            while (lo <= hi) {
                const int mid = (lo + hi) / 2;
                if (static_cast<long long>(w) * side(mid) >= static_cast<long long>(best.w) * best.h) {
                    hi = mid - 1;
                    continue;
                }
                std::vector<Placement> smaller = layout.placements;
                if (detail::packPage(sizes, remaining, w, side(mid), padding, page, smaller).empty()) {
                    best = {w, side(mid)};
                    found = std::move(smaller);
                    hi = mid - 1;
                } else {
                    lo = mid + 1;
                }
            }
            if (!found.empty()) bestPlacements = std::move(found);
        }
        layout.placements = std::move(bestPlacements);
        layout.pages.push_back(best);
        remaining.clear();
    }
    layout.pageGroups.assign(layout.pages.size(), 0);
    return layout;
}

// Packs each group of sprites (groups[i] is the group of sizes[i]) onto pages of its own, so that
// what is drawn together can be loaded together; the pages come in the order of the group numbers.
inline Layout layoutGroups(const std::vector<Size>& sizes, const std::vector<int>& groups, int maxPageSize,
                           int padding) {
    if (groups.size() != sizes.size()) throw std::invalid_argument("one group per sprite is needed");
    std::vector<int> ids(groups);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    Layout layout;
    layout.placements.resize(sizes.size());
    for (int group : ids) {
        std::vector<std::size_t> members;
        std::vector<Size> memberSizes;
        for (std::size_t i = 0; i < sizes.size(); ++i)
            if (groups[i] == group) members.push_back(i), memberSizes.push_back(sizes[i]);
        Layout part = layoutSprites(memberSizes, maxPageSize, padding);
        const int firstPage = static_cast<int>(layout.pages.size());
        for (std::size_t m = 0; m < members.size(); ++m) {
            layout.placements[members[m]] = part.placements[m];
            layout.placements[members[m]].page += firstPage;
        }
        layout.pages.insert(layout.pages.end(), part.pages.begin(), part.pages.end());
        layout.pageGroups.insert(layout.pageGroups.end(), part.pages.size(), group);
    }
    return layout;
}

} // namespace zs::atlas
