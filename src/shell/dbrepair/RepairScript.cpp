#include "shell/dbrepair/RepairScript.h"

#include <initializer_list>

namespace shell::dbrepair {

namespace {

//! The pattern with its "%s" markers filled from left to right.
std::string Fill(const std::string &pattern, std::initializer_list<const std::string *> values)
{
    std::string text;
    auto next = values.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's'
            && next != values.end()) {
            text += **next++;
            ++i;
        } else {
            text += pattern[i];
        }
    }
    return text;
}

} // namespace

std::vector<std::string> WriteRepairScript(const std::string &folder,
                                           const std::string &tenant,
                                           const std::string &today,
                                           const std::string &now,
                                           const std::string &weekAgo)
{
    const std::string *D = &folder;
    const std::string *B = &tenant;
    const std::string *T = &today;
    const std::string *S = &now;
    const std::string *O = &weekAgo;
    return {
        "@echo off",
        "echo FB Check",
        Fill("if EXIST \"%sFBRepair.txt\" (del \"%sFBRepair.txt\")", {D, D}),
        Fill("if not EXIST \"%sSHOPDATA_%s.FDB\" (echo 数据库不存在 > \"%sFBRepair.txt\" ",
             {D, B, D}),
        "exit )",
        Fill("set k1=\"%sSHOPDATA_%s.FDB\"", {D, B}),
        "echo gfix",
        std::string("xiufu\\gfix -mend -full -ignore") + " -user sysdba %k1%",
        "echo gbak",
        Fill("if EXIST \"%sdataback\\%s.FBK\" (echo 备份已存在  > \"%sFBRepair.txt\" ", {D, T, D}),
        "exit )",
        std::string("xiufu\\gbak -backup -v -ignore -garbage -limbo") + " -user sysdba %k1% "
            + Fill(" \"%sdataback\\%s.FBK\"", {D, T}),
        Fill("if not exist \"%s%s.txt\"  ( echo 备份成功 > \"%sFBRepair.txt\"", {D, T, D}),
        "exit )",
        Fill("if not exist \"%sdataback\\%s.FBK\" ", {D, T})
            + Fill(" ( echo 备份文件不存在 > \"%sFBRepair.txt\" ", {D}),
        "exit )",
        "echo gbak create",
        Fill("if exist \"%sdataback\\SHOPDATA_%s.FDB\" (del \"%sdataback\\SHOPDATA_%s.FDB\")",
             {D, B, D, B}),
        std::string("xiufu\\gbak -create -v")
            + Fill(" -user sysdba \"%sdataback\\%s.FBK\" \"%sdataback\\SHOPDATA_%s.FDB\"",
                   {D, T, D, B}),
        std::string("move /y %k1%  ") + Fill(" \"%sdataback\\SHOPDATA_%s_%s.FDB\"", {D, B, S}),
        Fill("move /y \"%sdataback\\SHOPDATA_%s.FDB\" \"%s\"", {D, B, D}),
        Fill("if EXIST \"%sdataback\\%s.FBK\" (del \"%sdataback\\%s.FBK\")", {D, O, D, O}),
        Fill("echo 修复成功 > \"%sFBRepair.txt\"", {D}),
        std::string("xiufu\\gfix -online") + Fill(" -user sysdba \"%sSHOPDATA_%s.FDB\"", {D, B}),
        Fill("if EXIST \"%s%s.txt\" (del \"%s%s.txt\")", {D, T, D, T}),
        "exit",
    };
}

} // namespace shell::dbrepair
