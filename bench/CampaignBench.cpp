// The bot's whole campaign, as CI plays it: the desktop host headless and strict, from an empty
// save to every boss beaten twice, drawing nothing but the stages' last frames. Wall time of the
// program run, one run an iteration; the game time played is reported beside it.
//   campaign_bench [benchmark flags]
// The content pack is $TOVAN_CONTENT, else the one the program finds in its build tree.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

extern char** environ;

namespace {

// The figure the report's last line closes with: "... N s of game time; ...".
double gameSeconds(const std::string& report) {
    const size_t at = report.rfind(" s of game time");
    if (at == std::string::npos) return 0;
    const size_t from = report.rfind(", ", at);
    return from == std::string::npos ? 0 : std::stod(report.substr(from + 2, at - from - 2));
}

void BM_AutoplayCampaign(benchmark::State& state) {
    double played = 0;
    for (auto _ : state) {
        state.PauseTiming();
        testing_support::TempDir dir;
        const std::string report = dir.file("report.txt");
        std::vector<std::string> args = {TOVAN_PROGRAM, "--headless",       "--strict",
                                         "--mute",      "--skip-videos",    "--autoplay",
                                         "--data",      dir.file("data"),   "--autoplay-report",
                                         report,        "--autoplay-shots", dir.file("shots")};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&quiet, 2, dir.file("log.txt").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        state.ResumeTiming();

        pid_t pid = 0;
        int status = -1;
        if (posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ) == 0)
            waitpid(pid, &status, 0);

        state.PauseTiming();
        posix_spawn_file_actions_destroy(&quiet);
        std::ifstream in(report);
        std::stringstream text;
        text << in.rdbuf();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError(("the campaign was not won:\n" + text.str()).c_str());
            break;
        }
        played = gameSeconds(text.str());
        state.ResumeTiming();
    }
    state.counters["game_seconds"] = played;
}
BENCHMARK(BM_AutoplayCampaign)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
