// The program's --autoplay and --monkey: the player (and the monkey before it) inside the program's
// own frame loop. A failure never leaves as a crash: it is logged ("autoplay: ...") and answered
// with exit status 1.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace eng {
class ApplicationDelegate;
}

namespace play {

struct AutoplayOptions {
    std::string level;  // empty: the whole game
    int task = 1;
    uint32_t seed = 0;
    long monkeyEvents = 0;  // 0: no monkey
    bool headless = true;
};

class Autoplay {
public:
    // `frame` runs one frame of the program's loop (false: the run must end); `step` is its time step.
    Autoplay(AutoplayOptions options, std::function<bool()> frame, double step,
             eng::ApplicationDelegate& app);

    // Plays until the game is finished (0), the program's loop stops it (0), or it fails (1).
    int run();

private:
    AutoplayOptions _o;
    std::function<bool()> _frame;
    double _step;
    eng::ApplicationDelegate& _app;
};

}  // namespace play
