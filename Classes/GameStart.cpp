/*
 * Holds one start record for the whole program and passes its message host to Utils.
 */
#include "GameStart.h"

#include "Utils/Utils.h"

namespace {
GameStart& current() {
    static GameStart start;
    return start;
}
}  // namespace

void setGameStart(const GameStart& start) {
    current() = start;
    Utils::setMessageHost(start.messageHost);
}

const GameStart& getGameStart() {
    return current();
}
