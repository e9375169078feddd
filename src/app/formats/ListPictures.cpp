/*
 * Gives each list icon number a caption and a resource file; the row position is the number, so
 * rows must stay in ListIconIndex order, and repeated rows share a picture.
 */
#include "app/formats/ListPictures.h"

const TListPicture ListPictures[ListIconIndex::Count] = {
    {"folder (going up)", "folder_up"},
    {"folder", "folder"},
    {"open folder", "folder_open"},
    {"archive", "archive"},
    {"document", "document"},
    {"letter document", "document_letter"},
    {"letter document", "document_letter"},
    {"letter document", "document_letter"},
    {"picture", "picture"},
    {"jigsaw piece", "jigsaw"},
    {"sound", "sound"},
    {"picture", "picture"},
    {"box", "box"},
    {"box", "box"},
    {"sound", "sound"},
};
