#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "WasmSkip.h"
#include "platform/core/PreferenceStore.h"
#include "platform/core/TempDir.h"

namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<fs::path> FilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

bool SameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

class PreferenceStoreTest : public ::testing::Test {
protected:
    PreferenceStore::LogFn Logger() {
        return [this](const std::string& line) { logLines.push_back(line); };
    }
    std::string AllLog() const {
        std::string all;
        for (const std::string& line : logLines) all += line + "\n";
        return all;
    }

    TempDir dir{"velmo-prefs"};
    fs::path file = dir.path / "prefs.json";
    std::vector<std::string> logLines;
};

// --- values across a restart ---------------------------------------------------------------

TEST_F(PreferenceStoreTest, ValuesSurviveARestartWithTheirTypes) {
    const std::vector<std::pair<std::string, int>> ints = {
        {"COINS", 500}, {"zero", 0}, {"min", INT_MIN}, {"max", INT_MAX}};
    // 1.0 and FLT_MAX look like integers in the shortest text; 0.1 and the subnormal are
    // where a detour through double could round to a neighbouring float.
    const std::vector<std::pair<std::string, float>> floats = {
        {"SOUND_VOLUME", 0.75f}, {"one", 1.0f},     {"tenth", 0.1f},        {"negZero", -0.0f},
        {"tiny", 1e-40f},        {"huge", FLT_MAX}, {"negative", -123.25f}, {"big", 1e20f}};
    const std::vector<std::pair<std::string, std::string>> strings = {
        {"name", "x"},
        {"empty", ""},
        {"unicode",
         "b\xC3\xA9"
         "b\xC3\xA9 \xF0\x9F\x91\xB6"},
        {"escapes", "quote\" backslash\\ newline\n tab\t bell\x07"},
        {"nul", std::string("a\0b", 3)},
        {"", "empty key"}};

    PreferenceStore first;
    ASSERT_TRUE(first.Open(file, Logger()));
    for (const auto& [key, value] : ints) first.SetInt(key, value);
    for (const auto& [key, value] : floats) first.SetFloat(key, value);
    for (const auto& [key, value] : strings) first.SetString(key, value);

    PreferenceStore second;
    ASSERT_TRUE(second.Open(file, Logger()));
    for (const auto& [key, value] : ints) EXPECT_EQ(second.GetInt(key, -7), value) << key;
    for (const auto& [key, value] : floats) {
        EXPECT_TRUE(SameBits(second.GetFloat(key, -7.0f), value))
            << key << ": " << second.GetFloat(key, -7.0f);
    }
    for (const auto& [key, value] : strings) EXPECT_EQ(second.GetString(key, "d"), value) << key;
    EXPECT_FALSE(second.HasKey("missing"));
    EXPECT_EQ(second.GetInt("missing", 42), 42);
    EXPECT_EQ(second.GetFloat("missing", 0.5f), 0.5f);
    EXPECT_EQ(second.GetString("missing", "dflt"), "dflt");
    EXPECT_TRUE(logLines.empty()) << AllLog();

    // Other tools (and people) read the file too: it is a plain JSON object with the
    // number kinds intact.
    const nlohmann::json onDisk = nlohmann::json::parse(ReadBytes(file));
    EXPECT_TRUE(onDisk.at("COINS").is_number_integer());
    EXPECT_TRUE(onDisk.at("one").is_number_float());
    EXPECT_EQ(onDisk.at("SOUND_VOLUME").get<double>(), 0.75);
}

TEST_F(PreferenceStoreTest, ALaterSetOfAnotherTypeReplacesTheValue) {
    PreferenceStore first;
    first.Open(file, Logger());
    first.SetInt("k", 3);
    first.SetString("k", "three");
    first.SetFloat("f", 2.5f);
    first.SetInt("f", 2);

    PreferenceStore second;
    second.Open(file, Logger());
    EXPECT_EQ(second.GetString("k"), "three");
    EXPECT_EQ(second.GetInt("f"), 2);
    // The game's own writes of a session change kind freely: nothing is kept aside.
    EXPECT_EQ(FilesIn(dir.path), std::vector<fs::path>{file});
}

// --- values of another kind than the one read -----------------------------------------------

