// The text test that chooses the text viewer.
#include "viewers/ViewDispatch.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Passes the string's bytes and length to IsTextData.
bool IsText(const std::string& bytes) {
    return IsTextData(reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()));
}

// A run of 'x' with one byte replaced at the given index.
std::string WithByteAt(size_t size, size_t at, char byte) {
    std::string text(size, 'x');
    text[at] = byte;
    return text;
}

}  // namespace

// Empty data is no text, and a NUL at index 1023 still counts while one at index 1024 is past the
// part looked at; form feed, vertical tab and escape make data no text, while tab, CR, LF, 0x7F
// and high bytes are accepted.
TEST(TextTest, LooksOnlyAtTheFirst1024Bytes) {
    const struct {
        const char* what;
        std::string bytes;
        bool text;
    } cases[] = {
        {"empty", "", false},
        {"one letter", "a", true},
        {"tab, CR, LF and high bytes", "a\tb\r\nc\xE9\xFF\x7F", true},
        {"1024 letters", std::string(1024, 'a'), true},
        {"1025 letters", std::string(1025, 'a'), true},
        {"NUL first", WithByteAt(1025, 0, '\0'), false},
        {"NUL at byte 1024", WithByteAt(1025, 1023, '\0'), false},
        {"NUL at byte 1025", WithByteAt(1025, 1024, '\0'), true},
        {"form feed", WithByteAt(10, 5, '\x0C'), false},
        {"vertical tab", WithByteAt(10, 5, '\x0B'), false},
        {"escape", WithByteAt(10, 5, '\x1B'), false},
        {"single NUL", std::string(1, '\0'), false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsText(c.bytes), c.text) << c.what;
}
