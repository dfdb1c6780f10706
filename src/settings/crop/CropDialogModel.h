// The image crop dialog "商品选择" without widgets: where the crop rectangle starts on the
// picture panel, which picture it shows, and what "裁剪" and "退出" do. The panel shows the
// camera picture stretched; the rectangle is mapped between the panel and the camera picture
// (640 × 480) both ways, so the region stored in the recognition library covers what the user
// drew the rectangle around.
#pragma once

#include "settings/crop/DragResizeGeometry.h"

#include <filesystem>
#include <string>

namespace core {
class IPrompt;
}
namespace platform::recognition {
class IWmAceEngine;
}

namespace settings::crop {

namespace croptexts {
inline constexpr const char *Caption = "商品选择";
inline constexpr const char *AskExit = "退出当前图片裁剪,确定退出吗?";
inline constexpr const char *Cropped = "裁剪成功";
} // namespace croptexts

//! A region of the camera picture.
struct TCropRegion
{
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    bool operator==(const TCropRegion &) const = default;
};

struct TCropDialogEnv
{
    core::IPrompt *Prompt = nullptr;
    //! The recognition library the region is stored in; null: not loaded.
    platform::recognition::IWmAceEngine *Engine = nullptr;
    //! Holds "out.jpg", the picture shown when the given one is missing.
    std::filesystem::path ProgramDir;
};

class TCropDialogModel
{
public:
    //! The picture panel pnlCenter: its place in the dialog and its size.
    static constexpr TCropRect kPanel = {2, 2, 652, 494};
    static constexpr int kPictureWidth = 640;
    static constexpr int kPictureHeight = 480;

    TCropDialogModel(TCropDialogEnv env, std::filesystem::path picture, TCropRegion given);

    //! The given picture when it exists, else "out.jpg" of the program folder.
    std::filesystem::path PictureToShow() const;
    //! The rectangle's start on the panel: the given region mapped onto it, a value of 0 or
    //! less replaced by the panel's left or top + 50, or its width or height − 100.
    TCropRect StartBounds() const;
    //! The four read-only fields: the given region until a crop, then the region cropped.
    const TCropRegion &Fields() const { return m_fields; }

    //! "裁剪" with the rectangle as the panel shows it: true when the dialog closes with the
    //! region (Result) stored in the library; a refused region or a library error is shown and
    //! the dialog stays.
    bool Crop(const TCropRect &onPanel);
    //! "退出": true when the user confirms leaving.
    bool Exit();
    const TCropRegion &Result() const { return m_fields; }

    static TCropRegion ToPicture(const TCropRect &onPanel);
    static TCropRect ToPanel(const TCropRegion &region);

private:
    //! The first refusal of the region, or empty.
    static std::string Refusal(const TCropRegion &region);

    TCropDialogEnv m_env;
    std::filesystem::path m_picture;
    TCropRegion m_given;
    TCropRegion m_fields;
};

} // namespace settings::crop
