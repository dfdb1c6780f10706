// The four requests the till sends to the face-recognition access terminal: their paths (after
// the terminal's base address) and their bodies as text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace core {
class IClock;
}

namespace services::json::face {

inline constexpr const char *kFaceRecognitionPath = "/ISAPI/AccessControl/faceRecognition/order?format=json";
inline constexpr const char *kUserInfoDeletePath = "/ISAPI/AccessControl/UserInfo/Delete?format=json";
inline constexpr const char *kUserInfoRecordPath = "/ISAPI/AccessControl/UserInfo/Record?format=json";
inline constexpr const char *kFaceDataRecordPath = "/ISAPI/Intelligent/FDLib/FaceDataRecord?format=json";

//! The base address followed by the path.
std::string FaceRequestAddress(std::string_view baseUrl, std::string_view path);
//! {"faceRecognitionEnabled":true}
std::string FaceRecognitionBody();
//! The delete body for one employee.
std::string UserInfoDeleteBody(std::string_view employeeNo);
//! The delete body for every employee of the list, in its order.
std::string UserInfoDeleteBody(const std::vector<std::string> &employeeNos);
//! One normal employee with door 1 and group 1, valid from today 00:00:00 to the same day five
//! years on at 23:59:59 (the end of February when that day does not exist), local time, one
//! right plan of door 1 and template 1.
std::string UserInfoRecordBody(std::string_view employeeNo, std::string_view name, const core::IClock &clock);
//! {"faceLibType":"blackFD","FDID":"1","FPID":employee number}; the photo goes beside it.
std::string FaceDataRecordBody(std::string_view employeeNo);

} // namespace services::json::face
