/*
 * Checks the view layer on standalone view trees: coordinate conversion under transforms, hit-test
 * skip rules, subview order and tag search, autoresizing, when layout runs, animation values, logs
 * and completions, fixed text metrics, image sizes, and what the screen reader sees. The UikitTest
 * fixture resets shared state and puts the main run loop on a manual clock, so only advance and
 * idle move time and run queued work.
 */
#include <cmath>
#include <numbers>

#include "UikitFixture.h"

using namespace uikit;

TEST_F(UikitTest, GeometryFollowsTransformsAndConvertsPoints) {
    auto root = std::make_shared<View>(Rect{0, 0, 320, 480});
    auto child = std::make_shared<View>(Rect{10, 20, 100, 50});
    auto inner = std::make_shared<View>(Rect{5, 5, 10, 10});
    root->addSubview(child);
    child->addSubview(inner);
    // Conversion adds frame origins up the chain: (0,0) in inner is (5 + 10, 5 + 20) = (15, 25) in
    // root, and the reverse call undoes it.
    EXPECT_EQ(inner->convertPointTo({0, 0}, root.get()), (Point{15, 25}));
    EXPECT_EQ(root->convertPointTo({15, 25}, inner.get()), (Point{0, 0}));

    // A quarter turn is exact: the frame swaps width and height around the centre.
    child->setTransform(Transform::makeRotation(std::numbers::pi / 2));
    // The frame turns about the centre (60, 45): width and height swap to 50 and 100, giving
    // origin (60 - 25, 45 - 50) = (35, -5).
    EXPECT_EQ(child->frame(), (Rect{35, -5, 50, 100}));
    EXPECT_EQ(child->bounds(), (Rect{0, 0, 100, 50}));
    // The child's top-left corner now sits at the frame's top-right.
    EXPECT_EQ(child->convertPointTo({0, 0}, root.get()), (Point{85, -5}));
    Point back = root->convertPointTo({85, -5}, child.get());
    EXPECT_NEAR(back.x, 0, 1e-9);
    EXPECT_NEAR(back.y, 0, 1e-9);
    // Setting the frame under the rotation keeps the rotation and resizes the bounds.
    child->setFrame({0, 0, 60, 120});
    // A 60 by 120 frame maps back through the quarter turn to bounds 120 wide and 60 tall.
    EXPECT_EQ(child->bounds().size, (Size{120, 60}));
}

TEST_F(UikitTest, HitTestSkipsHiddenTransparentDisabledAndOrdersTopFirst) {
    auto root = std::make_shared<View>(Rect{0, 0, 320, 480});
    auto below = std::make_shared<View>(Rect{0, 0, 100, 100});
    auto above = std::make_shared<View>(Rect{0, 0, 100, 100});
    root->addSubview(below);
    root->addSubview(above);
    // Later subviews lie on top, so above wins at the shared point.
    EXPECT_EQ(root->hitTest({50, 50}), above);
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    std::vector<Case> cases = {
        {"hidden", [&] { above->setHidden(true); }},
        {"alpha 0", [&] { above->setAlpha(0); }},
        {"alpha 0.009", [&] { above->setAlpha(0.009); }},
        {"interaction off", [&] { above->setUserInteractionEnabled(false); }},
    };
    // Each case swaps in a fresh view, so one case's change doesn't carry into the next.
    for (auto& c : cases) {
        auto fresh = std::make_shared<View>(Rect{0, 0, 100, 100});
        above->removeFromSuperview();
        above = fresh;
        root->addSubview(above);
        c.change();
        EXPECT_EQ(root->hitTest({50, 50}), below) << c.name;
    }
    // Outside the superview's bounds nothing inside it is hit.
    auto outside = std::make_shared<View>(Rect{200, 0, 50, 50});
    below->addSubview(outside);
    // outside spans x 200 to 250 inside below, which is only 100 wide, so (210, 10) misses below's
    // subtree and stops at root.
    EXPECT_EQ(root->hitTest({210, 10}), root);
}

