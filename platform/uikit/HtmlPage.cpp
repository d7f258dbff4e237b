/*
 * Turns an HTML string into a flat list of page items: text, headings, links, buttons, form fields
 * and selects. Reader moves once through the string, alternating runs of text with markup.
 * target() picks the buffer for the current text from the open button, select or link. Text is
 * emitted as items at block boundaries, at heading starts and ends, before form controls and at
 * the end. An open link, button or select is closed by its end tag, by a new one of the same kind,
 * or by finishAll. add caps the list at HtmlPage::kMaxItems and sets truncated, which stops the
 * read loop.
 */
#include "uikit/HtmlPage.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <utility>

#include "base/Utf8.h"

namespace uikit {

namespace {

std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// A code point as UTF-8; those no text may hold become U+FFFD.
void appendUtf8(std::string& out, std::uint32_t cp) {
    // Zero, values above U+10FFFF and surrogate values all become U+FFFD.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    base::utf8::append(out, cp);
}

// The longest reference read, '&' and ';' apart ("#x0010FFFF").
constexpr size_t kMaxReferenceLength = 10;

struct NamedEntity {
    const char* name;
    std::uint32_t cp;
};
// Searched in order by exact, case-sensitive name. nbsp is turned into a plain space when decoded.
constexpr NamedEntity kEntities[] = {
    {"amp", '&'},      {"lt", '<'},       {"gt", '>'},       {"quot", '"'},     {"apos", '\''},
    {"nbsp", 0xA0},    {"copy", 0xA9},    {"reg", 0xAE},     {"middot", 0xB7},  {"hellip", 0x2026},
    {"mdash", 0x2014}, {"ndash", 0x2013}, {"laquo", 0xAB},   {"raquo", 0xBB},   {"yen", 0xA5},
    {"times", 0xD7},   {"lsquo", 0x2018}, {"rsquo", 0x2019}, {"ldquo", 0x201C}, {"rdquo", 0x201D},
};

// Blocks: their start and end break the text into separate labels.
constexpr const char* kBlockTags[] = {
    "p",       "div",    "section", "article", "header",     "footer",  "nav",   "main",  "aside", "ul",
    "ol",      "li",     "dl",      "dt",      "dd",         "table",   "tr",    "td",    "th",    "thead",
    "tbody",   "tfoot",  "caption", "blockquote", "pre",     "hr",      "center", "fieldset", "legend",
    "address", "figure", "figcaption", "body", "html",       "noscript", "label",
};
// Their content is not shown and not read as markup.
constexpr const char* kSkippedTags[] = {"script", "style", "template", "svg", "math", "iframe", "object", "noembed",
                                        "noframes", "xmp"};

bool oneOf(const std::string& name, const char* const* list, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (name == list[i]) return true;
    return false;
}
template <size_t N>
bool oneOf(const std::string& name, const char* const (&list)[N]) {
    return oneOf(name, list, N);
}

struct Tag {
    std::string name;  // lower case
    bool end = false;
    // By name, the first of a repeated name kept: a tag with a hundred thousand
    // attributes costs a look-up each, never a scan of those before it.
    std::map<std::string, std::string, std::less<>> attributes;

    // std::less<> allows lookup by string_view without building a std::string. has() tells a
    // missing attribute from an empty one.
    const std::string* attribute(std::string_view key) const {
        auto it = attributes.find(key);
        return it == attributes.end() ? nullptr : &it->second;
    }
    std::string get(const char* key, const std::string& fallback = {}) const {
        const std::string* v = attribute(key);
        return v ? *v : fallback;
    }
    bool has(const char* key) const { return attribute(key) != nullptr; }
};

class Reader {
public:
    explicit Reader(std::string_view html) : s_(html) {}

    // Each pass hands the text before the next '<' to text(), then markup() moves pos_ past the
    // markup. Once add sets truncated, the rest of the page is ignored. finishAll then emits any
    // open link, button, select and buffered text.
    HtmlPage read() {
        while (pos_ < s_.size() && !page_.truncated) {
            const size_t lt = s_.find('<', pos_);
            if (lt == std::string_view::npos) {
                text(s_.substr(pos_));
                break;
            }
            if (lt > pos_) text(s_.substr(pos_, lt - pos_));
            pos_ = lt;
            markup();
        }
        finishAll();
        return std::move(page_);
    }

private:
    // ---- Markup ----

