// The window's icon: the game's own picture from its data folder, and a clear refusal of anything else.
#include "WindowIcon.h"

#include <SDL.h>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(WindowIcon, TheGamesIconIsInItsDataFolder) {
    std::string error;
    eng::SurfacePtr icon = eng::LoadWindowIcon(ZS_DATA_DIR, "Icons/window.png", error);
    // Asserted because the size checks below dereference the picture.
    ASSERT_NE(icon, nullptr) << error;
    EXPECT_EQ(icon->w, 128);
    EXPECT_EQ(icon->h, 128);
}

TEST(WindowIcon, WhatIsNotAPictureInsideTheDataFolderIsRefused) {
    // The process id keeps test processes running at the same time out of each other's folder.
    const fs::path data = fs::path(testing::TempDir()) / ("zs_icon_" + std::to_string(::getpid()));
    // Sits beside the folder, yet its path begins with the folder's full path, so comparing plain
    // text prefixes would wrongly count it as inside.
    const fs::path outside = data.string() + "-outside.png";
    fs::create_directories(data / "Icons" / "folder.png");
    { std::ofstream(data / "Icons" / "text.png") << "not a picture"; }
    { std::ofstream(data / "Icons" / "empty.png"); }
    // A genuine picture, so the link to it can only be refused for where it leads.
    fs::copy_file(fs::path(ZS_DATA_DIR) / "Icons" / "window.png", outside,
                  fs::copy_options::overwrite_existing);
    fs::create_symlink(outside, data / "Icons" / "link.png");
    // An ordinary blocking open of a pipe for reading waits for a writer, so a loader that didn't
    // check the file type first would hang here.
    ASSERT_EQ(mkfifo((data / "Icons" / "fifo.png").c_str(), 0600), 0);

    struct Case {
        const char* path;
        const char* why;
    };
    const Case cases[] = {
        {"Icons/missing.png", "no such file"},       {"Icons/folder.png", "not a regular file"},
        {"Icons/fifo.png", "not a regular file"},    {"Icons/text.png", "is not a PNG picture"},
        {"Icons/empty.png", "is not a PNG picture"}, {"Icons/link.png", "outside"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(eng::LoadWindowIcon(data.string(), c.path, error), nullptr) << c.path;
        EXPECT_THAT(error, testing::HasSubstr(c.path)) << c.path;
        EXPECT_THAT(error, testing::HasSubstr(c.why)) << c.path;
    }
    fs::remove_all(data);
    // Needs its own removal, since remove_all deletes the link without following it.
    fs::remove(outside);
}
