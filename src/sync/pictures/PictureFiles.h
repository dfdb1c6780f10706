// The picture files the synchronisation keeps beside the program. The till names every file
// itself, from a checked key and an allowed extension, never from a server's text, and checks
// that each path it writes or deletes lies inside its folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace synch::pictures {

//! ".jpg", ".jpeg", ".png", ".gif" and ".bmp".
const std::vector<std::string> &PictureExtensions();

//! The text as one of the picture extensions (any case, with or without its dot), lower-cased
//! with its dot; empty for any other text.
std::string PictureExtension(std::string_view type);

//! "<item number><extension>"; empty when the number is negative or the type is no picture
//! extension.
std::string ItemPictureName(int itemNum, std::string_view type);

//! "<id><extension>"; empty when the id is empty, longer than 64 characters or holds anything
//! but ASCII letters, digits, "-" and "_", or when the type is no picture extension.
std::string SystemImageName(std::string_view id, std::string_view type);

//! The path lies in the folder itself (not below a subfolder, not outside it), both taken as
//! absolute and normal paths; symbolic links in the folder are not followed.
bool LiesInFolder(const std::filesystem::path &folder, const std::filesystem::path &path);

//! Removes the file when it lies in the folder and exists. False (and an ERROR line naming it)
//! when it could not be removed or lies elsewhere.
bool RemoveInFolder(const std::filesystem::path &folder, const std::filesystem::path &path);

} // namespace synch::pictures
