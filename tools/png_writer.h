// A dependency-free PNG writer for screenshots: 8-bit RGB, stored (uncompressed) deflate.
#pragma once

#include <string>

// rgb: width * height * 3 bytes, top row first. Returns false when the file cannot be written.
bool write_png_rgb(const std::string& path, int width, int height, const unsigned char* rgb);
