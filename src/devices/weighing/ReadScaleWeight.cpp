#include "devices/weighing/ReadScaleWeight.h"

namespace devices {

bool OpensSerialDialog(const std::string &calcType)
{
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
    if (!accepted)
        return false;
    weight = *accepted;
    return true;
}

} // namespace devices
