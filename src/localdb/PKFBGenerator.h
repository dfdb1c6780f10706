// TPKFBGenerator: the numbers new rows of the local database need. Running
// numbers one above the largest, shift numbers inside the till's block of
// 1000, and business-day document numbers:
//   tenant(>=4) branch(>=2) yy(2) day-of-year(>=3) till(>=3) counter(>=4)
// e.g. 100107240610020001 for tenant 1001, branch 7, 2024-03-01, till 2.
// Document numbers never repeat: the day's counter keeps counting past 9999
// (10000, 10001 ...), and a counter that cannot be read or stored raises
// instead of starting again at 0001.
//
// Every function works on the caller's session inside the caller's transaction
// and keeps nothing between calls but the process-wide settings below.
#pragma once

#include "core/TDateTime.h"

#include <memory>
#include <string>
#include <string_view>

namespace soci {
class session;
}

namespace localdb {

//! Where the random letters of external order numbers come from.
class IRandomSource
{
public:
    virtual ~IRandomSource() = default;
    //! A number from 0 to bound - 1.
    virtual int Next(int bound) = 0;
};

//! The operating system's seed behind a shared generator; a bound of 1 or less answers 0.
std::shared_ptr<IRandomSource> NewSystemRandom();

//! What the generator takes from the till: its number among the branch's tills, its own
//! tenant and branch, the clock and the random source (tests inject both).
struct TKeyGeneratorSettings
{
    int MachineSequence = 0;
    std::string TenantCode;
    int BranchNum = 0;
    std::shared_ptr<const core::IClock> Clock;
    std::shared_ptr<IRandomSource> Random;
};

class TPKFBGenerator
{
public:
    TPKFBGenerator() = delete;

    //! Replaces the process-wide settings; a missing clock or random source gets the system's.
    static void Configure(TKeyGeneratorSettings settings);
    static const TKeyGeneratorSettings &Settings();

    //! MAX(key) + 1 of the table; 1 when empty. Table and column names come from our code only.
    static int NextNum(soci::session &session, const std::string &table, const std::string &key);
    static int NextNumBy(soci::session &session,
                         const std::string &table,
                         const std::string &filterColumn,
                         const std::string &filterValue,
                         const std::string &key);
    static int NextNumBy2(soci::session &session,
                          const std::string &table,
                          const std::string &textColumn,
                          const std::string &textValue,
                          const std::string &intColumn,
                          int intValue,
                          const std::string &key);
    //! The next number inside the till's block s*1000 .. s*1000+1000 of that day.
    static int NextBlockNum(soci::session &session,
                            const std::string &table,
                            const std::string &key,
                            const std::string &tenantColumn,
                            const std::string &tenantCode,
                            const std::string &branchColumn,
                            int branchNum,
                            const std::string &bizdayColumn,
                            const std::string &bizday);

    //! A new document number; the day's counter of the key item moves on.
    static std::string NextBizdayNo(soci::session &session,
                                    const std::string &keyItem,
                                    const std::string &tenantCode,
                                    int branchNum,
                                    const std::string &bizday);
    //! The number NextBizdayNo would give now; stores nothing.
    static std::string PeekBizdayNo(soci::session &session,
                                    const std::string &keyItem,
                                    const std::string &tenantCode,
                                    int branchNum,
                                    const std::string &bizday);
    //! The five leading fields of a document number for today's date.
    static std::string BizdayNoPrefix(const std::string &tenantCode, int branchNum);
    //! Machine letters, branch, yy, day of year, "hhnnss" now, and 2 (or 4) random letters.
    static std::string NextExternalNo(const std::string &bizday, int branchNum);

    //! Moves the day's counter on by step (a missing counter becomes step + 1).
    static void AdvanceBizdayKey(soci::session &session,
                                 const std::string &keyItem,
                                 int step,
                                 const std::string &bizday,
                                 int branchNum,
                                 const std::string &tenantCode);
    //! The stored counter text; empty when there is none.
    static std::string GetBizdayKey(soci::session &session,
                                    const std::string &keyItem,
                                    const std::string &bizday,
                                    int branchNum,
                                    const std::string &tenantCode);
    static void SetBizdayKey(soci::session &session,
                             const std::string &tenantCode,
                             const std::string &value,
                             const std::string &keyItem,
                             const std::string &bizday,
                             int branchNum);
    //! The tenant's stored value; 0 when there is none; core::EConvertError when not a number.
    static int
    GetBookKey(soci::session &session, const std::string &tenantCode, const std::string &keyItem);
    static void SetBookKey(soci::session &session,
                           const std::string &tenantCode,
                           const std::string &value,
                           const std::string &keyItem);

    //! The letter code of the till's machine sequence.
    static std::string MachineLetters();
    //! 1..25 give A..Y, 26..701 AA..ZZ, 702 and above "Z" + two letters; 0 or less: empty.
    static std::string MachineLetters(int sequence);
    //! "0" put in front until the text has at least width characters.
    static std::string PadZero(std::string_view text, int width);
    static std::string PadZero(long long value, int width);
};

} // namespace localdb
