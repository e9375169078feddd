// A folder where an archive is expected: the layered view of the game's
// archives below it. Shared by the commands that take either.
#pragma once

#include "app/game/LayeredView.h"

#include <memory>
#include <string>
#include <string_view>

// True when `operand` names a folder.
bool IsFolderOperand(const std::string& operand);

// The layered view of `folder`; ECliError with ExitTrouble when the folder
// cannot be read.
std::unique_ptr<TLayeredView> OpenGameFolder(const std::string& folder);

// A folder's view, or a view of the one archive `operand` names, for
// commands that compare. An archive that cannot be used raises ECliError
// with its message and ExitTrouble.
std::unique_ptr<TLayeredView> OpenAsView(const std::string& operand);

// Prints each left-out file as "pellory-cli: PATH: reason" on standard
// error; true when there was any.
bool ReportLeftOut(const TLayeredView& view);

// `path` below `folder` when it lies there, else as it is.
std::string LayerPathBelow(const std::string& path, const std::string& folder);
// An archive's path as the commands print it: below `folder` when it is.
std::string LayerName(const TLayeredView& view, uint32_t layer, const std::string& folder);

// "ARCHIVE: changed since the folder was read (how); ..." when the layer's
// file is no longer the one the view opened, else empty: its entries are
// then not read (the index held no longer describes the file).
std::string LayerChangeMessage(const TLayeredView& view, uint32_t layer, const std::string& folder);

// The node of a path as 'list' prints it (letters a-z in either case);
// TLayeredView::None when there is none.
uint32_t FindDisplayPath(const TLayeredView& view, const std::string& wanted);

// Appends a stored name decoded to UTF-8 (DecodeToUtf8), ASCII taken as it is.
void AppendDecodedName(std::string& out, std::string_view name);

// The decoded path of a node, controls not escaped.
std::string DisplayPathOf(const TLayeredView& view, uint32_t node);
