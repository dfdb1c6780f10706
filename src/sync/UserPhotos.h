// The users' pictures of the tenants that show them at the till: one file a user in the
// folder "appuserPhone" beside the program, named by the user's number.
#pragma once

#include <filesystem>

namespace model {
class TAppUserArray;
}

namespace synch {

//! Empties the folder, then downloads the picture of every active, not deleted user with a
//! picture address as "<AppUserNum>.<extension of the address>". A user whose picture does not
//! arrive is logged ("%s转图片失败") and the others go on; an address that does not end in a
//! picture's extension (jpg, jpeg, png, gif, bmp) is skipped, since the name of the file comes
//! from it. Any other failure raises "下载用户图片数据错误[message]！".
void DownloadUserPhotos(const model::TAppUserArray &users, const std::filesystem::path &programDir);

} // namespace synch
