#pragma once
// Shared set-up of the widget tests: the main run loop on a manual clock, a
// fresh view layer with a key window and a fresh alert window.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ui/CueBackground.h"
#include "uikit/UikitFixture.h"

class WidgetTest : public UikitTest {
protected:
    void SetUp() override {
        UikitTest::SetUp();
        window = std::make_shared<uikit::Window>();
        window->makeKeyAndVisible();
        root = std::make_shared<uikit::View>(uikit::Rect{0, 0, 320, 480});
        window->addSubview(root);
    }
    static void advance(double seconds) { base::RunLoop::main().advance(seconds); }
    static void settle() {
        base::RunLoop::main().runUntilIdle();
        uikit::View::runLayoutPass();
    }
    // Every text on screen, joined by "|".
    static std::string screen() {
        settle();
        std::string out;
        for (auto& t : uikit::ScreenReader::screenText()) out += (out.empty() ? "" : "|") + t;
        return out;
    }
    static double imageWidth(const char* name) { return uikit::Image::named(name)->size().width; }
    static double imageHeight(const char* name) { return uikit::Image::named(name)->size().height; }

    std::shared_ptr<uikit::Window> window;
    std::shared_ptr<uikit::View> root;
};
