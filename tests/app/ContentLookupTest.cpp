// SPDX-License-Identifier: GPL-3.0-or-later
// Where a run finds its content, by where the binary is: a build folder's binary reads
// the source tree's through the file beside it; an installed one its own share/velmo
// and nothing else, so a broken install says so instead of playing another copy.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/ContentLookup.h"
#include "platform/core/TempDir.h"

namespace {

namespace fs = std::filesystem;

class ContentLookupTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.Made()); }
    void TearDown() override {
        // A folder made unreadable must be readable again to be removed.
        std::error_code ec;
        fs::permissions(dir.path / "prefix/share/velmo/scenes", fs::perms::owner_all, ec);
    }

    fs::path Content(const std::string& where) {
        const fs::path content = dir.path / where;
        fs::create_directories(content / "scenes");
        return content;
    }
    fs::path Binary(const std::string& where) {
        const fs::path binary = dir.path / where;
        fs::create_directories(binary.parent_path());
        std::ofstream(binary).put('\n');
        return binary;
    }
    void Marker(const fs::path& binary, const std::string& text) {
        std::ofstream(binary.parent_path() / kBuildTreeMarker) << text;
    }

    TempDir dir{"velmo-lookup"};
};

TEST_F(ContentLookupTest, EachLayoutFindsItsOwnContent) {
    const fs::path source = Content("src/content");
    const fs::path installed = Content("prefix/share/velmo");
    const fs::path built = Binary("src/build/release/velmo");
    Marker(built, source.string() + "\n");
    // A build folder that happens to be called bin/ is still a build folder.
    const fs::path builtInBin = Binary("src/bin/velmo");
    Marker(builtInBin, source.string());
    struct Case {
        fs::path binary;
        fs::path expected;
    } cases[] = {
        {built, source},
        {builtInBin, source},
        {Binary("prefix/bin/velmo"), installed},
        {Binary("prefix/libexec/velmo/velmo-headless"), installed},
    };
    for (const Case& c : cases) {
        const ContentLookup found = FindContentDir({}, c.binary);
        EXPECT_EQ(found.error, "") << c.binary;
        EXPECT_EQ(found.dir, c.expected) << c.binary;
    }
    // Named on the command line or in the environment: taken as given.
    EXPECT_EQ(FindContentDir("/elsewhere", built).dir, fs::path("/elsewhere"));
}

// Each refusal names the place that was looked at, and never another copy's.
TEST_F(ContentLookupTest, AMissingOrBrokenPlaceIsAnErrorNamingIt) {
    const fs::path source = Content("src/content");
    const fs::path installedBinary = Binary("prefix/bin/velmo");
    const fs::path movedBuild = Binary("old/build/velmo");
    Marker(movedBuild, (dir.path / "gone/content").string());
    const fs::path emptyMarker = Binary("odd/build/velmo");
    Marker(emptyMarker, "");
    struct Case {
        const char* what;
        fs::path binary;
        std::string says;
    } cases[] = {
        {"installed without its content", installedBinary,
         (dir.path / "prefix/share/velmo/scenes").string() + " is not there"},
        {"a build folder whose source tree moved", movedBuild,
         (dir.path / "gone/content/scenes").string() + " is not there"},
        {"a build folder's marker without a path", emptyMarker,
         "expected the content folder of the source tree"},
        {"a binary copied anywhere", Binary("downloads/velmo"),
         "is neither in a build folder nor installed"},
        {"no binary path at all", {}, "cannot tell where this program is"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ContentLookup found = FindContentDir({}, c.binary);
        EXPECT_TRUE(found.dir.empty()) << found.dir;
        EXPECT_NE(found.error.find(c.says), std::string::npos) << found.error;
        EXPECT_EQ(found.error.find(source.string()), std::string::npos) << found.error;
    }

    // Installed, but the scenes are not a folder.
    const fs::path installed = Content("prefix/share/velmo");
    fs::remove(installed / "scenes");
    std::ofstream(installed / "scenes") << "not a folder";
    const ContentLookup broken = FindContentDir({}, installedBinary);
    EXPECT_TRUE(broken.dir.empty());
    EXPECT_NE(broken.error.find((installed / "scenes").string() + " is not a folder"),
              std::string::npos)
        << broken.error;
}

TEST_F(ContentLookupTest, AnInstallWhoseScenesCannotBeReadIsAnErrorNamingThem) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads a folder whatever its mode";
    const fs::path installed = Content("prefix/share/velmo");
    fs::permissions(installed / "scenes", fs::perms::none);
    const ContentLookup broken = FindContentDir({}, Binary("prefix/bin/velmo"));
    EXPECT_TRUE(broken.dir.empty());
    EXPECT_NE(broken.error.find((installed / "scenes").string() + " cannot be read"),
              std::string::npos)
        << broken.error;
}

}  // namespace
