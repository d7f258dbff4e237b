// The main of every test binary: GoogleTest with the checks that every test gets.

#include <gtest/gtest.h>

#include <string>

#include "ImageCheck.h"
#include "uikit/Image.h"

namespace krmtest {

namespace {

bool unknownImagesAllowed = false;

// Fails a test that asked for an image the manifest lacks (see ImageCheck.h).
class UnknownImageCheck : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override {
        unknownImagesAllowed = false;
        uikit::Image::clearUnknownNames();
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        auto names = uikit::Image::unknownNames();
        if (unknownImagesAllowed || names.empty()) return;
        std::string list;
        for (const auto& n : names) list += (list.empty() ? "\"" : ", \"") + n + "\"";
        ADD_FAILURE() << "images named but missing from resources/images.json (add each with its size): " << list;
    }
};

}  // namespace

void allowUnknownImages() { unknownImagesAllowed = true; }

}  // namespace krmtest

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new krmtest::UnknownImageCheck);
    return RUN_ALL_TESTS();
}
