// Whatever sits where the game reads its data (a pipe, a device, a folder, a huge file,
// a link leading out of the data folder) is refused with a line that says what it is,
// at once: nothing blocks, nothing is read without end, nothing outside is opened.
#include "AdService.h"
#include "AudioSystem.h"
#include "Automation.h"
#include "LogCapture.h"
#include "Scene.h"
#include "SceneLoader.h"
#include "Services.h"
#include "SpriteAtlas.h"
#include "TextCache.h"
#include "TextTables.h"

#include <gmock/gmock.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Makes a new, empty folder under /tmp. mkdtemp writes the final name over the six X's in place,
// which is why the pattern is a std::string with a writable buffer and not a literal. The caller
// owns the folder and removes it at the end of the test.
fs::path TempDir(const char* prefix) {
    std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
    return mkdtemp(pattern.data());
}

// Creates the missing parent folders first, since an ofstream does not. An existing file is
// overwritten. The stream is a temporary, so it is flushed and closed when the statement ends, and
// a loader called on the next line sees the whole text.
void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The start of a PNG file: its signature and a header giving the picture's size.
std::string PngHeader(uint32_t w, uint32_t h) {
    // The length must be given: the literal holds zero bytes, and without it the string would end
    // at the first of them. The 16 bytes are 8 of signature, 4 of chunk length (0x0d, that is 13)
    // and 4 of chunk type.
    std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    // PNG numbers are big-endian, so the highest byte goes first: 16384 is 0x4000 and becomes 00
    // 00 40 00.
    for (uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((v >> shift) & 0xff);
    // Bit depth 8, colour type 6 (RGBA), then compression, filter and interlace at zero. With the
    // two sizes this makes the 13 bytes announced above. No checksum and no pixels follow, so the
    // result serves a reader of the header, not a decoder.
    return bytes + std::string("\x08\x06\0\0\0", 5);
}

// Joins n copies with commas between them and none at the ends, as a JSON list needs; n of 0 gives
// an empty string.
std::string Repeat(const std::string& item, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += (i ? "," : "") + item;
    return out;
}

// Both arguments are pasted in unescaped as the inside of a JSON list, so they must be valid items
// already joined by commas. Without sprites the list is simply empty.
std::string Atlas(const std::string& pages, const std::string& sprites = "") {
    return R"({"pages": [)" + pages + R"(], "sprites": [)" + sprites + "]}";
}
// The page size has to agree with the PngHeader(4, 4) that Info gives as the sound page, because
// ReadPage compares the two. The one sprite fills the page exactly.
const std::string kOnePage = Atlas(R"({"file": "page.png", "w": 4, "h": 4})",
                                   R"({"name": "dot", "page": 0, "x": 0, "y": 0, "w": 4, "h": 4})");

// Each kind of data file, where it lies in the data folder, a sound content and its size limit.
enum class Kind { Include, SceneFile, AtlasDescription, AtlasPage, AdsConfig, TextTable, Script };
// Place writes `good` at `path` below the data folder, and Read must then look for it at that same
// place. A change to one of the three needs the others checked.
struct KindInfo {
    const char* name;
    const char* path;
    std::string good;
    uintmax_t limit;
};

// The limits are in bytes: 2u << 20 is 2097152, or 2 MiB. Place goes one byte past them, so they
// have to equal the limits the loaders apply: with a smaller number here, a TooLarge file could
// still be within what the loader accepts.
KindInfo Info(Kind kind) {
    switch (kind) {
    case Kind::Include:
        return {"include", "Scenes/Parts/part.json", R"({"objects": [{"name": "Part"}]})", 2u << 20};
    case Kind::SceneFile:
        return {"scene file", "Scenes/scene0.json", R"({"objects": [{"name": "Root"}]})", 2u << 20};
    case Kind::AtlasDescription:
        return {"atlas description", "Atlases/atlas.json", kOnePage, 2u << 20};
    case Kind::AtlasPage:
        return {"atlas page", "Atlases/page.png", PngHeader(4, 4), 64u << 20};
    case Kind::AdsConfig:
        return {"ads configuration", "Config/ads.json", R"({"fillRate": 0.25})", 1u << 20};
    case Kind::TextTable:
        return {"text table", "Text/en.json", R"({"menu.play": "Start Game"})", 1u << 20};
    case Kind::Script:
        return {"script", "script.jsonl", "{\"t\":0,\"quit\":true}\n", 4u << 20};
    }
    // Reached only by a value that is none of the enumerators, as every one of them returns above.
    return {};
}

// Reads the kind's file from the data folder as the game does: empty when it was read, else the message.
std::string Read(Kind kind, const fs::path& data) {
    // The loaders report through this string; only the ads configuration, which has no such
    // parameter, is judged by its log instead.
    std::string error;
    switch (kind) {
    case Kind::Include: {
        eng::Services services;
        services.SetDataDir(data.string());
        // The outer scene is given as text, so the include is the only file read. Its name is
        // resolved against the Scenes folder, which leads to Scenes/Parts/part.json, where Place
        // has put the thing under test.
        auto scene = eng::LoadSceneText(R"({"objects": [{"include": "Parts/part.json"}]})", "scene0.json",
                                        (data / "Scenes").string(), services, error);
        return scene ? "" : error;
    }
    case Kind::SceneFile: {
        eng::Services services;
        services.SetDataDir(data.string());
        auto scene = eng::LoadSceneFile(eng::ScenePath(data.string(), 0), services, error);
        return scene ? "" : error;
    }
    case Kind::AtlasDescription: {
        eng::SpriteAtlas atlas;
        // The last argument is the folder that links may not leave. It is the whole data folder
        // and not Atlases, because a link from Atlases to Shared has to be accepted.
        return atlas.Load((data / "Atlases").string(), error, data.string()) ? "" : error;
    }
    case Kind::AtlasPage: {
        // A sound description is written first so that the page is the only thing that can be
        // refused. A failure in the description itself is marked with "atlas: " to tell the two
        // apart.
        Write(data / "Atlases/atlas.json", kOnePage);
        eng::SpriteAtlas atlas;
        if (!atlas.Load((data / "Atlases").string(), error, data.string())) return "atlas: " + error;
        std::string bytes;
        return atlas.ReadPage(0, bytes, error) ? "" : error;
    }
    case Kind::AdsConfig: {
        eng::AdService ads(data.string());
        // The capture must exist before Config() is called, since the lines logged during that
        // call are the only message to be had.
        test::LogCapture captured;
        // 0.25 is the rate in the sound content from Info and is exact in binary, so == is fit for
        // comparing it. If the content there changes, this number must follow.
        const bool filled = ads.Config().rewardedFillRate == 0.25f;
        const std::string log = captured.Take();
        return filled ? "" : log;
    }
    case Kind::TextTable: {
        eng::TextTables texts;
        return texts.Load(data.string(), "en", error) ? "" : error;
    }
    case Kind::Script: {
        std::ostringstream out;
        eng::Services services;
        // LoadFile gets a full path and no data folder, so it has no boundary to hold a link
        // against. This is why the test expects a script linked from elsewhere to load.
        eng::Automation automation(out, services);
        return automation.LoadFile((data / "script.jsonl").string(), error) ? "" : error;
    }
    }
    // Not empty, so a kind added without a case here would fail its "regular file" test instead of
    // passing as read.
    return "unknown kind";
}

// What is put where the file should be.
enum class Thing { Regular, LinkInside, Fifo, DeviceLink, Folder, TooLarge, LinkOutside, Dangling };
// `expected` is a part of the message, compared as a substring, as the loaders put different words
// around it.
struct ThingInfo {
    const char* name;
    const char* expected; // empty: the file is read
};

// An overload beside Info(Kind); the enum class decides which one a call means. "is larger than"
// stops short of the size, because the limit differs from kind to kind.
ThingInfo Info(Thing thing) {
    switch (thing) {
    case Thing::Regular:
        return {"regular file", ""};
    case Thing::LinkInside:
        return {"link to a file of the data folder", ""};
    case Thing::Fifo:
        return {"FIFO", "is a FIFO, not a regular file"};
    case Thing::DeviceLink:
        return {"link to dev zero", "is a character device, not a regular file"};
    case Thing::Folder:
        return {"folder", "is a folder"};
    case Thing::TooLarge:
        return {"file over the limit", "is larger than"};
    case Thing::LinkOutside:
        return {"link leading out of the data folder", "leads outside the data folder"};
    case Thing::Dangling:
        return {"link leading nowhere", "is a link that leads nowhere"};
    }
    return {};
}

// Puts one thing at the kind's path. Wherever it can, it keeps the content sound, so that only the
// placing, the type or the size can be the cause of a refusal. It returns void because ASSERT_EQ
// needs that.
void Place(Thing thing, const KindInfo& kind, const fs::path& data, const fs::path& outside) {
    const fs::path at = data / kind.path;
    fs::create_directories(at.parent_path());
    switch (thing) {
    case Thing::Regular:
        Write(at, kind.good);
        break;
    case Thing::LinkInside:
        Write(data / "Shared" / at.filename(), kind.good);
        // A relative link is resolved from the folder that holds it, hence fs::relative: for
        // Scenes/Parts/part.json it gives ../../Shared/part.json.
        fs::create_symlink(fs::relative(data / "Shared" / at.filename(), at.parent_path()), at);
        break;
    case Thing::Fifo:
        // Opening a FIFO to read normally waits until someone opens it to write, and nobody does
        // here. A loader that opens before checking the type would hang the test rather than fail
        // it.
        ASSERT_EQ(mkfifo(at.c_str(), 0600), 0);
        break;
    case Thing::DeviceLink:
        // /dev/zero lies outside the data folder too, yet the expected message speaks of a
        // character device: the type of the target is reported ahead of its location.
        fs::create_symlink("/dev/zero", at);
        break;
    case Thing::Folder:
        fs::create_directories(at);
        break;
    case Thing::TooLarge:
        // Sparse: one byte over the limit costs no disk.
        Write(at, kind.good);
        // The file grows by zero bytes after the sound content. For a scene it becomes 2097153
        // bytes long, the smallest size that must be refused.
        fs::resize_file(at, kind.limit + 1);
        break;
    case Thing::LinkOutside:
        Write(outside / at.filename(), kind.good);
        fs::create_symlink(outside / at.filename(), at);
        break;
    case Thing::Dangling:
        // The folder "gone" is not created, but the target's path is inside the data folder, so
        // the refusal is about the missing target and not about leaving the folder.
        fs::create_symlink(data / "gone" / at.filename(), at);
        break;
    }
}

// The tuple matches what testing::Combine yields. Plain TESTs below share the name without a
// clash, because the parameterised suite is registered with its prefix, as Table/HostileDataFile.
class HostileDataFile : public testing::TestWithParam<std::tuple<Kind, Thing>> {};

// Runs one pair of kind and thing: place it, read it as the game would, compare the message. `t`
// is a changeable copy, since one pair departs from the table.
TEST_P(HostileDataFile, IsReadOnlyWhenARegularFileInsideTheDataFolder) {
    const auto [kind, thing] = GetParam();
    const KindInfo k = Info(kind);
    ThingInfo t = Info(thing);
    // Scripts come from the command line, not from the data folder: a link to a file anywhere will do.
    if (kind == Kind::Script && thing == Thing::LinkOutside) t.expected = "";
    // Two separate temporary folders, so that "outside" is not below the data folder by any path.
    const fs::path data = TempDir("zs-data"), outside = TempDir("zs-outside");
    Place(thing, k, data, outside);
    const std::string message = Read(kind, data);
    // The empty case needs its own check: every string contains the empty one, so HasSubstr("")
    // would pass on any error.
    if (*t.expected == 0)
        EXPECT_EQ(message, "") << k.name << " as a " << t.name;
    else
        EXPECT_THAT(message, testing::HasSubstr(t.expected)) << k.name << " as a " << t.name;
    // remove_all deletes the links themselves and does not follow them, so /dev/zero and the files
    // in the other folder are untouched by this line.
    fs::remove_all(data);
    fs::remove_all(outside);
}

// Every kind meets every thing: 7 times 8 makes 56 tests.
INSTANTIATE_TEST_SUITE_P(
    Table, HostileDataFile,
    testing::Combine(testing::Values(Kind::Include, Kind::SceneFile, Kind::AtlasDescription, Kind::AtlasPage,
                                     Kind::AdsConfig, Kind::TextTable, Kind::Script),
                     testing::Values(Thing::Regular, Thing::LinkInside, Thing::Fifo, Thing::DeviceLink,
                                     Thing::Folder, Thing::TooLarge, Thing::LinkOutside, Thing::Dangling)),
    [](const testing::TestParamInfo<std::tuple<Kind, Thing>>& info) {
        // GoogleTest takes only letters, digits and underscores in these names and wants each one
        // unique. "scene file as link to dev zero" turns into scene_file_as_link_to_dev_zero.
        std::string name =
            std::string(Info(std::get<0>(info.param)).name) + " as " + Info(std::get<1>(info.param)).name;
        for (char& c : name)
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

// Here the file itself is regular and sound, and it is a folder on the way to it that is the link.
// A check of the last path element alone would let it through; the path has to be resolved as a
// whole.
TEST(HostileDataFile, AFolderLinkedOutOfTheDataFolderIsNotFollowed) {
    const fs::path data = TempDir("zs-data"), outside = TempDir("zs-outside");
    Write(outside / "part.json", R"({"objects": [{"name": "Part"}]})");
    Write(outside / "atlas.json", kOnePage);
    Write(outside / "page.png", PngHeader(4, 4));
    // Scenes must be a real folder before the link is made inside it, as create_symlink does not
    // create parents.
    fs::create_directories(data / "Scenes");
    fs::create_symlink(outside, data / "Scenes/Parts");
    fs::create_symlink(outside, data / "Atlases");
    EXPECT_THAT(Read(Kind::Include, data), testing::HasSubstr("leads outside the data folder"));
    EXPECT_THAT(Read(Kind::AtlasDescription, data), testing::HasSubstr("leads outside the data folder"));
    fs::remove_all(data);
    fs::remove_all(outside);
}

// `what` serves twice: it is shown when a check fails, and it becomes the test's name, so it must
// stay unique within the table.
struct AtlasCase {
    const char* what;
    std::string atlas;
    const char* expected;
};

class HostileAtlas : public testing::TestWithParam<AtlasCase> {};

// No page picture is written, so each refusal comes from the description alone. After a failed
// Load the atlas must also report itself as not present, so that a caller cannot go on with a
// half-read one.
TEST_P(HostileAtlas, IsRefusedWithALineSayingWhy) {
    const fs::path data = TempDir("zs-atlas");
    Write(data / "Atlases/atlas.json", GetParam().atlas);
    eng::SpriteAtlas atlas;
    std::string error;
    EXPECT_FALSE(atlas.Load((data / "Atlases").string(), error, data.string())) << GetParam().what;
    EXPECT_THAT(error, testing::HasSubstr(GetParam().expected)) << GetParam().what;
    EXPECT_FALSE(atlas.Present());
    fs::remove_all(data);
}

// The page is fixed at 0, so the case about a bad page number has to write its sprite out in full.
std::string Sprite(const std::string& fields) {
    return R"({"name": "s", "page": 0, )" + fields + "}";
}
// Each sprite gets its own name (s0, s1, ...) and a place inside the page, which leaves their
// number as the only thing wrong.
std::string ManySprites(size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i)
        out += (i ? "," : "") + std::string(R"({"name": "s)") + std::to_string(i) +
               R"(", "page": 0, "x": 0, "y": 0, "w": 1, "h": 1})";
    return out;
}
const std::string kPage = R"({"file": "page.png", "w": 64, "h": 64})";

