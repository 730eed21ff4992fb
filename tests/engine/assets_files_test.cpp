/*
 * Checks how names become files: which folder wins, which names are refused, where writable data
 * goes, and what changes when a packed reader replaces the disk. The fixture fills one scratch
 * folder as the resource root and another outside it, then points the shared FileUtils at the
 * first, with "sd" as its search folder. Copies of a file differ in their text, so the text read
 * back tells which one was found. FileUtils keeps its settings between tests, so each setup sets
 * the root and search order again, and other changes have to be undone.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "../fixtures/assets/AssetFixtures.h"
#include "engine/FileUtils.h"

using namespace eng;
namespace fs = std::filesystem;

// Defined first so that it runs before any test moves the root.
TEST(FileUtilsDefault, RootIsResourcesBesideTheProgram) {
    // On Linux this link leads to the running program, so the expected folder does not depend on
    // the working directory.
    fs::path exe = fs::read_symlink("/proc/self/exe");
    // The slash is kept so that a file name can be joined straight on; a name without a folder
    // gives an empty string.
    EXPECT_EQ(FileUtils::directoryOf("a/b/c.plist"), "a/b/");
    EXPECT_EQ(FileUtils::directoryOf("c.plist"), "");
    EXPECT_EQ(exe.parent_path() / "Resources", fs::path(FileUtils::getInstance()->getResourceRoot()));
}

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        files->setResourceRoot(root.path().string());
        files->setSearchResolutionsOrder({"sd"});
        fixtures::writeText(root.path() / "sd" / "both.txt", "from sd");
        fixtures::writeText(root.path() / "both.txt", "from root");
        fixtures::writeText(root.path() / "rootonly.txt", "root only");
        fixtures::writeText(root.path() / "sd" / "sounds" / "click.ogg", "ogg");
        fixtures::writeText(outside.path() / "secret.txt", "outside");
    }
    // SetUp does not touch the writable path, so it is cleared here to keep one test's folder from
    // reaching the next.
    void TearDown() override { files->setWritablePath(""); }

    FileUtils* files = FileUtils::getInstance();
    fixtures::ScratchDir root{"root"};
    fixtures::ScratchDir outside{"outside"};
};

TEST_F(FileUtilsTest, ResolutionDirectoriesAreSearchedBeforeTheRoot) {
    EXPECT_EQ(files->getStringFromFile("both.txt"), "from sd");
    EXPECT_EQ(files->getStringFromFile("rootonly.txt"), "root only");
    EXPECT_EQ(files->fullPathForFilename("sounds/click.ogg"), (root.path() / "sd/sounds/click.ogg").string());
    EXPECT_TRUE(files->isFileExist("sounds/click.ogg"));

    files->setSearchResolutionsOrder({"hd", "sd"});
    EXPECT_EQ(files->getStringFromFile("both.txt"), "from sd");  // a missing hd/ is simply skipped
    // The root is searched after the listed folders, so it still answers when the list is empty.
    files->setSearchResolutionsOrder({});
    EXPECT_EQ(files->getStringFromFile("both.txt"), "from root");
}

TEST_F(FileUtilsTest, MissingFilesAndFoldersYieldNothing) {
    fixtures::LogCatcher logs;
    EXPECT_FALSE(files->isFileExist("nothere.png"));
    EXPECT_EQ(files->fullPathForFilename("nothere.png"), "");
    EXPECT_TRUE(files->getDataFromFile("nothere.png").empty());
    EXPECT_TRUE(logs.has({"nothere.png", "not found"}));
    EXPECT_FALSE(files->isFileExist("sd"));  // a folder is not a file
    EXPECT_FALSE(files->isFileExist(""));
}

TEST_F(FileUtilsTest, NamesThatLeaveTheRootAreRefused) {
    // The climb arrives only if both scratch folders share a parent. The assertion below checks
    // that, so a refusal cannot be confused with a missing file.
    std::string climb = "../" + outside.path().filename().string() + "/secret.txt";
    ASSERT_TRUE(fs::exists(root.path() / climb));  // the file really is there
    fixtures::LogCatcher logs;
    // The second name goes down one folder and up two, ending one level above the root; the third
    // is a bare climb.
    for (const std::string& name : {climb, std::string("sd/../../x"), std::string("..")}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(files->fullPathForFilename(name), "");
        EXPECT_TRUE(files->getDataFromFile(name).empty());
    }
    EXPECT_TRUE(logs.has({climb, "refused"}));
    // Names that merely contain dots are fine.
    fixtures::writeText(root.path() / "a..b" / "c.txt", "dots");
    EXPECT_EQ(files->getStringFromFile("a..b/c.txt"), "dots");
    // The program may name a file by its full path.
    EXPECT_EQ(files->getStringFromFile((outside.path() / "secret.txt").string()), "outside");

    EXPECT_FALSE(FileUtils::isSafeRelativeName("/etc/passwd"));
    EXPECT_FALSE(FileUtils::isSafeRelativeName("x/../../y"));
    EXPECT_TRUE(FileUtils::isSafeRelativeName("Selector0.pvr.ccz"));
}

TEST_F(FileUtilsTest, WholeFilesReadAsBytes) {
    std::vector<uint8_t> bytes(200000);
    for (size_t i = 0; i < bytes.size(); ++i) {
        // 7 shares no factor with 256, so each full stretch of 256 bytes holds every byte value
        // before the line below changes one of them.
        bytes[i] = uint8_t(i * 7);
    }
    bytes[5] = 0;  // zeros inside are kept
    fixtures::writeFile(root.path() / "blob.bin", bytes);
    EXPECT_EQ(files->getDataFromFile("blob.bin"), bytes);
}

TEST_F(FileUtilsTest, WritableFolderFollowsTheDataDirOrXdg) {
    fs::path dataDir = outside.path() / "data" / "deeper";
    // Setup creates neither "data" nor "deeper", so the folder check below shows that the whole
    // chain gets made.
    files->setWritablePath(dataDir.string());
    EXPECT_EQ(files->getWritablePath(), dataDir.string() + "/");
    EXPECT_TRUE(fs::is_directory(dataDir));

    // An empty path drops the explicit folder and brings back the lookup through the environment.
    files->setWritablePath("");
    const char* old = std::getenv("XDG_DATA_HOME");
    // The value is copied because the pointer from getenv may not survive the setenv that follows.
    std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", (outside.path() / "xdg").c_str(), 1);
    files->setApplicationName("toytest");
    EXPECT_EQ(files->getWritablePath(), (outside.path() / "xdg" / "toytest").string() + "/");
    EXPECT_TRUE(fs::is_directory(outside.path() / "xdg" / "toytest"));

    std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    // A relative XDG_DATA_HOME is passed over and .local/share under HOME takes its place. Only
    // the environment changes between the two getWritablePath calls, so the folder must be worked
    // out anew on each call.
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    setenv("HOME", outside.path().c_str(), 1);
    EXPECT_EQ(files->getWritablePath(), (outside.path() / ".local/share/toytest").string() + "/");
    setenv("HOME", home.c_str(), 1);
    if (old) {
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
}

// Packed assets (Android): every lookup and read under the root goes to the reader, the rest of the
// disk stays plain files, and a reader that fails reads as a missing file with a log line.
TEST_F(FileUtilsTest, AResourceReaderServesEverythingUnderTheRoot) {
    // Keys are paths relative to the root, with the search folder in front. The text "unreadable"
    // marks an entry that isFile finds but read fails on, which keeps a failed read apart from a
    // missing file.
    struct MapReader : ResourceReader {
        std::map<std::string, std::string> files;
        bool isFile(const std::string& p) const override { return files.count(p) > 0; }
        bool read(const std::string& p, std::vector<uint8_t>& out) const override {
            auto it = files.find(p);
            if (it == files.end() || it->second == "unreadable") {
                return false;
            }
            out.assign(it->second.begin(), it->second.end());
            return true;
        }
    };
    auto reader = std::make_shared<MapReader>();
    reader->files = {
        {"sd/packed.txt", "packed"}, {"rootonly.txt", "from the package"}, {"sd/bad.txt", "unreadable"}};
    files->setResourceReader(reader);
    fixtures::LogCatcher logs;
    EXPECT_EQ(files->getStringFromFile("packed.txt"), "packed");
    EXPECT_EQ(files->fullPathForFilename("packed.txt"), root.path().string() + "/sd/packed.txt");
    // The map has no sd/rootonly.txt, so the search moves on to the root entry, and the text shows
    // that the copy on disk was not used.
    EXPECT_EQ(files->getStringFromFile("rootonly.txt"), "from the package");
    EXPECT_FALSE(files->isFileExist("both.txt"));  // the plain files under the root are not looked at
    // The lookup succeeds in sd/ and the read then fails, so the caller gets an empty string and
    // the log names the path with its folder.
    EXPECT_EQ(files->getStringFromFile("bad.txt"), "");
    EXPECT_TRUE(logs.has({"sd/bad.txt", "cannot read"}));
    // This path lies outside the root, so it bypasses the reader; "outside" is 7 bytes long.
    EXPECT_EQ(FileUtils::readWholeFile((outside.path() / "secret.txt").string()).size(), 7u);
    // The shared FileUtils would keep the reader for later tests. The checks above are EXPECTs,
    // which carry on after a failure, so this line is still reached.
    files->setResourceReader(nullptr);
    EXPECT_EQ(files->getStringFromFile("both.txt"), "from sd");
}