// A hand-edited or older file may hold a count as 6867.0 or 1e3: where the other kind reads
// exactly, it is read; anything else reads as the default and stays in the file.
TEST_F(PreferenceStoreTest, AValueOfAnotherKindReadsAsItWhereThatIsExact) {
    WriteBytes(file, R"({"whole": 6867.0, "exp": 1e3, "negative": -2.0, "long": 123456789.0,
        "int": 3, "intNoFloat": 16777217, "fraction": 2.5, "huge": 1e20, "word": "lots",
        "negZero": -0.0})");
    struct Case {
        const char* key;
        int asInt;      // -7: the default, as the value is no integer
        float asFloat;  // -7: the default
    } cases[] = {
        {"whole", 6867, 6867.0f},   {"exp", 1000, 1000.0f}, {"negative", -2, -2.0f},
        {"long", 123456789, -7.0f}, {"int", 3, 3.0f},       {"intNoFloat", 16777217, -7.0f},
        {"fraction", -7, 2.5f},     {"huge", -7, 1e20f},    {"word", -7, -7.0f},
        {"negZero", 0, -0.0f},
    };
    PreferenceStore store;
    ASSERT_TRUE(store.Open(file, Logger()));
    for (const Case& c : cases) {
        EXPECT_EQ(store.GetInt(c.key, -7), c.asInt) << c.key;
        EXPECT_TRUE(SameBits(store.GetFloat(c.key, -7.0f), c.asFloat))
            << c.key << ": " << store.GetFloat(c.key, -7.0f);
    }
    EXPECT_EQ(store.GetString("whole", "d"), "d");
    EXPECT_EQ(store.GetString("word", "d"), "lots");
}

TEST_F(PreferenceStoreTest, AValueReadAsNothingAskedForIsReportedOnceAndKeptBeforeItIsReplaced) {
    const std::string original = R"({"COINS": "lots", "LEVEL": 3})";
    WriteBytes(file, original);
    {
        PreferenceStore store;
        ASSERT_TRUE(store.Open(file, Logger()));
        EXPECT_EQ(store.GetInt("COINS", 500), 500);
        EXPECT_EQ(store.GetInt("COINS", 500), 500);
        ASSERT_EQ(logLines.size(), 1u) << AllLog();
        EXPECT_NE(logLines[0].find(file.string()), std::string::npos) << logLines[0];
        EXPECT_NE(logLines[0].find("\"COINS\" holds a string (\"lots\"), not an integer"),
                  std::string::npos)
            << logLines[0];
        // Other writes keep the value as it is.
        store.SetInt("LEVEL", 4);
        EXPECT_EQ(nlohmann::json::parse(ReadBytes(file))["COINS"], "lots");
        EXPECT_EQ(FilesIn(dir.path), std::vector<fs::path>{file});
    }
    PreferenceStore store;
    ASSERT_TRUE(store.Open(file, Logger()));
    EXPECT_EQ(store.GetInt("COINS", 500), 500);
    store.SetInt("COINS", 600);
    store.SetInt("COINS", 700);
    const std::vector<fs::path> files = FilesIn(dir.path);
    ASSERT_EQ(files.size(), 2u) << AllLog();
    const fs::path kept = files[0] == file ? files[1] : files[0];
    EXPECT_EQ(kept.filename().string().rfind("prefs.kept-", 0), 0u) << kept;
    EXPECT_EQ(nlohmann::json::parse(ReadBytes(kept)),
              nlohmann::json::parse(R"({"COINS": "lots", "LEVEL": 4})"));
    EXPECT_EQ(nlohmann::json::parse(ReadBytes(file))["COINS"], 700);
    EXPECT_NE(AllLog().find(kept.string()), std::string::npos) << AllLog();
}

// --- the file on disk: links, the temp file, its mode, what is not a file --------------------

TEST_F(PreferenceStoreTest, AWriteGoesThroughASymlinkToItsTarget) {
    fs::create_directory(dir.path / "real");
    const fs::path target = dir.path / "real" / "store.json";
    WriteBytes(target, R"({"COINS": 900})");
    fs::create_symlink("real/store.json", file);
    const fs::path dangling = dir.path / "dangling.json";
    fs::create_symlink("real/new.json", dangling);
    for (const fs::path& link : {file, dangling}) {
        PreferenceStore store;
        ASSERT_TRUE(store.Open(link, Logger()));
        store.SetInt("COINS", store.GetInt("COINS", 500) + 1);
        EXPECT_TRUE(fs::is_symlink(link)) << link;
        PreferenceStore reopened;
        ASSERT_TRUE(reopened.Open(fs::canonical(link), Logger()));
        EXPECT_EQ(reopened.GetInt("COINS"), link == file ? 901 : 501) << link;
    }
    EXPECT_TRUE(logLines.empty()) << AllLog();
}

TEST_F(PreferenceStoreTest, ATempFileNameHeldByALinkIsNeverFollowed) {
    const fs::path victim = dir.path / "victim.txt";
    WriteBytes(victim, "precious");
    fs::create_symlink(victim, dir.path / "prefs.json.tmp");
    PreferenceStore store;
    ASSERT_TRUE(store.Open(file, Logger()));
    store.SetInt("COINS", 600);
    EXPECT_EQ(ReadBytes(victim), "precious");
    EXPECT_EQ(nlohmann::json::parse(ReadBytes(file))["COINS"], 600);
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.path / "prefs.json.tmp")));
    EXPECT_TRUE(logLines.empty()) << AllLog();
}

