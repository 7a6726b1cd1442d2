#include "base/ClickSound.h"

#include "base/wintypes.h"

#include <mmsystem.h>

void PlayClickSound() { PlaySoundA("Click.wav", nullptr, SND_FILENAME); }
