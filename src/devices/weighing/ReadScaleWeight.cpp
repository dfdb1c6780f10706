/*
 * Picks the weighing dialog for a scale model and turns its answer into true or false with the
 * weight written out. The short ReadScaleWeight adds the registered dialogs and the configured
 * CalcType and calls the longer one, so SetWeighingDialogs has to run first. The registered
 * pointer is the only shared state.
 */
#include "devices/weighing/ReadScaleWeight.h"

#include "config/PosConfig.h"
#include "core/Logging.h"

#include <atomic>

namespace devices {

namespace {

std::atomic<IWeighingDialogs *> g_dialogs{nullptr};

} // namespace

bool OpensSerialDialog(const std::string &calcType)
{
    // A name not spelled exactly as here, such as "viva", goes to the default scale family's
    // dialog.
    static const char *const models[] = {
        "VIVA",        "iSmart",      "Star_iSmart", "WINTEC_SCALC", "WINTEC_SCALC_V2",
        "BIZERBA",     "DIGI_RM5800", "DIBAL CS-1000", "TScale",     "OS2X",
        "OS2X_V2",     "TCS",         "DIGI_SM",     "RB_1900",      "ACS_L",
        "ACS_PC",      "NAIKESI_ACS", "ACS_15AB",    "LONGFLY",      "LONGFLY_NEW",
        "ZQ_J7",       "HPRT_C_S1",   "RONGTA",      "NAIKESI",      "TB_MT2K_150",
        "IND-231",     "HAOSHUN",     "PS1X",        "BARSIT-15A",   "DS-781",
        "ETSA-15",     "CL5000",      "SMART-A180",  "ACS_G310",     "ACS-A280"};
    for (const char *model : models)
        if (calcType == model)
            return true;
    return false;
}

bool ReadScaleWeight(IWeighingDialogs &dialogs,
                     const std::string &calcType,
                     double &weight,
                     bool cancelNeedsDeleteRight,
                     double price)
{
    const std::optional<double> accepted =
        OpensSerialDialog(calcType) ? dialogs.ReadComScaleWeight(cancelNeedsDeleteRight, price)
                                    : dialogs.ReadLowScaleWeight(price);
    // `weight` is written only after this test, so a cancelled dialog leaves the caller's value
    // alone.
    if (!accepted)
        return false;
    weight = *accepted;
    return true;
}

void SetWeighingDialogs(IWeighingDialogs *dialogs)
{
    g_dialogs.store(dialogs);
}

IWeighingDialogs *WeighingDialogs()
{
    return g_dialogs.load();
}

bool ReadScaleWeight(double &weight, bool cancelNeedsDeleteRight, double price)
{
    // Loaded once, so the null test and the call use the same pointer. It does not keep the object
    // alive: the dialogs must outlast a weighing in progress.
    IWeighingDialogs *dialogs = g_dialogs.load();
    if (dialogs == nullptr) {
        core::LogError("电子秤称重窗口尚未就绪，无法称重");
        return false;
    }
    return ReadScaleWeight(*dialogs,
                           config::GetRetailPosConfig()->SCalc.CalcType,
                           weight,
                           cancelNeedsDeleteRight,
                           price);
}

} // namespace devices