TEST_F(PreferenceStoreTest, ARewriteKeepsTheFilesMode) {
    WriteBytes(file, R"({"COINS": 900})");
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    PreferenceStore store;
    ASSERT_TRUE(store.Open(file, Logger()));
    store.SetInt("COINS", 901);
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(PreferenceStoreTest, AFifoOrDeviceInTheFilesPlaceIsRefusedAtOnce) {
    VELMO_SKIP_IN_WASM(kWasmNoFifos);
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    struct Alarm {  // an open that blocks on the FIFO ends the test here instead of hanging
        Alarm() { ::alarm(10); }
        ~Alarm() { ::alarm(0); }
    } alarm;
    for (const fs::path& path : {file, fs::path("/dev/null")}) {
        logLines.clear();
        PreferenceStore store;
        EXPECT_TRUE(store.Open(path, Logger()));
        ASSERT_EQ(logLines.size(), 1u) << AllLog();
        EXPECT_NE(logLines[0].find("not a regular file but a"), std::string::npos) << logLines[0];
        store.SetInt("COINS", 500);
        EXPECT_EQ(store.GetInt("COINS"), 500);
    }
    EXPECT_TRUE(fs::is_fifo(file));
}

TEST_F(PreferenceStoreTest, DeletesReachDisk) {
    PreferenceStore first;
    first.Open(file, Logger());
    first.SetInt("a", 1);
    first.SetInt("b", 2);
    first.DeleteKey("a");
    {
        PreferenceStore second;
        second.Open(file, Logger());
        EXPECT_FALSE(second.HasKey("a"));
        EXPECT_EQ(second.GetInt("b"), 2);
    }
    first.DeleteAll();
    PreferenceStore third;
    EXPECT_TRUE(third.Open(file, Logger()));
    EXPECT_FALSE(third.HasKey("b"));
    EXPECT_TRUE(logLines.empty()) << AllLog();
}

TEST_F(PreferenceStoreTest, NothingIsWrittenUntilTheFirstSet) {
    const fs::path nested = dir.path / "data" / "velmo" / "prefs.json";
    PreferenceStore store;
    EXPECT_TRUE(store.Open(nested, Logger()));
    EXPECT_EQ(store.Path(), nested);
    store.DeleteKey("a");
    store.DeleteAll();
    EXPECT_FALSE(fs::exists(dir.path / "data"));

    store.SetInt("a", 1);
    EXPECT_TRUE(fs::is_regular_file(nested));
    EXPECT_EQ(FilesIn(nested.parent_path()), std::vector<fs::path>{nested});  // no temp left
}

// Without care, NaN would be saved as null (and the file later set aside), and text that is
// not UTF-8 would make the JSON writer throw.
TEST_F(PreferenceStoreTest, ValuesJsonCannotHoldNeverBreakTheFile) {
    PreferenceStore first;
    first.Open(file, Logger());
    first.SetInt("COINS", 5);
    first.SetFloat("nan", std::nanf(""));
    first.SetFloat("inf", INFINITY);
    first.SetString("name", "ok\xFF\xC3");
    first.SetInt("bad\xFFkey", 1);
    EXPECT_FALSE(first.HasKey("nan"));
    EXPECT_FALSE(first.HasKey("inf"));
    EXPECT_FALSE(first.HasKey("bad\xFFkey"));
    EXPECT_EQ(logLines.size(), 3u) << AllLog();

    PreferenceStore second;
    EXPECT_TRUE(second.Open(file, Logger()));
    EXPECT_EQ(second.GetInt("COINS"), 5);
    // Reads give the same text before and after a restart.
    EXPECT_EQ(second.GetString("name"), first.GetString("name"));
    EXPECT_EQ(second.GetString("name").substr(0, 2), "ok");
}

// --- a file that cannot be parsed ----------------------------------------------------------

struct CorruptCase {
    const char* name;
    std::string bytes;
    // Where the log line must say the problem is.
    const char* place;
};

void PrintTo(const CorruptCase& c, std::ostream* out) {
    *out << c.name;
}

class CorruptFileTest : public PreferenceStoreTest,
                        public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(CorruptFileTest, IsKeptAsideAndTheStoreStartsFromDefaults) {
    const CorruptCase& param = GetParam();
    WriteBytes(file, param.bytes);

    PreferenceStore store;
    EXPECT_FALSE(store.Open(file, Logger()));
    EXPECT_FALSE(store.HasKey("COINS"));
    EXPECT_EQ(store.GetInt("COINS", 7), 7);

    const std::vector<fs::path> files = FilesIn(dir.path);
    ASSERT_EQ(files.size(), 1u);
    const fs::path kept = files[0];
    EXPECT_NE(kept, file);
    EXPECT_EQ(kept.extension(), ".json");
    EXPECT_EQ(ReadBytes(kept), param.bytes);

    ASSERT_EQ(logLines.size(), 1u) << AllLog();
    EXPECT_NE(logLines[0].find(file.string()), std::string::npos) << logLines[0];
    EXPECT_NE(logLines[0].find(kept.string()), std::string::npos) << logLines[0];
    EXPECT_NE(logLines[0].find(param.place), std::string::npos) << logLines[0];

    store.SetInt("COINS", 9);
    EXPECT_EQ(ReadBytes(kept), param.bytes);
    PreferenceStore reopened;
    EXPECT_TRUE(reopened.Open(file, Logger()));
    EXPECT_EQ(reopened.GetInt("COINS"), 9);
}

INSTANTIATE_TEST_SUITE_P(
    PreferenceStore, CorruptFileTest,
    ::testing::Values(
        CorruptCase{"Garbage", std::string("\x00\xFFgarbage\x01", 10), "line 1, column 1"},
        CorruptCase{"Empty", "", "line 1, column 1"},
        CorruptCase{"Truncated", "{\n  \"COINS\": 500,\n  \"name\": \"x", "line 3"},
        CorruptCase{"TrailingText", "{\"COINS\": 500} x", "line 1, column 16"},
        CorruptCase{"ArrayAtTop", "[1, 2]", "top level"},
        CorruptCase{"NumberAtTop", "42", "top level"},
        CorruptCase{"StringAtTop", "\"COINS\"", "top level"},
        CorruptCase{"NullValue", "{\"COINS\": null}", "line 1, column 14 (key \"COINS\")"},
        CorruptCase{"BoolValue", "{\n  \"ok\": 1,\n  \"COINS\": true\n}",
                    "line 3, column 15 (key \"COINS\")"},
        CorruptCase{"ArrayValue", "{\"COINS\": [1]}", "key \"COINS\""},
        CorruptCase{"ObjectValue", "{\"COINS\": {\"a\": 1}}", "key \"COINS\""},
        CorruptCase{"IntAboveRange", "{\"COINS\": 2147483648}",
                    "line 1, column 20 (key \"COINS\")"},
        CorruptCase{"IntBelowRange", "{\"COINS\": -2147483649}", "key \"COINS\""},
        CorruptCase{"IntBeyond64Bits", "{\"COINS\": 99999999999999999999}", "key \"COINS\""},
        CorruptCase{"FloatAboveRange", "{\"COINS\": 1e39}", "key \"COINS\""},
        CorruptCase{"DuplicateKey", "{\"COINS\": 1,\n\"COINS\": 2}",
                    "line 2, column 7 (key \"COINS\")"},
        CorruptCase{"DeepNesting", std::string(100000, '['), "top level"}),
    [](const ::testing::TestParamInfo<CorruptCase>& caseInfo) { return caseInfo.param.name; });

TEST_F(PreferenceStoreTest, TwoCorruptionsInARowKeepTwoCopies) {
    WriteBytes(file, "first {");
    PreferenceStore first;
    EXPECT_FALSE(first.Open(file, Logger()));
    WriteBytes(file, "second {");
    PreferenceStore second;
    EXPECT_FALSE(second.Open(file, Logger()));

    const std::vector<fs::path> files = FilesIn(dir.path);
    ASSERT_EQ(files.size(), 2u);
    std::vector<std::string> contents = {ReadBytes(files[0]), ReadBytes(files[1])};
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"first {", "second {"}));
}

