// Where the preview pane puts the current image and how its scroll bars move. Pure rules,
// shared by the main dialog and the host tests.
#pragma once

#include "base/wintypes.h"

struct PreviewLayout {
    bool showHScroll;
    bool showVScroll;
    bool scrollable;
    int hRangeMax;  // scroll ranges start at 0
    int vRangeMax;
    int destX;      // destination of the 1:1 copy inside the pane
    int destY;
    int copyWidth;
    int copyHeight;
};

// paneWidth x paneHeight is the pane, imageWidth x imageHeight the current image. The image is
// centred only when it is smaller than the pane in both directions; otherwise it starts at the
// pane's top-left corner and the direction that does not fit gets its scroll bar.
inline PreviewLayout ComputePreviewLayout(int paneWidth, int paneHeight, int imageWidth, int imageHeight) {
    PreviewLayout layout{};
    layout.hRangeMax = imageWidth - paneWidth;
    layout.vRangeMax = imageHeight - paneHeight;
    layout.showHScroll = paneWidth < imageWidth;
    layout.showVScroll = paneHeight < imageHeight;
    layout.scrollable = layout.showHScroll || layout.showVScroll;
    // A zero extent counts as one for the placement only.
    int pw = paneWidth ? paneWidth : 1, ph = paneHeight ? paneHeight : 1;
    int w = imageWidth ? imageWidth : 1, h = imageHeight ? imageHeight : 1;
    if (w < pw && h < ph) {
        layout.destX = pw / 2 - w / 2;
        layout.destY = ph / 2 - h / 2;
    }
    layout.copyWidth = imageWidth;
    layout.copyHeight = imageHeight;
    return layout;
}

// Scroll codes with the platform's values (SB_LINEUP ... SB_ENDSCROLL).
enum PreviewScrollCode {
    kScrollLineBack = 0,
    kScrollLineForward = 1,
    kScrollPageBack = 2,
    kScrollPageForward = 3,
    kScrollThumbPosition = 4,
    kScrollThumbTrack = 5,
    kScrollToStart = 6,
    kScrollToEnd = 7,
    kScrollEnd = 8,
};

constexpr int kPreviewLineStep = 5;
constexpr int kPreviewPageStep = 15;

// The new position of a preview scroll bar. limit is the image extent minus the pane's. The
// vertical bar jumps when the thumb is released; the horizontal view follows the drag.
inline int NextPreviewScrollPos(bool vertical, int code, int current, int thumb, int limit) {
    auto atMost = [limit](int v) { return v < limit ? v : limit; };
    auto atLeast0 = [](int v) { return v > 0 ? v : 0; };
    switch (code) {
    case kScrollLineBack: return atLeast0(current - kPreviewLineStep);
    case kScrollLineForward: return atMost(current + kPreviewLineStep);
    case kScrollPageBack: return atLeast0(current - kPreviewPageStep);
    case kScrollPageForward: return atMost(current + kPreviewPageStep);
    case kScrollThumbPosition: return vertical ? thumb : current;
    case kScrollThumbTrack: return vertical ? current : thumb;
    case kScrollToStart: return 0;
    case kScrollToEnd: return limit;
    default: return current;
    }
}

// Centre of the minimised dialog's icon: (client - icon + 1) / 2, truncating toward zero.
inline int CentredIconOrigin(int clientExtent, int iconExtent) { return (clientExtent - iconExtent + 1) / 2; }