TEST_F(UikitTest, ViewWithTagIsDepthFirstSelfFirstAndSubviewOrderOperations) {
    auto root = std::make_shared<View>();
    root->setTag(7);
    auto a = std::make_shared<View>(), b = std::make_shared<View>(), a1 = std::make_shared<View>();
    a1->setTag(3);
    b->setTag(3);
    root->addSubview(a);
    root->addSubview(b);
    a->addSubview(a1);
    EXPECT_EQ(root->viewWithTag(7), root);
    // The search checks a view before its subviews, depth first, so a1 inside a is found before b.
    EXPECT_EQ(root->viewWithTag(3), a1);
    EXPECT_EQ(root->viewWithTag(99), nullptr);

    auto c = std::make_shared<View>();
    root->insertSubview(c, 0);
    EXPECT_EQ(root->subviews().front(), c);
    root->bringSubviewToFront(c);
    EXPECT_EQ(root->subviews().back(), c);
    root->sendSubviewToBack(c);
    EXPECT_EQ(root->subviews().front(), c);
    // Adding to another superview moves the view.
    a->addSubview(c);
    EXPECT_EQ(root->subviews().size(), 2u);
    EXPECT_EQ(c->superview(), a);
    c->removeFromSuperview();
    EXPECT_EQ(c->superview(), nullptr);
}

TEST_F(UikitTest, AutoresizingFollowsTheSuperviewsSize) {
    auto root = std::make_shared<View>(Rect{0, 0, 320, 460});
    auto fill = std::make_shared<View>(Rect{0, 44, 320, 416});
    fill->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    auto bottom = std::make_shared<View>(Rect{0, 411, 320, 49});
    bottom->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleTopMargin);
    auto fixed = std::make_shared<View>(Rect{10, 10, 20, 20});
    root->addSubview(fill);
    root->addSubview(bottom);
    root->addSubview(fixed);
    // Root grows by 548 - 460 = 88 points. fill's flexible height becomes 416 + 88 = 504, bottom's
    // flexible top margin moves it from 411 to 499, and the unmasked fixed stays put.
    root->setFrame({0, 0, 320, 548});
    EXPECT_EQ(fill->frame(), (Rect{0, 44, 320, 504}));
    EXPECT_EQ(bottom->frame(), (Rect{0, 499, 320, 49}));
    EXPECT_EQ(fixed->frame(), (Rect{10, 10, 20, 20}));
}

TEST_F(UikitTest, LayoutPassRunsAtTheEndOfTheTurnForShownWindowsOnly) {
    struct Counting : View {
        int layouts = 0;
        void layoutSubviews() override { ++layouts; }
    };
    auto window = std::make_shared<Window>();
    window->makeKeyAndVisible();
    auto v = std::make_shared<Counting>();
    auto detached = std::make_shared<Counting>();
    window->addSubview(v);
    idle();
    EXPECT_EQ(v->layouts, 1);
    // Requests within one turn coalesce, and neither runs layout at once.
    v->setNeedsLayout();
    v->setNeedsLayout();
    EXPECT_EQ(v->layouts, 1);
    // The empty task gives the loop a turn to end, and the pending layout runs once there.
    base::RunLoop::main().post([] {});
    idle();
    EXPECT_EQ(v->layouts, 2);
    // The pass skips a view with no shown window; only layoutIfNeeded lays it out.
    detached->setNeedsLayout();
    base::RunLoop::main().post([] {});
    idle();
    EXPECT_EQ(detached->layouts, 0);
    detached->layoutIfNeeded();
    EXPECT_EQ(detached->layouts, 1);
}