// The numbers sit just past an edge. 4294967297 is 2^32 + 1 and would pass as 1 if cut to 32 bits;
// 2147483647 plus a width of 1 would overflow an int. A page of 4096x4096 has 16777216 pixels and
// is allowed, so "million" here means 2^20: four such pages make exactly 64 of them and the fifth
// goes over. 16385 sprites are one too many.
INSTANTIATE_TEST_SUITE_P(
    Table, HostileAtlas,
    testing::Values(
        // Pages name files of the atlas folder, never a path out of it.
        AtlasCase{"a page up and out", Atlas(R"({"file": "../../../../etc/passwd", "w": 4, "h": 4})"),
                  "page 0 names '../../../../etc/passwd', which is not a file of the atlas folder"},
        AtlasCase{"a page by absolute path", Atlas(R"({"file": "/etc/passwd", "w": 4, "h": 4})"),
                  "page 0 names '/etc/passwd', which is not a file of the atlas folder"},
        AtlasCase{"a page without a name", Atlas(R"({"file": "", "w": 4, "h": 4})"), "page 0 names ''"},
        // Numbers out of range are refused, never cut to an int or summed past one.
        AtlasCase{"a sprite at the largest int",
                  Atlas(kPage, Sprite(R"("x": 2147483647, "y": 0, "w": 1, "h": 1)")),
                  "sprite 's' lies outside its page ('x' must be a whole number from 0 to 8192)"},
        AtlasCase{"a sprite beyond 32 bits",
                  Atlas(kPage, Sprite(R"("x": 0, "y": 0, "w": 4294967297, "h": 1)")),
                  "sprite 's' has a bad page, size or pixels per unit ('w' must be a whole number from 1 to "
                  "8192)"},
        AtlasCase{"a sprite at ten billion", Atlas(kPage, Sprite(R"("x": 1e10, "y": 0, "w": 1, "h": 1)")),
                  "'x' must be a whole number from 0 to 8192"},
        AtlasCase{"a negative page",
                  Atlas(kPage, R"({"name": "s", "page": -1, "x": 0, "y": 0, "w": 1, "h": 1})"),
                  "'page' must be a whole number from 0 to 0"},
        AtlasCase{"pixels per unit past the float limit",
                  Atlas(kPage, Sprite(R"("x": 0, "y": 0, "w": 1, "h": 1, "pixelsPerUnit": 1e300)")),
                  "'pixelsPerUnit' must be a number from 0.001 to 100000"},
        AtlasCase{"a pivot past the float limit",
                  Atlas(kPage, Sprite(R"("x": 0, "y": 0, "w": 1, "h": 1, "pivot": {"x": 1e300, "y": 0})")),
                  "'pivot' must be {\"x\", \"y\"} ('x' must be a number from -1000 to 1000)"},
        AtlasCase{"a scale past the float limit", R"({"scale": 1e300, "pages": [], "sprites": []})",
                  "'scale' must be a number from 0.001 to 1000"},
        AtlasCase{"a page beyond 32 bits", Atlas(R"({"file": "page.png", "w": 4294967297, "h": 4})"),
                  "page 0: 'w' must be a whole number from 1 to 8192"},
        // A small description must not ask for gigabytes.
        AtlasCase{"a page of 67 million pixels", Atlas(R"({"file": "page.png", "w": 8192, "h": 8192})"),
                  "page 0 is 8192x8192, more than 16 million pixels"},
        AtlasCase{"pages of 80 million pixels together",
                  Atlas(Repeat(R"({"file": "page.png", "w": 4096, "h": 4096})", 5)),
                  "the pages hold more than 64 million pixels"},
        AtlasCase{"more sprites than an atlas may hold", Atlas(kPage, ManySprites(16385)),
                  "more than 16384 sprites"}),
    [](const testing::TestParamInfo<AtlasCase>& info) {
        std::string name = info.param.what;
        for (char& c : name)
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

// Load succeeds although both pictures are wrong: it goes by the description, and a page file is
// examined only by ReadPage.
TEST(HostileAtlas, APageIsMeasuredByItsHeaderBeforeItIsDecoded) {
    // A megabyte of PNG can unpack to 16384x16384 pixels, a gigabyte: the header alone decides.
    const fs::path data = TempDir("zs-atlas");
    Write(data / "Atlases/atlas.json",
          Atlas(R"({"file": "a.png", "w": 64, "h": 64}, {"file": "b.png", "w": 64, "h": 64})"));
    // The file is 29 bytes long and holds no pixels at all, so the size in the message can only
    // come from the header.
    Write(data / "Atlases/a.png", PngHeader(16384, 16384));
    Write(data / "Atlases/b.png", "GIF89a not a PNG at all");
    eng::SpriteAtlas atlas;
    std::string error, bytes;
    ASSERT_TRUE(atlas.Load((data / "Atlases").string(), error, data.string())) << error;
    EXPECT_FALSE(atlas.ReadPage(0, bytes, error));
    EXPECT_EQ(error, "is 16384x16384 pixels, not the 64x64 that atlas.json gives");
    EXPECT_FALSE(atlas.ReadPage(1, bytes, error));
    // An exact comparison, which also shows that the second call replaces the text left in `error`
    // by the first.
    EXPECT_EQ(error, "is not a PNG picture");
    fs::remove_all(data);
}

// One sound file stands beside four that must not be used. "RIFF" alone is no playable sound, but
// it is enough, since ResolveClip is asked only whether the clip's file may be used.
TEST(HostileDataFile, SoundsAndFontsAreOnlyRegularFilesOfTheirFolders) {
    const fs::path data = TempDir("zs-data"), outside = TempDir("zs-outside");
    Write(data / "Audio/shot.wav", "RIFF");
    Write(outside / "far.wav", "RIFF");
    fs::create_symlink(outside / "far.wav", data / "Audio/far.wav");
    fs::create_symlink("/dev/zero", data / "Audio/zero.wav");
    ASSERT_EQ(mkfifo((data / "Audio/pipe.wav").c_str(), 0600), 0);
    fs::create_directories(data / "Audio/folder.wav");
    eng::AudioSystem audio;
    audio.Start(true, data.string());
    // The sound clip is resolved before the capture starts and proves that the audio system runs
    // and looks in this folder; without it the null results below could have another cause.
    EXPECT_NE(audio.ResolveClip("shot"), nullptr);
    test::LogCapture captured;
    for (const char* name : {"far", "zero", "pipe", "folder"})
        EXPECT_EQ(audio.ResolveClip(name), nullptr) << name;
    EXPECT_THAT(captured.Take(), testing::HasSubstr("audio: Audio/far.wav leads outside the data folder"));
    audio.Stop();

    // A font that is a pipe would stall the first label: the next folder's font is taken instead.
    fs::create_directories(data / "Fonts");
    // The first folder offers the font's name only as a pipe, the second as a regular file. The
    // folders are tried in the order given, so the answer from the second shows that the pipe was
    // passed over without being opened and waited on.
    ASSERT_EQ(mkfifo((data / "Fonts/DejaVuSans.ttf").c_str(), 0600), 0);
    Write(outside / "DejaVuSans.ttf", "font");
    eng::FontLibrary fonts({(data / "Fonts").string(), outside.string()});
    EXPECT_EQ(fonts.Path(false), (outside / "DejaVuSans.ttf").string());
    fs::remove_all(data);
    fs::remove_all(outside);
}

} // namespace
