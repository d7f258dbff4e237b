#pragma once
// Every test is checked for bundle images named but missing from the manifest
// (resources/images.json): a test fails, with the names, when anything it ran
// asked uikit::Image::named for a name the manifest lacks. So a screen added
// later is checked by the tests that show it, with nothing to register.
//
// A test that names an unknown image on purpose says so:
//
//   TEST_F(UikitTest, UnknownNamesAreZeroSize) {
//       krmtest::allowUnknownImages();
//       EXPECT_EQ(uikit::Image::named("NoSuchImage")->size(), (uikit::Size{0, 0}));
//   }

namespace krmtest {

// For the running test only.
void allowUnknownImages();

}  // namespace krmtest
