// The pictures of tiles and function buttons: a stretched copy of a picture, a picture file read
// as a bitmap, the placeholder tile of an item without its own picture, and the up and pressed
// pictures of a function button by its code. The pictures are the program's resources
// (":/pictures/<name>"); neutral placeholders ship with the program.
#pragma once

#include <QPixmap>

#include <optional>
#include <string>

namespace ui {

//! A copy of the picture stretched to width x height (smooth scaling).
QPixmap StretchBitmap(const QPixmap &picture, int width, int height);
//! A .png, .jpg or .jpeg file as a bitmap; none for other types or an unreadable file.
std::optional<QPixmap> LoadPictureAsBitmap(const std::string &path);
//! "PosItemTwo_%d" for an odd index, else "PosItem_%d", numbered (index mod count) + 1; the
//! count is capped at 6.
std::string DefaultItemPictureName(int index, int count);
//! The placeholder tile, stretched to the size on first use and cached by name; an empty
//! picture (not cached) when the resource cannot be read.
QPixmap GetDefaultItemBitmap(int index, int width, int height, int count);
//! The resource picture of that name; none when the program has no such picture.
std::optional<QPixmap> ResourcePicture(const std::string &name);
//! Loads the toolkit's picture readers now (a library each): the first picture read that asks
//! them all (a picture the program does not have, one read by its content) loads every one of
//! them, some milliseconds, in the paint that reads it. Later calls do nothing.
void LoadPictureReaders();

//! What a function button shows.
struct TButtonPictures
{
    std::string UpName;
    std::string DownName;
    QPixmap Up;
    QPixmap Down;
    //! The caption after loading: cleared once the up picture loaded, the code when a picture
    //! fell back to the default.
    std::string Caption;
};

//! The pictures of a button with that caption and code (empty: the caption's pinyin initials,
//! with "800" in front in the 800 x 600 screen class). `alipayBCType` above 0 and the union
//! one-code payment rename the payment buttons' codes.
TButtonPictures LoadButtonPictures(const std::string &caption,
                                   std::string code,
                                   bool upFirst,
                                   int screenClassWidth,
                                   int alipayBCType = 0,
                                   bool unionOneCodePay = false);

} // namespace ui
