#pragma once
// What the web view reads of an HTML page: its title, and in document order
// the blocks of text, the links, the form fields and the buttons, with the
// forms they belong to. A forgiving one-pass reader: unclosed or stray tags,
// a missing body and broken entities give what could be read, never an error.
// Scripts, styles and other head content are skipped; nothing is run. Reading
// takes time in proportion to the page's size, whatever its shape.

#include <string>
#include <string_view>
#include <vector>

namespace uikit {

struct HtmlItem {
    enum class Kind {
        Text,     // a block of text (paragraph, list item, label, cell...)
        Heading,  // h1..h6: `level`
        Link,     // <a href>: `text`, `href`
        Field,    // an input, text area or menu: `inputType`, `name`, `value`, `placeholder`
        Submit,   // a button that submits its form: `text`, `name`, `value`
        Button,   // a button that does nothing without scripts: `text`
    };
    Kind kind = Kind::Text;
    std::string text;
    std::string href;
    int level = 0;
    // Fields: "text", "password", "hidden", "email", "checkbox", "radio",
    // "textarea", "select"... (lower case, as written; "text" when absent).
    std::string inputType;
    std::string name, value, placeholder;
    bool checked = false;
    int form = -1;  // index into HtmlPage::forms, -1 outside any form
};

struct HtmlForm {
    std::string action;  // as written ("" = the page itself)
    std::string method;  // "get" or "post"
};

struct HtmlPage {
    static constexpr size_t kMaxItems = 2000;

    std::string title;
    std::vector<HtmlItem> items;
    std::vector<HtmlForm> forms;
    bool truncated = false;  // more than kMaxItems: the rest was dropped

    static HtmlPage parse(std::string_view html);
    // A plain text document: its lines as blocks of text.
    static HtmlPage plainText(std::string_view text);
};

// Decodes character references (&amp; &#26412; &#x672C; ...); unknown or
// broken ones stay as written.
std::string decodeHtmlEntities(std::string_view text);

}  // namespace uikit
