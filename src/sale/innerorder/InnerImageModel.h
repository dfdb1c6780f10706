// "修改照片": up to 20 photos of the goods of an internal requisition, taken with the till's
// recognition camera and kept as picture files in the folder "InnerOrder" beside the program.
// The photos outlive the dialog: the requisition's submit uploads them. Photos taken in a run
// of the dialog are deleted again when it is cancelled; photos removed in it are deleted only
// when it is confirmed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace core {
class IPrompt;
}
namespace platform::recognition {
class IWmAceEngine;
}

namespace sale {

//! A picture the camera took: its code (0 success), the text of a failure and the picture.
struct TCameraShot
{
    std::int32_t Code = 0;
    std::string ErrorText;
    std::filesystem::path Picture;
};
using TCamera = std::function<TCameraShot()>;

//! The picture capture of the recognition engine (its picture-path buffer and its error
//! texts); an engine that is not there (null, or its library not loaded) answers -1 with the
//! text of the missing library.
TCameraShot CaptureWithWmAce(platform::recognition::IWmAceEngine *engine);

//! The folder of the requisition's photos under the program folder.
std::filesystem::path InnerOrderPhotoFolder(const std::filesystem::path &programFolder);
//! The regular files of the folder, by name; none when it cannot be read.
std::vector<std::filesystem::path> ListPhotoFiles(const std::filesystem::path &folder);
//! Deletes every file at the top of the folder; failures are logged.
void DeletePhotoFiles(const std::filesystem::path &folder);

//! The next photo's file: "Image" + the process-wide counter (at least three digits) + ".jpg".
//! The counter starts at 100 and moves on past every name that is already in the folder, so a
//! photo never replaces another one.
std::filesystem::path NextInnerOrderPhotoPath(const std::filesystem::path &folder);
//! Sets the counter (a new process starts at 100; tests).
void SetInnerOrderPhotoCounter(int value);

struct TInnerImageEnv
{
    //! The photo folder (InnerOrderPhotoFolder of the program folder).
    std::filesystem::path Folder;
    core::IPrompt *Prompt = nullptr;
    //! The camera; null: CaptureWithWmAce(nullptr).
    TCamera Camera;
};

class TInnerImageModel
{
public:
    static constexpr const char *kCaption = "修改照片";
    static constexpr int kSlots = 20;

    explicit TInnerImageModel(TInnerImageEnv env);

    //! The shown photos in slot order (slot 1 first).
    const std::vector<std::filesystem::path> &Shown() const { return m_shown; }
    const std::vector<std::filesystem::path> &Taken() const { return m_taken; }
    const std::vector<std::filesystem::path> &Removed() const { return m_removed; }
    //! "拍照" is disabled while a photo is taken.
    bool Capturing() const { return m_capturing; }

    //! "拍照": one photo into the next free slot; false when none was added.
    bool TakePhoto();
    //! The delete button of slot `slot` (0-based): the following photos move one slot left.
    void Delete(int slot);
    //! "确认": true when the dialog closes with OK (the removed photos are then deleted).
    bool Confirm();
    //! "取消": true when the dialog closes (the photos taken in this run are then deleted).
    bool Cancel();

private:
    TInnerImageEnv m_env;
    std::vector<std::filesystem::path> m_shown;
    std::vector<std::filesystem::path> m_taken;
    std::vector<std::filesystem::path> m_removed;
    bool m_capturing = false;
};

using TInnerImageView = std::function<bool(TInnerImageModel &)>;
//! The dialog over the folder's photos; true when confirmed.
bool ShowInnerImageForm(TInnerImageEnv env, const TInnerImageView &view);

} // namespace sale
