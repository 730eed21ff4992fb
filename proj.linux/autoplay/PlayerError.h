// How a play ends early: the player found the game not as it expected, or the program asked the run
// to stop (its quit time came, or the window was closed).
#pragma once

#include <stdexcept>
#include <string>

namespace play {

// The game did not do what the player expected; the message says where and why.
class PlayerFailure : public std::runtime_error {
public:
    explicit PlayerFailure(const std::string& message) : std::runtime_error(message) {}
};

// The program's loop wants the run to end; not a failure.
class PlayerStopped {};

// Someone else (the monkey) has played in between: the player reads the screen afresh.
class PlayerDisturbed {};

}  // namespace play
