// Entry names become file and folder names on disk only when they are one
// plain path component. Names that could reach outside the destination or
// confuse a file system are refused, never cleaned.
#pragma once

#include <QString>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Why `name` cannot be used as one component on disk, or nothing when it
// can. An empty name is refused here; callers skip empty folder names first.
std::optional<QString> UnsafeNameReason(const QString& name);

// The file-system name (UTF-8 bytes) extraction gives an entry whose stored
// name is `stored`, in `diskName`; or, when the name is refused, the reason.
// Plain printable ASCII takes a short way past the decoding.
std::optional<QString> DiskNameOf(std::string_view stored, std::string& diskName);

// The longest name, in bytes, the usual file systems take; creating a
// longer one fails with ENAMETOOLONG.
constexpr size_t FileNameMax = 255;

// As DiskNameOf, and a name longer than FileNameMax refused with the text
// extraction gets when it creates the file: the names a mount shows.
std::optional<QString> CreatableNameOf(std::string_view stored, std::string& diskName);

// The name for messages and terminals: control characters shown as \xNN.
QString PrintableName(const QString& name);
