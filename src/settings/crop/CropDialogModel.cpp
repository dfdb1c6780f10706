/*
 * Converts the crop rectangle between the 652 by 494 panel and the 640 by 480 camera picture, and
 * stores the accepted region in the recognition library. StartBounds maps the given region to the
 * panel for the start; Crop maps the drawn rectangle back, checks it, saves it and reads the
 * setting again. A failure at one of these steps shows its text and returns false, which keeps the
 * dialog open.
 */
#include "settings/crop/CropDialogModel.h"

#include "core/prompt/IPrompt.h"
#include "platform/recognition/ErrorTexts.h"
#include "platform/recognition/LibraryGrade.h"
#include "platform/recognition/RecognitionEngines.h"

#include <cmath>

namespace settings::crop {

namespace {

//! v scaled by to / from, rounded to the nearest pixel.
int ScaleCropValue(int v, int to, int from)
{
    // The product is formed as a double, so it neither overflows nor loses its fraction before
    // rounding. A panel width of 552 gives 552 * 640 / 652 = 541.84, so 542.
    return static_cast<int>(std::lround(static_cast<double>(v) * to / from));
}

std::string EngineErrorText(const platform::recognition::EngineCode &code)
{
    // An empty code means that no library answered, which is different from a code reporting an
    // error.
    if (!code)
        return std::string(platform::recognition::kWmAceKGLibrary) + "未加载";
    return platform::recognition::WmAceKGErrorText(*code);
}

} // namespace

TCropDialogModel::TCropDialogModel(TCropDialogEnv env, std::filesystem::path picture, TCropRegion given)
    : m_env(std::move(env))
    , m_picture(std::move(picture))
    , m_given(given)
    , m_fields(given)
{}

std::filesystem::path TCropDialogModel::PictureToShow() const
{
    std::error_code error;
    // The overload with an error code does not throw, so a path that cannot be examined counts as
    // missing and the fallback is used.
    if (!m_picture.empty() && std::filesystem::is_regular_file(m_picture, error))
        return m_picture;
    return m_env.ProgramDir / "out.jpg";
}

TCropRegion TCropDialogModel::ToPicture(const TCropRect &onPanel)
{
    return {ScaleCropValue(onPanel.Left, kPictureWidth, kPanel.Width),
            ScaleCropValue(onPanel.Top, kPictureHeight, kPanel.Height),
            ScaleCropValue(onPanel.Width, kPictureWidth, kPanel.Width),
            ScaleCropValue(onPanel.Height, kPictureHeight, kPanel.Height)};
}

// Reverses ToPicture up to rounding: 98 in the picture becomes 100 on the panel, and 100 becomes
// 98 again.
TCropRect TCropDialogModel::ToPanel(const TCropRegion &region)
{
    return {ScaleCropValue(region.X, kPanel.Width, kPictureWidth),
            ScaleCropValue(region.Y, kPanel.Height, kPictureHeight),
            ScaleCropValue(region.Width, kPanel.Width, kPictureWidth),
            ScaleCropValue(region.Height, kPanel.Height, kPictureHeight)};
}

TCropRect TCropDialogModel::StartBounds() const
{
    const TCropRect mapped = ToPanel(m_given);
    // Each value falls back on its own, so a region with only X set keeps its mapped left edge. A
    // region of zeros starts at 52, 52 with a size of 552 by 394.
    return {m_given.X > 0 ? mapped.Left : kPanel.Left + 50, m_given.Y > 0 ? mapped.Top : kPanel.Top + 50,
            m_given.Width > 0 ? mapped.Width : kPanel.Width - 100,
            m_given.Height > 0 ? mapped.Height : kPanel.Height - 100};
}

std::string TCropDialogModel::Refusal(const TCropRegion &r)
{
    if (r.X <= 0)
        return "坐标X要大于0";
    if (r.Y <= 0)
        return "坐标Y要大于0";
    if (r.Width <= 0)
        return "宽度要大于0";
    if (r.Height <= 0)
        return "高度要大于0";
    // Touching the edge is allowed: X 100 with width 540 makes 640 and passes, while width 541 is
    // refused.
    if (r.X + r.Width > kPictureWidth)
        return "坐标X+宽度 要小于等于640";
    if (r.Y + r.Height > kPictureHeight)
        return "坐标Y+高度 要小于等于480";
    return {};
}

bool TCropDialogModel::Crop(const TCropRect &onPanel)
{
    // Set before the checks, so the fields also show a region that is then refused; Result is
    // meaningful only after Crop returned true.
    m_fields = ToPicture(onPanel);
    core::IPrompt &prompt = *m_env.Prompt;
    if (const std::string refusal = Refusal(m_fields); !refusal.empty()) {
        prompt.message(refusal);
        return false;
    }
    platform::recognition::IWmAceEngine *engine = m_env.Engine;
    // Without an engine the code stays empty and takes the same path as a failed save, with the
    // text for a library that is not loaded.
    const platform::recognition::EngineCode saved =
        engine ? engine->SaveScaleSetting(m_fields.X, m_fields.Y, m_fields.Width, m_fields.Height)
               : platform::recognition::EngineCode{};
    if (!saved || *saved != 0) {
        prompt.message(EngineErrorText(saved));
        return false;
    }
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    // Success is reported only after the library can also return its setting; a failed read keeps
    // the dialog open although the save went through.
    const platform::recognition::EngineCode read = engine->GetScaleSetting(x, y, width, height);
    if (!read || *read != 0) {
        prompt.message(EngineErrorText(read));
        return false;
    }
    prompt.message(croptexts::Cropped);
    return true;
}

bool TCropDialogModel::Exit()
{
    return m_env.Prompt->confirm(croptexts::AskExit);
}

} // namespace settings::crop
