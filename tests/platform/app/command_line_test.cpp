/*
 * Runs the built game as a child process with faulty command lines and checks its exit code,
 * stderr and stdout, then hands the input script reader files and lines it must refuse. The
 * process test goes through Kast, while the script test calls InputScript directly inside the test
 * program. Both work in folders with fixed names under the system's temp folder, and remove them
 * at the end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/app/app.h"
#include "platform/app/input_script.h"
#include "support/child_process.h"

namespace kast {
namespace {

namespace fs = std::filesystem;
using testing::ProgramRun;
using testing::RunProgram;

// The 20 second limit is for a command line that is wrongly accepted: the game would start
// playing, and the run would come back as timedOut instead of hanging the suite.
ProgramRun Kast(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
    return RunProgram(KAST_GAME_BINARY, args, env, std::chrono::seconds(20));
}

// Every refusal of the command line is a message on stderr and exit code 2, before anything
// plays or is saved; --help and --version answer on stdout.
TEST(CommandLine, EveryFaultIsRefusedWithCodeTwoAndAMessage) {
    const fs::path folder = fs::temp_directory_path() / "kast-command-line";
    // A run that was cut short may have left its folder behind; remove_all does not mind when
    // there is none.
    fs::remove_all(folder);
    // Made as a folder despite its file name, so the path exists but cannot be read as a script.
    fs::create_directories(folder / "touches.txt");
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // 1e400 is well formed but beyond the largest double, about 1.8e308, so a check of the syntax
    // alone would let it through.
    const Case cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--level"}, "--level needs a value"},
        {{"--level", "two"}, "not a whole number"},
        {{"--seconds", "1e400"}, "not a number of seconds"},
        {{"--data-dir", ""}, "--data-dir needs a value, not an empty one"},
        {{"--headless", "--level", "1", "--input", "/dev/zero"}, "not a plain file"},
        {{"--headless", "--level", "1", "--input", (folder / "touches.txt").string()}, "a folder"},
        {{"--headless", "--level", "1", "--input", (folder / "none.txt").string()}, "no such file"},
        {{"--headless", "--content", (folder / "nowhere").string()}, "is no content folder"},
        {{"--headless", "--scene", "NoSuchScene"}, "the scene 'NoSuchScene' cannot be loaded"},
    };
    for (const Case& c : cases) {
        // The last argument is the faulty one in each row, so it names the case.
        SCOPED_TRACE(c.args.back());
        // SDL's dummy drivers need neither a display nor a sound device.
        const ProgramRun run = Kast(c.args, {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"});
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }

    const ProgramRun help = Kast({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    // rfind from position 0 can only match at the very start, so this means "begins with".
    EXPECT_EQ(help.out.rfind("usage: kast", 0), 0u);
    EXPECT_NE(help.out.find("--content DIR"), std::string::npos);
    const ProgramRun version = Kast({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, std::string("kast ") + App::Version() + "\n");
    fs::remove_all(folder);
}

TEST(InputScript, AStrayFileIsRefusedRatherThanReadWithoutEnd) {
    const fs::path folder = fs::temp_directory_path() / "kast-input-script";
    fs::create_directories(folder);
    const fs::path big = folder / "big.txt";
    {
        std::ofstream out(big);
        // Each line is 14 bytes and valid, which leaves size as the only ground for refusal. The
        // <= carries the file past the limit: with a limit of 28 it would write at 0, 14 and 28,
        // giving 42 bytes.
        for (size_t written = 0; written <= InputScript::kMaxBytes; written += 14) {
            out << "1.2 tap -1 -1\n";
        }
    }
    InputScript script;
    std::string error;
    EXPECT_FALSE(InputScript::Load(big.string(), script, error));
    EXPECT_NE(error.find("longer than"), std::string::npos) << error;
    EXPECT_FALSE(InputScript::Load("/dev/zero", script, error));
    EXPECT_FALSE(InputScript::Load(folder.string(), script, error));
    fs::remove_all(folder);

    // Numbers a touch cannot mean: past an hour, or a kilometre off the screen.
    for (const char* text : {"5000 tap 0 0\n", "1 hold 0 0 1e9\n", "1 tap 1e30 0\n", "1 swipe 0 0 0 -5000\n"}) {
        EXPECT_FALSE(InputScript::Parse(text, script, error)) << text;
        EXPECT_NE(error.find("line 1"), std::string::npos) << error;
    }
}

} // namespace
} // namespace kast
