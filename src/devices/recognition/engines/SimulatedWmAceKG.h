// Scripts for the simulated WmAceKG-x86.dll behind the vendor seam (tests): what a
// recognition answers in the caller's buffers, the picture a teaching capture leaves, and the
// result path of a crop. Plain codes (reopen, init, the version) are the simulator's answers.
#pragma once

#include "devices/vendor/VendorBackend.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace devices::recognition {

//! AutoDetect fills the goods and session buffers and answers `code`.
void ScriptWmAceDetect(SimulatedBackend &sim, std::string goods, std::string session,
                       std::int32_t code = 0);
//! AutoDetectWithPic as AutoDetect, and copies `fixture` (a JPEG) to `picturePath`, which it
//! answers in the third buffer.
void ScriptWmAceDetectWithPic(SimulatedBackend &sim, std::string goods, std::string session,
                              std::filesystem::path picturePath, std::filesystem::path fixture,
                              std::int32_t code = 0);
//! SaveScaleSetting keeps the region it is given and answers `code`; GetScaleSetting answers
//! the region kept last (0s before any) and 0.
void ScriptWmAceScaleRegion(SimulatedBackend &sim, std::int32_t code = 0);
//! CropPicture answers `resultPath` in its buffer and `code`.
void ScriptWmAceCrop(SimulatedBackend &sim, std::string resultPath, std::int32_t code = 0);
//! GetScaleBitmap answers the camera picture's and the second picture's names and `code`.
void ScriptWmAceScaleBitmap(SimulatedBackend &sim, std::string first, std::string second,
                            std::int32_t code = 0);
//! ExportData answers the exported file's name and `code`.
void ScriptWmAceExport(SimulatedBackend &sim, std::string file, std::int32_t code = 0);
//! GetDownloadDatabaseSize answers `count` changed items and `code`.
void ScriptWmAceDownloadSize(SimulatedBackend &sim, std::int32_t count, std::int32_t code = 0);
//! AutoDetectWithPic for teaching: the n-th call (from 1) answers the session
//! `sessionPrefix` + n and a copy of `fixture` at `folder`/"capture-n.jpg", with the goods
//! and `code`.
void ScriptWmAceCaptures(SimulatedBackend &sim, std::string goods, std::string sessionPrefix,
                         std::filesystem::path folder, std::filesystem::path fixture,
                         std::int32_t code = 0);

} // namespace devices::recognition
