// The parts of a rectangle that no monitor covers (monitors of different sizes leave corners of
// the virtual screen that no monitor shows): a capture paints them black instead of whatever
// the display's memory holds there. Pure rule, shared by the capture and the host tests.
#pragma once

#include "base/DeskRules.h"
#include "base/wintypes.h"

#include <algorithm>
#include <vector>

// The uncovered parts of area, as rectangles that do not overlap: the area is cut into cells at
// every monitor edge inside it, and the cells of a row that no monitor covers are joined.
inline std::vector<RECT> UncoveredParts(const RECT& area, const std::vector<RECT>& monitors) {
    if (RectWidth(area) <= 0 || RectHeight(area) <= 0) return {};
    std::vector<LONG> xs = {area.left, area.right}, ys = {area.top, area.bottom};
    for (const RECT& m : monitors) {
        for (LONG x : {m.left, m.right})
            if (x > area.left && x < area.right) xs.push_back(x);
        for (LONG y : {m.top, m.bottom})
            if (y > area.top && y < area.bottom) ys.push_back(y);
    }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    std::vector<RECT> parts;
    for (size_t j = 0; j + 1 < ys.size(); ++j) {
        bool open = false;
        RECT run = {};
        for (size_t i = 0; i + 1 < xs.size(); ++i) {
            bool covered = false;
            for (const RECT& m : monitors)
                if (m.left <= xs[i] && xs[i + 1] <= m.right && m.top <= ys[j] && ys[j + 1] <= m.bottom) covered = true;
            if (!covered && open) {
                run.right = xs[i + 1];
            } else if (!covered) {
                run = RECT{xs[i], ys[j], xs[i + 1], ys[j + 1]};
                open = true;
            } else if (open) {
                parts.push_back(run);
                open = false;
            }
        }
        if (open) parts.push_back(run);
    }
    return parts;
}
