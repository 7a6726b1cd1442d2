// The sound most commands make first: "Click.wav" from the current folder, played
// synchronously by file name (a missing file gives the system's default sound).
#pragma once

void PlayClickSound();
