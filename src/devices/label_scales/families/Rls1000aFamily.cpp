/*
 * Turns the records into comma-separated lines, saves them as a text file and sends the same lines
 * to each scale through the maker's driver. Generate keeps the lines in a member and Transfer
 * parses them again, so the writer and the parser must agree on field order and count. For each
 * scale Transfer connects, sends the records in clusters and disconnects. A cluster travels as a
 * binary image for the numbers and a list of texts for names and codes.
 */
#include "devices/label_scales/families/Rls1000aFamily.h"

#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/Logging.h"
#include "devices/label_scales/families/PluFamilySupport.h"
#include "devices/vendor/VendorLibraryRegistry.h"
#include "model/settings.h"
#include "params/retail/ParamGetters.h"

namespace devices::label_scales {

namespace {

constexpr const char *kRlsPluFile = "RLS1000A.TXT";
constexpr const char *kRlsAbsentText = "rtscaledrv.dll未加载，无法传输到条码秤";

// Writes the lowest byte first, whatever the machine's own order: 300 (0x12C) becomes 2C 01 00 00.
// The offset plus 3 must lie within the image, as nothing here checks it.
void RlsPutInt32(std::string &image, std::size_t offset, std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    for (int b = 0; b < 4; ++b)
        image[offset + b] = static_cast<char>((bits >> (8 * b)) & 0xFF);
}

// Gives one field more than there are commas: "a,,b" yields three with the middle one empty, and
// an empty line yields one empty field. The views point into `line`, which must outlive them.
std::vector<std::string_view> RlsFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = line.find(',', start);
        fields.push_back(line.substr(start, comma == std::string_view::npos ? comma : comma - start));
        if (comma == std::string_view::npos)
            return fields;
        start = comma + 1;
    }
}

