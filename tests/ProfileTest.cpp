/*
 * Checks how eng::Profile loads, saves and protects a player's stored ints and floats. The file
 * tests get a fresh temporary folder from one fixture, put a file or something stranger at the
 * profile's path, construct a Profile there, and compare its entries, its warnings and the files
 * left beside it. A Profile holds its path for as long as it lives, so a test that imitates a
 * restart ends the first one in an inner block before it opens the next. Tests that need a second
 * process or weaker permissions fork a child, which sends its findings back as text.
 */
#include "Profile.h"
#include "FolderState.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using eng::Profile;

namespace {

// Files of the first format have no end line; they are still read.
const std::string kHeader = "# zombie-shooter profile 1\n";

// Binary mode keeps every byte as it is on disk. A file that cannot be opened yields an empty
// string, the same as an empty file, so tests that care about the difference ask fs::exists as
// well.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

// Writes by explicit length, so zero bytes inside the text reach the disk. The stream closes on
// return, and a Profile constructed on the next line sees the complete file.
void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Filters by level, so that tests can count warnings exactly without being upset by lines of other
// levels in the same capture.
std::vector<std::string> WarningLines(const std::string& log) {
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        if (line.find("[warn]") != std::string::npos) lines.push_back(line);
    }
    return lines;
}

std::string AllWarnings(const std::vector<std::string>& warnings) {
    std::string all;
    for (const std::string& line : warnings) all += line + "\n";
    return all;
}

// lstat looks at the name itself and not at what a link leads to. Gives 0 when there is nothing at
// the path.
ino_t Inode(const fs::path& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// What the file at `path` holds, as a later start would read it, while the game still holds it.
Profile::EntryMap SavedEntries(const std::string& path) {
    // Parses the bytes directly: a second Profile on this path would be refused while the first is
    // alive.
    const Profile::ParseResult parsed = Profile::Parse(ReadFile(path));
    // Not fatal, so the entries are still returned and the caller's own checks run too. Some
    // callers ignore the result and want just this check.
    EXPECT_FALSE(parsed.damaged) << path << ": " << parsed.problem;
    return parsed.entries;
}

// Lets tests compare floats by representation, since == calls 0.0 and -0.0 equal. memcpy is the
// well-defined way to read a float's bits.
uint32_t Bits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Gives each test its own folder and a profile path in it at which nothing exists yet. The
// parameterised suites below derive from it as well.
class ProfileTest : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zs-profile-XXXXXX").string();
        // mkdtemp overwrites the six X characters in place, which is why the pattern is a mutable
        // string and why it is read only after this call. A failure here is fatal, and GoogleTest
        // then skips the test body.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        path_ = (dir_ / "profile.txt").string();
    }
    void TearDown() override {
        std::error_code ec;
        // With an error code the removal does not throw, so a leftover that cannot be deleted does
        // not turn a passing test into a failing one.
        fs::remove_all(dir_, ec);
    }

    fs::path dir_;
    std::string path_;
};

