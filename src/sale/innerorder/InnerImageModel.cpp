/*
 * Keeps the requisition's photos as files in one folder and edits them through a list of at most
 * 20 slots. The model lists the folder when it is built, and TakePhoto() adds files to disk at
 * once, while Delete() only takes them off the list. Confirm() and Cancel() settle the disk
 * afterwards, each from its own list of removed or taken files. The free functions name, list and
 * delete the files and are used without the dialog as well.
 */
#include "sale/innerorder/InnerImageModel.h"

#include "core/Logging.h"
#include "core/TextUtils.h"
#include "core/prompt/IPrompt.h"
#include "platform/recognition/ErrorTexts.h"
#include "platform/recognition/LibraryGrade.h"
#include "platform/recognition/RecognitionEngines.h"

#include <algorithm>
#include <atomic>

namespace sale {

namespace {

std::atomic<int> g_photoCounter{100};

} // namespace

TCameraShot CaptureWithWmAce(platform::recognition::IWmAceEngine *engine)
{
    TCameraShot shot;
    platform::recognition::TDetectResult result;
    // An empty code stands for a missing engine, so a null pointer and an engine that gives no
    // code end in the same -1.
    const platform::recognition::EngineCode code =
        engine ? engine->AutoDetectWithPic(result) : platform::recognition::EngineCode{};
    if (!code) {
        shot.Code = -1;
        shot.ErrorText = std::string(platform::recognition::kWmAceKGLibrary) + "未加载";
        return shot;
    }
    shot.Code = *code;
    if (shot.Code != 0)
        shot.ErrorText = platform::recognition::WmAceKGErrorText(shot.Code);
    shot.Picture = result.PicturePath;
    return shot;
}

std::filesystem::path InnerOrderPhotoFolder(const std::filesystem::path &programFolder)
{
    return programFolder / "InnerOrder";
}

std::vector<std::filesystem::path> ListPhotoFiles(const std::filesystem::path &folder)
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // The error-code overloads keep a missing folder from raising: the iterator then equals the
    // end and the list is empty.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file(error))
            files.push_back(it->path());
    // Directory order is unspecified; sorting gives the order from which the newest names are
    // picked.
    std::sort(files.begin(), files.end());
    return files;
}

void DeletePhotoFiles(const std::filesystem::path &folder)
{
    for (const std::filesystem::path &file : ListPhotoFiles(folder)) {
        std::error_code error;
        // remove() also returns false for a file that is already gone; only a real error is
        // logged.
        if (!std::filesystem::remove(file, error) && error)
            core::LogWarn("删除照片失败:" + file.string() + " " + error.message());
    }
}

std::filesystem::path NextInnerOrderPhotoPath(const std::filesystem::path &folder)
{
    for (;;) {
        // Counted up before use: from 100 the first name is Image101.jpg, or Image102.jpg when
        // that one exists.
        const int number = ++g_photoCounter;
        std::filesystem::path path = folder / ("Image" + core::PadLeftZeros(std::to_string(number), 3) + ".jpg");
        std::error_code error;
        if (!std::filesystem::exists(path, error))
            return path;
    }
}

void SetInnerOrderPhotoCounter(int value)
{
    g_photoCounter = value;
}

TInnerImageModel::TInnerImageModel(TInnerImageEnv env) : m_env(std::move(env))
{
    const std::vector<std::filesystem::path> files = ListPhotoFiles(m_env.Folder);
    // Walks from the last name backwards, so the highest number takes slot 1. Of 25 files the five
    // lowest names stay on disk without being shown.
    for (auto it = files.rbegin(); it != files.rend() && static_cast<int>(m_shown.size()) < kSlots; ++it)
        m_shown.push_back(*it);
}

bool TInnerImageModel::TakePhoto()
{
    core::IPrompt &prompt = *m_env.Prompt;
    if (static_cast<int>(m_shown.size()) >= kSlots) {
        prompt.message("照片数据已超过20张，请删除数据后，在添加图片信息;");
        return false;
    }
    m_capturing = true;
    // Clears the flag on every return and on an exception, so the button cannot stay disabled.
    struct Done
    {
        bool &Flag;
        ~Done() { Flag = false; }
    } done{m_capturing};
    std::error_code error;
    std::filesystem::create_directories(m_env.Folder, error);
    const TCameraShot shot = m_env.Camera ? m_env.Camera() : CaptureWithWmAce(nullptr);
    if (shot.Code != 0) {
        core::LogError("拍照采集失败:" + std::to_string(shot.Code) + " 原因：" + shot.ErrorText);
        prompt.message("拍照失败:" + shot.ErrorText + ";错误代码：" + std::to_string(shot.Code));
        return false;
    }
    const std::filesystem::path target = NextInnerOrderPhotoPath(m_env.Folder);
    // A failed copy is only logged: the photo is listed all the same.
    if (!std::filesystem::copy_file(shot.Picture, target, std::filesystem::copy_options::overwrite_existing, error))
        core::LogError("copy_fail:" + target.filename().string());
    m_shown.push_back(target);
    // Remembered separately from the shown list so that Cancel() can delete the file again.
    m_taken.push_back(target);
    return true;
}

void TInnerImageModel::Delete(int slot)
{
    if (slot < 0 || slot >= static_cast<int>(m_shown.size()))
        return;
    // The file stays on disk for now. A photo taken in this run remains in m_taken too, so it is
    // deleted whichever way the dialog closes.
    m_removed.push_back(m_shown[slot]);
    m_shown.erase(m_shown.begin() + slot);
}

bool TInnerImageModel::Confirm()
{
    if (static_cast<int>(m_shown.size()) > kSlots) {
        m_env.Prompt->message("照片数据已超过20张，请删除照片处理！");
        return false;
    }
    for (const std::filesystem::path &file : m_removed) {
        std::error_code error;
        std::filesystem::remove(file, error);
    }
    return true;
}

bool TInnerImageModel::Cancel()
{
    // With no photo shown the dialog closes without a question.
    if (!m_shown.empty() && !m_env.Prompt->confirm("退出修改照片信息吗?"))
        return false;
    for (const std::filesystem::path &file : m_taken) {
        std::error_code error;
        std::filesystem::remove(file, error);
    }
    return true;
}

bool ShowInnerImageForm(TInnerImageEnv env, const TInnerImageView &view)
{
    TInnerImageModel model(std::move(env));
    return view && view(model);
}

} // namespace sale