// --- writes that fail ----------------------------------------------------------------------

TEST_F(PreferenceStoreTest, AFolderThatCannotBeCreatedKeepsValuesInMemory) {
    const fs::path blocker = dir.path / "blocker";
    WriteBytes(blocker, "a file where the folder should be");
    const fs::path blocked = blocker / "prefs.json";

    PreferenceStore store;
    EXPECT_TRUE(store.Open(blocked, Logger()));
    store.SetInt("COINS", 500);
    EXPECT_EQ(store.GetInt("COINS"), 500);
    ASSERT_EQ(logLines.size(), 1u) << AllLog();
    EXPECT_NE(logLines[0].find(blocked.string()), std::string::npos) << logLines[0];
    EXPECT_EQ(ReadBytes(blocker), "a file where the folder should be");

    // Once the folder can be made, even a Set that changes nothing saves what was missed.
    fs::remove(blocker);
    store.SetInt("COINS", 500);
    PreferenceStore reopened;
    reopened.Open(blocked, Logger());
    EXPECT_EQ(reopened.GetInt("COINS"), 500);
    EXPECT_EQ(logLines.size(), 1u) << AllLog();
}

// Stands in for a full disk: the kernel refuses to grow any file past the limit. SIGXFSZ is
// left at its default, as `ulimit -f` in a shell leaves it, which kills the process at the
// first write past the limit unless the store has it ignored.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved);
        struct sigaction byDefault {};
        byDefault.sa_handler = SIG_DFL;
        ::sigaction(SIGXFSZ, &byDefault, &savedAction);
        rlimit limited = saved;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved);
        ::sigaction(SIGXFSZ, &savedAction, nullptr);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved{};
    struct sigaction savedAction {};
};

