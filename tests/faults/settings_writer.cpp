// Counts launch after launch into the settings store of the folder it is given, through the game's
// own Defaults over the engine's Settings (the very calls the loading screen makes), as fast as it
// can, in child processes that are there to be killed.
//
// It reads one letter at a time from stdin. "g": fork a writer, which opens the store afresh (as a
// new launch would), prints "open S V L" with the counters it found, then counts launches one after
// another and prints "counted S V L" after each; the server prints "child PID". "r": wait for that
// child to end (whoever sent "r" has killed it), then print "reaped", so that every line the child
// wrote comes before it. End of input: exit. Forking here spares a program start for every kill.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "Utils/Defaults.h"
#include "engine/Log.h"
#include "engine/Settings.h"

namespace {

// One write a line, never longer than a pipe writes whole: a kill leaves no half line behind.
bool say(const std::string& line) {
    return ::write(1, line.data(), line.size()) == static_cast<ssize_t>(line.size());
}

bool announce(const char* what) {
    Defaults* d = Defaults::getInstance();
    char line[96];
    std::snprintf(line, sizeof line, "%s %d %d %d\n", what, d->getSessionCounter(),
                  d->currentVersionSessionCounter(), d->lastInstalledVersion());
    return say(line);
}

[[noreturn]] void countLaunches(const char* folder) {
    eng::Settings::getInstance()->openInFolder(folder);
    if (announce("open")) {
        for (int i = 0; i < 1000000 && (Defaults::getInstance()->recordLaunch(), announce("counted")); ++i) {
        }
    }
    ::_exit(0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: faults_settings_writer FOLDER  (then \"g\" and \"r\" on stdin)\n");
        return 2;
    }
    eng::setLogToStderr(false);
    pid_t child = -1;
    for (char c; ::read(0, &c, 1) == 1;) {
        if (c == 'g' && child < 0) {
            child = ::fork();
            if (child == 0) {
                countLaunches(argv[1]);
            }
            if (child < 0 || !say("child " + std::to_string(child) + "\n")) {
                return 1;
            }
        } else if (c == 'r' && child > 0) {
            ::waitpid(child, nullptr, 0);
            child = -1;
            if (!say("reaped\n")) {
                return 1;
            }
        }
    }
    return 0;
}
