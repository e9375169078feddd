// Format handlers and the process-wide registry that owns them. The registry
// gives the file list its type texts and icons and picks a viewer for an
// entry. Lookups walk from the last registered handler to the first, so
// plug-ins take precedence over the built-in handlers. It needs no windows:
// the command-line tool registers the built-in types alone, the viewers
// register handlers that also show entries.
#pragma once

#include "app/formats/ListPictures.h"
#include "app/pictures/PictureTypes.h"
#include "archive/VornFile.h"

#include <cstdint>
#include <memory>
#include <string>

// What a list row is, read from its picture: folder rows that extraction
// leaves out (picture 0), directory rows (picture 1) and files (the rest).
enum class TRowKind { NeverExtracted, Folder, File };

constexpr TRowKind RowKindOf(int32_t iconIndex) {
    return iconIndex == ListIconIndex::NeverExtracted ? TRowKind::NeverExtracted
           : iconIndex == ListIconIndex::Folder       ? TRowKind::Folder
                                                      : TRowKind::File;
}

class TAbstractFormat {
public:
    virtual ~TAbstractFormat() = default;
    // Shows the entry. Returning true means a window shows it and the handler
    // has taken `data` (moved out of it); false leaves `data` untouched.
    virtual bool View(const std::string& name, TDataBuffer& data) = 0;
    // Why the last View returned false, for the viewer that shows the entry
    // instead; empty when the handler does not say.
    virtual std::string WhyNotShown() const { return {}; }
    virtual bool CanView(const std::string& extension);
    virtual int32_t GetIconIndex(const std::string& extension);
    virtual std::string GetDescription(const std::string& extension);
};

// A built-in handler: its texts come from the picture type table; it shows
// nothing until a viewer overrides View.
class TBuiltinFormat : public TAbstractFormat {
public:
    explicit TBuiltinFormat(const TPictureType& type) : FType(type) {}
    bool View(const std::string& name, TDataBuffer& data) override;
    bool CanView(const std::string& extension) override;
    int32_t GetIconIndex(const std::string& extension) override;
    std::string GetDescription(const std::string& extension) override;

private:
    const TPictureType& FType;
};

// Appends a handler; the registry owns it until exit.
void RegisterFormat(std::unique_ptr<TAbstractFormat> handler);
// Registers the picture types without viewers, in table order, once:
// a registry holding anything has them already.
void RegisterBuiltinTypes();
// Removes every handler (tests only).
void ClearFormatsForTesting();
// Number of registered handlers.
size_t RegisteredFormatCount();

// The name's extension: from its last '.', '\' or ':' when that is a '.'.
std::string GetExtension(const std::string& name);
// The handler claiming the name's extension, or null.
TAbstractFormat* FindFormat(const std::string& name);
// The "Type" text of a file entry; errors of a handler are swallowed.
std::string GetFileTypeDescription(const std::string& name);
// The list icon index of a file entry: the handler's, else Document.
int32_t GetFileIconIndex(const std::string& name);
