/*
 * Matches Find patterns without regard to case against entry names or backslash-joined folder
 * paths. A pattern is folded once into code points, and also into bytes when it is all ASCII. A
 * folder text grows as each folder is entered: it stays in bytes while the names are ASCII and
 * switches to decoded code points after that. For each call the matcher picks bytes or code
 * points, then runs either a substring test or a wildcard test over the whole text.
 */
#include "app/find/FindPattern.h"

#include "app/formats/NameDecoding.h"

#include <QList>

#include <utility>

namespace {

constexpr char32_t Separator = U'\\';

template <typename Char>
inline char32_t Folded(Char c) {
    const auto code = static_cast<char32_t>(c);
    // Only a-z fold; for example 'q' becomes 'Q', and every other character stays as it is.
    return code >= U'a' && code <= U'z' ? code - (U'a' - U'A') : code;
}

bool IsAscii(std::string_view bytes) {
    unsigned char any = 0;
    for (const char c : bytes) any |= static_cast<unsigned char>(c);
    // ORing every byte together leaves the high bit set if any single byte has it.
    return any < 0x80;
}

// `pattern` (already folded) anywhere in `text`.
template <typename Char, typename PatternChar>
bool ContainsFolded(const Char* text, size_t length, const PatternChar* pattern, size_t count) {
    if (count == 0) return true;
    if (count > length) return false;
    const char32_t first = static_cast<char32_t>(pattern[0]);
    // last keeps the pattern inside the text: with a text of 3 and a pattern of 2, i runs over 0
    // and 1.
    for (size_t i = 0, last = length - count; i <= last; ++i) {
        if (Folded(text[i]) != first) continue;
        size_t k = 1;
        while (k < count && Folded(text[i + k]) == static_cast<char32_t>(pattern[k])) ++k;
        if (k == count) return true;
    }
    return false;
}

// `pattern` (already folded) with * and ? over the whole `text`. Greedy with
// one back-tracking point: the last star seen, so the work stays
// proportional to text times pattern length at worst.
template <typename Char, typename PatternChar>
bool WildcardFolded(const Char* text, size_t length, const PatternChar* pattern, size_t count) {
    size_t t = 0, p = 0;
    size_t starPattern = count, starText = 0;
    while (t < length) {
        const char32_t c = p < count ? static_cast<char32_t>(pattern[p]) : 0;
        if (p < count && c == U'*') {
            starPattern = p++;
            starText = t;
        } else if (p < count && (c == U'?' || c == Folded(text[t]))) {
            ++p;
            ++t;
        } else if (starPattern != count) {
            // After a mismatch the last star takes one more text character and matching resumes
            // just after it. For example, "*B" against "ab" first fails at 'a'; the star takes the
            // 'a', and then 'B' matches.
            p = starPattern + 1;
            t = ++starText;
        } else {
            return false;
        }
    }
    while (p < count && static_cast<char32_t>(pattern[p]) == U'*') ++p;
    return p == count;
}

void AppendWidened(std::u32string& out, std::string_view asciiBytes) {
    for (const char c : asciiBytes) out.push_back(static_cast<unsigned char>(c));
}

}  // namespace

TFindPattern::TFindPattern(const QString& text) : FText(text) {
    for (const char32_t code : text.toUcs4()) {
        // '/' is read as the separator, so "art/maps" matches "art\maps".
        const char32_t c = code == U'/' ? Separator : Folded(code);
        FOnPath = FOnPath || c == Separator;
        FWildcard = FWildcard || c == U'*' || c == U'?';
        FAscii = FAscii && c < 0x80;
        FCodes.push_back(c);
    }
    // A path pattern with wildcards must cover the whole path, and a path starts with a separator.
    // One is put in front, so "art\*" can match "\art\x".
    if (FOnPath && FWildcard && FCodes.front() != Separator) FCodes.insert(FCodes.begin(), Separator);
    if (FAscii)
        for (const char32_t c : FCodes) FBytes.push_back(static_cast<char>(c));
}

TFolderText TFolderText::Child(std::string_view name) const {
    TFolderText child = *this;
    child.Enter(name);
    return child;
}

void TFolderText::Enter(std::string_view name) {
    const bool ascii = FAscii && IsAscii(name);
    if (!ascii) {
        // Code points are not kept while the text is ASCII, so the bytes so far are widened before
        // the first non-ASCII name is added.
        if (FAscii) AppendWidened(FCodes, FBytes);
        FCodes.push_back(Separator);
        std::u32string decoded;
        DecodeArchiveCodePoints(name, decoded);
        FCodes += decoded;
    }
    FBytes.append(1, '\\').append(name);
    // Once false, FAscii stays false for this text and its children until Restore sets it back.
    FAscii = ascii;
}

void TFolderText::Restore(const TMark& mark) {
    FBytes.resize(mark.Bytes);
    FCodes.resize(mark.Codes);
    FAscii = mark.Ascii;
}

bool TFindMatcher::Matches(const TFolderText& folder, std::string_view name) {
    return FPattern.FOnPath ? MatchesPath(folder, name) : MatchesName(name);
}

bool TFindMatcher::MatchesBytes(std::string_view text) const {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::string& p = FPattern.FBytes;
    return FPattern.FWildcard ? WildcardFolded(bytes, text.size(), p.data(), p.size())
                              : ContainsFolded(bytes, text.size(), p.data(), p.size());
}

bool TFindMatcher::MatchesCodes(const std::u32string& text) const {
    const std::u32string& p = FPattern.FCodes;
    return FPattern.FWildcard ? WildcardFolded(text.data(), text.size(), p.data(), p.size())
                              : ContainsFolded(text.data(), text.size(), p.data(), p.size());
}

// Plain ASCII text compares on bytes. So does an ASCII pattern without
// wildcards on any name: ASCII bytes are the same characters under both
// decodings and no other byte can equal an ASCII character. A wildcard's ?
// counts characters, so other names are decoded first.
bool TFindMatcher::MatchesName(std::string_view name) {
    if (FPattern.FAscii && !FPattern.FWildcard) return MatchesBytes(name);
    // An ASCII name can equal only ASCII pattern characters, so a non-ASCII pattern fails at once.
    if (IsAscii(name)) return FPattern.FAscii && MatchesBytes(name);
    DecodeArchiveCodePoints(name, FDecoded);
    return MatchesCodes(FDecoded);
}

bool TFindMatcher::MatchesPath(const TFolderText& folder, std::string_view name) {
    const bool asciiText = folder.FAscii && IsAscii(name);
    if ((FPattern.FAscii && !FPattern.FWildcard) || asciiText) {
        // Here the text is ASCII, so a non-ASCII pattern cannot match it.
        if (!FPattern.FAscii) return false;
        FPathBytes.assign(folder.FBytes).append(1, '\\').append(name);
        return MatchesBytes(FPathBytes);
    }
    FPathCodes.clear();
    // An ASCII folder holds its path only as bytes, so those bytes are widened here.
    if (folder.FAscii)
        AppendWidened(FPathCodes, folder.FBytes);
    else
        FPathCodes = folder.FCodes;
    FPathCodes.push_back(Separator);
    DecodeArchiveCodePoints(name, FDecoded);
    FPathCodes += FDecoded;
    return MatchesCodes(FPathCodes);
}
