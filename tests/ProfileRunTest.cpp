// The game started on a profile path it must not use: it says why, exits with a failure and
// leaves the place exactly as it was.
#include "FolderState.h"
#include "GameRun.h"
#include "Profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// One kind of path the game must turn down, with the words it has to use about it.
struct RefusedPathCase {
    const char* name;
    // Makes what is at the path (inside `dir`, or elsewhere) and returns the path.
    std::function<std::string(const fs::path& dir)> make;
    // Has to occur both in the whole log and in the single error the run reports.
    const char* said;
    // When set, the test opens the profile itself before taking its snapshots, so whatever that
    // holding creates already belongs to the state that must not change.
    bool heldByAnotherGame = false;
};

// GoogleTest finds this by argument lookup and names the case in failure messages instead of
// dumping the struct's bytes.
void PrintTo(const RefusedPathCase& c, std::ostream* out) {
    *out << c.name;
}

class ProfileRunTest : public testing::TestWithParam<RefusedPathCase> {};

// Snapshots the folder and the path, runs the real game binary on the path, then compares both
// again. The exit status must be 2.
TEST_P(ProfileRunTest, TheGameRefusesToStartAndChangesNothing) {
    const fs::path dir = test::MakeRunDir("zs-profile-run");
    // The only event quits at time 0, so a game that started in spite of the path would end by
    // itself rather than keep the test waiting.
    std::ofstream(dir / "script.jsonl") << "{\"t\":0,\"quit\":true}\n";
    // The game held by this test, for the case of a second game on one profile.
    std::unique_ptr<eng::Profile> held;
    const std::string path = GetParam().make(dir);
    if (GetParam().heldByAnotherGame) held = std::make_unique<eng::Profile>(path);
    const auto before = test::FolderState(dir);
    const std::string pathBefore = test::EntryState(path);

    const test::GameRun run = test::RunCommand(
        dir.string(), std::string(ZS_GAME_BINARY) + " --headless --data " + ZS_DATA_DIR + " --profile '" +
                          path + "' --script '" + (dir / "script.jsonl").string() + "'");
    EXPECT_EQ(run.status, 2) << run.log;
    EXPECT_NE(run.log.find(GetParam().said), std::string::npos) << run.log;
    // Fatal on purpose: the next line indexes the first error, which exists only if this holds.
    ASSERT_EQ(run.Errors().size(), 1u) << run.log;
    EXPECT_NE(run.Errors()[0].find(GetParam().said), std::string::npos) << run.Errors()[0];

    auto after = test::FolderState(dir);
    after.erase("log.txt"); // the run's own standard error
    auto expected = before;
    expected.erase("log.txt");
    // Both maps drop the same two keys, so the comparison rests on the other entries alone.
    expected.erase(".");
    after.erase(".");
    EXPECT_EQ(after, expected);
    EXPECT_EQ(test::EntryState(path), pathBefore);
    // The folder snapshot does not reach names beside a path such as /dev/null, so they are looked
    // up here. symlink_status makes even a dangling link count as existing.
    for (const char* side : {".lock", ".bak", ".damaged-1"}) {
        if (held && std::string(side) == ".lock") continue; // the holding game's own
        EXPECT_FALSE(fs::exists(fs::symlink_status(path + side))) << side;
    }
    // The holder has to end before its folder is deleted under it.
    held.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ProfileRunTest,
    testing::Values(
        RefusedPathCase{"FolderOfDocuments",
                        [](const fs::path& dir) {
                            fs::create_directory(dir / "Documents");
                            std::ofstream(dir / "Documents" / "letter.txt") << "dear diary";
                            return (dir / "Documents").string();
                        },
                        "it is a folder, not a file; it is left as it is"},
        RefusedPathCase{"DeviceNode", [](const fs::path&) { return std::string("/dev/null"); },
                        "it is a device, not a file"},
        RefusedPathCase{"NamedPipe",
                        [](const fs::path& dir) {
                            const std::string path = (dir / "profile.txt").string();
                            // Nobody has the other end open, so a game that opened this pipe to
                            // read would hang; it must decide from the file type.
                            mkfifo(path.c_str(), 0644);
                            return path;
                        },
                        "it is a named pipe, not a file"},
        RefusedPathCase{"LinkToAFileElsewhere",
                        [](const fs::path& dir) {
                            std::ofstream(dir / ".bashrc") << "export PATH=$HOME/bin:$PATH\n";
                            fs::create_symlink(dir / ".bashrc", dir / "profile.txt");
                            return (dir / "profile.txt").string();
                        },
                        "it is a symbolic link, not a file (it leads to "},
        RefusedPathCase{
            "AlreadyRunning",
            [](const fs::path& dir) {
                // A whole, undamaged profile, which leaves the holder as the sole reason to
                // refuse.
                std::ofstream(dir / "profile.txt") << eng::Profile::Serialize({{"Coins", 123456}});
                return (dir / "profile.txt").string();
            },
            "the game is already running on the profile ", true}),
    [](const testing::TestParamInfo<RefusedPathCase>& info) { return std::string(info.param.name); });

} // namespace