// The inner block matters: the first Profile has to be destroyed before the second opens the same
// path, or the second would be refused as another running game.
TEST_F(ProfileTest, ValuesSurviveRestart) {
    {
        Profile profile(path_);
        EXPECT_TRUE(profile.Entries().empty());
        profile.SetInt("Coins", 37);
        // Spelled as a subtraction because 2147483648 does not fit an int; the result is the
        // lowest int32, -2147483648.
        profile.SetInt("BestWave", -2147483647 - 1);
        profile.SetFloat("Music", 0.5f);
        ASSERT_TRUE(profile.Save());
    }
    Profile restarted(path_);
    EXPECT_EQ(restarted.GetInt("Coins"), 37);
    EXPECT_EQ(restarted.GetInt("BestWave"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(restarted.GetFloat("Music"), 0.5f);
    EXPECT_EQ(restarted.Entries().size(), 3u);
    EXPECT_FALSE(restarted.Dirty());
    // A save that went through leaves no temporary file, and a clean load sets nothing aside.
    EXPECT_FALSE(fs::exists(path_ + ".tmp"));
    EXPECT_FALSE(fs::exists(path_ + ".damaged-1"));
}

// Fixes the file format byte for byte. The keys are set as Music, With Space, Coins and come out
// sorted, and the space is written as %20 because a plain one separates the fields of a line. A
// change to order, number format or escaping shows up here and in the checksum too.
TEST_F(ProfileTest, SavedFileIsPlainText) {
    Profile profile(path_);
    profile.SetFloat("Music", 0.5f);
    profile.SetInt("With Space", -4);
    profile.SetInt("Coins", 37);
    ASSERT_TRUE(profile.Save());
    EXPECT_EQ(ReadFile(path_), "# zombie-shooter profile 2\n"
                               "int Coins 37\n"
                               "float Music 0.5\n"
                               "int With%20Space -4\n"
                               "# end 3 241f44df\n")
        << "the end line counts the entries and carries the CRC-32 of every byte before it";
}

TEST_F(ProfileTest, FloatsRoundTripExactly) {
    // Values at which a short decimal text would go wrong: neighbours of 1, negative zero, both
    // ends of the range, the smallest normal and the smallest subnormal number. The literal
    // 16777217 has no exact float and is already 16777216 when it is stored here.
    std::vector<float> values = {1.0000001f,
                                 -3.7e-8f,
                                 -0.0f,
                                 std::numeric_limits<float>::max(),
                                 std::numeric_limits<float>::lowest(),
                                 std::numeric_limits<float>::min(),
                                 std::numeric_limits<float>::denorm_min(),
                                 16777217.0f};
    // Accumulated the way a volume slider does, so the values carry rounding noise.
    for (float step = -1.0f; step <= 1.0f; step += 0.05f) values.push_back(step);
    {
        Profile profile(path_);
        for (size_t i = 0; i < values.size(); ++i) profile.SetFloat("F" + std::to_string(i), values[i]);
        ASSERT_TRUE(profile.Save());
    }
    Profile restarted(path_);
    for (size_t i = 0; i < values.size(); ++i) {
        // Compared as bits, so a -0.0 that came back as 0.0 fails.
        EXPECT_EQ(Bits(restarted.GetFloat("F" + std::to_string(i))), Bits(values[i]))
            << "value " << values[i];
    }
}

TEST_F(ProfileTest, KeysWithOddBytesRoundTrip) {
    // Bytes 1 to 255 in one key. Zero is left out here because a separate key carries it.
    std::string everyByte;
    for (int c = 1; c < 256; ++c) everyByte += static_cast<char>(c);
    // Each key would break a line format that wrote keys raw. '%41' must not come back as 'A', so
    // the percent sign needs escaping too. The key with a zero byte gives its length, 10, since
    // the literal would otherwise end after 'nul'. The 256-byte key is the longest one accepted,
    // and the limit counts raw bytes: the key of all bytes has 255, more once escaped, and still
    // loads.
    const std::vector<std::string> keys = {
        "with space",
        "100%",
        "%41",
        "tab\there",
        "line\nbreak\r",
        "Монеты",
        "#not-a-comment",
        "int",
        std::string(256, '\xff'),
        std::string("nul\0inside", 10),
        everyByte,
    };
    {
        Profile profile(path_);
        // Values start at 1, because a lost key reads as 0 and must not pass for the first one.
        for (size_t i = 0; i < keys.size(); ++i) profile.SetInt(keys[i], static_cast<int32_t>(i) + 1);
        ASSERT_TRUE(profile.Save());
    }
    const std::string text = ReadFile(path_);
    // One line per key plus the header and the end line. A line break written raw inside a key
    // would raise the count.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<long>(keys.size()) + 2);
    Profile restarted(path_);
    EXPECT_EQ(restarted.Entries().size(), keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(restarted.GetInt(keys[i]), static_cast<int32_t>(i) + 1);
    EXPECT_FALSE(fs::exists(path_ + ".damaged-1"));
}

// Both types are stored first, so the zeros below come from looking up a key that is not there and
// not from an empty profile.
TEST_F(ProfileTest, AbsentKeysReadZero) {
    Profile profile(path_);
    profile.SetInt("Coins", 5);
    profile.SetFloat("Music", 0.25f);
    EXPECT_EQ(profile.GetInt("Missing"), 0);
    EXPECT_EQ(profile.GetFloat("Missing"), 0.0f);
    EXPECT_EQ(profile.GetInt("coins"), 0) << "keys are case-sensitive";
}

// A value of the other type in a file that is otherwise whole (its checksum holds).
struct OtherTypeCase {
    const char* name;
    Profile::Value stored;
    bool readAsInt; // read with GetInt, else GetFloat
    // A double holds every int32 and every float exactly, so one field serves both readers.
    double read;    // what the reader gets
    bool logged;    // a number that is not exactly one of the reader's type is absent, and said so
};

// Found by GoogleTest through argument lookup, so a failure shows the case's name.
void PrintTo(const OtherTypeCase& c, std::ostream* out) {
    *out << c.name;
}

// Adds the parameter through WithParamInterface and not TestWithParam, which would bring in a
// second testing::Test base beside the one from ProfileTest.
class ProfileOtherTypeTest : public ProfileTest, public testing::WithParamInterface<OtherTypeCase> {};

// Stores a value of one type in a whole file and reads it with the getter of the other. It must
// come back as exactly the same number, or as 0 with one warning that names the key.
TEST_P(ProfileOtherTypeTest, ReadsAsTheSameNumberOrAsAbsent) {
    const OtherTypeCase& c = GetParam();
    const std::string file = Profile::Serialize({{"Key", c.stored}, {"Other", 1}});
    ASSERT_FALSE(Profile::Parse(file).damaged);
    WriteFile(path_, file);
    Profile profile(path_);
    // Starts after the load, so only warnings caused by the two reads are counted.
    test::LogCapture captured;
    // The two arms have the common type float, so an int result passes through float on its way to
    // double. Expected int results in the table therefore have to be exact floats, as 123456 and
    // -2147483648 are.
    const double first = c.readAsInt ? profile.GetInt("Key") : profile.GetFloat("Key");
    const double again = c.readAsInt ? profile.GetInt("Key") : profile.GetFloat("Key");
    const std::vector<std::string> warnings = WarningLines(captured.Take());
    EXPECT_EQ(first, c.read);
    EXPECT_EQ(again, c.read);
    if (c.logged) {
        ASSERT_EQ(warnings.size(), 1u) << "once per key, though readers poll every frame";
        EXPECT_NE(warnings[0].find("'Key'"), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find("reads as absent"), std::string::npos) << warnings[0];
    } else {
        EXPECT_TRUE(warnings.empty()) << AllWarnings(warnings);
    }
    EXPECT_EQ(profile.Entries().at("Key"), c.stored) << "reading changes nothing stored";
    EXPECT_FALSE(profile.Dirty());
    EXPECT_FALSE(fs::exists(path_ + ".damaged-1"));
}

// The edges follow from the two ranges. -2147483648 is a valid int32 while 2147483648 is one past
// the largest. Floats hold every whole number up to 16777216; 16777217 would round to 16777216 and
// 2147483647 to 2147483648, so neither has an equal float and both read as absent.
INSTANTIATE_TEST_SUITE_P(
    Values, ProfileOtherTypeTest,
    testing::Values(OtherTypeCase{"WholeFloatAsInt", 123456.0f, true, 123456, false},
                    OtherTypeCase{"NegativeWholeFloatAsInt", -40.0f, true, -40, false},
                    OtherTypeCase{"NegativeZeroAsInt", -0.0f, true, 0, false},
                    OtherTypeCase{"LowestIntAsFloatAsInt", -2147483648.0f, true, -2147483648.0, false},
                    OtherTypeCase{"FractionAsInt", 123456.5f, true, 0, true},
                    OtherTypeCase{"JustPastTheIntsAsInt", 2147483648.0f, true, 0, true},
                    OtherTypeCase{"HugeFloatAsInt", -3.0e38f, true, 0, true},
                    OtherTypeCase{"IntAsFloat", int32_t{37}, false, 37, false},
                    OtherTypeCase{"LargestExactIntAsFloat", int32_t{16777216}, false, 16777216, false},
                    OtherTypeCase{"IntWithoutAnExactFloat", int32_t{16777217}, false, 0, true},
                    OtherTypeCase{"LargestIntAsFloat", int32_t{2147483647}, false, 0, true}),
    [](const testing::TestParamInfo<OtherTypeCase>& info) { return std::string(info.param.name); });

// A key has one value of one type, so the later set discards the float instead of keeping a second
// entry beside it.
TEST_F(ProfileTest, SettingOtherTypeReplacesTheValue) {
    {
        Profile profile(path_);
        profile.SetFloat("Speed", 2.5f);
        profile.SetInt("Speed", 3);
        EXPECT_EQ(profile.GetInt("Speed"), 3);
        ASSERT_TRUE(profile.Save());
    }
    Profile restarted(path_);
    EXPECT_EQ(restarted.GetInt("Speed"), 3);
    // GetInt would also return 3 for a stored float 3.0, so the type itself is checked on the
    // stored value.
    EXPECT_EQ(restarted.Entries().at("Speed"), Profile::Value(int32_t{3}));
    EXPECT_EQ(restarted.Entries().size(), 1u);
}

// The flag follows changes to the stored values, not calls to the setters: setting an equal value
// of the same type leaves the profile clean, and a save that succeeds clears it.
TEST_F(ProfileTest, DirtyOnlyOnChange) {
    Profile profile(path_);
    EXPECT_FALSE(profile.Dirty());
    profile.SetInt("Coins", 1);
    EXPECT_TRUE(profile.Dirty());
    ASSERT_TRUE(profile.Save());
    EXPECT_FALSE(profile.Dirty());
    profile.SetInt("Coins", 1);
    EXPECT_FALSE(profile.Dirty());
    profile.SetFloat("Coins", 1.0f);
    EXPECT_TRUE(profile.Dirty()) << "same number, other type";
    ASSERT_TRUE(profile.SaveIfDirty());
    profile.SetFloat("Coins", 1.0f);
    EXPECT_FALSE(profile.Dirty());
}

TEST_F(ProfileTest, RefusesWhatCouldNotBeReadBack) {
    Profile profile(path_);
    // Set first, so that the refused NaN below can be shown to leave the older value in place.
    profile.SetFloat("Music", 0.5f);
    test::LogCapture captured;
    profile.SetFloat("Music", std::nanf(""));
    profile.SetFloat("Sfx", INFINITY);
    profile.SetInt("", 1);
    profile.SetInt(std::string(257, 'k'), 1);
    // One warning for each refused call: the NaN, the infinity, the empty key, and the key of 257
    // bytes, one more than the limit.
    EXPECT_EQ(WarningLines(captured.Take()).size(), 4u);
    EXPECT_EQ(profile.GetFloat("Music"), 0.5f);
    EXPECT_EQ(profile.Entries().size(), 1u);
}

// Raw bytes for the profile file and what a load must make of them.
struct DamageCase {
    const char* name;
    std::string bytes;
    // The entries that survive, which for a damaged file are those on lines that can still be
    // read.
    std::vector<std::pair<std::string, Profile::Value>> kept;
    // Not implied by an entry list: a file can keep all its entries and still be damaged, as when
    // its checksum is wrong, or hold none and be whole.
    bool damaged;
};

void PrintTo(const DamageCase& c, std::ostream* out) {
    *out << c.name;
}

class ProfileDamageTest : public ProfileTest, public testing::WithParamInterface<DamageCase> {};

// A damaged file is moved, byte for byte, to the first set-aside name, and what was readable is
// kept in memory as unsaved changes. An intact one stays where it is, without a warning and
// without being marked dirty.
TEST_P(ProfileDamageTest, LoadsWhatItCanAndMovesTheFileAside) {
    const DamageCase& c = GetParam();
    WriteFile(path_, c.bytes);
    test::LogCapture captured;
    Profile profile(path_);
    const std::vector<std::string> warnings = WarningLines(captured.Take());

    Profile::EntryMap expected(c.kept.begin(), c.kept.end());
    EXPECT_EQ(profile.Entries(), expected);
    // The static parser has to reach the same verdict as the constructor did on the same bytes.
    EXPECT_EQ(Profile::Parse(c.bytes).damaged, c.damaged);
    if (c.damaged) {
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("damaged"), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find("kept its " + std::to_string(expected.size()) + " readable entries"),
                  std::string::npos)
            << warnings[0];
        EXPECT_NE(warnings[0].find("moved aside as " + path_ + ".damaged-1"), std::string::npos)
            << warnings[0];
        EXPECT_EQ(ReadFile(path_ + ".damaged-1"), c.bytes);
        EXPECT_FALSE(fs::exists(path_)) << "moved, not copied";
        EXPECT_TRUE(profile.Dirty()) << "the next save writes a clean file";
        ASSERT_TRUE(profile.Save());
        // Called for the check inside it: the file just written must parse without damage.
        SavedEntries(path_);
    } else {
        // The streamed text is evaluated only when the expectation fails, and then a first warning
        // exists.
        EXPECT_TRUE(warnings.empty()) << warnings[0];
        EXPECT_FALSE(fs::exists(path_ + ".damaged-1"));
        EXPECT_FALSE(profile.Dirty());
    }
}

// A file as the saver writes it, for the cases that damage one.
std::string Saved(const Profile::EntryMap& entries) {
    return Profile::Serialize(entries);
}

// Changes the first occurrence only. The searched text has to be present: otherwise find returns
// npos and replace throws std::out_of_range.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

// Cuts at the last end marker, so the newline of the entry before it stays and only the end line
// is missing.
std::string WithoutEndLine(const std::string& text) {
    return text.substr(0, text.rfind("# end "));
}

using namespace std::string_literals;

// Rows built on kHeader use the first format, which has no checksum, so the lines themselves
// decide. An unreadable line loses its own entry and no other: in BadEscape '%4' is cut short and
// '%zz' is not hexadecimal, while '%41%42' decodes to 'AB' and is kept. 1e39 lies beyond the
// largest float, about 3.4e38, and counts as not finite. Rows built on Saved use the second
// format, where the count and checksum can mark a file damaged although each line reads well: the
// altered 999999 is loaded, and the file is set aside all the same.
INSTANTIATE_TEST_SUITE_P(
    Inputs, ProfileDamageTest,
    testing::Values(
        DamageCase{"GarbageLine",
                   kHeader + "int Coins 37\n\x8f\xa3!!@@ ~~\nfloat Music 0.5\n",
                   {{"Coins", 37}, {"Music", 0.5f}},
                   true},
        DamageCase{"AllGarbage",
                   "\x7f"
                   "ELF\x02\x01\x01\xff\xfe\xfd",
                   {},
                   true},
        DamageCase{"TruncatedMidLine", kHeader + "int Coins 37\nfloat Mus", {{"Coins", 37}}, true},
        DamageCase{"TruncatedAfterType", kHeader + "int Coins 37\nint ", {{"Coins", 37}}, true},
        // The saver ends every line, so the last number may have lost digits.
        DamageCase{"LastLineWithoutNewline", kHeader + "int Coins 37\nint Gems 12", {{"Coins", 37}}, true},
        DamageCase{
            "UnknownTypeWord", kHeader + "integer Coins 3\nInt Gems 4\nint Kills 5\n", {{"Kills", 5}}, true},
        DamageCase{"IntNotANumber", kHeader + "int Coins abc\nint Gems 4\n", {{"Gems", 4}}, true},
        DamageCase{"IntWithFraction", kHeader + "int Coins 1.5\n", {}, true},
        DamageCase{"IntWithPlusSign", kHeader + "int Coins +7\n", {}, true},
        DamageCase{"FloatNotANumber", kHeader + "float Music loud\n", {}, true},
        DamageCase{"IntLimits",
                   kHeader + "int Max 2147483647\nint Min -2147483648\nfloat Whole 3\n",
                   {{"Max", 2147483647}, {"Min", -2147483647 - 1}, {"Whole", 3.0f}},
                   false},
        DamageCase{"IntAboveRange", kHeader + "int Coins 2147483648\nint Gems 1\n", {{"Gems", 1}}, true},
        DamageCase{"IntBelowRange", kHeader + "int Coins -2147483649\n", {}, true},
        DamageCase{"FloatNotFinite",
                   kHeader + "float A nan\nfloat B inf\nfloat C -inf\nfloat D 1e39\nfloat E 0.25\n",
                   {{"E", 0.25f}},
                   true},
        DamageCase{"MissingValue", kHeader + "int Coins\nint Gems 2\n", {{"Gems", 2}}, true},
        DamageCase{"TrailingGarbage", kHeader + "int Coins 37 38\nint Gems 37x\n", {}, true},
        DamageCase{"BinaryNuls", kHeader + "int Co\0ins 3\n\0\0\0\0\nint Gems 4\n"s, {{"Gems", 4}}, true},
        DamageCase{"BadEscape", kHeader + "int Co%4 1\nint %zz 2\nint %41%42 3\n", {{"AB", 3}}, true},
        DamageCase{"OverLongKey",
                   kHeader + "int " + std::string(257, 'k') + " 1\nint " + std::string(256, 'k') + " 2\n",
                   {{std::string(256, 'k'), 2}},
                   true},
        DamageCase{"EmptyFile", "", {}, true}, DamageCase{"OnlyHeader", kHeader, {}, false},
        DamageCase{"MissingHeader", "int Coins 37\n", {{"Coins", 37}}, true},
        DamageCase{"OtherHeader", "# zombie-shooter profile 9\nint Coins 37\n", {{"Coins", 37}}, true},
        DamageCase{"BlankCommentAndCrlfLines",
                   "# zombie-shooter profile 1\r\n\n# note\r\n  int\tCoins  9\r\n",
                   {{"Coins", 9}},
                   false},
        DamageCase{"EndLineIntact",
                   Saved({{"Coins", 123456}, {"Music", 0.5f}}),
                   {{"Coins", 123456}, {"Music", 0.5f}},
                   false},
        DamageCase{"EndLineMissing",
                   WithoutEndLine(Saved({{"Coins", 123456}, {"Music", 0.5f}})),
                   {{"Coins", 123456}, {"Music", 0.5f}},
                   true},
        DamageCase{"ValueChangedUnderTheChecksum",
                   Replaced(Saved({{"Coins", 123456}}), "123456", "999999"),
                   {{"Coins", 999999}},
                   true},
        DamageCase{"EndLineCountsOtherEntries",
                   Replaced(Saved({{"Coins", 3}}), "# end 1 ", "# end 2 "),
                   {{"Coins", 3}},
                   true},
        DamageCase{"EndLineMalformed",
                   WithoutEndLine(Saved({{"Coins", 3}})) + "# end three zz\n",
                   {{"Coins", 3}},
                   true},
        DamageCase{"DataAfterEndLine", Saved({{"Coins", 3}}) + "int Gems 4\n", {{"Coins", 3}}, true},
        DamageCase{"EndLineInAFirstFormatFileIsAComment",
                   kHeader + "int Coins 3\n# end 9 00000000\n",
                   {{"Coins", 3}},
                   false}),
    [](const testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

TEST_F(ProfileTest, TruncationAtAnyByteIsDamage) {
    const std::string text = Saved({{"Coins", 123456}, {"Gems", 7}, {"Music", 0.25f}, {"Zed", -1}});
    // Tries each proper prefix, from no bytes up to everything but the final newline.
    for (size_t cut = 0; cut < text.size(); ++cut) {
        const Profile::ParseResult parsed = Profile::Parse(text.substr(0, cut));
        EXPECT_TRUE(parsed.damaged) << "cut at byte " << cut;
        // A cut may lose entries but must not invent or alter one: a prefix ending in 'int Coins
        // 123' gives no Coins at all rather than 123. A key that the whole text does not have
        // would make at() throw.
        for (const auto& [key, value] : parsed.entries)
            EXPECT_EQ(value, Profile::Parse(text).entries.at(key))
                << "cut at byte " << cut << ", key " << key;
    }
    EXPECT_FALSE(Profile::Parse(text).damaged);
}

// When the profile is damaged and its last good copy is whole, the copy wins, even though it is
// one save older.
TEST_F(ProfileTest, CutProfileStartsFromTheLastGoodCopy) {
    {
        Profile profile(path_);
        profile.SetInt("Coins", 123456);
        // These sort after Coins, so the cut below takes all three from the profile while the copy
        // still holds four entries.
        for (const char* key : {"Gems", "Kills", "Wins"}) profile.SetInt(key, 5);
        ASSERT_TRUE(profile.Save());
        // The second save is what creates the copy: it keeps the file with 123456 that it
        // replaces.
        profile.SetInt("Coins", 123457);
        ASSERT_TRUE(profile.Save());
    }
    const std::string saved = ReadFile(path_);
    // Ends the file at 'int Coins 123', inside the number. Accepting that line would leave the
    // player with 123 coins.
    const std::string cut = saved.substr(0, saved.find("123457") + 3);
    WriteFile(path_, cut);
    test::LogCapture captured;
    Profile profile(path_);
    const std::vector<std::string> warnings = WarningLines(captured.Take());
    EXPECT_EQ(profile.GetInt("Coins"), 123456) << "the save before the damaged one";
    EXPECT_EQ(profile.Entries().size(), 4u);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("restored 4 entries from its last good copy " + path_ + ".bak"),
              std::string::npos)
        << warnings[0];
    EXPECT_EQ(ReadFile(path_ + ".damaged-1"), cut);
    // No setter ran since the load; the restored values have to reach the disk as they are.
    ASSERT_TRUE(profile.Save());
    EXPECT_EQ(SavedEntries(path_).at("Coins"), Profile::Value(123456));
}

TEST_F(ProfileTest, SaveKeepsTheFileItReplacesAsTheLastGoodCopy) {
    {
        Profile profile(path_);
        profile.SetInt("Coins", 1);
        ASSERT_TRUE(profile.Save());
        // The first save replaced nothing, so there is nothing to keep yet.
        EXPECT_FALSE(fs::exists(path_ + ".bak"));
        const std::string first = ReadFile(path_);
        profile.SetInt("Coins", 2);
        ASSERT_TRUE(profile.Save());
        EXPECT_EQ(ReadFile(path_ + ".bak"), first);
    }
    // A save killed between its two renames leaves only that copy.
    fs::remove(path_);
    test::LogCapture captured;
    Profile restarted(path_);
    const std::vector<std::string> warnings = WarningLines(captured.Take());
    // The value of the first save, since the file holding 2 is the one that was just removed.
    EXPECT_EQ(restarted.GetInt("Coins"), 1);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("is missing; restored 1 entries"), std::string::npos) << warnings[0];
}

// A file over the size limit is judged by its size alone and put aside with a rename.
TEST_F(ProfileTest, OversizedFileIsMovedAsideNotReadOrCopied) {
    std::string bytes = kHeader;
    // Each line is valid and its key unique, because the number in it is the growing size of the
    // text. A load that read the file after all would therefore show entries.
    while (bytes.size() <= Profile::kMaxFileBytes)
        bytes += "int Filler" + std::to_string(bytes.size()) + " 1\n";
    WriteFile(path_, bytes);
    const ino_t original = Inode(path_);
    test::LogCapture captured;
    Profile profile(path_);
    const std::vector<std::string> warnings = WarningLines(captured.Take());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("larger than 4 MiB"), std::string::npos) << warnings[0];
    EXPECT_TRUE(profile.Entries().empty());
    // A rename keeps the inode number, whereas a copy made while the original still exists would
    // have another one.
    EXPECT_EQ(Inode(path_ + ".damaged-1"), original) << "renamed, not copied";
    EXPECT_FALSE(fs::exists(path_));
}

// Set-aside copies get rising numbers, and only the newest kKeptDamagedCopies remain. The
// unnumbered name is not part of the series and must survive.
TEST_F(ProfileTest, DamagedCopiesAreNumberedAndTheNewestFewKept) {
    WriteFile(path_ + ".damaged", "a copy from an older build");
    // Two more than are kept, so exactly numbers 1 and 2 have to be gone at the end.
    const int loads = Profile::kKeptDamagedCopies + 2;
    for (int i = 1; i <= loads; ++i) {
        // The number inside each file shows below that a copy kept its own bytes and was not
        // renumbered or overwritten.
        WriteFile(path_, "junk " + std::to_string(i) + "\n");
        test::LogCapture captured;
        Profile profile(path_);
        captured.Take();
    }
    for (int i = 1; i <= loads; ++i) {
        const std::string copy = path_ + ".damaged-" + std::to_string(i);
        if (i <= loads - Profile::kKeptDamagedCopies)
            EXPECT_FALSE(fs::exists(copy)) << copy;
        else
            EXPECT_EQ(ReadFile(copy), "junk " + std::to_string(i) + "\n") << copy;
    }
    EXPECT_EQ(ReadFile(path_ + ".damaged"), "a copy from an older build");
}

// Saves that were cut off leave half-written temporary files; the next load deletes them and takes
// nothing from them.
TEST_F(ProfileTest, StaleTemporaryFileIsRemovedAtLoad) {
    {
        Profile profile(path_);
        profile.SetInt("Coins", 5);
        ASSERT_TRUE(profile.Save());
    }
    // Names of this build's saves and of older ones, left by saves killed before their rename.
    for (const char* name : {".tmp", ".tmp-4242-1", ".tmp-1-17"})
        WriteFile(path_ + name, "# zombie-shooter profile 2\nint Coi");
    Profile profile(path_);
    for (const char* name : {".tmp", ".tmp-4242-1", ".tmp-1-17"})
        EXPECT_FALSE(fs::exists(path_ + name)) << name;
    // The profile itself is whole, so it is used although a partial file with a similar name lay
    // beside it.
    EXPECT_EQ(profile.GetInt("Coins"), 5);
}

// The temporary files are made after the constructor has run, because loading is what clears such
// names away. Saving must neither reuse nor delete them.
TEST_F(ProfileTest, SaveLeavesOtherTemporaryFilesAlone) {
    Profile profile(path_);
    // What a save of another process would be writing at that moment.
    for (const char* name : {".tmp", ".tmp-1-1"})
        WriteFile(path_ + name, "# zombie-shooter profile 2\nint Coi");
    // Saves twice, so both the first write and the one that replaces an existing file are covered.
    for (int32_t coins : {5, 6}) {
        profile.SetInt("Coins", coins);
        ASSERT_TRUE(profile.Save());
    }
    for (const char* name : {".tmp", ".tmp-1-1"})
        EXPECT_EQ(ReadFile(path_ + name), "# zombie-shooter profile 2\nint Coi") << name;
    EXPECT_EQ(SavedEntries(path_).at("Coins"), Profile::Value(6));
}

// A save that opened the fixed name .tmp for writing would follow the link and overwrite the
// victim's text.
TEST_F(ProfileTest, SavePlantedTemporaryNameIsNotWrittenThrough) {
    const fs::path victim = dir_ / "victim.txt";
    WriteFile(victim, "keep me");
    Profile profile(path_);
    // Made after loading, so that Save is the one to meet it.
    fs::create_symlink(victim, path_ + ".tmp");
    profile.SetInt("Coins", 5);
    ASSERT_TRUE(profile.Save());
    EXPECT_EQ(ReadFile(victim), "keep me");
    EXPECT_EQ(SavedEntries(path_).at("Coins"), Profile::Value(5));
}

// Repeated keys do not make a file damaged. The last line wins, together with its type: X starts
// as an int and ends as the float 2.5.
TEST_F(ProfileTest, DuplicateKeysAreLoggedAndTheLastOneCounts) {
    WriteFile(path_, kHeader + "int Coins 1\nint Coins 2\nint X 1\nfloat X 2.5\n");
    test::LogCapture captured;
    Profile profile(path_);
    const std::vector<std::string> warnings = WarningLines(captured.Take());
    EXPECT_EQ(profile.GetInt("Coins"), 2);
    EXPECT_EQ(profile.GetFloat("X"), 2.5f);
    // Two keys are repeated, yet the load reports this once and names Coins, the first of them.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("gives the key 'Coins' more than once"), std::string::npos) << warnings[0];
    EXPECT_FALSE(fs::exists(path_ + ".damaged-1")) << "nothing was lost, so nothing is set aside";
}

// A first start is ordinary, so nothing at all may be logged, not even below the level of a
// warning.
TEST_F(ProfileTest, MissingFileIsAFreshProfileWithoutLog) {
    test::LogCapture captured;
    Profile profile(path_);
    EXPECT_EQ(captured.Take(), "");
    EXPECT_TRUE(profile.Entries().empty());
    EXPECT_FALSE(profile.Dirty());
}

// Neither a nor b exists beforehand, so both levels have to be there by the time Save returns
// true.
TEST_F(ProfileTest, SaveCreatesMissingFolders) {
    const std::string nested = (dir_ / "a" / "b" / "profile.txt").string();
    Profile profile(nested);
    profile.SetInt("Coins", 3);
    ASSERT_TRUE(profile.Save());
    EXPECT_EQ(SavedEntries(nested).at("Coins"), Profile::Value(3));
}

// A save that cannot work loses nothing in memory, and the profile stays dirty so that a later
// attempt can still write.
TEST_F(ProfileTest, FailedSaveKeepsValuesAndLogsOnce) {
    WriteFile(dir_ / "not-a-folder", "x");
    // Neither place can hold a new folder, whoever runs the test: /proc takes none from programs,
    // and the other path goes through a regular file.
    for (const std::string& path : {std::string("/proc/zs-profile-test/profile.txt"),
                                    (dir_ / "not-a-folder" / "profile.txt").string()}) {
        SCOPED_TRACE(path);
        Profile profile(path);
        profile.SetInt("Coins", 12);
        profile.SetFloat("Music", 0.75f);
        test::LogCapture captured;
        EXPECT_FALSE(profile.Save());
        EXPECT_FALSE(profile.Save());
        const std::vector<std::string> warnings = WarningLines(captured.Take());
        ASSERT_EQ(warnings.size(), 1u) << "a disk that keeps refusing is reported once";
        EXPECT_NE(warnings[0].find(path), std::string::npos);
        EXPECT_TRUE(profile.Dirty());
        EXPECT_EQ(profile.GetInt("Coins"), 12);
        EXPECT_EQ(profile.GetFloat("Music"), 0.75f);
    }
}

// What the game tells the player follows the disk: a refusal while it lasts, nothing once a save
// goes through again.
TEST_F(ProfileTest, SaveTroubleLastsUntilASaveGoesThrough) {
    // Opened while the path is still free. With the folder already there the profile would be
    // refused outright, which is a different case.
    Profile profile(path_);
    EXPECT_EQ(profile.LastSaveTrouble(), Profile::SaveTrouble::None);
    fs::create_directory(path_); // something else took the name meanwhile
    profile.SetInt("Coins", 12);
    test::LogCapture captured;
    EXPECT_FALSE(profile.Save());
    EXPECT_EQ(profile.LastSaveTrouble(), Profile::SaveTrouble::Other);
    // The failed save left the profile dirty, so this tries the disk again and fails again instead
    // of returning early.
    EXPECT_FALSE(profile.SaveIfDirty());
    EXPECT_EQ(profile.LastSaveTrouble(), Profile::SaveTrouble::Other);
    captured.Take();

    // The folder is empty, so a plain remove frees the name.
    fs::remove(path_);
    // Needs no new change to the values: those from the failed attempts are still waiting to be
    // written.
    EXPECT_TRUE(profile.SaveIfDirty());
    EXPECT_EQ(profile.LastSaveTrouble(), Profile::SaveTrouble::None);
    EXPECT_FALSE(profile.Dirty());
}

// Something other than a regular file at the profile's path.
struct NotAFileCase {
    const char* name;
    std::function<void(const fs::path& dir, const std::string& path)> make;
    // Continues the refusal after 'it is ', so it starts with the article.
    const char* said;
};

void PrintTo(const NotAFileCase& c, std::ostream* out) {
    *out << c.name;
}

class ProfileNotAFileTest : public ProfileTest, public testing::WithParamInterface<NotAFileCase> {};

// The game did not make any of these, so it neither reads, renames, replaces nor writes through
// them: a pipe would stall it, a device never ends, a folder or a link's target is someone's.
TEST_P(ProfileNotAFileTest, IsRefusedAndLeftAsItIs) {
    GetParam().make(dir_, path_);
    // Taken before the Profile exists and compared after it has been destroyed, which also covers
    // anything its destructor might leave, such as a lock file.
    const auto before = test::FolderState(dir_);
    test::LogCapture captured;
    {
        Profile profile(path_);
        EXPECT_TRUE(profile.Refused());
        EXPECT_NE(profile.Refusal().find("cannot use " + path_ + " as the profile: it is " + GetParam().said),
                  std::string::npos)
            << profile.Refusal();
        EXPECT_NE(profile.Refusal().find("left as it is"), std::string::npos) << profile.Refusal();
        // A refused profile still works as an empty store in memory; only saving fails.
        EXPECT_TRUE(profile.Entries().empty());
        profile.SetInt("Coins", 4);
        EXPECT_FALSE(profile.Save());
        EXPECT_FALSE(profile.Save());
    }
    const std::vector<std::string> warnings = WarningLines(captured.Take());
    EXPECT_EQ(warnings.size(), 1u) << "one refused save, said once: " << AllWarnings(warnings);
    EXPECT_EQ(test::FolderState(dir_), before);
}

// bind creates the socket's name in the file system, and that name outlives the descriptor.
// Returns void because the fatal assertions need it.
void MakeSocket(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path is a short fixed array. The strict comparison leaves room for the terminating zero
    // that is copied with the path.
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    close(fd);
}

// The links are refused whatever they lead to: a file, a valid profile, a folder, a device,
// nothing, or themselves. The check has to look at the link itself, since following the loop gives
// an error and reading /dev/zero would not end.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ProfileNotAFileTest,
    testing::Values(
        NotAFileCase{"FolderOfDocuments",
                     [](const fs::path&, const std::string& path) {
                         fs::create_directory(path);
                         WriteFile(fs::path(path) / "letter.txt", "dear diary");
                     },
                     "a folder, not a file"},
        NotAFileCase{"EmptyFolder",
                     [](const fs::path&, const std::string& path) { fs::create_directory(path); },
                     "a folder, not a file"},
        NotAFileCase{
            "NamedPipe",
            [](const fs::path&, const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); },
            "a named pipe, not a file"},
        NotAFileCase{"Socket", [](const fs::path&, const std::string& path) { MakeSocket(path); },
                     "a socket, not a file"},
        NotAFileCase{"SymlinkToAFileElsewhere",
                     [](const fs::path& dir, const std::string& path) {
                         WriteFile(dir / ".bashrc", "export PATH=$HOME/bin:$PATH\n");
                         fs::create_symlink(dir / ".bashrc", path);
                     },
                     "a symbolic link, not a file (it leads to "},
        NotAFileCase{"SymlinkToAProfile",
                     [](const fs::path& dir, const std::string& path) {
                         fs::create_directory(dir / "real");
                         WriteFile(dir / "real" / "profile.txt", Profile::Serialize({{"Coins", 9}}));
                         // The target is relative and the refusal has to quote it as stored, not
                         // resolved to a full path.
                         fs::create_symlink("real/profile.txt", path);
                     },
                     "a symbolic link, not a file (it leads to real/profile.txt)"},
        NotAFileCase{"SymlinkToAFolder",
                     [](const fs::path& dir, const std::string& path) {
                         fs::create_directory(dir / "documents");
                         fs::create_directory_symlink(dir / "documents", path);
                     },
                     "a symbolic link, not a file"},
        NotAFileCase{"SymlinkToEndlessDevice",
                     [](const fs::path&, const std::string& path) { fs::create_symlink("/dev/zero", path); },
                     "a symbolic link, not a file (it leads to /dev/zero)"},
        NotAFileCase{"DanglingSymlink",
                     [](const fs::path& dir, const std::string& path) {
                         // A test for existence that follows links would find nothing here and
                         // take the path for a fresh profile; saving would then replace the link.
                         fs::create_symlink(dir / "nowhere" / "profile.txt", path);
                     },
                     "a symbolic link, not a file"},
        NotAFileCase{"SymlinkLoop",
                     [](const fs::path&, const std::string& path) { fs::create_symlink(path, path); },
                     "a symbolic link, not a file"}),
    [](const testing::TestParamInfo<NotAFileCase>& info) { return std::string(info.param.name); });

