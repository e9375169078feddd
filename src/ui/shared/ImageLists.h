// The program's pictures: the 15 list pictures (16 and 32 pixels, shared by
// the folder tree and the file list), the toolbar pictures (grey, coloured
// under the pointer) and the program icon.
#pragma once

#include "app/formats/ListPictures.h"

#include <QIcon>
#include <QString>

// List picture `index` at 16 and 32 pixels; an index outside the list gives the
// blank document, so no row is ever drawn without a picture.
QIcon ListIcon(int index);
// A tree node picture: `index` normally, `selectedIndex` while selected.
QIcon NodeIcon(int index, int selectedIndex);
// Toolbar picture by name ("open", "close", "extract", "view", "style").
QIcon ToolbarIcon(const QString& name);
QIcon AppIcon();
QIcon HidePaneIcon();
