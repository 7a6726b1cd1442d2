// Repainting every window on the screen, as several commands must after they change the
// colours or the picture that the screen shows.
#pragma once

// Invalidates the desktop and every window on it, child windows included. (InvalidateRect with
// no window reaches only the top-level windows under Wine, which leaves the controls of other
// programs blank.)
void InvalidateScreen();
