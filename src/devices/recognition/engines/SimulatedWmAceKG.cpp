#include "devices/recognition/engines/SimulatedWmAceKG.h"

#include <array>
#include <memory>

namespace devices::recognition {

namespace {

VendorBuffer &SimWmAceBuffer(const std::vector<VendorArg> &args, std::size_t index)
{
    return std::get<VendorBufferArg>(args.at(index)).Buffer.get();
}

} // namespace

void ScriptWmAceDetect(SimulatedBackend &sim, std::string goods, std::string session,
                       std::int32_t code)
{
    sim.Respond("AutoDetect", [goods, session, code](const std::vector<VendorArg> &args) {
        SimWmAceBuffer(args, 0).WriteText(goods);
        SimWmAceBuffer(args, 1).WriteText(session);
        return std::int64_t{code};
    });
}

void ScriptWmAceDetectWithPic(SimulatedBackend &sim, std::string goods, std::string session,
                              std::filesystem::path picturePath, std::filesystem::path fixture,
                              std::int32_t code)
{
    sim.Respond("AutoDetectWithPic", [=](const std::vector<VendorArg> &args) {
        std::filesystem::copy_file(fixture, picturePath,
                                   std::filesystem::copy_options::overwrite_existing);
        SimWmAceBuffer(args, 0).WriteText(goods);
        SimWmAceBuffer(args, 1).WriteText(session);
        SimWmAceBuffer(args, 2).WriteText(picturePath.string());
        return std::int64_t{code};
    });
}

void ScriptWmAceScaleRegion(SimulatedBackend &sim, std::int32_t code)
{
    auto region = std::make_shared<std::array<std::int32_t, 4>>();
    sim.Respond("SaveScaleSetting", [region, code](const std::vector<VendorArg> &args) {
        if (code == 0)
            for (std::size_t i = 0; i < region->size(); ++i)
                (*region)[i] = static_cast<std::int32_t>(std::get<std::int64_t>(args.at(i)));
        return std::int64_t{code};
    });
    sim.Respond("GetScaleSetting", [region](const std::vector<VendorArg> &args) {
        for (std::size_t i = 0; i < region->size(); ++i)
            SimWmAceBuffer(args, i).WriteInt32((*region)[i]);
        return std::int64_t{0};
    });
}

void ScriptWmAceCrop(SimulatedBackend &sim, std::string resultPath, std::int32_t code)
{
    sim.Respond("CropPicture", [resultPath, code](const std::vector<VendorArg> &args) {
        SimWmAceBuffer(args, 5).WriteText(resultPath);
        return std::int64_t{code};
    });
}

void ScriptWmAceScaleBitmap(SimulatedBackend &sim, std::string first, std::string second, std::int32_t code)
{
    sim.Respond("GetScaleBitmap", [first, second, code](const std::vector<VendorArg> &args) {
        SimWmAceBuffer(args, 0).WriteText(first);
        SimWmAceBuffer(args, 1).WriteText(second);
        return std::int64_t{code};
    });
}

void ScriptWmAceExport(SimulatedBackend &sim, std::string file, std::int32_t code)
{
    sim.Respond("ExportData", [file, code](const std::vector<VendorArg> &args) {
        SimWmAceBuffer(args, 0).WriteText(file);
        return std::int64_t{code};
    });
}

void ScriptWmAceDownloadSize(SimulatedBackend &sim, std::int32_t count, std::int32_t code)
{
    sim.Respond("GetDownloadDatabaseSize", [count, code](const std::vector<VendorArg> &args) {
        SimWmAceBuffer(args, 1).WriteInt32(count);
        return std::int64_t{code};
    });
}

void ScriptWmAceCaptures(SimulatedBackend &sim, std::string goods, std::string sessionPrefix,
                         std::filesystem::path folder, std::filesystem::path fixture, std::int32_t code)
{
    auto taken = std::make_shared<int>(0);
    sim.Respond("AutoDetectWithPic", [=](const std::vector<VendorArg> &args) {
        const std::string n = std::to_string(++*taken);
        const std::filesystem::path picture = folder / ("capture-" + n + ".jpg");
        std::filesystem::copy_file(fixture, picture, std::filesystem::copy_options::overwrite_existing);
        SimWmAceBuffer(args, 0).WriteText(goods);
        SimWmAceBuffer(args, 1).WriteText(sessionPrefix + n);
        SimWmAceBuffer(args, 2).WriteText(picture.string());
        return std::int64_t{code};
    });
}

} // namespace devices::recognition
