// The numbers of the file list's pictures, their index in its image lists.
// Plug-ins name them by the same numbers (the table in
// include/pellory/plugin.h); what each shows is in app/formats/ListPictures.
// Constants only: the picture type table takes its icon from here.
#pragma once

#include <cstdint>

namespace ListIconIndex {
enum : int32_t {
    NeverExtracted = 0,  // folder going up: a folder row that extraction leaves out
    Folder = 1,          // every directory row
    FolderOpen = 2,      // the selected folder node
    Archive = 3,         // archive nodes
    Document = 4,        // a file no handler claims
    Letter1 = 5,
    Letter2 = 6,
    Letter3 = 7,
    Picture = 8,  // bitmaps and textures
    Jigsaw = 9,   // stands for the game in the options
    Sound1 = 10,
    Landscape = 11,
    Box1 = 12,
    Box2 = 13,
    Sound2 = 14,
    Count = 15
};
}  // namespace ListIconIndex
