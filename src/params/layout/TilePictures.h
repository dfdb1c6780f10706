// The two tile pictures of the default touch layout (the category and the item button
// backgrounds), Windows bitmaps compiled into the program from layout/tiles.
#pragma once

#include <string_view>

namespace params {

//! "CATEGORY": the category buttons' picture, the bytes of a .bmp file.
std::string_view CategoryTilePicture();
//! "POSITEM": the item buttons' picture, the bytes of a .bmp file.
std::string_view PosItemTilePicture();

} // namespace params