    void markup() {
        // A comment with no "-->" swallows the rest of the page.
        if (s_.compare(pos_, 4, "<!--") == 0) {
            const size_t end = s_.find("-->", pos_ + 4);
            pos_ = end == std::string_view::npos ? s_.size() : end + 3;
            return;
        }
        // Doctypes, CDATA and processing instructions are skipped up to the next '>'.
        if (pos_ + 1 < s_.size() && (s_[pos_ + 1] == '!' || s_[pos_ + 1] == '?')) {
            const size_t end = s_.find('>', pos_);
            pos_ = end == std::string_view::npos ? s_.size() : end + 1;
            return;
        }
        const bool end = pos_ + 1 < s_.size() && s_[pos_ + 1] == '/';
        const size_t nameStart = pos_ + (end ? 2 : 1);
        // In "a < b" the '<' is followed by a space, so it stays as text.
        if (nameStart >= s_.size() || !std::isalpha(static_cast<unsigned char>(s_[nameStart]))) {
            // A "<" that opens no tag is text.
            text(s_.substr(pos_, 1));
            ++pos_;
            return;
        }
        Tag tag;
        tag.end = end;
        size_t i = nameStart;
        while (i < s_.size() && !isSpace(s_[i]) && s_[i] != '>' && s_[i] != '/') ++i;
        tag.name = lower(std::string(s_.substr(nameStart, i - nameStart)));
        // When the tag has no closing '>', the rest of the page is dropped.
        if (!readAttributes(i, tag)) {
            // A tag left open at the end of the page: what came before stands.
            pos_ = s_.size();
            return;
        }
        pos_ = i;
        if (tag.end) endTag(tag);
        else startTag(tag);
    }

    // Reads attributes up to and past the closing '>'; false when the page ends first.
    bool readAttributes(size_t& i, Tag& tag) {
        // '/' is skipped like a space, so "<br/>" and "<input .../>" close normally.
        for (;;) {
            while (i < s_.size() && (isSpace(s_[i]) || s_[i] == '/')) ++i;
            if (i >= s_.size()) return false;
            if (s_[i] == '>') {
                ++i;
                return true;
            }
            const size_t nameStart = i;
            while (i < s_.size() && !isSpace(s_[i]) && s_[i] != '=' && s_[i] != '>' && s_[i] != '/') ++i;
            // Spaces, '/' and '>' were handled above, so only '=' can end the name at its first
            // character; stepping over it keeps the loop moving.
            if (i == nameStart) ++i;  // a stray '=': skip it
            std::string name = lower(std::string(s_.substr(nameStart, i - nameStart)));
            while (i < s_.size() && isSpace(s_[i])) ++i;
            std::string value;
            // A name without '=' gets an empty value but still counts for has(), as in "checked"
            // or "selected".
            if (i < s_.size() && s_[i] == '=') {
                ++i;
                while (i < s_.size() && isSpace(s_[i])) ++i;
                if (i < s_.size() && (s_[i] == '"' || s_[i] == '\'')) {
                    const char quote = s_[i++];
                    const size_t close = s_.find(quote, i);
                    // A quote that never closes ends the page like an open tag.
                    if (close == std::string_view::npos) return false;
                    value = decodeHtmlEntities(s_.substr(i, close - i));
                    i = close + 1;
                } else {
                    const size_t start = i;
                    while (i < s_.size() && !isSpace(s_[i]) && s_[i] != '>') ++i;
                    value = decodeHtmlEntities(s_.substr(start, i - start));
                }
            }
            // emplace leaves an existing key alone, so the first of a repeated name wins.
            if (!name.empty()) tag.attributes.emplace(std::move(name), std::move(value));
        }
    }

