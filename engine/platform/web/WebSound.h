// Sound in a browser: effects through Web Audio, each file decoded once and kept; the song through
// an audio element, streamed from its bytes. Browsers let sound start only after a touch (or a key
// or a click): until the first one effects are silent and the song waits, then it starts where the
// game wants it. Effects ship as MP3, which every major browser decodes: a name the game gives as
// .ogg is played from the .mp3 beside it when the .ogg itself is not in the package.
#pragma once

#include <string>

namespace eng::web {

// The full path of the sound the game names `file`: the file itself, or the .mp3 beside a .ogg
// name; empty when the package has neither.
std::string resolveSoundFile(const std::string& file);

// Installs the browser's sound backend and its way of finding files into the sound player.
void installWebSound();

}  // namespace eng::web
