// The game's sound effects, played only while the sound switch is on.
#pragma once

namespace sound {

// One effect at normal pitch, centred, full gain; bLoop repeats it until it is stopped. Returns
// the effect's id, or 0 while the sound is off.
unsigned play(const char* pPath, bool bLoop = false);

// One of n numbered effects (the format's %d is 1..n). The variant is drawn whether or not the
// sound is on, so a game plays out the same with the sound off. With n below 1 the format is a
// plain path and nothing is drawn.
unsigned playVariant(const char* pFormat, int nVariants, bool bLoop = false);

}  // namespace sound
