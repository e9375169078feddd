// The file list's pictures by number (app/pictures/ListIconIndex.h): what each
// shows and its file. Plug-ins name them by the same numbers.
#pragma once

#include "app/pictures/ListIconIndex.h"

// What each picture shows, in the words of the plug-in header's table, and
// the picture's file among the program's resources.
struct TListPicture {
    const char* Shows;
    const char* File;
};
extern const TListPicture ListPictures[ListIconIndex::Count];