TEST_F(UikitTest, AnimationSetsFinalValuesAndCompletesAfterItsDuration) {
    auto v = std::make_shared<View>(Rect{0, 0, 100, 100});
    std::vector<bool> done;
    // Duration 0.3 after a 0.1 delay, so the fade spans 0.1 to 0.4 seconds and the completion is
    // owed at 0.4.
    View::animate(0.3, 0.1, 0, [&] { v->setAlpha(0); }, [&](bool f) { done.push_back(f); });
    EXPECT_EQ(v->alpha(), 0);  // the model value is final at once
    ASSERT_EQ(View::animationLog().size(), 1u);
    const auto& r = View::animationLog()[0];
    EXPECT_EQ(r.property, "alpha");
    EXPECT_EQ(r.from, std::vector<double>{1});
    EXPECT_EQ(r.to, std::vector<double>{0});
    EXPECT_DOUBLE_EQ(r.duration, 0.3);
    EXPECT_DOUBLE_EQ(r.delay, 0.1);
    EXPECT_TRUE(v->isAnimating());
    advance(0.25);  // 0.15 into the fade
    EXPECT_NEAR(v->presentationAlpha(), 0.5, 1e-6);
    EXPECT_TRUE(done.empty());
    advance(0.15);
    EXPECT_EQ(done, std::vector<bool>{true});
    EXPECT_FALSE(v->isAnimating());
    EXPECT_EQ(v->presentationAlpha(), 0);
}

TEST_F(UikitTest, InterruptedAnimationCompletesWithFalse) {
    auto v = std::make_shared<View>(Rect{0, 0, 100, 100});
    std::vector<std::string> done;
    View::animate(1.0, [&] { v->setAlpha(0); }, [&](bool f) { done.push_back(f ? "first:true" : "first:false"); });
    advance(0.5);
    // A second alpha animation at 0.5 seconds interrupts the first, whose completion has received
    // false by the time the loop idles.
    View::animate(1.0, [&] { v->setAlpha(1); }, [&](bool f) { done.push_back(f ? "second:true" : "second:false"); });
    idle();
    EXPECT_EQ(done, std::vector<std::string>{"first:false"});
    advance(1.0);
    EXPECT_EQ(done, (std::vector<std::string>{"first:false", "second:true"}));

    View::animate(1.0, [&] { v->setCenter({5, 5}); }, [&](bool f) { done.push_back(f ? "third:true" : "third:false"); });
    // Removing the layer's animations ends the centre animation early with false; the later
    // advance adds no second completion.
    v->layer().removeAllAnimations();
    idle();
    EXPECT_EQ(done.back(), "third:false");
    advance(2);
    EXPECT_EQ(done.size(), 3u);
}

TEST_F(UikitTest, ViewUnderARunningAnimationTakesNoTouchUnlessAllowed) {
    auto root = std::make_shared<View>(Rect{0, 0, 320, 480});
    auto v = std::make_shared<View>(Rect{0, 0, 100, 100});
    root->addSubview(v);
    View::animate(0.5, [&] { v->setFrame({0, 0, 100, 100}); });
    // While the frame animation runs, v is skipped; AllowUserInteraction below keeps it hittable.
    EXPECT_EQ(root->hitTest({50, 50}), root);
    advance(0.5);
    EXPECT_EQ(root->hitTest({50, 50}), v);
    View::animate(0.5, 0, AnimationOption::AllowUserInteraction, [&] { v->setAlpha(0.5); });
    EXPECT_EQ(root->hitTest({50, 50}), v);
}

TEST_F(UikitTest, TransitionsAndBeginCommitAnimationsAreLogged) {
    auto container = std::make_shared<View>(Rect{0, 0, 320, 480});
    auto a = std::make_shared<View>(), b = std::make_shared<View>();
    container->addSubview(a);
    bool finished = false;
    // b replaces a at once, but the completion waits the full 0.75 seconds, so it is still false
    // at 0.7.
    View::transitionFromView(a, b, 0.75, AnimationOption::TransitionFlipFromLeft, [&](bool f) { finished = f; });
    EXPECT_EQ(container->subviews(), std::vector<ViewPtr>{b});
    ASSERT_FALSE(View::animationLog().empty());
    EXPECT_EQ(View::animationLog().back().transition, "flipFromLeft");
    advance(0.7);
    EXPECT_FALSE(finished);
    advance(0.05);
    EXPECT_TRUE(finished);

    bool stopped = false;
    View::beginAnimations("curl");
    View::setAnimationDuration(1.0);
    View::setAnimationTransition(ViewAnimationTransition::CurlUp, container);
    View::setAnimationDidStop([&](bool f) { stopped = f; });
    View::commitAnimations();
    EXPECT_EQ(View::animationLog().back().transition, "curlUp");
    advance(1.0);
    EXPECT_TRUE(stopped);
}