class Rls1000aPluFamily final : public IPluFamily
{
public:
    explicit Rls1000aPluFamily(const PluFamilyInfo &info)
        : m_info(info)
    {}
    const PluFamilyInfo &Info() const override { return m_info; }
    std::string GenerationTitle() const override { return "正在生成传输文件RLS1000A.TXT"; }
    std::vector<std::string> Generate(TPluJob &job, const std::vector<PluRecord> &records) override
    {
        // Kept for Transfer, which sends these lines and does not read the file back.
        m_lines = Rls1000aLines(records, params::GetPosSaleParam()->PrefixOfWeightItem);
        SaveTextLinesGbk(job.Env.Paths.File(kRlsPluFile), m_lines);
        return {kRlsPluFile};
    }
    TPluTransfer Transfer(TPluJob &job, std::vector<PluScaleOutcome> &outcomes) override
    {
        TPluDownloadEnv &env = job.Env;
        if (!env.Libraries || !env.Libraries->LoadRtScaleDrv())
            return {{}, kRlsAbsentText, {}};
        TRtScaleLibrary lib = env.Libraries->RtScale();
        const int barType = params::GetPosSaleParam()->ChooseBarType;
        PluFamilyProgress progress(env, "正在下载到条码秤");
        TPluTransfer done;
        const std::size_t n = outcomes.size();
        // Outcome k belongs to scale k of the job, so both lists must keep the same order and the
        // outcomes must not outnumber the scales.
        for (std::size_t k = 0; k < n; ++k) {
            PluScaleOutcome &o = outcomes[k];
            // A scale that already has everything is left alone when the transfer runs again.
            if (o.State == PluScaleState::Sent)
                continue;
            const TMTPlu &scale = job.Scales[k];
            core::LogInfo("RLS1000A开始下发条码秤" + scale.PluIp);
            // The bar shows the share of scales already passed: with three scales 0, 33 and 66.
            progress.Set(static_cast<int>(k * 100 / n),
                         core::Format("正在下载到条码秤[%s][%s]", scale.PluName, scale.PluIp));
            const VendorResult connected = lib.rtscaleConnectEx(scale.PluIp);
            // No answer from the driver counts as a failed connection, just like a negative code.
            // The loop then goes on to the next scale.
            if (!connected || *connected < 0) {
                progress.Set(-1, core::Format("条码秤[%s][%s]连接失败！", scale.PluName, scale.PluIp));
                o.State = PluScaleState::Failed;
                o.Reason = "连接失败";
                PluFamilyWait(env, std::chrono::milliseconds(2000));
                continue;
            }
            const std::int64_t failure = SendToScale(env, lib, scale, barType, progress);
            // Comes before the result is judged, so the connection is closed after a refused
            // cluster as well.
            lib.rtscaleDisConnectEx(scale.PluIp);
            if (failure < 0) {
                // A cluster the scale refused leaves records missing there: the scale is not
                // done, and the next download sends to it again.
                o.State = PluScaleState::Failed;
                o.Reason = core::Format("下载失败[%d]", failure);
                continue;
            }
            progress.Set(-1, core::Format("条码秤[%s][%s]下载完成！", scale.PluName, scale.PluIp));
            PluFamilyWait(env, std::chrono::milliseconds(500));
            PluFamilyWait(env);
            core::LogInfo("RLS1000A完成下发条码秤" + scale.PluIp);
            o.State = PluScaleState::Sent;
            done.LogMemos.push_back(core::Format("%s[%s]容大RLS1000A OK ", scale.PluName, scale.PluIp));
        }
        return done;
    }
    void WriteToolFiles(const config::AppPaths &, const std::vector<TMTPlu> &) override {}

private:
    //! Sends every line in clusters of four; answers the last failure code, 0 when every
    //! cluster went. A failed cluster is logged and the lines after it still go.
    std::int64_t SendToScale(TPluDownloadEnv &env,
                             TRtScaleLibrary &lib,
                             const TMTPlu &scale,
                             int barType,
                             PluFamilyProgress &progress) const
    {
        std::int64_t failure = 0;
        Rls1000aCluster cluster;
        // Sends what the cluster holds and empties it. `shown` is only the number for the progress
        // title: with ten lines, all valid, the three calls show 3, 7 and 10.
        const auto send = [&](std::size_t shown) {
            core::LogDebug("RtscaleTransferPLUCluster");
            VendorBuffer image = cluster.Image();
            const VendorResult sent = lib.rtscaleTransferPLUCluster(image, cluster.Texts());
            // A call without a result becomes -1 and so takes the failure path.
            const std::int64_t code = sent.value_or(-1);
            // Emptied before the code is checked: otherwise the records of a refused cluster would
            // stay in the slots and the next Add would have no room. Image and texts have been
            // taken by then.
            cluster.Clear();
            if (code < 0) {
                progress.Set(-1, core::Format("条码秤[%s][%s]下载失败！", scale.PluName, scale.PluIp));
                core::LogError(
                    core::Format("条码秤[%s][%s]下载失败[%d]！", scale.PluName, scale.PluIp, code));
                // A later success does not reset this, so one refused cluster is enough to mark
                // the scale as failed.
                failure = code;
                return;
            }
            progress.Set(-1, core::Format("正在下载到条码秤[%s][%s][%d]", scale.PluName,
                                          scale.PluIp, static_cast<int>(shown)));
            PluFamilyWait(env);
        };
        for (std::size_t i = 0; i < m_lines.size(); ++i) {
            std::optional<Rls1000aRecord> record = Rls1000aRecordOf(m_lines[i], barType);
            // A line that cannot be read takes no slot in the cluster; it is logged and the
            // following records move up.
            if (!record) {
                core::LogError(core::Format("[%s]下发内容不合法", m_lines[i]));
                continue;
            }
            core::LogDebug(core::Format("[J=%d][K=%d][%s][%s][%s]", static_cast<int>(i),
                                        static_cast<int>(cluster.Count()), record->Name,
                                        std::to_string(record->PluNumber), record->Code));
            // Add answers true when the record filled the last slot, and the cluster must go out
            // at once to make room.
            if (cluster.Add(std::move(*record)))
                send(i);
        }
        // Sends the remainder: ten valid lines leave two records after two full clusters.
        if (!cluster.Empty())
            send(m_lines.size());
        return failure;
    }

    // Refers to the caller's description, which must live at least as long as this object.
    const PluFamilyInfo &m_info;
    std::vector<std::string> m_lines;
};

} // namespace

