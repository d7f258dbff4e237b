// The image manifest: what a missing name or a bad entry does.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "UikitFixture.h"
#include "support/ImageCheck.h"
#include "krm_paths.h"

using namespace uikit;

namespace {

// Each warning that holds the text adds one, because the comparison yields a bool that counts as 0
// or 1; a warning holding the text twice still counts once.
size_t warningsContaining(const std::string& text) {
    size_t n = 0;
    for (const auto& w : warnings()) n += w.find(text) != std::string::npos;
    return n;
}

// Each test writes its own manifest text to a temporary file and loads it, so no test depends on
// the bundle's images.json.
class ImageManifestTest : public UikitTest {
protected:
    void TearDown() override {
        // Removing a path that no longer exists returns false rather than throwing. This matters
        // after the unreadable-manifest test has already deleted the file itself.
        std::filesystem::remove(path_);
        UikitTest::TearDown();
    }
    // Loads a manifest of this text in place of the bundle's.
    void load(const std::string& json) {
        // The temporary ofstream is destroyed at the end of this statement, which flushes and
        // closes the file before loadManifest opens it.
        std::ofstream(path_) << json;
        // Clearing here, after the write and before the load, means only warnings raised by this
        // load are counted.
        clearWarnings();
        Image::loadManifest(path_);
    }
    // The process id in the file name keeps test processes that run at the same time from writing
    // to one shared file.
    std::string path_ = (std::filesystem::temp_directory_path() /
                         ("krm-images-" + std::to_string(::getpid()) + ".json")).string();
};

}  // namespace

TEST_F(UikitTest, AnUnknownNameIsZeroSizeAndLoggedOnce) {
    krmtest::allowUnknownImages();
    // The unknown-name list is emptied first, so the expected single entry cannot come from an
    // earlier test.
    Image::clearUnknownNames();
    clearWarnings();
    auto unknown = Image::named("NoSuchImage");
    EXPECT_EQ(unknown->size(), (Size{0, 0}));
    EXPECT_EQ(unknown->name(), "NoSuchImage");
    Image::named("NoSuchImage@2x.png");
    Image::named("backgroundView");
    EXPECT_EQ(Image::unknownNames(), (std::vector<std::string>{"NoSuchImage"}));
    ASSERT_EQ(warnings().size(), 1u);
    EXPECT_NE(warnings()[0].find(Image::kUnknownNameWarning), std::string::npos);
    EXPECT_NE(warnings()[0].find("\"NoSuchImage\""), std::string::npos);
}

TEST_F(UikitTest, TheBundleManifestLoadsWhole) {
    clearWarnings();
    Image::loadManifest(std::string(KRM_RESOURCES_DIR) + "/images.json");
    // The streamed front() is only evaluated when the expectation fails, that is, when the vector
    // is not empty.
    EXPECT_TRUE(warnings().empty()) << warnings().front();
    EXPECT_EQ(Image::named("addVideo")->size(), (Size{30, 30}));
}

TEST_F(ImageManifestTest, AnEntryWithoutAUsableSizeIsRefusedByName) {
    krmtest::allowUnknownImages();
    load(R"({
        "Good": {"width": 20, "height": 10, "leftCap": 4, "note": "a note is ignored"},
        "NoWidth": {"height": 10},
        "NegativeHeight": {"width": 20, "height": -1},
        "TextWidth": {"width": "20", "height": 10},
        "NullHeight": {"width": 20, "height": null},
        "ZeroWidth": {"width": 0, "height": 10},
        "BadCap": {"width": 20, "height": 10, "topCap": -3},
        "NotAnObject": 12
    })");
    struct Case {
        const char* name;
        const char* why;
    };
    for (const Case& c : std::vector<Case>{{"NoWidth", "width is missing"},
                                           {"NegativeHeight", "height is not above zero"},
                                           {"TextWidth", "width is not a number"},
                                           {"NullHeight", "height is not a number"},
                                           {"ZeroWidth", "width is not above zero"},
                                           {"BadCap", "topCap is negative"},
                                           {"NotAnObject", "is not an object"}}) {
        // The text must match "entry "<name>" refused: <why>" exactly, and it must appear exactly
        // once for each refused entry.
        EXPECT_EQ(warningsContaining(std::string("entry \"") + c.name + "\" refused: " + c.why), 1u) << c.name;
        EXPECT_EQ(Image::named(c.name)->size(), (Size{0, 0})) << c.name;
    }
    // Seven cases give seven refusals. "Good" is accepted even though it carries an unknown "note"
    // key.
    EXPECT_EQ(warningsContaining("refused"), 7u);
    auto good = Image::named("Good");
    EXPECT_EQ(good->size(), (Size{20, 10}));
    EXPECT_EQ(good->leftCapWidth(), 4);
}

TEST_F(ImageManifestTest, AnUnreadableManifestLeavesEveryImageZeroSize) {
    krmtest::allowUnknownImages();
    // The three texts are an empty string, an array at the top level, and a truncated object. Each
    // one replaces the manifest, so even the bundle's "backgroundView" becomes zero-size.
    for (const char* text : {"", "[1, 2]", "{\"Good\": "}) {
        load(text);
        EXPECT_EQ(warningsContaining("every named image is zero-size"), 1u) << text;
        EXPECT_EQ(Image::named("backgroundView")->size(), (Size{0, 0})) << text;
    }
    // With the file gone the load reports "cannot be read" instead of the parse warning.
    std::filesystem::remove(path_);
    clearWarnings();
    Image::loadManifest(path_);
    EXPECT_EQ(warningsContaining("cannot be read"), 1u);

    // The bundle's manifest comes back on reset.
    Image::resetManifest();
    // 320 by 416 is the size the bundle's manifest gives "backgroundView".
    EXPECT_EQ(Image::named("backgroundView")->size(), (Size{320, 416}));
}
