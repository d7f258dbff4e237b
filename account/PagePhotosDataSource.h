#pragma once
// What a paged picture view asks of its owner: how many pages, each page's
// picture (pages counted from 0), and to hear that the user has finished.

#include <memory>

namespace uikit {
class Image;
}

class PagePhotosDataSource {
public:
    virtual ~PagePhotosDataSource() = default;
    virtual int numberOfPages() = 0;
    virtual std::shared_ptr<uikit::Image> imageAtIndex(int index) = 0;
    virtual void touchesLastImage() = 0;
};
