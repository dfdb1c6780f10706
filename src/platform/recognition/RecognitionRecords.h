// The records the payment platform's recognition engine (SnackDetectSolution) takes and gives.
// Each record owns its texts and bytes: the library's own records hold addresses and fixed
// byte arrays, and a binding to it copies at that boundary (RecordLayouts.h gives the byte
// images). Texts are byte strings; names are UTF-8.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::recognition {

//! Who runs the engine: seven texts of at most 127 bytes each.
struct TSnackDeviceInfo
{
    std::string PartnerId;    //!< the partner id given to the recognition vendor
    std::string CompanyName;  //!< the company name registered with the vendor (UTF-8)
    std::string TenantCode;
    std::string TenantName;   //!< UTF-8
    std::string BranchNum;    //!< decimal text
    std::string BranchName;   //!< UTF-8
    std::string TerminalId;
};

struct TSnackAppInfo
{
    std::string Name = "pellow";
    std::string Kind = "iot_compute";
    std::string Version = "v0.0.0.1";
    std::string Extra;
};

struct TSnackPathInfo
{
    //! The folder of the engine's pictures.
    std::string ImageFolder;
};

//! The initialisation call-back's record.
struct TSnackInitStatus
{
    std::int32_t State = 0; //!< 1 = ready
    std::int32_t Code = 0;
    std::string Message;
};

//! A candidate of generation 1.
struct TSnackSkuEntry
{
    std::string SkuId;
    std::string SkuName;
    std::int32_t Flag1 = 0;
    std::int32_t Flag2 = 0;
};

//! A candidate of generation 2 and later, and an item the till teaches.
struct TSnackEntry
{
    std::string SkuId;
    std::string SkuName;
    std::string SpuId;
    std::string SpuName;
    std::string ImageUrl;
    std::int32_t Flag1 = 0;
    std::int32_t Flag2 = 0;
};

//! The recognition call-back's record: generation 1 fills SkuEntries, later ones SpuEntries.
struct TSnackRecognizeResult
{
    std::vector<TSnackSkuEntry> SkuEntries;
    std::vector<TSnackEntry> SpuEntries;
    std::string SessionId;
    std::int32_t Code = 0; //!< 0 recognised, 2001 camera fault
};

struct TSnackErrorInfo
{
    std::int32_t Code = 0;
    std::string Message;
};

//! One teaching capture: its session and its own copy of the picture (width × height × 3 bytes,
//! 24-bit colour, rows top to bottom without padding).
struct TEntryInfo
{
    std::string SessionId;
    std::vector<std::uint8_t> Picture;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::int32_t Code = 0; //!< 0 = success
};

//! One scale reading.
struct TSnackWeightFrame
{
    float Grams = 0;           //!< scale kilograms × 1000
    std::int32_t Stable = 0;   //!< 1 stable, 0 moving
    std::int64_t TimeMs = 0;   //!< Unix milliseconds
};

struct TSnackFeedbackV1
{
    std::string SessionId;
    TSnackSkuEntry Entry; //!< the count is always 1
    std::int32_t Hit = 0;
};

struct TSnackFeedbackV2
{
    std::string SessionId;
    TSnackEntry Entry;
    std::int32_t Hit = 0;
    std::int32_t DisplayMode = 1; //!< 2 picture modes, 3 popup mode, else 1
    std::int64_t TimeMs = 0;
};

struct TSnackCompositeResult
{
    std::string Texts; //!< not read by the till
    std::int32_t Code = 0;
};

struct TSnackStockLine
{
    std::int32_t Quantity = 0;
    std::string SkuId;
};

struct TSnackStockInfo
{
    std::string SessionId;
    std::vector<TSnackStockLine> Lines;
};

//! What the engine counted for an order's sessions.
struct TSnackStockResult
{
    std::vector<TSnackStockInfo> Infos;
    std::int32_t Code = 0;
};

//! A stock result the engine allocated; the holder gives it back to the engine when it goes.
class TSnackStockResultHolder
{
public:
    TSnackStockResultHolder(TSnackStockResult result, std::function<void()> release)
        : m_result(std::move(result))
        , m_release(std::move(release))
    {
    }
    ~TSnackStockResultHolder()
    {
        if (m_release)
            m_release();
    }
    TSnackStockResultHolder(const TSnackStockResultHolder &) = delete;
    TSnackStockResultHolder &operator=(const TSnackStockResultHolder &) = delete;

    const TSnackStockResult &Result() const { return m_result; }
    //! A query the engine refused (a code other than 0) filled nothing to give back: going then
    //! calls nothing.
    void Abandon() { m_release = nullptr; }

private:
    TSnackStockResult m_result;
    std::function<void()> m_release;
};

//! The three call-backs; the engine calls them from a thread of its own.
struct TSnackCallbacks
{
    std::function<void(const TSnackInitStatus &)> OnInit;
    std::function<void(const TSnackRecognizeResult &)> OnRecognize;
    std::function<void(const TSnackErrorInfo &)> OnError;
};

} // namespace platform::recognition