    // The raw content of a script, style, title or text area, up to its end tag.
    std::string_view rawContent(const std::string& name) {
        // close is lower case because tag names are lowered, and the predicate lowers each page
        // character. The match must be followed by a space, '>', '/' or the end, so "</scripts"
        // does not end a script. With no end tag, the content runs to the end of the page.
        const std::string close = "</" + name;
        size_t at = pos_;
        for (;;) {
            auto hit = std::search(s_.begin() + static_cast<std::ptrdiff_t>(at), s_.end(), close.begin(), close.end(),
                                   [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
            if (hit == s_.end()) {
                std::string_view content = s_.substr(pos_);
                pos_ = s_.size();
                return content;
            }
            const size_t found = static_cast<size_t>(hit - s_.begin());
            const size_t after = found + close.size();
            if (after >= s_.size() || isSpace(s_[after]) || s_[after] == '>' || s_[after] == '/') {
                std::string_view content = s_.substr(pos_, found - pos_);
                const size_t gt = s_.find('>', after);
                pos_ = gt == std::string_view::npos ? s_.size() : gt + 1;
                return content;
            }
            at = after;
        }
    }

    void startTag(const Tag& tag) {
        const std::string& n = tag.name;
        // The content is read only to move past it and is discarded.
        if (oneOf(n, kSkippedTags)) {
            rawContent(n);
            return;
        }
        // Only the first title is kept; its whitespace is collapsed and trimmed.
        if (n == "title") {
            std::string t = collapse(decodeHtmlEntities(rawContent(n)));
            if (page_.title.empty()) page_.title = t;
            return;
        }
        // One newline right after the start tag is not part of the value.
        if (n == "textarea") {
            std::string v = decodeHtmlEntities(rawContent(n));
            if (!v.empty() && v[0] == '\n') v.erase(0, 1);
            field(tag, "textarea", v);
            return;
        }
        // A new <a> closes the open link. An anchor without href opens no link, and its text joins
        // the surrounding text.
        if (n == "a") {
            if (inLink_) finishLink();
            if (tag.has("href")) {
                flushText();
                inLink_ = true;
                linkHref_ = tag.get("href");
                linkText_.clear();
            }
            return;
        }
        // Text before the heading is flushed at the old level. Every flush until the end tag
        // yields Heading items at this level.
        if (n.size() == 2 && n[0] == 'h' && n[1] >= '1' && n[1] <= '6') {
            flushText();
            headingLevel_ = n[1] - '0';
            return;
        }
        if (n == "br") {
            lineBreak();
            return;
        }
        // alt text joins the current target only inside a link or a button.
        if (n == "img") {
            // Only where a picture stands for the words of a link or a button.
            if (inLink_ || inButton_) appendTo(target(), tag.get("alt"));
            return;
        }
        // form_ is stamped on every item made while the form is open. Any method other than post
        // becomes get.
        if (n == "form") {
            if (form_ >= 0) return;  // a form inside a form is not one
            flushText();
            HtmlForm f;
            f.action = tag.get("action");
            f.method = lower(tag.get("method")) == "post" ? "post" : "get";
            page_.forms.push_back(std::move(f));
            form_ = static_cast<int>(page_.forms.size()) - 1;
            return;
        }
        if (n == "input") {
            input(tag);
            return;
        }
        // Any type other than submit, including "reset", makes a plain Button.
        if (n == "button") {
            if (inButton_) finishButton();
            flushText();
            const std::string type = lower(tag.get("type", "submit"));
            button_ = HtmlItem{};
            button_.kind = type == "submit" ? HtmlItem::Kind::Submit : HtmlItem::Kind::Button;
            button_.name = tag.get("name");
            button_.value = tag.get("value");
            button_.form = form_;
            buttonText_.clear();
            inButton_ = true;
            return;
        }
        if (n == "select") {
            if (inSelect_) finishSelect();
            flushText();
            inSelect_ = true;
            select_ = HtmlItem{};
            select_.kind = HtmlItem::Kind::Field;
            select_.inputType = "select";
            select_.name = tag.get("name");
            select_.form = form_;
            options_.clear();
            return;
        }
        // An option outside a select is ignored. Starting an option closes the previous one, so
        // options need no end tags.
        if (n == "option") {
            if (!inSelect_) return;
            finishOption();
            Option o;
            o.hasValue = tag.has("value");
            o.value = tag.get("value");
            o.selected = tag.has("selected");
            options_.push_back(std::move(o));
            inOption_ = true;
            return;
        }
        // Tags not handled above, such as span or b, are ignored, so their text joins the run
        // around them.
        if (oneOf(n, kBlockTags)) blockBoundary();
    }

    void endTag(const Tag& tag) {
        const std::string& n = tag.name;
        if (n == "a") {
            if (inLink_) finishLink();
        } else if (n.size() == 2 && n[0] == 'h' && n[1] >= '1' && n[1] <= '6') {
            flushText();
            headingLevel_ = 0;
        } else if (n == "form") {
            flushText();
            form_ = -1;
        } else if (n == "button") {
            if (inButton_) finishButton();
        } else if (n == "option") {
            finishOption();
        } else if (n == "select") {
            if (inSelect_) finishSelect();
        } else if (oneOf(n, kBlockTags)) {
            blockBoundary();
        }
    }

    // A submit or image input takes its text from value, then from alt for an image, then the
    // default. A checkbox or radio without a value sends "on".
    void input(const Tag& tag) {
        const std::string type = lower(tag.get("type", "text"));
        if (type == "file") return;  // nothing to send from here
        if (type == "submit" || type == "image") {
            flushText();
            HtmlItem b;
            b.kind = HtmlItem::Kind::Submit;
            b.name = tag.get("name");
            b.value = tag.get("value");
            b.text = tag.has("value") ? tag.get("value") : type == "image" ? tag.get("alt", "提交") : "提交";
            b.form = form_;
            add(std::move(b));
            return;
        }
        if (type == "button" || type == "reset") {
            flushText();
            HtmlItem b;
            b.kind = HtmlItem::Kind::Button;
            b.text = tag.get("value", type == "reset" ? "重置" : "");
            b.form = form_;
            add(std::move(b));
            return;
        }
        std::string value = tag.get("value");
        if ((type == "checkbox" || type == "radio") && !tag.has("value")) value = "on";
        field(tag, type, value);
    }

    void field(const Tag& tag, const std::string& type, const std::string& value) {
        flushText();
        HtmlItem f;
        f.kind = HtmlItem::Kind::Field;
        f.inputType = type;
        f.name = tag.get("name");
        f.value = value;
        f.placeholder = tag.get("placeholder");
        f.checked = tag.has("checked");
        f.form = form_;
        add(std::move(f));
    }

    // ---- Text ----

    std::string& target() {
        // Order is button, then select, then link, then the page buffer. Text in a select outside
        // any option goes to scratch_, which is thrown away.
        if (inButton_) return buttonText_;
        if (inSelect_) return inOption_ && !options_.empty() ? options_.back().text : scratch_;
        if (inLink_) return linkText_;
        return buffer_;
    }

    void text(std::string_view raw) { appendTo(target(), decodeHtmlEntities(raw)); }

    // Runs of whitespace collapse to one space, with none at the start or after a newline: "  a \n
    // b" appended to an empty string gives "a b".
    static void appendTo(std::string& out, const std::string& t) {
        for (char c : t) {
            if (isSpace(c)) {
                if (!out.empty() && out.back() != ' ' && out.back() != '\n') out += ' ';
            } else {
                out += c;
            }
        }
    }

    // Trailing spaces are removed first; appendTo then adds no space after the newline.
    void lineBreak() {
        std::string& t = target();
        while (!t.empty() && t.back() == ' ') t.pop_back();
        t += '\n';
    }

    // Inside a link, button or select, a block adds only a space, so the text stays one item.
    void blockBoundary() {
        if (inLink_ || inButton_ || inSelect_) {
            appendTo(target(), " ");
            return;
        }
        flushText();
    }

    static std::string trimmed(const std::string& t) {
        size_t b = 0, e = t.size();
        while (b < e && isSpace(t[b])) ++b;
        while (e > b && isSpace(t[e - 1])) --e;
        return t.substr(b, e - b);
    }

    static std::string collapse(const std::string& t) {
        std::string out;
        appendTo(out, t);
        return trimmed(out);
    }

    // The trimmed buffer becomes a Heading while a heading is open and Text otherwise; an empty
    // buffer makes no item.
    void flushText() {
        std::string t = trimmed(buffer_);
        buffer_.clear();
        if (t.empty()) return;
        HtmlItem item;
        item.kind = headingLevel_ > 0 ? HtmlItem::Kind::Heading : HtmlItem::Kind::Text;
        item.level = headingLevel_;
        item.text = std::move(t);
        item.form = form_;
        add(std::move(item));
    }

    // With no text the link shows its href; if that is empty too, no item is added.
    void finishLink() {
        inLink_ = false;
        HtmlItem l;
        l.kind = HtmlItem::Kind::Link;
        l.href = linkHref_;
        l.text = trimmed(linkText_);
        if (l.text.empty()) l.text = trimmed(linkHref_);
        l.form = form_;
        linkText_.clear();
        if (!l.text.empty()) add(std::move(l));
    }

    // An empty Submit gets the default text; an empty plain Button keeps empty text.
    void finishButton() {
        inButton_ = false;
        button_.text = trimmed(buttonText_);
        if (button_.text.empty()) button_.text = button_.kind == HtmlItem::Kind::Submit ? "提交" : "";
        buttonText_.clear();
        add(std::move(button_));
    }

    void finishOption() {
        if (!inOption_ || options_.empty()) return;
        inOption_ = false;
        Option& o = options_.back();
        o.text = trimmed(o.text);
        if (!o.hasValue) o.value = o.text;
    }

    // The last option marked selected wins, else the first option. The chosen text goes into
    // placeholder, and with no options both stay empty.
    void finishSelect() {
        finishOption();
        inSelect_ = false;
        const Option* chosen = nullptr;
        for (const auto& o : options_)
            if (o.selected) chosen = &o;
        if (!chosen && !options_.empty()) chosen = &options_.front();
        select_.value = chosen ? chosen->value : std::string();
        select_.placeholder = chosen ? chosen->text : std::string();
        add(std::move(select_));
        scratch_.clear();
    }

    // The button goes first because its text takes precedence in target().
    void finishAll() {
        if (inButton_) finishButton();
        if (inSelect_) finishSelect();
        if (inLink_) finishLink();
        flushText();
    }

    // Items past the cap are dropped and truncated is set, which ends read().
    void add(HtmlItem item) {
        if (page_.items.size() >= HtmlPage::kMaxItems) {
            page_.truncated = true;
            return;
        }
        page_.items.push_back(std::move(item));
    }

    struct Option {
        std::string value, text;
        bool hasValue = false, selected = false;
    };

    std::string_view s_;
    size_t pos_ = 0;
    HtmlPage page_;
    std::string buffer_, scratch_;
    int form_ = -1;
    int headingLevel_ = 0;
    bool inLink_ = false;
    std::string linkHref_, linkText_;
    bool inButton_ = false;
    HtmlItem button_;
    std::string buttonText_;
    bool inSelect_ = false, inOption_ = false;
    HtmlItem select_;
    std::vector<Option> options_;
};

}  // namespace

// A reference that is too long, has no ';' in reach, bad digits or an unknown name is left as
// written: "a &foo; b" comes out unchanged. "&#x41;" and "&#65;" both give "A".
std::string decodeHtmlEntities(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c != '&') {
            out += c;
            ++i;
            continue;
        }
        // A reference is short: look no further than its longest form for the
        // ';', so that a page of '&' alone is read in one pass.
        const size_t inReach = text.substr(i + 1, kMaxReferenceLength + 1).find(';');
        // The offset is relative to i + 1, so it is shifted back to an index in text.
        const size_t semi = inReach == std::string_view::npos ? inReach : i + 1 + inReach;
        if (semi == std::string_view::npos) {
            out += c;
            ++i;
            continue;
        }
        std::string_view name = text.substr(i + 1, semi - i - 1);
        bool done = false;
        if (!name.empty() && name[0] == '#') {
            const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
            std::string_view digits = name.substr(hex ? 2 : 1);
            std::uint32_t cp = 0;
            // At most eight digits keep cp inside 32 bits: 0xFFFFFFFF or 99999999 at most;
            // appendUtf8 then replaces anything beyond U+10FFFF.
            bool ok = !digits.empty() && digits.size() <= 8;
            for (char d : digits) {
                if (!ok) break;
                int v = -1;
                if (d >= '0' && d <= '9') v = d - '0';
                else if (hex && d >= 'a' && d <= 'f') v = d - 'a' + 10;
                else if (hex && d >= 'A' && d <= 'F') v = d - 'A' + 10;
                if (v < 0) ok = false;
                else cp = cp * (hex ? 16 : 10) + static_cast<std::uint32_t>(v);
            }
            if (ok) {
                appendUtf8(out, cp);
                done = true;
            }
        } else {
            for (const auto& e : kEntities) {
                if (name == e.name) {
                    // Decoding nbsp as a space lets appendTo collapse it with other whitespace.
                    appendUtf8(out, e.cp == 0xA0 ? ' ' : e.cp);
                    done = true;
                    break;
                }
            }
        }
        if (done) {
            i = semi + 1;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

HtmlPage HtmlPage::parse(std::string_view html) { return Reader(html).read(); }

// Makes one item per '\n'-separated line, with trailing '\r' and spaces removed and blank lines
// skipped. Leading spaces stay. The <= lets the last line be read when it has no newline. After a
// final '\n', that segment is empty and is skipped.
HtmlPage HtmlPage::plainText(std::string_view text) {
    HtmlPage page;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string line(text.substr(start, end - start));
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty()) {
            if (page.items.size() >= kMaxItems) {
                page.truncated = true;
                break;
            }
            HtmlItem item;
            item.text = std::move(line);
            page.items.push_back(std::move(item));
        }
        start = end + 1;
    }
    return page;
}

}  // namespace uikit