// Field order: name, PLU number, code, price in fen, unit, weight prefix, shelf-life days. A
// weighed item at 12.50 with prefix 21 may read "Apple,15,00015,1250,4,21,7". Rls1000aRecordOf
// reads these positions, so a change here needs the same change there.
std::vector<std::string> Rls1000aLines(const std::vector<PluRecord> &records, const std::string &weightPrefix)
{
    std::vector<std::string> lines;
    lines.reserve(records.size());
    for (const PluRecord &r : records) {
        std::string line;
        line.reserve(r.Name.size() + r.PluNumber.size() + r.Code.size() + 32);
        line.append(r.Name).append(",").append(r.PluNumber).append(",").append(r.Code);
        line.append(",").append(std::to_string(FenRounded(r.Price)));
        // The unit field is 4 for weighed goods and 12 for the others.
        line.append(r.Weighed ? ",4," : ",12,").append(weightPrefix).append(",");
        line.append(std::to_string(r.ShelfLifeDays));
        lines.push_back(std::move(line));
    }
    return lines;
}

// Reads a line back into numbers and gives no record unless the whole line fits. The bar type is
// not in the line: it follows from the setting, 7 for a setting of 2 and 2 for any other.
std::optional<Rls1000aRecord> Rls1000aRecordOf(std::string_view line, int chooseBarType)
{
    const std::vector<std::string_view> f = RlsFields(line);
    // The count must be exact, since one field more or less would put values into the wrong
    // places.
    if (f.size() != 7)
        return std::nullopt;
    Rls1000aRecord r;
    r.Name = std::string(f[0]);
    r.Code = std::string(f[2]);
    r.BarType = chooseBarType == 2 ? 7 : 2;
    // All five must be whole numbers; a PLU number or prefix with letters refuses the line. The
    // code in the third field stays text, which keeps its leading zeros.
    if (!core::TryStrToInt(f[1], r.PluNumber) || !core::TryStrToInt(f[3], r.PriceFen)
        || !core::TryStrToInt(f[4], r.Unit) || !core::TryStrToInt(f[5], r.Department)
        || !core::TryStrToInt(f[6], r.ShelfLifeDays))
        return std::nullopt;
    return r;
}

// Places the numbers at fixed byte offsets in a record of fixed size and leaves the other bytes
// zero, apart from the one set at the end. Name and code are not part of it; they travel through
// Texts.
std::string Rls1000aImage(const Rls1000aRecord &record)
{
    std::string image(kRtScaleRecordSize, '\0');
    RlsPutInt32(image, 4, record.PluNumber);
    RlsPutInt32(image, 12, record.BarType);
    RlsPutInt32(image, 16, record.PriceFen);
    RlsPutInt32(image, 20, record.Unit);
    RlsPutInt32(image, 24, record.Department);
    RlsPutInt32(image, 36, record.ShelfLifeDays);
    image[62] = 64;
    return image;
}

// Answers whether the cluster is now full. After true the caller must call Clear before adding
// again, as the index is not checked and would run past the last slot.
bool Rls1000aCluster::Add(Rls1000aRecord record)
{
    m_slots[m_count++] = std::move(record);
    return m_count == m_slots.size();
}

// Resets the slots along with the count, so no name or code of the previous cluster remains.
void Rls1000aCluster::Clear()
{
    m_slots = {};
    m_count = 0;
}

// Slot s begins at s times the record size. The buffer has the full cluster size even when only
// some slots are filled.
VendorBuffer Rls1000aCluster::Image() const
{
    VendorBuffer image(kRtScaleClusterSize);
    for (std::size_t s = 0; s < m_count; ++s)
        image.Write(s * kRtScaleRecordSize, Rls1000aImage(m_slots[s]));
    return image;
}

// Gives two texts per slot, name then code, for empty slots too, so the list has the same length
// for each cluster. Two records in four slots give four texts and then four empty ones.
std::vector<std::string> Rls1000aCluster::Texts() const
{
    std::vector<std::string> texts;
    texts.reserve(2 * m_slots.size());
    for (std::size_t s = 0; s < m_slots.size(); ++s) {
        texts.push_back(s < m_count ? m_slots[s].Name : std::string());
        texts.push_back(s < m_count ? m_slots[s].Code : std::string());
    }
    return texts;
}

std::unique_ptr<IPluFamily> MakeRls1000aFamily(const PluFamilyInfo &info)
{
    return std::make_unique<Rls1000aPluFamily>(info);
}

} // namespace devices::label_scales