// Every way of writing keeps the old file whole when a write fails or the process dies;
// only a power cut tells the syncs apart, which a test cannot stage. A store that writes
// once per frame is flushed where a frame would end.
using Durability = PreferenceStore::Durability;

class EveryDurabilityTest : public PreferenceStoreTest,
                            public ::testing::WithParamInterface<Durability> {};

std::string DurabilityName(const ::testing::TestParamInfo<Durability>& info) {
    switch (info.param) {
        case Durability::Synced:
            return "Synced";
        case Durability::Unsynced:
            return "Unsynced";
        case Durability::UnsyncedOncePerFrame:
            return "UnsyncedOncePerFrame";
    }
    return "Unknown";
}

INSTANTIATE_TEST_SUITE_P(PreferenceStore, EveryDurabilityTest,
                         ::testing::Values(Durability::Synced, Durability::Unsynced,
                                           Durability::UnsyncedOncePerFrame),
                         DurabilityName);

TEST_F(PreferenceStoreTest, WritesAreSyncedUnlessToldOtherwise) {
    PreferenceStore store;
    EXPECT_EQ(store.GetDurability(), Durability::Synced);
    store.Open(file, Logger());
    EXPECT_EQ(store.GetDurability(), Durability::Synced);
}

// The changes of a frame wait for its end and go in one write; closing the store writes
// what still waits.
TEST_F(PreferenceStoreTest, OncePerFrameWritesWaitForTheFlushOrTheClose) {
    {
        PreferenceStore store;
        store.SetDurability(Durability::UnsyncedOncePerFrame);
        store.Open(file, Logger());
        store.SetInt("COINS", 500);
        store.SetInt("STARS", 3);
        EXPECT_FALSE(fs::exists(file));
        store.Flush();
        EXPECT_EQ(nlohmann::json::parse(ReadBytes(file)),
                  nlohmann::json::parse(R"({"COINS": 500, "STARS": 3})"));
        store.SetInt("COINS", 600);
        EXPECT_EQ(nlohmann::json::parse(ReadBytes(file))["COINS"], 500);
    }
    EXPECT_EQ(nlohmann::json::parse(ReadBytes(file))["COINS"], 600);
    EXPECT_TRUE(logLines.empty()) << AllLog();
}

// Changes made together (a purchase) reach the file in one write, when the
// last scope that holds them goes: the file never has one without the others.
TEST_F(PreferenceStoreTest, ChangesMadeTogetherReachTheFileInOneWrite) {
    PreferenceStore store;
    store.Open(file, Logger());
    int writes = 0;
    store.SetOnWritten([&] { ++writes; });
    store.SetInt("COINS", 900);
    ASSERT_EQ(writes, 1);
    {
        PreferenceStore::Together purchase(store);
        store.SetInt("COINS", 500);
        {
            PreferenceStore::Together inner(store);
            store.SetInt("PramRedOwned", 1);
        }
        EXPECT_EQ(writes, 1) << "an inner scope waits for the outer one";
        EXPECT_EQ(nlohmann::json::parse(ReadBytes(file)),
                  nlohmann::json::parse(R"({"COINS": 900})"));
        EXPECT_EQ(store.GetInt("COINS"), 500) << "reads see the change at once";
    }
    EXPECT_EQ(writes, 2);
    EXPECT_EQ(nlohmann::json::parse(ReadBytes(file)),
              nlohmann::json::parse(R"({"COINS": 500, "PramRedOwned": 1})"));
    { PreferenceStore::Together nothing(store); }
    EXPECT_EQ(writes, 2) << "a scope without changes writes nothing";
    EXPECT_TRUE(logLines.empty()) << AllLog();
}

TEST_P(EveryDurabilityTest, ValuesReachDiskThroughTheTempFile) {
    PreferenceStore store;
    store.SetDurability(GetParam());
    store.Open(file, Logger());
    store.SetInt("COINS", 500);
    store.SetString("name", "x");
    store.Flush();
    EXPECT_EQ(FilesIn(dir.path), std::vector<fs::path>{file});  // the temp file was renamed
    PreferenceStore reopened;
    reopened.Open(file, Logger());
    EXPECT_EQ(reopened.GetInt("COINS"), 500);
    EXPECT_EQ(reopened.GetString("name"), "x");
    EXPECT_TRUE(logLines.empty()) << AllLog();
}