// These paths lie outside the test's folder or name a folder through its spelling, so side files
// could land in unexpected places: for a path ending in a slash, '.lock' would be created inside
// that folder.
TEST_F(ProfileTest, DevicesAndFolderPathsAreRefusedWithNothingMadeBesideThem) {
    for (const std::string& path : {std::string("/dev/null"), std::string("/dev/zero"), dir_.string() + "/",
                                    dir_.string() + "/.", std::string("/")}) {
        SCOPED_TRACE(path);
        // Covers the path itself, which for the devices and the root is outside the folder
        // snapshot.
        const std::string before = test::EntryState(path);
        const auto folderBefore = test::FolderState(dir_);
        {
            Profile profile(path);
            EXPECT_TRUE(profile.Refused());
            EXPECT_NE(profile.Refusal().find(path), std::string::npos) << profile.Refusal();
            profile.SetInt("Coins", 4);
            test::LogCapture captured;
            EXPECT_FALSE(profile.Save());
            captured.Take();
        }
        EXPECT_EQ(test::EntryState(path), before);
        EXPECT_EQ(test::FolderState(dir_), folderBefore);
        for (const char* side : {".lock", ".bak", ".damaged-1"})
            EXPECT_FALSE(fs::exists(path + side)) << side;
    }
}

// Side files are the game's own names, but what a player or a program put under one is not.
struct SideFileCase {
    const char* name;
    const char* side; // the name beside the profile
    bool pipe;        // a named pipe there, else a symbolic link to a file of someone else's
    // What the main file is like when the game starts: intact, cut at the end, or not there.
    // Inside this struct the name hides the class Profile.
    enum Profile { Whole, Damaged, Missing } profile;
    bool refused; // no lock can be had through it, so the game does not start on the profile
};

