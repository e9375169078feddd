// What Find and `pellory-cli --match` look for in an archive's names.
//
// - Text without wildcards matches anywhere in the name.
// - Text with * (any run of characters) or ? (one character) is a wildcard
//   over the whole name.
// - Text with a "\" or "/" is matched against the entry's path instead,
//   written as the path label writes it below the archive's name: a "\",
//   then the names from the root down joined by "\" ("\art\maps\grass.raw").
//   "/" means the same as "\". A path wildcard must match the whole path; a
//   "\" is put in front when it does not start with one, so "art\*.raw" and
//   "\art\*.raw" are the same pattern; * runs across "\" too.
//
// Letters a to z match either case and every other character only itself,
// as in the file list's type-ahead. Names are compared as they are shown:
// valid UTF-8 as UTF-8, anything else as Windows-1252. Plain ASCII is
// compared on the stored bytes; other names are decoded into a buffer the
// matcher reuses, so a pass over many names does not allocate per name.
// An empty pattern matches every entry.
#pragma once

#include <QString>

#include <string>
#include <string_view>
#include <utility>

class TFindPattern {
public:
    TFindPattern() = default;
    explicit TFindPattern(const QString& text);

    const QString& Text() const { return FText; }
    bool IsEmpty() const { return FCodes.empty(); }
    bool OnPath() const { return FOnPath; }
    bool IsWildcard() const { return FWildcard; }

private:
    friend class TFindMatcher;

    QString FText;
    std::u32string FCodes;  // separators as "\", letters a to z upper-cased
    std::string FBytes;     // the same as bytes, when FAscii
    bool FAscii = true;
    bool FOnPath = false;
    bool FWildcard = false;
};

// A folder's path for path patterns ("\art\maps"; empty for the root),
// built once per folder and handed to TFindMatcher for each of its entries.
class TFolderText {
public:
    TFolderText() = default;
    // The path of the sub-folder named `name` (raw archive bytes).
    TFolderText Child(std::string_view name) const;

    // Where the text stands, to come back to after Enter.
    struct TMark {
        size_t Bytes = 0;
        size_t Codes = 0;
        bool Ascii = true;
    };
    TMark Mark() const { return {FBytes.size(), FCodes.size(), FAscii}; }
    // Becomes the path of the sub-folder `name`, in place.
    void Enter(std::string_view name);
    void Restore(const TMark& mark);
    // The stored bytes, "\"-joined: for messages.
    const std::string& Bytes() const { return FBytes; }

private:
    friend class TFindMatcher;

    std::string FBytes;
    std::u32string FCodes;  // decoded, kept only once a name is not plain ASCII
    bool FAscii = true;
};

// Tests names against one pattern. Holds scratch buffers: one per thread.
class TFindMatcher {
public:
    explicit TFindMatcher(TFindPattern pattern) : FPattern(std::move(pattern)) {}

    const TFindPattern& Pattern() const { return FPattern; }
    // True when the entry named `name` (raw bytes) in `folder` matches.
    // `folder` is read only by path patterns.
    bool Matches(const TFolderText& folder, std::string_view name);

private:
    bool MatchesName(std::string_view name);
    bool MatchesPath(const TFolderText& folder, std::string_view name);
    bool MatchesBytes(std::string_view text) const;
    bool MatchesCodes(const std::u32string& text) const;

    TFindPattern FPattern;
    std::string FPathBytes;   // scratch: folder + "\" + name
    std::u32string FDecoded;  // scratch: a decoded name
    std::u32string FPathCodes;
};
