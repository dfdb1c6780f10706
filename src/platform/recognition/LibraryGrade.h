// The generation of the recognition library in use, from the file version of the vendor library
// in the program folder. The generation selects the argument lists and records the till uses
// with the library. The libraries are Windows files that this till does not carry, so a missing
// file reads "0.0.0.0" and grades 1.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace platform::recognition {

//! The library of the built-in recognition ("WmAceKG-x86.dll").
inline constexpr const char *kWmAceKGLibrary = "WmAceKG-x86.dll";
//! The payment platform's recognition library ("SnackDetectSolution.dll").
inline constexpr const char *kSnackDetectLibrary = "SnackDetectSolution.dll";
//! The payment platform's IoT library that goes with it.
inline constexpr const char *kIotSdkLibrary = "iot_sdk.dll";

//! 4 from "3.0.2.20", 3 from "3.0.2.10", 2 from "3.0.2.7", else 1 (compared part by part).
int GradeWmAceKGLevel(const std::string &version);
//! 6 from "2.0.0.10" (part by part); below that, comparing the texts character by character,
//! 5 from "2.0.0.6", 4 from "2.0.0.5", 3 from "2.0.0.2", 2 from "2.0.0.1", else 1.
int GradeSnackDetectLevel(const std::string &version);
//! The information line of a grading: "元芒Dll:" + version + ";version:" + level.
std::string AiGradeLogLine(const std::string &version, int level);

//! Reads a file's version; "0.0.0.0" when the file is missing or has none.
using FileVersionProbe = std::function<std::string(const std::filesystem::path &file)>;

} // namespace platform::recognition
