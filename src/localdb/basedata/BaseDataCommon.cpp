#include "localdb/basedata/BaseDataCommon.h"

#include <atomic>

namespace localdb {

namespace {
std::atomic<int> g_tillBranchNum{0};
} // namespace

int TillBranchNum()
{
    return g_tillBranchNum.load();
}
void SetTillBranchNum(int branchNum)
{
    g_tillBranchNum.store(branchNum);
}

} // namespace localdb