TEST_F(UikitTest, ALongSessionKeepsOnlyTheNewestAnimationsAndLetsGoOfFinishedOnes) {
    // Thousands of fades of views that come and go, as cells and wheels do.
    std::weak_ptr<View> first;
    int completions = 0;
    for (int i = 0; i < 3000; ++i) {
        auto v = std::make_shared<View>();
        v->setTag(i);
        if (i == 0) first = v;
        // The completion holds the view, as a block that removes it when done does.
        View::animate(0.5, [v] { v->setAlpha(0); }, [v, &completions](bool) { ++completions; });
        advance(0.5);
    }
    EXPECT_EQ(completions, 3000);
    EXPECT_TRUE(first.expired()) << "a finished animation keeps nothing of its blocks";
    const auto& log = View::animationLog();
    // The log keeps the newest contiguous records; with 800 entries, the oldest tag kept would be
    // 3000 - 800 = 2200.
    EXPECT_GE(log.size(), 500u);
    EXPECT_LE(log.size(), 1000u);
    EXPECT_EQ(log.back().viewTag, 2999);
    EXPECT_EQ(log.front().viewTag, static_cast<int>(3000 - log.size()));
}

TEST_F(UikitTest, TextMetricsFollowTheFixedFormula) {
    Font f = Font::systemFont(10);
    // At size 10, four Latin letters and two Chinese characters both measure 20 points.
    EXPECT_EQ(f.widthOf("abcd"), 20);
    EXPECT_EQ(f.widthOf("中文"), 20);
    EXPECT_EQ(Font::boldSystemFont(10).widthOf("ab"), 11);
    EXPECT_EQ(f.lineHeight(), 12);
    EXPECT_EQ(Font::systemFont(13).lineHeight(), 16);
    // Word wrap in 40 points: "hello world foo" -> "hello" / "world" / "foo".
    EXPECT_EQ(f.wrapLines("hello world foo", 40), (std::vector<std::string>{"hello", "world", "foo"}));
    // The widest line, "hello", is 25 points, and three 12-point lines make 36.
    EXPECT_EQ(f.sizeOfText("hello world foo", Size{40, 0}), (Size{25, 36}));
    // Chinese breaks anywhere.
    EXPECT_EQ(f.wrapLines("一二三四五", 30), (std::vector<std::string>{"一二三", "四五"}));
    // Truncating modes wrap too, as a multi-line label does on the phone; clipping does not.
    EXPECT_EQ(f.sizeOfText("一二三四五", Size{30, 1000}, LineBreakMode::TruncateTail), (Size{30, 24}));
    // Clip keeps a single 12-point line, while TruncateTail wraps into two (24).
    EXPECT_EQ(f.sizeOfText("一二三四五", Size{30, 1000}, LineBreakMode::Clip), (Size{30, 12}));
    // The text wraps into three lines, but the 24-point height holds two of 12, so only two are
    // displayed.
    Label multi(Rect{0, 0, 30, 24});
    multi.setFont(f);
    multi.setNumberOfLines(0);
    multi.setText("一二三四五六七");
    EXPECT_EQ(multi.displayedLines(), (std::vector<std::string>{"一二三", "四五六"}));
    // UTF-16 counts 1 + 1 + 2 for the emoji; index 2 comes after "a" (1 byte) and "中" (3 bytes),
    // at UTF-8 offset 4.
    EXPECT_EQ(utf16Length("a中😀"), 4u);
    EXPECT_EQ(utf8OffsetOfUtf16Index("a中😀", 2), 4u);
}

