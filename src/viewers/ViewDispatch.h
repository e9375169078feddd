// Viewer dispatch: picks the viewer for a decoded entry and loads plug-ins.
#pragma once

#include "app/formats/FormatRegistry.h"
#include "archive/VornFile.h"

#include <QString>

#include <cstdint>
#include <string>

// Loads every "*.so" in `folder` as a plug-in handler; loading errors are swallowed.
void LoadPlugins(const QString& folder);

// Opens a viewer for the entry: the handler claiming its extension, else the
// text viewer when the data looks like text, else the hex viewer. Whoever
// shows the data takes it out of `data`. Errors of a handler's View pass on.
bool ViewFile(const std::string& name, TDataBuffer& data);
// Opens a viewer for entry `offset` of `archive`. An entry up to
// kWholeDecodeLimit, or one a handler claims, is decoded whole and checked
// first, then given to ViewFile; a larger one opens in the text or hex
// viewer, which read only what they show through a handle of their own on
// the archive. Decoding errors of the whole entry or of its start pass on.
constexpr uint32_t kWholeDecodeLimit = 16 << 20;
void OpenEntryViewer(const TVornFile& archive, uint32_t offset);
bool IsTextData(const uint8_t* data, uint32_t size);
// `note`, when given, follows the caption in brackets: why the entry's own
// viewer did not show it.
bool ViewAsText(const std::string& name, TDataBuffer& data, const QString& note = {});
bool ViewAsHex(const std::string& name, TDataBuffer& data, const QString& note = {});
// The note for an entry that `handler` (the one claiming `name`) did not
// show: "Texture not shown: Invalid file!".
QString NotShownNote(const TAbstractFormat& handler, const std::string& name);
