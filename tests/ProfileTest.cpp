#include "Profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using eng::Profile;

namespace {

const std::string kHeader = "# zombie-shooter profile 1\n";

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> WarningLines(const std::string& log) {
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        if (line.find("[warn]") != std::string::npos) lines.push_back(line);
    }
    return lines;
}

uint32_t Bits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

class ProfileTest : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zs-profile-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        path_ = (dir_ / "profile.txt").string();
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    fs::path dir_;
    std::string path_;
};

TEST_F(ProfileTest, ValuesSurviveRestart) {
    {
        Profile profile(path_);
        EXPECT_TRUE(profile.Entries().empty());
        profile.SetInt("Coins", 37);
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
    EXPECT_FALSE(fs::exists(path_ + ".tmp"));
    EXPECT_FALSE(fs::exists(path_ + ".damaged"));
}

TEST_F(ProfileTest, SavedFileIsPlainText) {
    Profile profile(path_);
    profile.SetFloat("Music", 0.5f);
    profile.SetInt("With Space", -4);
    profile.SetInt("Coins", 37);
    ASSERT_TRUE(profile.Save());
    EXPECT_EQ(ReadFile(path_), kHeader + "int Coins 37\nfloat Music 0.5\nint With%20Space -4\n");
}

TEST_F(ProfileTest, FloatsRoundTripExactly) {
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
        EXPECT_EQ(Bits(restarted.GetFloat("F" + std::to_string(i))), Bits(values[i]))
            << "value " << values[i];
    }
}

TEST_F(ProfileTest, KeysWithOddBytesRoundTrip) {
    std::string everyByte;
    for (int c = 1; c < 256; ++c) everyByte += static_cast<char>(c);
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
        for (size_t i = 0; i < keys.size(); ++i) profile.SetInt(keys[i], static_cast<int32_t>(i) + 1);
        ASSERT_TRUE(profile.Save());
    }
    const std::string text = ReadFile(path_);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<long>(keys.size()) + 1);
    Profile restarted(path_);
    EXPECT_EQ(restarted.Entries().size(), keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(restarted.GetInt(keys[i]), static_cast<int32_t>(i) + 1);
    EXPECT_FALSE(fs::exists(path_ + ".damaged"));
}

TEST_F(ProfileTest, AbsentKeysAndOtherTypeReadZero) {
    Profile profile(path_);
    profile.SetInt("Coins", 5);
    profile.SetFloat("Music", 0.25f);
    EXPECT_EQ(profile.GetInt("Missing"), 0);
    EXPECT_EQ(profile.GetFloat("Missing"), 0.0f);
    EXPECT_EQ(profile.GetInt("coins"), 0) << "keys are case-sensitive";
    EXPECT_EQ(profile.GetFloat("Coins"), 0.0f);
    EXPECT_EQ(profile.GetInt("Music"), 0);
}

TEST_F(ProfileTest, SettingOtherTypeReplacesTheValue) {
    {
        Profile profile(path_);
        profile.SetFloat("Speed", 2.5f);
        profile.SetInt("Speed", 3);
        EXPECT_EQ(profile.GetInt("Speed"), 3);
        EXPECT_EQ(profile.GetFloat("Speed"), 0.0f);
        ASSERT_TRUE(profile.Save());
    }
    Profile restarted(path_);
    EXPECT_EQ(restarted.GetInt("Speed"), 3);
    EXPECT_EQ(restarted.GetFloat("Speed"), 0.0f);
    EXPECT_EQ(restarted.Entries().size(), 1u);
}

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
    profile.SetFloat("Music", 0.5f);
    testing::internal::CaptureStderr();
    profile.SetFloat("Music", std::nanf(""));
    profile.SetFloat("Sfx", INFINITY);
    profile.SetInt("", 1);
    profile.SetInt(std::string(257, 'k'), 1);
    EXPECT_EQ(WarningLines(testing::internal::GetCapturedStderr()).size(), 4u);
    EXPECT_EQ(profile.GetFloat("Music"), 0.5f);
    EXPECT_EQ(profile.Entries().size(), 1u);
}

struct DamageCase {
    const char* name;
    std::string bytes;
    std::vector<std::pair<std::string, Profile::Value>> kept;
    bool damaged;
};

void PrintTo(const DamageCase& c, std::ostream* out) {
    *out << c.name;
}

class ProfileDamageTest : public ProfileTest, public testing::WithParamInterface<DamageCase> {};

TEST_P(ProfileDamageTest, LoadsWhatItCanAndKeepsACopy) {
    const DamageCase& c = GetParam();
    WriteFile(path_, c.bytes);
    testing::internal::CaptureStderr();
    Profile profile(path_);
    const std::vector<std::string> warnings = WarningLines(testing::internal::GetCapturedStderr());

    std::map<std::string, Profile::Value, std::less<>> expected(c.kept.begin(), c.kept.end());
    EXPECT_EQ(profile.Entries(), expected);
    EXPECT_EQ(Profile::Parse(c.bytes).damaged, c.damaged);
    if (c.damaged) {
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("damaged"), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find("kept " + std::to_string(expected.size()) + " entries"), std::string::npos)
            << warnings[0];
        EXPECT_NE(warnings[0].find(path_ + ".damaged"), std::string::npos) << warnings[0];
        EXPECT_EQ(ReadFile(path_ + ".damaged"), c.bytes);
        EXPECT_TRUE(profile.Dirty()) << "the next save writes a clean file";
        ASSERT_TRUE(profile.Save());
        EXPECT_FALSE(Profile(path_).Dirty());
    } else {
        EXPECT_TRUE(warnings.empty()) << warnings[0];
        EXPECT_FALSE(fs::exists(path_ + ".damaged"));
        EXPECT_FALSE(profile.Dirty());
    }
}

