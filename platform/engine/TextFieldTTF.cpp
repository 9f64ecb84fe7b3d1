/*
 * Keeps the typed text and the placeholder apart from what the base Label shows: a change to
 * either, or to their colours, ends in refresh(), which hands the Label one text with its colour.
 * Keyboard input comes through IMEDispatcher, which holds a bare pointer to the one attached
 * field; attaching and detaching move that pointer. Insertions and deletions ask the delegate
 * first, and since it may drop the field, they hold a reference to the field while they run.
 */
#include "engine/TextFieldTTF.h"

#include "engine/Log.h"

namespace engine {

namespace {
// Lower-cases the last four bytes (ASCII letters only) before comparing, so "Menu.TTF" counts as a
// font file. The answer picks between the two Label initialisers in initWithPlaceHolder.
bool endsWithTTF(const std::string& name) {
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext == ".ttf";
}

// Byte length of the last UTF-8 character of s (0 for an empty string).
size_t lastCharLength(const std::string& s) {
    if (s.empty()) return 0;
    // Steps back over continuation bytes (binary 10xxxxxx) to the lead byte: for a text ending in
    // C3 A9, A9 is skipped and the result is 2. The i > 0 test stops the walk at the start of a
    // string that has no lead byte.
    size_t i = s.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
    return s.size() - i;
}

TextFieldTTF* makeField(const std::string& placeholder, const Size& dimensions, TextHAlignment alignment,
                        const std::string& fontName, float fontSize) {
    auto* field = new TextFieldTTF();
    if (field->initWithPlaceHolder(placeholder, dimensions, alignment, fontName, fontSize)) {
        field->autorelease();
        return field;
    }
    // A field that failed to initialise was not given to the autorelease pool, so it is deleted
    // directly.
    delete field;
    return nullptr;
}
}  // namespace

TextFieldTTF* TextFieldTTF::textFieldWithPlaceHolder(const std::string& placeholder, const Size& dimensions,
                                                     TextHAlignment alignment, const std::string& fontName,
                                                     float fontSize) {
    return makeField(placeholder, dimensions, alignment, fontName, fontSize);
}

TextFieldTTF* TextFieldTTF::textFieldWithPlaceHolder(const std::string& placeholder, const std::string& fontName,
                                                     float fontSize) {
    return makeField(placeholder, Size::ZERO, TextHAlignment::LEFT, fontName, fontSize);
}

bool TextFieldTTF::initWithPlaceHolder(const std::string& placeholder, const Size& dimensions,
                                       TextHAlignment alignment, const std::string& fontName, float fontSize) {
    _placeholder = placeholder;
    bool ok = endsWithTTF(fontName)
                  ? initWithTTF("", fontName, fontSize, dimensions, alignment, TextVAlignment::CENTER)
                  : initWithSystemFont("", fontName, fontSize, dimensions, alignment, TextVAlignment::CENTER);
    if (!ok) return false;
    // Read before refresh(), which sets the Label to the placeholder colour while nothing is
    // typed; afterwards the Label's own text colour would be lost.
    _typedColor = Label::getTextColor();
    refresh();
    return true;
}

TextFieldTTF::~TextFieldTTF() {
    IMEDispatcher* ime = IMEDispatcher::getInstance();
    // Clears the pointer directly instead of calling detachWithIME(), which would ask the delegate
    // and could be refused, leaving the keyboard pointing at a destroyed field.
    if (ime->_attached == this) ime->_attached = nullptr;
}

bool TextFieldTTF::isAttachedWithIME() const { return IMEDispatcher::getInstance()->_attached == this; }

bool TextFieldTTF::attachWithIME() {
    IMEDispatcher* ime = IMEDispatcher::getInstance();
    if (ime->_attached == this) return true;
    // Asked before the earlier field is touched, so a refusal leaves the keyboard where it was.
    if (_delegate && _delegate->onTextFieldAttachWithIME(this)) return false;
    // The earlier field's delegate is asked, but its refusal does not hold the keyboard: the
    // pointer moves to this field either way.
    if (ime->_attached) ime->_attached->detachWithIME();
    ime->_attached = this;
    return true;
}

bool TextFieldTTF::detachWithIME() {
    IMEDispatcher* ime = IMEDispatcher::getInstance();
    if (ime->_attached != this) return false;
    if (_delegate && _delegate->onTextFieldDetachWithIME(this)) return false;
    ime->_attached = nullptr;
    return true;
}

// Appends a piece of text that has no return key in it. The delegate must go by length, in bytes:
// the pointer may lie inside a longer input, with no terminator at the end of the piece.
void TextFieldTTF::insertPlain(const char* text, size_t length) {
    if (length == 0) return;
    RefPtr<TextFieldTTF> keep(this);  // a delegate may drop the field
    if (_delegate && _delegate->onTextFieldInsertText(this, text, length)) return;
    _inputText.append(text, length);
    refresh();
}

void TextFieldTTF::insertText(const char* text, size_t length) {
    if (!text || length == 0) return;
    RefPtr<TextFieldTTF> keep(this);
    // The copy keeps the pieces valid if a delegate changes the caller's buffer, as it can when
    // that buffer is this field's own text.
    std::string input(text, length);
    size_t start = 0;
    // "ab\ncd" goes through as "ab", the return key, then "cd"; closing the keyboard does not stop
    // the loop, so "cd" is still inserted. A final "\n" leaves start equal to the size, and the
    // empty last piece is ignored by insertPlain.
    while (start <= input.size()) {
        size_t nl = input.find('\n', start);
        if (nl == std::string::npos) {
            insertPlain(input.data() + start, input.size() - start);
            return;
        }
        insertPlain(input.data() + start, nl - start);
        // The return key: offered to the delegate, else it closes the keyboard.
        if (!(_delegate && _delegate->onTextFieldInsertText(this, "\n", 1))) detachWithIME();
        start = nl + 1;
    }
}

void TextFieldTTF::deleteBackward() {
    size_t n = lastCharLength(_inputText);
    if (n == 0) return;
    RefPtr<TextFieldTTF> keep(this);
    // A copy, so that the pointer given to the delegate stays valid when the delegate changes the
    // text.
    std::string last = _inputText.substr(_inputText.size() - n);
    if (_delegate && _delegate->onTextFieldDeleteBackward(this, last.c_str(), n)) return;
    // The delegate may have changed the text; remove the last character of what is there now.
    _inputText.erase(_inputText.size() - lastCharLength(_inputText));
    refresh();
}

// Does not ask the delegate, so a delegate can call it from its own callbacks without being called
// again.
void TextFieldTTF::setString(const std::string& text) {
    _inputText = text;
    refresh();
}

int TextFieldTTF::getCharCount() const {
    int count = 0;
    // Counts every byte except continuation bytes: 61 C3 A9 is three bytes but two characters.
    for (unsigned char c : _inputText)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

void TextFieldTTF::setPlaceHolder(const std::string& placeholder) {
    _placeholder = placeholder;
    refresh();
}

void TextFieldTTF::setColorSpaceHolder(const Color3B& color) { setColorSpaceHolder(Color4B(color, 255)); }

void TextFieldTTF::setColorSpaceHolder(const Color4B& color) {
    _placeholderColor = color;
    refresh();
}

void TextFieldTTF::setTextColor(const Color4B& color) {
    _typedColor = color;
    refresh();
}

// The Label methods are named in full because this class's own setString and setTextColor call
// refresh() and would recurse without end.
void TextFieldTTF::refresh() {
    if (_inputText.empty()) {
        Label::setTextColor(_placeholderColor);
        Label::setString(_placeholder);
    } else {
        Label::setTextColor(_typedColor);
        Label::setString(_inputText);
    }
}

// ---- the keyboard ----

IMEDispatcher* IMEDispatcher::getInstance() {
    // Created on first use and not deleted, so a field destroyed late in program exit can still
    // reach it in its destructor.
    static IMEDispatcher* ime = new IMEDispatcher();
    return ime;
}

void IMEDispatcher::dispatchInsertText(const char* text, size_t length) {
    if (_attached) _attached->insertText(text, length);
}

void IMEDispatcher::dispatchDeleteBackward() {
    if (_attached) _attached->deleteBackward();
}

}  // namespace engine
