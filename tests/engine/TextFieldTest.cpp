// Text fields: placeholder, the keyboard's attach and detach, and the delegate hooks that accept
// or refuse what is typed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"

using namespace engine;

namespace {

class TextFieldTest : public ::testing::Test {
protected:
    void SetUp() override { h.runScene(scene); }
    IMEDispatcher* keyboard() { return IMEDispatcher::getInstance(); }

    TestHarness h;
    Scene* scene = Scene::create();
};

// Refuses digits and records every hook.
struct NoDigits : TextFieldDelegate {
    std::vector<std::string> calls;
    bool refuseDelete = false;
    bool refuseDetach = false;
    bool onTextFieldAttachWithIME(TextFieldTTF*) override {
        calls.push_back("attach");
        return false;
    }
    bool onTextFieldDetachWithIME(TextFieldTTF*) override {
        calls.push_back("detach");
        return refuseDetach;
    }
    bool onTextFieldInsertText(TextFieldTTF*, const char* text, size_t length) override {
        std::string t(text, length);
        calls.push_back("insert:" + t);
        return t.find_first_of("0123456789") != std::string::npos;
    }
    bool onTextFieldDeleteBackward(TextFieldTTF*, const char* text, size_t length) override {
        calls.push_back("delete:" + std::string(text, length));
        return refuseDelete;
    }
};

TEST_F(TextFieldTest, TheDelegateRefusesACharacterAndTheRestIsTyped) {
    auto* field = TextFieldTTF::textFieldWithPlaceHolder("Tap Here To Type Message", Size(360, 50),
                                                         TextHAlignment::LEFT, "arial", 25);
    ASSERT_NE(field, nullptr);
    field->setPosition(480, 320);
    scene->addChild(field);
    NoDigits delegate;
    field->setDelegate(&delegate);

    // Empty: the placeholder shows.
    h.step();
    EXPECT_EQ(field->getString(), "");
    EXPECT_TRUE(h.record().hasText("Tap Here To Type Message"));
    EXPECT_EQ(field->getContentSize(), Size(360, 50));

    // Typing goes nowhere until the keyboard is attached.
    keyboard()->dispatchInsertText("zz");
    EXPECT_EQ(field->getString(), "");
    ASSERT_TRUE(field->attachWithIME());
    EXPECT_TRUE(field->isAttachedWithIME());
    EXPECT_TRUE(keyboard()->isKeyboardShown());

    for (const char* key : {"a", "b", "7", "c"}) keyboard()->dispatchInsertText(key);
    EXPECT_EQ(field->getString(), "abc");
    EXPECT_EQ(field->getCharCount(), 3);
    h.step();
    EXPECT_TRUE(h.record().hasText("abc"));
    EXPECT_FALSE(h.record().hasText("Tap Here To Type Message"));

    // Deleting asks the delegate with the character that would go.
    delegate.refuseDelete = true;
    keyboard()->dispatchDeleteBackward();
    EXPECT_EQ(field->getString(), "abc");
    delegate.refuseDelete = false;
    keyboard()->dispatchDeleteBackward();
    EXPECT_EQ(field->getString(), "ab");

    // Return: the text before it is typed, then the keyboard closes.
    keyboard()->dispatchInsertText("d\n");
    EXPECT_EQ(field->getString(), "abd");
    EXPECT_FALSE(field->isAttachedWithIME());
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"attach", "insert:a", "insert:b", "insert:7", "insert:c",
                                                        "delete:c", "delete:c", "insert:d", "insert:\n", "detach"}));

    // Deleting everything brings the placeholder back; deleting from empty asks nobody.
    field->setString("");
    delegate.calls.clear();
    field->deleteBackward();
    EXPECT_TRUE(delegate.calls.empty());
    h.step();
    EXPECT_TRUE(h.record().hasText("Tap Here To Type Message"));
}

// Handles typing itself, as the profile screen does: appends while the name is short, closes the
// keyboard on return.
struct Nickname : TextFieldDelegate {
    bool onTextFieldInsertText(TextFieldTTF* field, const char* text, size_t length) override {
        std::string t(text, length);
        if (t == "\n") {
            field->detachWithIME();
            return true;
        }
        if (field->getString().size() < 15) field->setString(field->getString() + t);
        return true;
    }
    bool onTextFieldDeleteBackward(TextFieldTTF* field, const char*, size_t) override {
        std::string s = field->getString();
        s.pop_back();
        field->setString(s);
        return true;
    }
};

TEST_F(TextFieldTest, ADelegateThatHandlesTheTextItselfAndTheKeyboardBetweenFields) {
    auto* field = TextFieldTTF::textFieldWithPlaceHolder("name", "arial", 25);
    field->setVisible(false);  // typed into while hidden
    scene->addChild(field);
    Nickname delegate;
    field->setDelegate(&delegate);
    field->attachWithIME();
    for (int i = 0; i < 16; ++i) keyboard()->dispatchInsertText("x");
    EXPECT_EQ(field->getString(), std::string(15, 'x'));  // the 16th is ignored
    keyboard()->dispatchDeleteBackward();
    EXPECT_EQ(field->getString(), std::string(14, 'x'));
    keyboard()->dispatchInsertText("pasted text");  // appended whole to 14 characters
    EXPECT_EQ(field->getString(), std::string(14, 'x') + "pasted text");
    keyboard()->dispatchInsertText("\n");
    EXPECT_FALSE(keyboard()->isKeyboardShown());

    // One field at a time: attaching another detaches the first; a refused detach keeps it.
    auto* other = TextFieldTTF::textFieldWithPlaceHolder("other", "fonts/arial.ttf", 20);
    scene->addChild(other);
    NoDigits watcher;
    other->setDelegate(&watcher);
    field->attachWithIME();
    other->attachWithIME();
    EXPECT_FALSE(field->isAttachedWithIME());
    EXPECT_EQ(keyboard()->getAttachedField(), other);
    watcher.refuseDetach = true;
    EXPECT_FALSE(other->detachWithIME());
    EXPECT_TRUE(other->isAttachedWithIME());

    // A field that goes away takes the keyboard with it. UTF-8 deletes whole characters.
    other->setDelegate(nullptr);
    other->setString("né");
    other->deleteBackward();
    EXPECT_EQ(other->getString(), "n");
    other->removeFromParent();
    h.step();
    EXPECT_EQ(keyboard()->getAttachedField(), nullptr);
    keyboard()->dispatchInsertText("lost");  // nobody listening
}

}  // namespace
