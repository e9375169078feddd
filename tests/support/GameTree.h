// A small game's tree for Find and --match: "grass" in names at every depth
// and in a folder's name, a picture two folders down, a file at the root.
//
//   readme.txt  art/grass.raw  art/ui/logo.bmp  maps/grass.map
//   maps/deep/grass2.raw  grassland/
#pragma once

#include "VornWriter.h"

TVornPlan GameTree();
