/*
 * Runs the template editor either on the override file or on a format chosen from the branch's
 * list, and stores the outcome. When the override file exists, the list is neither loaded nor
 * saved. Otherwise one list object is loaded, edited in place by the dialog and the editor, saved
 * locally and then serialized for the server.
 */
#include "reports/pricetags/PriceTagDesign.h"

#include "core/AtomicFile.h"
#include "core/Format.h"
#include "paramdocs/docs/PriceTagItemXMLSerializable.h"
#include "params/session/CachedLists.h"
#include "params/session/SessionState.h"
#include "params/sources/ParamSources.h"
#include "services/retail/RetailPosRpcService.h"
#include "services/retailparam.h"

#include <exception>
#include <filesystem>

namespace reports {

// The format is written only when the editor hands back a text. Saving an unchanged text still
// answers true, and a saved empty text makes the next design start from the built-in tag.
bool DesignPriceTag(model::TPriceTag &format, const PriceTagTemplateEdit &editor)
{
    if (!editor)
        return false;
    const std::string start = format.ReportFile.empty()
                                  ? ResourceText(":/reports/pricetags/PriceTag.xml")
                                  : format.ReportFile;
    const std::optional<std::string> saved = editor(start);
    if (!saved)
        return false;
    format.ReportFile = *saved;
    return true;
}

void DesignPriceTagFormats(const PriceTagEnvironment &env, const PriceTagDesignParts &parts)
{
    params::ISessionState &session = params::Session();
    const std::filesystem::path overrideFile = env.programDir / kPriceTagOverrideFile;
    std::error_code error;
    // The error_code overload answers false instead of throwing when the path cannot be checked,
    // so the stored formats are used then.
    if (std::filesystem::is_regular_file(overrideFile, error)) {
        model::TPriceTag format;
        // A file that cannot be read gives an empty text, and the editor then opens on the
        // built-in tag.
        format.ReportFile = core::ReadWholeFile(overrideFile).value_or("");
        if (DesignPriceTag(format, parts.editor)) {
            std::filesystem::create_directories(overrideFile.parent_path());
            core::WriteFileAtomically(overrideFile, format.ReportFile);
        }
        return;
    }

    std::unique_ptr<model::TPriceTagArray> formats = LoadPriceTagFormats(false, env.retailParams);
    if (!formats) {
        if (params::TCachedLists *lists = session.CachedLists())
            lists->Prompt().message(kNoPriceTagFormatText);
        return;
    }
    bool changed = false;
    // The result points into *formats, so a new template lands directly in the list saved below.
    // `changed` can be true with a null result, when the user edited the list and then cancelled.
    model::TPriceTag *chosen =
        ChoosePriceTagForEdit(*formats, session.BranchNum(), env.chooser, changed);
    // A designer that fails costs its design, not what the dialog already changed in the list:
    // the list is stored first and the designer's error then goes on to the screen.
    std::exception_ptr designFailure;
    try {
        if (chosen != nullptr && DesignPriceTag(*chosen, parts.editor))
            changed = true;
    } catch (...) {
        designFailure = std::current_exception();
    }
    if (!changed) {
        if (designFailure)
            std::rethrow_exception(designFailure);
        return;
    }

    const std::shared_ptr<services::IRetailParamService> service =
        env.retailParams ? env.retailParams() : session.Sources().RetailParamService();
    // Saved locally before the upload: if this throws, nothing is sent to the server.
    service->SavePriceTagParam(session.BookCode(), session.BranchNum(), formats.get());
    if (!parts.uploadDesigned) {
        session.Log().LogWarn("价签格式未上传到服务器[UploadDesignedPriceTags=0]");
        if (designFailure)
            std::rethrow_exception(designFailure);
        return;
    }
    model::TBranchResource resource;
    resource.SystemBookCode = session.BookCode();
    resource.BranchNum = session.BranchNum();
    resource.BranchResourceName = kPriceTagResourceName;
    resource.BranchResourceParam = paramdocs::TPriceTagItemXMLSerializable::Serialize(*formats);
    const std::unique_ptr<services::IRetailPosRpcService> server =
        parts.retailPos ? parts.retailPos() : services::CoRetailPosRpcService::Create();
    server->SaveBranchResource(resource);
    // Comes last, so a failed design does not keep the changed list from being saved and sent.
    if (designFailure)
        std::rethrow_exception(designFailure);
}

} // namespace reports