TEST_F(UikitTest, ImagesComeFromTheManifestOrTheirBytes) {
    // The bundle's manifest.
    EXPECT_EQ(Image::named("backgroundView.png")->size(), (Size{320, 416}));
    EXPECT_EQ(Image::named("Search_Sel")->size(), (Size{44, 30}));
    Image::registerNamed("Probe", {44, 30}, 10, 0);
    // The lookup drops the @2x suffix and the extension, then finds the registered size and left
    // cap width.
    auto named = Image::named("Probe@2x.png");
    EXPECT_EQ(named->name(), "Probe");
    EXPECT_EQ(named->size(), (Size{44, 30}));
    EXPECT_EQ(named->leftCapWidth(), 10);

    // An explicit length keeps the embedded zero bytes; the size comes from these header bytes,
    // not the manifest.
    std::string png = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x50\0\0\0\x28", 24);
    auto fromPng = Image::fromData(png);
    ASSERT_TRUE(fromPng);
    EXPECT_EQ(fromPng->size(), (Size{80, 40}));
    std::string gif = std::string("GIF89a\x10\0\x08\0", 10);
    ASSERT_TRUE(Image::fromData(gif));
    EXPECT_EQ(Image::fromData(gif)->size(), (Size{16, 8}));
    EXPECT_EQ(Image::fromData("not an image"), nullptr);
    EXPECT_EQ(Image::fromData(""), nullptr);
}

TEST_F(UikitTest, ScreenTextLeavesOutWhatALaterSolidViewCoversWhole) {
    auto window = std::make_shared<Window>();
    window->makeKeyAndVisible();
    auto label = std::make_shared<Label>(Rect{10, 100, 100, 20});
    label->setText("under");
    window->addSubview(label);
    struct Case {
        const char* name;
        Rect frame;
        Color background;
        double alpha;
        bool readable;
    };
    const std::vector<Case> cases = {
        {"solid over all of it", {0, 90, 320, 40}, Color::blackColor(), 1, false},
        {"solid over part of it", {0, 90, 50, 40}, Color::blackColor(), 1, true},
        {"clear", {0, 90, 320, 40}, Color::clearColor(), 1, true},
        {"translucent colour", {0, 90, 320, 40}, Color::withWhite(0, 0.5), 1, true},
        {"half transparent", {0, 90, 320, 40}, Color::blackColor(), 0.5, true},
    };
    for (const auto& c : cases) {
        auto cover = std::make_shared<View>(c.frame);
        cover->setBackgroundColor(c.background);
        cover->setAlpha(c.alpha);
        window->addSubview(cover);
        // Only an opaque colour at full alpha covering the whole label hides its text.
        EXPECT_EQ(ScreenReader::screenTextJoined() == "under", c.readable) << c.name;
        // Beneath the label, nothing covers it.
        window->sendSubviewToBack(cover);
        EXPECT_EQ(ScreenReader::screenTextJoined(), "under") << c.name;
        cover->removeFromSuperview();
    }
    // What lies wholly scrolled away in a clipping view covers nothing outside it.
    auto clip = std::make_shared<View>(Rect{0, 200, 320, 100});
    clip->setClipsToBounds(true);
    // inside spans window y 50 to 250 and would overlap the label at 100 to 120, but clip shows
    // only 200 to 300.
    auto inside = std::make_shared<View>(Rect{0, -150, 320, 200});
    inside->setBackgroundColor(Color::blackColor());
    clip->addSubview(inside);
    window->addSubview(clip);
    EXPECT_EQ(ScreenReader::screenTextJoined(), "under");
    // The tree still lists the covered label.
    auto cover = std::make_shared<View>(Rect{0, 0, 320, 480});
    cover->setBackgroundColor(Color::blackColor());
    window->addSubview(cover);
    // A full-window opaque cover leaves no readable text, yet dumpTree still lists the label.
    EXPECT_EQ(ScreenReader::screenTextJoined(), "");
    EXPECT_NE(ScreenReader::dumpTree().find("\"under\""), std::string::npos);
    window->setHidden(true);
}