using namespace std::string_literals;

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
        DamageCase{"LastLineWithoutNewline",
                   kHeader + "int Coins 37\nint Gems 12",
                   {{"Coins", 37}, {"Gems", 12}},
                   false},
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
        DamageCase{"LaterDuplicateWins",
                   kHeader + "int Coins 1\nint Coins 2\nint X 1\nfloat X 2.5\n",
                   {{"Coins", 2}, {"X", 2.5f}},
                   false},
        DamageCase{"BlankCommentAndCrlfLines",
                   "# zombie-shooter profile 1\r\n\n# note\r\n  int\tCoins  9\r\n",
                   {{"Coins", 9}},
                   false}),
    [](const testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

TEST_F(ProfileTest, HugeFileKeepsCompleteLinesOfTheFirstFourMebibytes) {
    constexpr size_t kLimit = 4u << 20;
    std::string bytes = kHeader;
    size_t completeLines = 0;
    for (int i = 0; bytes.size() <= kLimit + 4096; ++i) {
        // Long keys keep the entry count, and so the test, small.
        const std::string line =
            "int Filler" + std::to_string(i) + std::string(200, 'x') + " " + std::to_string(i) + "\n";
        if (bytes.size() + line.size() <= kLimit) ++completeLines;
        bytes += line;
    }
    WriteFile(path_, bytes);
    testing::internal::CaptureStderr();
    Profile profile(path_);
    const std::vector<std::string> warnings = WarningLines(testing::internal::GetCapturedStderr());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("kept " + std::to_string(completeLines) + " entries"), std::string::npos)
        << warnings[0];
    EXPECT_EQ(profile.Entries().size(), completeLines);
    const int32_t last = static_cast<int32_t>(completeLines - 1);
    EXPECT_EQ(profile.GetInt("Filler" + std::to_string(last) + std::string(200, 'x')), last);
    EXPECT_EQ(ReadFile(path_ + ".damaged"), bytes);
}

TEST_F(ProfileTest, OlderDamagedCopyIsReplaced) {
    WriteFile(path_ + ".damaged", "old copy");
    WriteFile(path_, "junk\n");
    testing::internal::CaptureStderr();
    Profile profile(path_);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadFile(path_ + ".damaged"), "junk\n");
}

TEST_F(ProfileTest, MissingFileIsAFreshProfileWithoutLog) {
    testing::internal::CaptureStderr();
    Profile profile(path_);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(profile.Entries().empty());
    EXPECT_FALSE(profile.Dirty());
}

TEST_F(ProfileTest, SaveCreatesMissingFolders) {
    const std::string nested = (dir_ / "a" / "b" / "profile.txt").string();
    Profile profile(nested);
    profile.SetInt("Coins", 3);
    ASSERT_TRUE(profile.Save());
    EXPECT_EQ(Profile(nested).GetInt("Coins"), 3);
}

TEST_F(ProfileTest, FailedSaveKeepsValuesAndLogsOnce) {
    WriteFile(dir_ / "not-a-folder", "x");
    for (const std::string& path : {std::string("/proc/zs-profile-test/profile.txt"),
                                    (dir_ / "not-a-folder" / "profile.txt").string()}) {
        SCOPED_TRACE(path);
        Profile profile(path);
        profile.SetInt("Coins", 12);
        profile.SetFloat("Music", 0.75f);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(profile.Save());
        EXPECT_FALSE(profile.Save());
        const std::vector<std::string> warnings = WarningLines(testing::internal::GetCapturedStderr());
        ASSERT_EQ(warnings.size(), 1u) << "a disk that keeps refusing is reported once";
        EXPECT_NE(warnings[0].find(path), std::string::npos);
        EXPECT_TRUE(profile.Dirty());
        EXPECT_EQ(profile.GetInt("Coins"), 12);
        EXPECT_EQ(profile.GetFloat("Music"), 0.75f);
    }
}

TEST_F(ProfileTest, UnreadablePathStartsEmptyAndSaveFails) {
    // A folder where the file should be: unreadable even for root, unlike a chmod.
    fs::create_directory(path_);
    testing::internal::CaptureStderr();
    Profile profile(path_);
    EXPECT_EQ(WarningLines(testing::internal::GetCapturedStderr()).size(), 1u);
    EXPECT_TRUE(profile.Entries().empty());
    profile.SetInt("Coins", 4);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(profile.Save());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(profile.GetInt("Coins"), 4);
    EXPECT_TRUE(fs::is_directory(path_));
    EXPECT_FALSE(fs::exists(path_ + ".tmp"));
}

TEST(ProfileInMemory, WithoutPathSaveFails) {
    Profile profile;
    profile.SetInt("Coins", 1);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(profile.Save());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(profile.GetInt("Coins"), 1);
}

} // namespace
