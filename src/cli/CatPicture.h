// cat --png: one picture entry written as a PNG file to standard output.
#pragma once

#include <cstdint>
#include <string>

class TVornFile;

// Decodes the file entry at `entry` whole and writes it as PNG: a bitmap
// (by the picture type table) as a Windows bitmap, any other as a raw texture. Raises ECliError
// with exit status 1 and the image viewer's message when it is no picture
// (or is damaged); `path` names it in the message.
void WritePictureAsPng(const TVornFile& archive, uint32_t entry, const std::string& path);
