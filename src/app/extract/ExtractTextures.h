// Textures written as PNG files on extraction: which entries, under which
// name, and the conversion with its checks.
#pragma once

#include "app/extract/EntryConversion.h"

#include <QString>

// Textures are the entries of a picture type converted on extraction, by the
// exact extension the image viewer takes.
bool IsTextureName(const QString& name);

// "a.raw" -> "a.png".
QString PngName(const QString& textureName);

// A texture's header is checked against the entry's size and the cap
// before more than the header is held; only the first surface is kept. A
// texture too large to decode ahead is written as PNG straight into its
// file.
TConversion TextureConversion();