TEST_P(EveryDurabilityTest, AWriteCutShortLeavesTheOldFileWhole) {
    VELMO_SKIP_IN_WASM(kWasmNoFileSizeLimit);
    PreferenceStore store;
    store.SetDurability(GetParam());
    store.Open(file, Logger());
    store.SetInt("COINS", 500);
    store.Flush();
    const std::string before = ReadBytes(file);
    const std::string longName(4096, 'n');
    {
        FileSizeLimit limit(before.size() + 8);
        store.SetString("name", longName);
        store.Flush();
    }
    EXPECT_EQ(ReadBytes(file), before);
    EXPECT_EQ(FilesIn(dir.path), std::vector<fs::path>{file});  // no temp left behind
    EXPECT_EQ(store.GetString("name"), longName);
    ASSERT_EQ(logLines.size(), 1u) << AllLog();
    EXPECT_NE(logLines[0].find("could not save '" + file.string() + "' (write: File too large)"),
              std::string::npos)
        << logLines[0];

    {
        // The same failure again is not told again.
        FileSizeLimit limit(before.size() + 8);
        store.SetInt("COINS", 600);
        store.Flush();
    }
    EXPECT_EQ(ReadBytes(file), before);
    EXPECT_EQ(logLines.size(), 1u) << AllLog();

    store.SetInt("COINS", 500);
    store.Flush();
    EXPECT_EQ(logLines.size(), 1u) << AllLog();
    PreferenceStore reopened;
    reopened.Open(file, Logger());
    EXPECT_EQ(reopened.GetString("name"), longName);
}

// The folder the store writes in is where the game puts its log: none at all for a path the
// store refuses (`--prefs /dev/null`, `--prefs /`), so nothing lands beside such a path.
TEST_F(PreferenceStoreTest, ItsFolderIsWhereItWritesAndNoneWhereItDoesNot) {
    const fs::path elsewhere = dir.path / "elsewhere";
    fs::create_directory(elsewhere);
    WriteBytes(file, R"({"COINS": 900})");
    fs::create_symlink(elsewhere / "real.json", dir.path / "linked.json");
    fs::create_directory(dir.path / "folder.json");
    struct Case {
        fs::path prefs;
        fs::path folder;  // empty: none
    } cases[] = {
        {file, dir.path},
        {dir.path / "new" / "prefs.json", dir.path / "new"},  // made at the first write
        {dir.path / "linked.json", elsewhere},
        {dir.path / "folder.json", {}},
        {dir.path / "folder.json" / "", {}},
        {"/", {}},
        {"/dev/null", {}},
    };
    for (const Case& c : cases) {
        PreferenceStore store;
        store.Open(c.prefs, Logger());
        EXPECT_EQ(store.Folder(), c.folder) << c.prefs;
    }
}

TEST_F(PreferenceStoreTest, AFileThatCannotBeReadIsLeftAlone) {
    fs::create_directory(file);
    WriteBytes(file / "inside", "keep");

    PreferenceStore store;
    EXPECT_TRUE(store.Open(file, Logger()));
    ASSERT_EQ(logLines.size(), 1u) << AllLog();
    EXPECT_NE(logLines[0].find(file.string() + "' (it is a folder)"), std::string::npos)
        << logLines[0];
    store.SetInt("COINS", 500);
    EXPECT_EQ(store.GetInt("COINS"), 500);
    EXPECT_EQ(FilesIn(dir.path), std::vector<fs::path>{file});
    EXPECT_EQ(ReadBytes(file / "inside"), "keep");

    if (::geteuid() == 0) return;  // root reads whatever the mode says
    const fs::path locked = dir.path / "locked.json";
    WriteBytes(locked, R"({"COINS": 900})");
    fs::permissions(locked, fs::perms::none);
    logLines.clear();
    PreferenceStore other;
    EXPECT_TRUE(other.Open(locked, Logger()));
    ASSERT_EQ(logLines.size(), 1u) << AllLog();
    EXPECT_NE(logLines[0].find("(permission denied)"), std::string::npos) << logLines[0];
    other.SetInt("COINS", 500);
    fs::permissions(locked, fs::perms::owner_read);
    EXPECT_EQ(ReadBytes(locked), R"({"COINS": 900})");
}

// --- killed while writing ------------------------------------------------------------------

