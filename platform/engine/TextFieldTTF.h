#pragma once
// A one-line text input: a label that shows the typed text, or its placeholder (in the
// placeholder colour) while nothing is typed. Typing goes through the device keyboard: a field
// attached with attachWithIME() receives what the keyboard (IMEDispatcher, which tests drive)
// types until it is detached.
//
// The delegate (not retained) is asked first about each step and refuses it by returning true:
//   - onTextFieldAttachWithIME / onTextFieldDetachWithIME: the keyboard opening / closing;
//   - onTextFieldInsertText: text about to be appended (true: the field appends nothing; the
//     delegate may have changed the text itself with setString);
//   - onTextFieldDeleteBackward: the last character about to be removed.
// A "\n" in typed text is the keyboard's return key: the text before it is inserted, then "\n"
// itself is offered to the delegate; unless refused it is not inserted but closes the keyboard
// (detachWithIME). Deleting from an empty field does nothing and asks nobody.
//
// getString() on a TextFieldTTF gives the typed text (the Label's own getString gives what is
// shown, the placeholder included).
#include <string>

#include "engine/Label.h"

namespace engine {

class TextFieldTTF;

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool onTextFieldAttachWithIME(TextFieldTTF* sender) { return false; }
    virtual bool onTextFieldDetachWithIME(TextFieldTTF* sender) { return false; }
    virtual bool onTextFieldInsertText(TextFieldTTF* sender, const char* text, size_t length) { return false; }
    virtual bool onTextFieldDeleteBackward(TextFieldTTF* sender, const char* deletedText, size_t length) {
        return false;
    }
};

class TextFieldTTF : public Label {
public:
    // fontName: a TrueType file (".ttf") or a font family name.
    static TextFieldTTF* textFieldWithPlaceHolder(const std::string& placeholder, const Size& dimensions,
                                                  TextHAlignment alignment, const std::string& fontName,
                                                  float fontSize);
    static TextFieldTTF* textFieldWithPlaceHolder(const std::string& placeholder, const std::string& fontName,
                                                  float fontSize);
    bool initWithPlaceHolder(const std::string& placeholder, const Size& dimensions, TextHAlignment alignment,
                             const std::string& fontName, float fontSize);
    ~TextFieldTTF() override;

    void setDelegate(TextFieldDelegate* delegate) { _delegate = delegate; }
    TextFieldDelegate* getDelegate() const { return _delegate; }

    // Opens / closes the keyboard for this field; false when the delegate refuses (or, for
    // detach, when the field is not attached). Attaching one field detaches the one before it.
    bool attachWithIME();
    bool detachWithIME();
    bool isAttachedWithIME() const;

    // What the keyboard sends (also callable directly).
    void insertText(const char* text, size_t length);
    void insertText(const std::string& text) { insertText(text.data(), text.size()); }
    void deleteBackward();

    // The typed text.
    void setString(const std::string& text) override;
    const std::string& getString() const { return _inputText; }
    // Characters (UTF-8 code points) typed.
    int getCharCount() const;

    void setPlaceHolder(const std::string& placeholder);
    const std::string& getPlaceHolder() const { return _placeholder; }
    void setColorSpaceHolder(const Color3B& color);
    void setColorSpaceHolder(const Color4B& color);
    const Color4B& getColorSpaceHolder() const { return _placeholderColor; }
    // The colour of typed text.
    void setTextColor(const Color4B& color);

private:
    void refresh();
    void insertPlain(const char* text, size_t length);

    std::string _inputText;
    std::string _placeholder;
    Color4B _placeholderColor{127, 127, 127, 255};
    Color4B _typedColor = Color4B::WHITE;
    TextFieldDelegate* _delegate = nullptr;
};

// The device keyboard: it sends what is typed to the attached field.
class IMEDispatcher {
public:
    static IMEDispatcher* getInstance();
    TextFieldTTF* getAttachedField() const { return _attached; }
    bool isKeyboardShown() const { return _attached != nullptr; }
    // Typing with no field attached goes nowhere.
    void dispatchInsertText(const char* text, size_t length);
    void dispatchInsertText(const std::string& text) { dispatchInsertText(text.data(), text.size()); }
    void dispatchDeleteBackward();

private:
    friend class TextFieldTTF;
    IMEDispatcher() = default;
    TextFieldTTF* _attached = nullptr;
};

}  // namespace engine
