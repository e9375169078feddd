/*
 * Keeps the process-wide list of format handlers and answers handler lookups, type texts and icon
 * numbers for file names from it. Every lookup first cuts the extension from the name, then asks
 * the handlers from the newest to the oldest, so a handler registered later wins over an earlier
 * one claiming the same extension. RegisterBuiltinTypes fills the list from the picture type table
 * only while it is empty, so it has to run before any other handler is registered or the built-in
 * types are skipped.
 */
#include "app/formats/FormatRegistry.h"

#include <vector>

namespace {
// A function-local static is made on first use, so handlers registered from other static
// initialisers do not depend on initialisation order.
std::vector<std::unique_ptr<TAbstractFormat>>& Registry() {
    static std::vector<std::unique_ptr<TAbstractFormat>> handlers;
    return handlers;
}
}  // namespace

// The base handler claims no extension, so FindFormat returns one only when a subclass overrides
// CanView.
bool TAbstractFormat::CanView(const std::string&) { return false; }
int32_t TAbstractFormat::GetIconIndex(const std::string&) { return ListIconIndex::Document; }
std::string TAbstractFormat::GetDescription(const std::string&) { return "Unknown"; }

// Showing nothing leaves `data` untouched, as the View contract requires for false.
bool TBuiltinFormat::View(const std::string&, TDataBuffer&) { return false; }
// The extension is compared as an exact, case-sensitive byte string.
bool TBuiltinFormat::CanView(const std::string& extension) { return extension == FType.Extension; }
int32_t TBuiltinFormat::GetIconIndex(const std::string&) { return FType.IconIndex; }
std::string TBuiltinFormat::GetDescription(const std::string&) { return FType.Description; }

void RegisterFormat(std::unique_ptr<TAbstractFormat> handler) { Registry().push_back(std::move(handler)); }

void ClearFormatsForTesting() { Registry().clear(); }

size_t RegisteredFormatCount() { return Registry().size(); }

void RegisterBuiltinTypes() {
    if (RegisteredFormatCount() != 0) return;
    for (const TPictureType& type : PictureTypes) RegisterFormat(std::make_unique<TBuiltinFormat>(type));
}

std::string GetExtension(const std::string& name) {
    // The dot is kept: "dir\\pic.tga" gives ".tga", while "a.b\\c", "C:name" and "name" give an
    // empty string.
    const auto pos = name.find_last_of(".\\:");
    if (pos == std::string::npos || name[pos] != '.') return {};
    return name.substr(pos);
}

TAbstractFormat* FindFormat(const std::string& name) {
    const std::string extension = GetExtension(name);
    auto& handlers = Registry();
    // Newest first, so later registrations override earlier ones.
    for (auto it = handlers.rbegin(); it != handlers.rend(); ++it)
        if ((*it)->CanView(extension)) return it->get();
    return nullptr;
}

std::string GetFileTypeDescription(const std::string& name) {
    std::string result = "Unknown";
    try {
        if (TAbstractFormat* handler = FindFormat(name)) {
            result = handler->GetDescription(GetExtension(name));
        } else {
            // With no handler the text comes from the extension: "readme.txt" gives "TXT File", a
            // name without extension gives " File"; only ASCII a-z are upper-cased.
            std::string ext = GetExtension(name);
            if (!ext.empty()) ext.erase(0, 1);
            for (char& c : ext)
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            result = ext + " File";
        }
    } catch (...) {
        // A failing plug-in must not stop the list from filling.
    }
    return result;
}

int32_t GetFileIconIndex(const std::string& name) {
    TAbstractFormat* handler = FindFormat(name);
    // This call has no try block, so an exception from a handler reaches the caller here.
    return handler ? handler->GetIconIndex(GetExtension(name)) : ListIconIndex::Document;
}