// Sizes vary so that a torn file would show up as a wrong length, not only wrong letters.
std::string Blob(int counter) {
    return std::to_string(counter) + ":" +
           std::string(static_cast<std::size_t>(counter % 4 + 1) * 16384,
                       static_cast<char>('a' + counter % 26));
}

// Runs in the forked child until killed. Each counter is acknowledged on `ackFd` only after
// its SetInt returned, so the parent knows a lower bound of what must be on disk.
[[noreturn]] void RunWriterChild(const fs::path& file, Durability durability, int ackFd) {
#ifdef __linux__
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // no writer outlives a crashed test
#endif
    PreferenceStore store;
    store.SetDurability(durability);
    // Any log line here means a write failed or the file was set aside: report it by exit code.
    if (!store.Open(file, [](const std::string&) { ::_exit(3); })) ::_exit(4);
    for (int i = store.GetInt("counter") + 1; i < INT_MAX; ++i) {
        store.SetString("blob", Blob(i));
        store.SetInt("counter", i);
        store.Flush();
        if (::write(ackFd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) ::_exit(5);
    }
    ::_exit(0);
}

// Kills and reaps the child if the test leaves early.
class ChildGuard {
public:
    explicit ChildGuard(pid_t childPid) : pid(childPid) {}
    ~ChildGuard() {
        if (pid > 0) Reap();
    }
    ChildGuard(const ChildGuard&) = delete;
    ChildGuard& operator=(const ChildGuard&) = delete;

    // The child was reaped elsewhere.
    void Forget() { pid = -1; }

    int Reap() {
        ::kill(pid, SIGKILL);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        pid = -1;
        return status;
    }

private:
    pid_t pid;
};

TEST_P(EveryDurabilityTest, AKillAtAnyMomentLeavesTheOldOrTheNewFile) {
    VELMO_SKIP_IN_WASM("forks a writer and kills it, and wasm under Node has no fork or signals");
    std::mt19937 random(0x5EED);
    std::uniform_int_distribution<int> delayMicroseconds(0, 3000);
    int seen = 0;
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int ack[2];
        ASSERT_EQ(::pipe(ack), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(ack[0]);
            RunWriterChild(file, GetParam(), ack[1]);
        }
        ::close(ack[1]);
        ChildGuard child(pid);

        // Waits for the child's first completed write, so the kill lands inside its write
        // loop rather than during start-up.
        pollfd ready{ack[0], POLLIN, 0};
        ASSERT_EQ(::poll(&ready, 1, 10000), 1) << "writer child never wrote";
        ::usleep(static_cast<useconds_t>(delayMicroseconds(random)));
        const int status = child.Reap();
        EXPECT_TRUE(WIFSIGNALED(status)) << "child exited with code " << WEXITSTATUS(status);

        int lastAck = seen;
        for (int value = 0; ::read(ack[0], &value, sizeof value) == sizeof value;) lastAck = value;
        ::close(ack[0]);

        PreferenceStore store;
        ASSERT_TRUE(store.Open(file, Logger())) << AllLog();
        ASSERT_TRUE(logLines.empty()) << AllLog();
        const int counter = store.GetInt("counter", -1);
        // The acknowledged value is on disk; the next one may have landed before the kill.
        ASSERT_TRUE(counter == lastAck || counter == lastAck + 1)
            << "counter " << counter << ", last acknowledged " << lastAck;
        ASSERT_GE(counter, seen);
        // The blob is written just before its counter, so it belongs to this counter or the
        // next one; anything else would be a torn or mixed file.
        const std::string blob = store.GetString("blob");
        ASSERT_TRUE(blob == Blob(counter) || blob == Blob(counter + 1))
            << "counter " << counter << ", blob of " << blob.size() << " bytes starting "
            << blob.substr(0, 12);
        seen = counter;
    }
    // Every round wrote at least once, nothing was ever set aside, and the temp files the
    // killed writers left were removed when the store opened after them.
    EXPECT_GE(seen, 50);
    EXPECT_EQ(FilesIn(dir.path), std::vector<fs::path>{file});
}

