#pragma once
// The product's modal alert: a panel drawn from bundle images with a title, a
// message and image buttons chosen by a colour word ("green" confirm, "black"
// cancel, anything else red). Each button's block runs when the alert has
// finished closing (0.5 s after the tap); the delegate hears the index 0.6 s
// after the tap. The caller does not keep the alert: it keeps itself alive
// from show() until it has closed.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/CueBackground.h"
#include "uikit/Button.h"
#include "uikit/Image.h"
#include "uikit/View.h"

class CueTextViewDelegate {
public:
    virtual ~CueTextViewDelegate() = default;
    virtual void dismissWithClickedButtonIndex(int index) = 0;
};

class CueAlertView : public CueBackgroundDelegate, public std::enable_shared_from_this<CueAlertView> {
public:
    using Block = std::function<void()>;

    static std::shared_ptr<CueAlertView> alertWithTitle(const std::optional<std::string>& title,
                                                        const std::optional<std::string>& message);
    static bool isShowed();

    CueAlertView(const std::optional<std::string>& title, const std::optional<std::string>& message);
    ~CueAlertView() override;

    void addButtonWithTitle(const std::string& title, const std::string& color, Block block);
    void addButtonWithImage(std::shared_ptr<uikit::Image> image, std::shared_ptr<uikit::Image> highlightImage,
                            Block block);
    void setCancelButtonWithBlock(Block block);
    void setSureButtonWithColor(const std::string& color, Block block);
    void addButtonWithColor(const std::string& color, Block block);
    void addButtonWithTitle(const std::string& title, Block block);
    void setCancelButtonWithTitle(const std::string& title, Block block);
    void setDestructiveButtonWithTitle(const std::string& title, Block block);
    void setCustomButtonWithColor(const std::string& color, Block block);
    void setCustomButtonWithImage(std::shared_ptr<uikit::Image> image, std::shared_ptr<uikit::Image> highlightImage,
                                  Block block);

    virtual void show();
    // Closing happens once: a second call (double tap, return key twice) does nothing.
    virtual void dismissWithClickedButtonIndex(int index, bool animated);
    void fireLater(int index);
    void touchesBeginHandler() override {}
    void buttonClicked(uikit::Button& button);

    // The panel; null once the alert has closed.
    std::shared_ptr<uikit::View> view() const { return view_; }
    std::shared_ptr<uikit::Image> backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(std::shared_ptr<uikit::Image> image) { backgroundImage_ = std::move(image); }
    bool vignetteBackground() const { return vignetteBackground_; }
    void setVignetteBackground(bool v) { vignetteBackground_ = v; }
    bool isShow() const { return isShow_; }
    void setIsShow(bool v) { isShow_ = v; }
    std::weak_ptr<CueTextViewDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<CueTextViewDelegate> d) { delegate_ = std::move(d); }

    size_t buttonCount() const { return blocks_.size(); }

protected:
    struct Entry {
        Block block;
        std::string title;
        std::string color;
        std::shared_ptr<uikit::Image> image;           // image form only
        std::shared_ptr<uikit::Image> highlightImage;  // image form only
        bool imageForm = false;
    };

    // Panel background; subclasses may replace it before show() (its height is the minimum).
    void setPanelBackground(std::shared_ptr<uikit::Image> image) { background_ = std::move(image); }
    double& runningHeight() { return height_; }
    bool isClosing() const { return closing_; }

    std::shared_ptr<uikit::View> view_;
    std::shared_ptr<uikit::Image> background_;

private:
    void layoutButtons();
    void present();

    std::vector<Entry> blocks_;
    double height_ = 15;
    std::shared_ptr<uikit::Image> backgroundImage_;
    bool vignetteBackground_ = false;
    bool isShow_ = false;
    bool shown_ = false;
    bool closing_ = false;
    std::weak_ptr<CueTextViewDelegate> delegate_;
};
