// The program itself, run as a child process the way a player or CI starts it: the figures include
// starting the process, loading its libraries and assets, and leaving.
//
// BM_WholeGameAutoplay: `toyworkshop --headless --autoplay` plays the whole game from the loading
// screen until all eight toys are done. Counter speed = simulated seconds (from the program's own
// "finished the whole game at T s") over wall seconds; the target is at least 1000.
//
// BM_FirstFrame: from just before the process is spawned to its first frame (the program prints
// "first frame: ... (monotonic T s)" once that frame is presented in a window, or ticked headless,
// which draws nothing); the target is at most 100 ms. Counter first_frame_ms; in a window the SDL
// dummy video and audio drivers stand in for a display.
//
// The program is looked for beside this benchmark (the build puts both in bin/). Wall time is what
// counts here, so run on a quiet machine and compare medians of repetitions.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

double monotonicSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

fs::path programPath() {
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec).parent_path() / "toyworkshop";
}

struct Run {
    int status = -1;
    double startSeconds = 0;  // monotonic, just before the spawn
    double wallSeconds = 0;
    std::string output;  // stdout and stderr together
};

// Runs the program with `args` (no shell: the arguments reach it as they are) in a fresh data folder,
// `env` added to the environment, and collects what it prints.
Run runProgram(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    Run run;
    const fs::path data = fs::temp_directory_path() / ("game_program_bench." + std::to_string(getpid()));
    fs::remove_all(data);
    fs::create_directories(data);
    std::vector<std::string> all = {programPath().string(), "--data-dir", data.string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> envStrings(env);
    for (char** e = environ; *e; ++e) {
        envStrings.emplace_back(*e);
    }
    std::vector<char*> envp;
    for (std::string& e : envStrings) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);

    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    pid_t pid = 0;
    const double start = monotonicSeconds();
    run.startSeconds = start;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned == 0) {
        char buffer[4096];
        ssize_t n = 0;
        while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) {
            run.output.append(buffer, static_cast<size_t>(n));
        }
        int status = 0;
        waitpid(pid, &status, 0);
        run.wallSeconds = monotonicSeconds() - start;
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    close(pipeFds[0]);
    fs::remove_all(data);
    return run;
}

// The number after `key` in the output, or a negative value.
double numberAfter(const std::string& output, const std::string& key) {
    const size_t at = output.rfind(key);
    return at == std::string::npos ? -1.0 : std::atof(output.c_str() + at + key.size());
}

bool haveProgram(benchmark::State& state) {
    if (!fs::exists(programPath())) {
        state.SkipWithError(("no program at " + programPath().string()).c_str());
        return false;
    }
    return true;
}

void BM_WholeGameAutoplay(benchmark::State& state) {
    if (!haveProgram(state)) {
        return;
    }
    double simulated = 0, wall = 0;
    for (auto _ : state) {
        Run run = runProgram({"--headless", "--autoplay", "--seed", "1", "--size", "720x1280"}, {});
        const double t = numberAfter(run.output, "finished the whole game at ");
        if (run.status != 0 || t <= 0) {
            state.SkipWithError("the autoplay did not finish the game");
            return;
        }
        state.SetIterationTime(run.wallSeconds);
        simulated += t;
        wall += run.wallSeconds;
    }
    state.counters["simulated_s"] = benchmark::Counter(simulated, benchmark::Counter::kAvgIterations);
    state.counters["speed"] = simulated / wall;
}
BENCHMARK(BM_WholeGameAutoplay)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FirstFrame(benchmark::State& state, bool window) {
    if (!haveProgram(state)) {
        return;
    }
    std::vector<std::string> args = {"--quit-at", "0.001", "--size", "720x1280"};
    std::vector<std::string> env;
    if (window) {
        env = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
    } else {
        args.insert(args.begin(), "--headless");
    }
    double total = 0;
    for (auto _ : state) {
        Run run = runProgram(args, env);
        const double shown = numberAfter(run.output, "(monotonic ");
        if (run.status != 0 || shown <= 0) {
            state.SkipWithError("the program showed no first frame");
            return;
        }
        state.SetIterationTime(shown - run.startSeconds);
        total += shown - run.startSeconds;
    }
    state.counters["first_frame_ms"] = benchmark::Counter(total * 1000.0, benchmark::Counter::kAvgIterations);
}
BENCHMARK_CAPTURE(BM_FirstFrame, headless, false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_FirstFrame, window, true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