// Two games on one store (the player started it twice): each write has a temp file of its
// own, so neither deletes the other's, no save fails, and a reader only ever finds a whole
// file.
TEST_F(PreferenceStoreTest, TwoProcessesWritingOneStoreNeverFailOrLeaveItEmpty) {
    VELMO_SKIP_IN_WASM(kWasmNoProcesses);
    WriteBytes(file, R"({"start": 1})");
    constexpr int kWrites = 400;
    std::vector<pid_t> writers;
    for (int w = 0; w < 2; ++w) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
#ifdef __linux__
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
            PreferenceStore store;
            store.SetDurability(Durability::Unsynced);
            // Any log line means a write failed: reported by exit code.
            store.Open(file, [](const std::string&) { ::_exit(3); });
            const std::string key = "writer" + std::to_string(w);
            for (int i = 1; i <= kWrites; ++i) store.SetInt(key, i);
            ::_exit(0);
        }
        writers.push_back(pid);
    }
    ChildGuard first(writers[0]);
    ChildGuard second(writers[1]);

    // Reads while they write, until both have finished.
    int reads = 0;
    std::vector<int> statuses(writers.size(), -1);
    for (size_t running = writers.size(); running > 0;) {
        const std::string text = ReadBytes(file);
        ++reads;
        ASSERT_FALSE(text.empty()) << "read " << reads;
        ASSERT_TRUE(nlohmann::json::accept(text)) << "read " << reads << ": " << text;
        for (size_t w = 0; w < writers.size(); ++w) {
            int status = 0;
            if (statuses[w] != -1 || ::waitpid(writers[w], &status, WNOHANG) != writers[w])
                continue;
            statuses[w] = status;
            (w == 0 ? first : second).Forget();
            --running;
        }
    }
    for (int status : statuses) {
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "a writer logged a failed save";
    }
    EXPECT_EQ(FilesIn(dir.path), std::vector<fs::path>{file});
    // The last write wins whole: its writer's own final value is in it.
    const nlohmann::json last = nlohmann::json::parse(ReadBytes(file));
    EXPECT_EQ(last["start"], 1);
    EXPECT_TRUE(last.value("writer0", 0) == kWrites || last.value("writer1", 0) == kWrites)
        << last.dump();
}

// A temp file is removed only when the writer named in it is gone: a live writer's, another
// store's and any other file are left alone.
TEST_F(PreferenceStoreTest, OpeningRemovesOnlyTheTempFilesOfDeadWriters) {
    VELMO_SKIP_IN_WASM(kWasmNoProcesses);
    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) ::_exit(0);
    int status = 0;
    ASSERT_EQ(::waitpid(gone, &status, 0), gone);
    const std::string dead = std::to_string(gone);
    const fs::path victim = dir.path / "victim.txt";
    WriteBytes(victim, "precious");
    WriteBytes(file, R"({"COINS": 900})");
    const std::vector<std::string> removed = {"prefs.json.tmp", "prefs.json.tmp-" + dead + "-7"};
    const std::vector<std::string> kept = {"prefs.json.tmp-1-7",  // pid 1 is always alive
                                           "other.json.tmp-" + dead + "-7",
                                           "prefs.json.tmp-" + dead, "prefs.json.tmp-x-7",
                                           "prefs.json.tmp-" + dead + "-7-notes"};
    for (const std::string& name : removed) WriteBytes(dir.path / name, "{");
    for (const std::string& name : kept) WriteBytes(dir.path / name, "{");
    fs::create_symlink(victim, dir.path / ("prefs.json.tmp-" + dead + "-8"));

    PreferenceStore store;
    ASSERT_TRUE(store.Open(file, Logger()));
    for (const std::string& name : removed) EXPECT_FALSE(fs::exists(dir.path / name)) << name;
    for (const std::string& name : kept) EXPECT_TRUE(fs::exists(dir.path / name)) << name;
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.path / ("prefs.json.tmp-" + dead + "-8"))));
    EXPECT_EQ(ReadBytes(victim), "precious");  // the link went, not what it points to
    EXPECT_EQ(store.GetInt("COINS"), 900);
    EXPECT_TRUE(logLines.empty()) << AllLog();
}

// --- default location ----------------------------------------------------------------------

// Sets an environment variable (or unsets it, for nullopt) and restores it afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* variable, const std::optional<std::string>& value) : name(variable) {
        if (const char* old = std::getenv(variable)) saved = old;
        Apply(value);
    }
    ~ScopedEnv() { Apply(saved); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void Apply(const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }

    const char* name;
    std::optional<std::string> saved;
};

TEST(PreferenceStoreDefaultPath, HonoursXdgDataHomeAndFallsBackToHome) {
    struct Case {
        std::optional<std::string> dataHome;
        const char* expected;
    };
    const Case cases[] = {
        {"/xdg/data", "/xdg/data/velmo/prefs.json"},
        {std::nullopt, "/home/player/.local/share/velmo/prefs.json"},
        {"", "/home/player/.local/share/velmo/prefs.json"},
        // Relative values are ignored, as the XDG rules ask.
        {"relative/data", "/home/player/.local/share/velmo/prefs.json"},
    };
    const ScopedEnv home("HOME", "/home/player");
    for (const Case& c : cases) {
        const ScopedEnv dataHome("XDG_DATA_HOME", c.dataHome);
        EXPECT_EQ(PreferenceStore::DefaultPath(), fs::path(c.expected))
            << "XDG_DATA_HOME=" << c.dataHome.value_or("(unset)");
    }
}

}  // namespace
