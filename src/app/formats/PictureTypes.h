// The picture type table lives in app/pictures; this name stays only until
// the command-line tool includes it from there.
#pragma once

#include "app/pictures/PictureTypes.h"
