#include "image/ArrowHead.h"

#include <algorithm>
#include <cmath>

int ArrowHeadLength(int width) { return std::max(12, 4 * width); }
int ArrowHeadHalfWidth(int width) { return std::max(5, 2 * width); }

bool MakeArrowHead(POINT start, POINT tip, int width, ArrowHead* head) {
    const double dx = static_cast<double>(tip.x) - start.x, dy = static_cast<double>(tip.y) - start.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length == 0) return false;
    const double ux = dx / length, uy = dy / length;  // along the line
    const double baseX = tip.x - ux * ArrowHeadLength(width), baseY = tip.y - uy * ArrowHeadLength(width);
    const double w = ArrowHeadHalfWidth(width);
    // With y downwards, the left of the direction (ux, uy) is (uy, -ux).
    head->tip = tip;
    head->left = POINT{static_cast<LONG>(std::lround(baseX + uy * w)), static_cast<LONG>(std::lround(baseY - ux * w))};
    head->right = POINT{static_cast<LONG>(std::lround(baseX - uy * w)), static_cast<LONG>(std::lround(baseY + ux * w))};
    return true;
}