void PrintTo(const SideFileCase& c, std::ostream* out) {
    *out << c.name;
}

class ProfileSideFileTest : public ProfileTest, public testing::WithParamInterface<SideFileCase> {};

// Puts a link or a pipe under a name the game uses beside the profile. A taken lock name stops the
// start; with the others the game works around it and still saves. In both cases the object there
// and the link's target stay as they were.
TEST_P(ProfileSideFileTest, IsNeitherFollowedNorReplaced) {
    const SideFileCase& c = GetParam();
    const fs::path victim = dir_ / "victim.txt";
    WriteFile(victim, "keep me");
    const std::string whole = Profile::Serialize({{"Coins", 123456}});
    // Drops the newline and the last two checksum digits. The entry's line is untouched, so Coins
    // still reads 123456 from the damaged file.
    const std::string damaged = whole.substr(0, whole.size() - 3);
    if (c.profile != SideFileCase::Missing)
        WriteFile(path_, c.profile == SideFileCase::Whole ? whole : damaged);
    const std::string side = path_ + c.side;
    if (c.pipe)
        ASSERT_EQ(mkfifo(side.c_str(), 0644), 0);
    else
        fs::create_symlink(victim, side);
    const std::string sideBefore = test::EntryState(side);

    test::LogCapture captured;
    {
        Profile profile(path_);
        EXPECT_EQ(profile.Refused(), c.refused) << profile.Refusal();
        if (c.refused) {
            EXPECT_NE(profile.Refusal().find(side + " is a "), std::string::npos) << profile.Refusal();
        } else {
            // Without a profile nothing may be restored through the link or pipe either, so Coins
            // starts at 0.
            EXPECT_EQ(profile.GetInt("Coins"), c.profile == SideFileCase::Missing ? 0 : 123456);
            // Several saves, because the first may have no file to replace and so would not reach
            // for the .bak name.
            for (int32_t coins : {1, 2, 3}) {
                profile.SetInt("Coins", coins);
                EXPECT_TRUE(profile.Save());
            }
        }
    }
    const std::string log = captured.Take();
    EXPECT_EQ(ReadFile(victim), "keep me");
    EXPECT_EQ(test::EntryState(side), sideBefore) << log;
    if (c.refused) {
        // A refused start must not have touched the player's good file.
        EXPECT_EQ(ReadFile(path_), whole);
    } else {
        EXPECT_EQ(SavedEntries(path_).at("Coins"), Profile::Value(3)) << log;
    }
    if (c.profile == SideFileCase::Damaged) {
        std::vector<std::string> copies;
        // Checks the type of each entry without following links first, since reading the victim
        // through a link proves nothing and opening a pipe would block.
        for (const auto& entry : fs::directory_iterator(dir_))
            if (fs::is_regular_file(fs::symlink_status(entry)) && ReadFile(entry.path()) == damaged)
                copies.push_back(entry.path().string());
        // Number 1 is taken by the link, so the damaged file has to move on to number 2, and there
        // must be just one copy of it.
        EXPECT_EQ(copies, std::vector<std::string>{path_ + ".damaged-2"}) << log;
    }
}

