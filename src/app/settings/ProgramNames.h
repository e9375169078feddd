// The program's two names.
#pragma once

// The main window's caption ("Pellory 2 - [path]" with an archive current)
// and the About box's title.
inline constexpr char CaptionName[] = "Pellory 2";
// The application title: the caption of message and error boxes, and of the
// main window once nothing is open.
inline constexpr char ApplicationTitle[] = "Pellory2";