// Only the lock rows expect a refusal: the game can do without a last good copy or choose another
// free name, but not without the lock.
INSTANTIATE_TEST_SUITE_P(
    Names, ProfileSideFileTest,
    testing::Values(
        SideFileCase{"LastGoodCopyLink", ".bak", false, SideFileCase::Whole, false},
        SideFileCase{"LastGoodCopyLinkWithoutProfile", ".bak", false, SideFileCase::Missing, false},
        SideFileCase{"LastGoodCopyPipeWithoutProfile", ".bak", true, SideFileCase::Missing, false},
        SideFileCase{"SetAsideCopyLink", ".damaged-1", false, SideFileCase::Damaged, false},
        SideFileCase{"SetAsideCopyPipeWithoutProfile", ".damaged-1", true, SideFileCase::Missing, false},
        SideFileCase{"OldTemporaryNameLink", ".tmp", false, SideFileCase::Whole, false},
        SideFileCase{"TemporaryNameLink", ".tmp-1-1", false, SideFileCase::Whole, false},
        SideFileCase{"LockLink", ".lock", false, SideFileCase::Whole, true},
        SideFileCase{"LockPipe", ".lock", true, SideFileCase::Whole, true}),
    [](const testing::TestParamInfo<SideFileCase>& info) { return std::string(info.param.name); });

// Runs `body` in a child process and returns what it reported. Under permissions, root
// steps down to nobody first, so that file permissions apply to it.
std::string InChild(const std::function<std::string()>& body, bool underPermissions = false) {
    int fds[2];
    if (pipe(fds) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        // The child only writes, so it gives up its copy of the reading end.
        close(fds[0]);
        // The order counts: groups first, then the group id, the user id last, because a process
        // that is no longer root may not change its groups. The child exits with 3 if a step
        // fails, so the body does not run with root's rights by mistake.
        if (underPermissions && geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            _exit(3);
        // Expectations that fail in the child would not reach the parent's GoogleTest, so the body
        // returns its findings as text for the parent to judge.
        const std::string report = body();
        const bool written =
            write(fds[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
        // _exit skips exit handlers and the flushing of buffers inherited from the parent. The
        // fixture's TearDown does not run in the child either, so the folder stays for the parent.
        // Status 4 means that the report was not fully written.
        _exit(written ? 0 : 4);
    }
    // While the parent held a writing end, read would never report the end of the data and the
    // loop below would hang.
    close(fds[1]);
    std::string report;
    char buffer[4096];
    // Reads everything before waiting for the child, because a child with more to say than the
    // pipe can buffer blocks until someone reads.
    for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, got);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // Added to the report, so a failed child shows up in the text that the test prints.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) report += "\nchild status " + std::to_string(status);
    return report;
}

std::string InChildUnderPermissions(const std::function<std::string()>& body) {
    return InChild(body, true);
}

// Hands the file and a writable folder to the user the child runs as.
void ShareWithChild(const fs::path& dir, const std::string& file) {
    // Renaming and creating files needs write permission on the folder, not on the files in it.
    chmod(dir.c_str(), 0777);
    if (geteuid() == 0) {
        // The same ids that InChild switches to. Changing a file's mode takes ownership, so
        // without this the child could not mend its own profile. When the tests do not run as
        // root, the child keeps the user that already owns the file.
        ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
    }
}

// A way for the player to repair an unreadable profile while the game runs, and what must be on
// disk afterwards.
struct UnreadableCase {
    const char* name;
    std::function<void(const std::string& path)> mend; // what the player does about it mid-session
    int32_t coinsAfter;
    const char* originalNowAt; // suffix of the path where the untouched original ends up
};

void PrintTo(const UnreadableCase& c, std::ostream* out) {
    *out << c.name;
}

class ProfileUnreadableTest : public ProfileTest, public testing::WithParamInterface<UnreadableCase> {};

// While the file cannot be read, the game plays in memory and refuses to save over it. Once the
// obstacle is gone, the next save first takes account of what is there and then writes.
TEST_P(ProfileUnreadableTest, IsNeverOverwrittenAndSavingResumesOnceMended) {
    const std::string rich = "# zombie-shooter profile 1\nint Coins 123456\nint Gems 3\n";
    WriteFile(path_, rich);
    ShareWithChild(dir_, path_);
    // Done last: mode 0 keeps out even the owner, unless that is root, which is why the child
    // steps down first.
    chmod(path_.c_str(), 0);
    const std::string report = InChildUnderPermissions([&] {
        test::LogCapture captured;
        Profile profile(path_);
        std::string out = "inMemory=" + std::to_string(profile.InMemoryOnly());
        profile.SetInt("Coins", 1);
        profile.SetInt("Session", 7);
        // Tries twice, for the warning may come once only.
        out += " save=" + std::to_string(profile.Save()) + std::to_string(profile.Save());
        GetParam().mend(path_);
        out += " mended=" + std::to_string(profile.Save());
        // The session set Coins to 1, but a file that became readable brings back 123456, and its
        // value wins. Session is not in that file, so its 7 is added to the result. If the file
        // was moved away, there is nothing to merge and the 1 stands.
        out += " coins=" + std::to_string(profile.GetInt("Coins"));
        out += " session=" + std::to_string(profile.GetInt("Session"));
        return out + "\n" + AllWarnings(WarningLines(captured.Take()));
    });
    const std::string expected =
        "inMemory=1 save=00 mended=1 coins=" + std::to_string(GetParam().coinsAfter) + " session=7\n";
    EXPECT_EQ(report.substr(0, report.find('\n') + 1), expected) << report;
    EXPECT_NE(report.find("cannot read " + path_ + " (Permission denied); playing on a profile in memory"),
              std::string::npos)
        << report;
    // The four line ends are the report's own line and three warnings.
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 4)
        << "load, one refused save, mend: " << report;
    // With the file made readable, the save keeps it as the last good copy, as with any file it
    // replaces. With the file moved, it stays where the player put it.
    EXPECT_EQ(ReadFile(path_ + GetParam().originalNowAt), rich);
    Profile after(path_);
    EXPECT_EQ(after.GetInt("Coins"), GetParam().coinsAfter);
    EXPECT_EQ(after.GetInt("Session"), 7);
}

INSTANTIATE_TEST_SUITE_P(
    Mends, ProfileUnreadableTest,
    testing::Values(
        // Its values are the player's real ones; the session started from nothing.
        UnreadableCase{"MadeReadable", [](const std::string& path) { chmod(path.c_str(), 0600); }, 123456,
                       ".bak"},
        UnreadableCase{"MovedAside", [](const std::string& path) { fs::rename(path, path + ".mine"); }, 1,
                       ".mine"}),
    [](const testing::TestParamInfo<UnreadableCase>& info) { return std::string(info.param.name); });

TEST_F(ProfileTest, DamagedFileThatCannotBeMovedAsideIsNeverReplaced) {
    // The extra word makes the second entry unreadable while Coins can still be used.
    const std::string damaged = kHeader + "int Coins 123456\nint Gems 3 junk\n";
    WriteFile(path_, damaged);
    ShareWithChild(dir_, path_);
    // A folder without write permission blocks the rename although the file in it can be read.
    chmod(dir_.c_str(), 0555);
    const std::string report = InChildUnderPermissions([&] {
        test::LogCapture captured;
        Profile profile(path_);
        // The readable entries are played on even in memory; what must not happen is a save that
        // replaces the sole copy of the damaged file.
        std::string out = "inMemory=" + std::to_string(profile.InMemoryOnly()) +
                          " coins=" + std::to_string(profile.GetInt("Coins"));
        profile.SetInt("Coins", 1);
        out += " save=" + std::to_string(profile.Save());
        return out + "\n" + AllWarnings(WarningLines(captured.Take()));
    });
    // Gives the folder back its write permission, or TearDown could not empty it when the tests
    // run as an ordinary user.
    chmod(dir_.c_str(), 0700);
    EXPECT_EQ(report.substr(0, report.find('\n')), "inMemory=1 coins=123456 save=0") << report;
    EXPECT_NE(report.find("could not be moved aside (Permission denied)"), std::string::npos) << report;
    EXPECT_EQ(ReadFile(path_), damaged);
}

// Covers a second holder in the same process and one in another process, then a start after the
// first has ended.
TEST_F(ProfileTest, ASecondGameOnTheProfileIsRefusedUntilTheFirstEnds) {
    const std::string refusal = "the game is already running on the profile " + path_;
    {
        Profile first(path_);
        first.SetInt("Coins", 7);
        ASSERT_TRUE(first.Save());
        const std::string saved = ReadFile(path_);
        {
            // In the same process on purpose: a kind of lock that belongs to the process, such as
            // POSIX record locks, would be granted a second time here.
            Profile second(path_);
            EXPECT_TRUE(second.Refused());
            EXPECT_NE(second.Refusal().find(refusal), std::string::npos) << second.Refusal();
            EXPECT_TRUE(second.Entries().empty());
            second.SetInt("Coins", 1);
            test::LogCapture captured;
            EXPECT_FALSE(second.Save());
            captured.Take();
        }
        // Another process, as a second copy of the game would be.
        const std::string report = InChild([&] {
            Profile other(path_);
            return other.Refusal();
        });
        EXPECT_NE(report.find(refusal), std::string::npos) << report;
        EXPECT_EQ(ReadFile(path_), saved);
        // The refused attempts opened and closed things on the same path, and that must not have
        // cost the first game its hold or its ability to save.
        first.SetInt("Coins", 8);
        EXPECT_TRUE(first.Save()) << "the first game still saves";
    }
    // Opens with the first Profile destroyed, and has to find the value from its last save.
    Profile next(path_);
    EXPECT_FALSE(next.Refused()) << next.Refusal();
    EXPECT_EQ(next.GetInt("Coins"), 8);
}

// Each no-profile case with a damaged last good copy: the copy may be all the player has.
struct DamagedBackupCase {
    const char* name;
    std::string bytes;
    // What can still be read from the copy; when this is empty, the game starts a new profile.
    Profile::EntryMap readable;
};

void PrintTo(const DamagedBackupCase& c, std::ostream* out) {
    *out << c.name;
}

class ProfileDamagedBackupTest : public ProfileTest, public testing::WithParamInterface<DamagedBackupCase> {};

// There is no profile, only a damaged last good copy. It has to be moved to a set-aside name
// before the first save, because the saves that follow reuse the .bak name.
TEST_P(ProfileDamagedBackupTest, IsSetAsideAndNeverRenamedOver) {
    const DamagedBackupCase& c = GetParam();
    // Guards the table: a row whose bytes parse cleanly would test something else.
    ASSERT_TRUE(Profile::Parse(c.bytes).damaged);
    WriteFile(path_ + ".bak", c.bytes);
    test::LogCapture captured;
    {
        Profile profile(path_);
        EXPECT_EQ(profile.Entries(), c.readable);
        // Saves enough to rotate the last good copy more than once.
        for (int32_t session = 1; session <= 3; ++session) {
            profile.SetInt("Session", session);
            ASSERT_TRUE(profile.Save());
        }
    }
    const std::vector<std::string> warnings = WarningLines(captured.Take());
    ASSERT_EQ(warnings.size(), 1u) << AllWarnings(warnings);
    EXPECT_NE(warnings[0].find("its last good copy " + path_ + ".bak was damaged"), std::string::npos)
        << warnings[0];
    EXPECT_NE(warnings[0].find("moved aside as " + path_ + ".damaged-1"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find(c.readable.empty()
                                   ? "starts a new profile"
                                   : "restored " + std::to_string(c.readable.size()) +
                                         " entries from the copy set aside as " + path_ + ".damaged-1"),
              std::string::npos)
        << warnings[0];
    EXPECT_EQ(ReadFile(path_ + ".damaged-1"), c.bytes);
    // The first save has no file to replace, the second keeps session 1 as the copy and the third
    // keeps session 2, so the copy has been replaced once by the end and must hold 2.
    EXPECT_EQ(SavedEntries(path_ + ".bak").at("Session"), Profile::Value(2));
}

const std::string kRichSave = Profile::Serialize({{"Coins", 123456}, {"Gems", 7}});

// CutShort ends right after 'Gems 7'. The line looks complete but lacks its newline, so the number
// may have lost digits and only Coins counts. BitFlipped turns a 3 into a 2, which is one bit; the
// line still reads as 122456, and only the checksum tells. WrongChecksum replaces the last nine
// bytes, eight digits and the newline.
INSTANTIATE_TEST_SUITE_P(
    Damage, ProfileDamagedBackupTest,
    testing::Values(
        DamagedBackupCase{"CutShort", kRichSave.substr(0, kRichSave.find("Gems") + 6), {{"Coins", 123456}}},
        DamagedBackupCase{
            "BitFlipped", Replaced(kRichSave, "123456", "122456"), {{"Coins", 122456}, {"Gems", 7}}},
        DamagedBackupCase{"WrongChecksum",
                          kRichSave.substr(0, kRichSave.size() - 9) + "00000000\n",
                          {{"Coins", 123456}, {"Gems", 7}}},
        DamagedBackupCase{"ForeignFile", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR"s, {}},
        DamagedBackupCase{"Empty", "", {}}),
    [](const testing::TestParamInfo<DamagedBackupCase>& info) { return std::string(info.param.name); });

// A run that set a damaged profile aside and ended before its first save (a start-up error, a
// scene that did not load, a kill): the next start takes up the newest copy that holds data.
struct EarlyEndCase {
    const char* name;
    std::string profile, backup, olderCopy; // empty: no such file
    // Expected to be the same both times: ending early must not cost the player anything that the
    // first run had.
    Profile::EntryMap entries;              // what both runs play on
    const char* nextStartSays;
};

void PrintTo(const EarlyEndCase& c, std::ostream* out) {
    *out << c.name;
}

class ProfileEarlyEndTest : public ProfileTest, public testing::WithParamInterface<EarlyEndCase> {};

// The first run moves the damaged profile aside and ends without saving, so the second finds no
// profile and has to choose among the copies.
TEST_P(ProfileEarlyEndTest, TheNextStartUsesTheNewestReadableCopy) {
    const EarlyEndCase& c = GetParam();
    if (!c.olderCopy.empty()) WriteFile(path_ + ".damaged-1", c.olderCopy);
    if (!c.backup.empty()) WriteFile(path_ + ".bak", c.backup);
    WriteFile(path_, c.profile);
    test::LogCapture captured;
    {
        Profile first(path_);
        EXPECT_EQ(first.Entries(), c.entries);
    }
    captured.Take();
    // Confirms the situation that the second half depends on: the profile's name is free and
    // nothing new has been written to it.
    ASSERT_FALSE(fs::exists(path_));
    // Separates the two runs, so the single warning counted below belongs to the second start.
    captured.Clear();
    Profile next(path_);
    const std::vector<std::string> warnings = WarningLines(captured.Take());
    EXPECT_EQ(next.Entries(), c.entries);
    ASSERT_EQ(warnings.size(), 1u) << AllWarnings(warnings);
    EXPECT_NE(warnings[0].find(path_ + " is missing; "), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find(c.nextStartSays), std::string::npos) << warnings[0];
}

// Loses the newline and two checksum digits, which leaves both entries readable. It has to stay
// below kRichSave, since objects at namespace scope in one file are initialised in the order of
// their definitions.
const std::string kCutRichSave = kRichSave.substr(0, kRichSave.size() - 3);
const std::string kOlderSave = Profile::Serialize({{"Coins", 100}});

// The amounts show which source won. A whole last good copy with 100 coins is preferred to the
// damaged profile with 123456. Between two damaged sources the profile's 123456 beats the older
// 100. A newer copy that holds only junk is passed over for an older one with readable entries.
INSTANTIATE_TEST_SUITE_P(
    Copies, ProfileEarlyEndTest,
    testing::Values(EarlyEndCase{"DamagedWithoutLastGoodCopy",
                                 kCutRichSave,
                                 "",
                                 "",
                                 {{"Coins", 123456}, {"Gems", 7}},
                                 "restored 2 entries from the copy set aside as "},
                    EarlyEndCase{"DamagedWithADamagedLastGoodCopy",
                                 kCutRichSave,
                                 kOlderSave.substr(0, kOlderSave.size() - 3),
                                 "",
                                 {{"Coins", 123456}, {"Gems", 7}},
                                 ".damaged-2"},
                    EarlyEndCase{"DamagedWithAGoodLastGoodCopy",
                                 kCutRichSave,
                                 kOlderSave,
                                 "",
                                 {{"Coins", 100}},
                                 "restored 1 entries from its last good copy "},
                    EarlyEndCase{"NothingReadableButAnOlderSetAsideCopy",
                                 "junk\n",
                                 "",
                                 kOlderSave.substr(0, kOlderSave.size() - 3),
                                 {{"Coins", 100}},
                                 "restored 1 entries from the copy set aside as "},
                    EarlyEndCase{"NothingReadableAnywhere",
                                 "junk\n",
                                 "",
                                 "",
                                 {},
                                 "no copy of it holds anything readable, so the game starts a new profile"}),
    [](const testing::TestParamInfo<EarlyEndCase>& info) { return std::string(info.param.name); });

// Without a path there is no file to prepare, so this needs no fixture. The values can be used as
// usual, but Save has to return false.
TEST(ProfileInMemory, WithoutPathSaveFails) {
    Profile profile;
    profile.SetInt("Coins", 1);
    test::LogCapture captured;
    EXPECT_FALSE(profile.Save());
    captured.Take();
    EXPECT_EQ(profile.GetInt("Coins"), 1);
    // A replay's or a demonstration's store has nowhere to go: nothing for the player to mend.
    EXPECT_EQ(profile.LastSaveTrouble(), Profile::SaveTrouble::None);
}

} // namespace
