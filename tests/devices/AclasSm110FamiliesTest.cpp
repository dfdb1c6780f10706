// The Aclas families ("顶尖" with AclasSDK.dll, "顶尖LS6系列" with PBusDrv.dll) and the Teraoka
// SM-110: their files byte for byte, the records, and the transfers over the simulated
// libraries, whose call-backs come from their own threads.
#include "devices/label_scales/families/AclasFamily.h"
#include "devices/label_scales/families/AclasLs6Family.h"
#include "devices/label_scales/families/Sm110Family.h"

#include "TillFixture.h"
#include "core/AtomicFile.h"
#include "core/Exception.h"
#include "core/Gbk.h"
#include "devices/vendor/VendorLibraryRegistry.h"
#include "support/DeviceFakes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace devices::label_scales {
namespace {

using testsupport::PromptKind;

// Cuts the line at each separator and keeps empty parts, so the result has at least one element:
// "a,,b" gives three parts, "a," gives "a" and "", and an empty line gives one empty part. The
// field counts below rely on the empty fields being kept.
std::vector<std::string> SplitAt(const std::string &line, char separator)
{
    std::vector<std::string> out;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = line.find(separator, from);
        // With no separator left the length is npos, which makes substr take the rest of the line.
        out.push_back(line.substr(from, at == std::string::npos ? at : at - from));
        if (at == std::string::npos)
            return out;
        from = at + 1;
    }
}

// Puts a signed 32-bit word together from four bytes, lowest byte first, whatever the byte order
// of the machine. The bytes 2D 00 00 00 give 45. An offset too near the end throws from at()
// instead of reading past the string.
std::int32_t WordAt(const std::string &bytes, std::size_t offset)
{
    std::uint32_t v = 0;
    // The cast to unsigned char keeps a byte of 0x80 or more from being sign-extended and
    // overwriting the higher bytes already shifted in.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(bytes.at(offset + static_cast<std::size_t>(i)));
    return static_cast<std::int32_t>(v);
}

// Reads a zero-terminated text out of a fixed-layout record. Without a zero, find gives npos and
// the length is still larger than what remains, so the text runs to the end of the bytes.
std::string TextAt(const std::string &bytes, std::size_t offset)
{
    return bytes.substr(offset, bytes.find('\0', offset) - offset);
}

// Runs whole downloads against simulated libraries and a clock that moves only when told to. The
// constructor puts three items in place; a test then calls Configure for the scales, sets the
// library's answers, and calls Download before it looks at files, recorded calls, prompts, memos
// and log.
class AclasSm110Test : public params::testing::TillTest
{
protected:
    AclasSm110Test()
    {
        // The item codes start with this prefix: 2100045 is 21 followed by 00045, which the files
        // show as prefix 21 and PLU 45.
        Sale().PrefixOfWeightItem = "21";
        backends.Use("AclasSDK.dll", aclas);
        backends.Use("PBusDrv.dll", pbus);
        backends.Use("SMScaleAPI.dll", sm);
        libraries = std::make_unique<VendorLibraryRegistry>(dir.Path(), backends, &prompt);
        env.Prompt = &prompt;
        env.Libraries = libraries.get();
        env.Downloading = &downloading;
        env.Clock = clock;
        // The message loop of the waiting side: the library's call-backs delivered so far have
        // run when it returns.
        env.Wait = [this](std::chrono::milliseconds d) {
            // Joining comes before the clock moves, so an end already reported is seen before the
            // time-out can be reached. The other way round, a task that did finish could count as
            // timed out.
            aclas->JoinDeliveries();
            // Waiting costs no real time: the two-minute time-out passes as fast as the waiting
            // side calls this.
            clock->Advance(d.count());
        };
        env.WriteLog = [this](const std::string &memo) { memos.push_back(memo); };
        model::TPosItemArray items;
        AddItems(items);
        PutItems(items);
    }

    //! A weighed item in 斤 with its label, one in kg without, and a counted one.
    static void AddItems(model::TPosItemArray &items)
    {
        model::TPosItem *banana = params::testing::AddItem(items, 1, "B", 1, {"2100045"});
        banana->ItemName = "香蕉";
        banana->ItemRegularPrice = 12.345;
        banana->ItemWeightFlag = true;
        banana->ItemUnit = "斤";
        banana->ItemValidPeriod = 3;
        banana->BarcodeScaleLabelNum = "5";
        banana->ItemPlace = "海南";
        model::TPosItem *apple = params::testing::AddItem(items, 2, "A", 1, {"2100046"});
        apple->ItemName = "苹果";
        apple->ItemRegularPrice = 0.29;
        apple->ItemWeightFlag = true;
        apple->ItemUnit = "kg";
        model::TPosItem *bun = params::testing::AddItem(items, 3, "M", 1, {"2100047"});
        bun->ItemName = "馒头";
        bun->ItemRegularPrice = 9.995;
        bun->ItemValidPeriod = 1;
    }
    //! The records of those items.
    std::vector<PluRecord> Records(GradeRule rule)
    {
        model::TPosItemArray items;
        AddItems(items);
        return BuildPluRecords(CachedBranch(5), items, *params::GetPosSaleParam(), nullptr, rule);
    }

    // Saves a new scale list under the same 0 that Download passes, so a test can change the
    // scales between two downloads. Each entry holds the address, the name shown in messages and a
    // type text, which picks the barcode format for the SM-110.
    void Configure(const std::vector<TMTPlu> &scales)
    {
        TMTPluConfig list(paths, 0);
        list.Scales = scales;
        list.Save();
    }
    // The files are in GBK and the literals of the tests in UTF-8, hence the conversion. A file
    // that was not written reads as "<missing>", which fails a comparison with readable text.
    std::string Read(const char *name) const
    {
        return core::GbkToUtf8(core::ReadWholeFile(dir / name).value_or("<missing>"));
    }
    // Accepts CR LF as well as LF and drops the one empty part after the final line end. A further
    // blank line at the end would stay and be counted; an empty file gives no lines.
    std::vector<std::string> Lines(const char *name) const
    {
        std::vector<std::string> lines = SplitAt(Read(name), '\n');
        for (std::string &line : lines)
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
        if (!lines.empty() && lines.back().empty())
            lines.pop_back();
        return lines;
    }
    std::string Download(const std::string &family)
    {
        return TransScale(env, CachedBranch(5), family, 0);
    }
    // Returns the calls in the order in which they were recorded, so an index into the result is
    // the number of the call.
    std::vector<VendorCall> CallsOf(const SimulatedBackend &sim, const std::string &entry) const
    {
        std::vector<VendorCall> out;
        // The call-back's registration is recorded under the entry too, without arguments.
        for (const VendorCall &c : sim.Calls())
            if (c.entry == entry && !c.args.empty())
                out.push_back(c);
        return out;
    }
    //! Every scale that has an address answers GetDeviceInfo with words address, 11, 22.
    void AnswerDeviceInfo()
    {
        aclas->Respond("AclasSDK_GetDeviceInfo", [](const std::vector<VendorArg> &args) {
            VendorBuffer &info = std::get<VendorBufferArg>(args[0]).Buffer.get();
            const auto address = static_cast<std::int32_t>(std::get<std::int64_t>(args[1]));
            if (address != 0) {
                std::string words(12, '\0');
                const std::int32_t values[] = {address, 11, 22};
                std::memcpy(words.data(), values, sizeof values);
                info.Write(0, words);
            }
            return std::int64_t{0};
        });
    }

    // The order of the members matters. paths is built from dir, libraries from backends, and env
    // holds plain pointers to libraries and downloading. Being declared last, env is destroyed
    // before what it points to.
    testsupport::TempDir dir;
    config::AppPaths paths{dir.Path()};
    DeviceBackendRegistry backends;
    std::shared_ptr<SimulatedBackend> aclas = std::make_shared<SimulatedBackend>();
    std::shared_ptr<SimulatedBackend> pbus = std::make_shared<SimulatedBackend>();
    std::shared_ptr<SimulatedBackend> sm = std::make_shared<SimulatedBackend>();
    std::unique_ptr<VendorLibraryRegistry> libraries;
    std::atomic<bool> downloading{false};
    // Shared with env, so the time that Wait adds is the time the download sees. The start value
    // is also what the date field of DUVACLAS.TXT must show.
    std::shared_ptr<core::FixedClock> clock =
        std::make_shared<core::FixedClock>(core::EncodeDateTime(2026, 3, 2, 10, 30, 5, 0));
    std::vector<std::string> memos;
    testsupport::LogCapture logged;
    TPluDownloadEnv env{paths};
};

// The first part is the highest byte: 192 * 2^24 + 168 * 2^16 + 0 * 2^8 + 20 = 3232235540. A part
// above 255, or a number of parts other than four, gives 0.
TEST(AclasIpStrToIntTest, FourPartsOfZeroTo255)
{
    const std::pair<const char *, std::uint32_t> cases[] = {
        {"192.168.0.20", 3232235540u}, {"10.0.0.256", 0}, {"10.0.0", 0}, {"10.0.0.1.2", 0}};
    for (const auto &[text, value] : cases)
        EXPECT_EQ(IpStrToInt(text), value) << text;
}

TEST_F(AclasSm110Test, DuvaclasTxtHasTheHeaderAndOneLinePerRecord)
{
    Configure({{"10.0.0.256", "1", ""}, {"10.0.0", "2", ""}});
    // Neither address reads, so no scale is found; only the lines of the scales are shown.
    EXPECT_EQ(Download("顶尖"),
              "条码秤[1][10.0.0.256]未找到\r\n条码秤[2][10.0.0]未找到\r\n"
              "本次下发成功0台，失败2台，再次下传条码秤将继续未完成的条码秤");
    const std::vector<std::string> lines = Lines("DUVACLAS.TXT");
    // ASSERT rather than EXPECT, because the lines are indexed below. Four is the header and the
    // three items.
    ASSERT_EQ(lines.size(), 4u);
    ASSERT_EQ(SplitAt(lines[0], '\t'), AclasColumnNames());
    EXPECT_EQ(AclasColumnNames().size(), 59u);
    EXPECT_EQ(AclasColumnNames()[16], "PackageType");
    EXPECT_EQ(AclasColumnNames()[44], "Tax4");
    // The whole first record: 45 and 00045 from the item code, 12.35 from 12.345, 7 for the unit
    // 斤, 5 for the item's own label, the time of the clock, and 3 for the valid period.
    EXPECT_EQ(lines[1],
              "45\t00045\t21\t0\t香蕉\t\t\t12.35\t7\t2\t5\t1\t0\t2026/03/02 10:30:05\t0\t3"
              "\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0"
              "\t60\t240\t0\t0\t0\t0\t0\t\t0\t\t1899/12/30\t1899/12/30\t0\t0");
    for (const std::string &line : lines)
        EXPECT_EQ(SplitAt(line, '\t').size(), 59u);
    EXPECT_EQ(CallsOf(*aclas, "AclasSDK_ExecTaskA").size(), 0u);
    // Both addresses read as 0, so 0 is the only address the library may be asked about.
    for (const VendorCall &c : CallsOf(*aclas, "AclasSDK_GetDeviceInfo"))
        EXPECT_EQ(std::get<std::int64_t>(c.args[1]), 0);
    EXPECT_TRUE(memos.empty()) << "this family writes no operation log";

    // Unit, barcode type and label, field by field (1-based field numbers).
    struct Case
    {
        int chooseBarType;
        std::size_t line;
        std::string unit, barcodeType, label;
    };
    const Case cases[] = {
        {0, 1, "7", "2", "5"}, {0, 2, "4", "2", "2"}, {0, 3, "12", "2", "2"},
        {2, 1, "7", "7", "5"}, {3, 2, "4", "94", "2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.chooseBarType * 10 + static_cast<int>(c.line));
        const std::vector<std::string> fields =
            SplitAt(AclasDuvaclasLines(Records(GradeRule::A), "21", c.chooseBarType, clock->Now())[c.line],
                    '\t');
        // The indexes count from 0, so 8 is the ninth column.
        EXPECT_EQ(fields[8], c.unit);
        EXPECT_EQ(fields[9], c.barcodeType);
        EXPECT_EQ(fields[10], c.label);
        EXPECT_EQ(fields[13], "2026/03/02 10:30:05");
    }
}

TEST_F(AclasSm110Test, TheTaskOfEachScaleEndsByItsCallbackOrAfterTwoMinutes)
{
    Configure({{"192.168.0.20", "1", ""}, {"192.168.0.21", "2", ""}});
    AnswerDeviceInfo();
    // The library reports from threads of its own: progress, then the end (0 for the first
    // scale, 17 for the second); the third task of the next download never reports.
    std::vector<std::int64_t> endings{0, 17};
    aclas->Respond("AclasSDK_ExecTaskA", [&](const std::vector<VendorArg> &) {
        // The call is already recorded when its answer is asked for, so the count less one is the
        // index of the running task, 0 for the first scale.
        const std::size_t task = CallsOf(*aclas, "AclasSDK_ExecTaskA").size() - 1;
        if (task >= endings.size())
            return std::int64_t{0};
        aclas->DeliverAsync("AclasSDK_ExecTaskA", 1, "5,10");
        // Each delivery has its own thread. Without this join the end could overtake the progress,
        // and the 50 % step expected below might be missing.
        aclas->JoinDeliveries();
        aclas->DeliverAsync("AclasSDK_ExecTaskA", static_cast<int>(endings[task]), "");
        // This 0 only says that the task was started. Its outcome is the code delivered to the
        // call-back, so the second scale fails with 17 although its call returned 0.
        return std::int64_t{0};
    });
    prompt.Expect(PromptKind::SystemBox, "条码秤[2][192.168.0.21]下载失败，返回错误代码[17]")
        .WithCaption("提示");
    EXPECT_EQ(Download("顶尖"),
              "条码秤[1][192.168.0.20]下发成功\r\n"
              "条码秤[2][192.168.0.21]下载失败，返回错误代码[17]\r\n"
              "本次下发成功1台，失败1台，再次下传条码秤将继续未完成的条码秤");
    for (const testsupport::PromptRecord &r : prompt.Shown()) {
        if (r.kind == PromptKind::SystemBox) {
            EXPECT_EQ(r.detail, "error");
        }
    }
    const std::vector<VendorCall> tasks = CallsOf(*aclas, "AclasSDK_ExecTaskA");
    ASSERT_EQ(tasks.size(), 2u);
    const std::string file = VendorPath(dir / "DUVACLAS.TXT");
    // The markers 11 and 22 from GetDeviceInfo come first, then the address as a signed 32-bit
    // value, so the expected number is narrowed in the same way before it is widened.
    EXPECT_EQ(tasks[0].args, (std::vector<VendorArg>{std::int64_t{11}, std::int64_t{22},
                                                     std::int64_t{static_cast<std::int32_t>(3232235540u)}, std::int64_t{0},
                                                     std::int64_t{0}, file, std::int64_t{0}}));
    EXPECT_EQ(CallsOf(*aclas, "AclasSDK_Initialize").size(), 2u);
    EXPECT_EQ(logged.Count("AclasTransScale OK"), 1);
    EXPECT_EQ(logged.Count("AclasTransScale Fail 17"), 1);
    // The library's progress moved the window under the scale's title (5 of 10).
    std::vector<std::string> steps;
    for (const testsupport::PromptRecord &r : prompt.Shown())
        if (r.kind == PromptKind::ProgressStep)
            steps.push_back(r.text + "@" + r.detail);
    // A scale starts at the share of scales already done, 0 of 2 and then 1 of 2, which is 50. The
    // library's "5,10" then gives 50 within the scale, so the two equal steps of the second scale
    // have different sources.
    EXPECT_EQ(steps, (std::vector<std::string>{
                         "正在生成传输文件DUVACLAS.TXT@10", "正在下载到条码秤@0",
                         "正在下载到条码秤[1][192.168.0.20]@0", "正在下载到条码秤[1][192.168.0.20]@50",
                         "正在下载到条码秤[2][192.168.0.21]@50", "正在下载到条码秤[2][192.168.0.21]@50"}));

    // Next time only the second scale goes; its call-back never comes: after 120 s of the
    // clock it counts as failed, and a scale after it still runs.
    Configure({{"192.168.0.20", "1", ""}, {"192.168.0.21", "2", ""}, {"192.168.0.22", "3", ""}});
    endings = {0, 17, 0, 0};
    aclas->Respond("AclasSDK_ExecTaskA", [&](const std::vector<VendorArg> &args) {
        if (std::get<std::int64_t>(args[2]) != static_cast<std::int32_t>(3232235542u))
            return std::int64_t{0};
        aclas->DeliverAsync("AclasSDK_ExecTaskA", 0, "");
        return std::int64_t{0};
    });
    // Clears the call-back left from the first download, so the end of the third scale can arrive
    // only through one that this download registers itself.
    aclas->SetCallback("AclasSDK_ExecTaskA", {});
    const core::TDateTime before = clock->Now();
    EXPECT_EQ(Download("顶尖"),
              "条码秤[1][192.168.0.20]下载超时\r\n"
              "条码秤[2][192.168.0.21]下载超时\r\n"
              "条码秤[3][192.168.0.22]下发成功\r\n"
              "本次下发成功1台，失败2台，再次下传条码秤将继续未完成的条码秤");
    const std::int64_t waited = core::MillisecondsBetween(clock->Now(), before);
    // Two silent scales cost two full time-outs, one after the other: 240000 ms. The upper bound
    // leaves less than a second for overshoot and for the third scale, which must not wait once
    // its end is in.
    EXPECT_GE(waited, 2 * kAclasTaskTimeout.count());
    EXPECT_LT(waited, 2 * kAclasTaskTimeout.count() + 1000);
}

TEST_F(AclasSm110Test, Ls6SendsDuvaclasTxpToEachScaleOnceTheLibraryLoads)
{
    Configure({{"192.168.0.20", "1", ""}, {"192.168.0.21", "2", ""}});
    // PBusDrv.dll is not in the program folder: the file is written, nothing is sent.
    prompt.Expect(PromptKind::SystemBox, "PBusDrv.dll不存在！").WithCaption("提示");
    Download("顶尖LS6系列");
    EXPECT_EQ(prompt.Shown().back().detail, "warning");
    // Prices are whole cents here: 1234, 29 and 999. The counted unit is C, where DUVACLAS.TXT has
    // 12. The file must be complete although the library is missing, so it is written whether or
    // not anything can be sent.
    EXPECT_EQ(Read("DUVACLAS.TXP"),
              "0\t香蕉\t45\t00045\t2\t1234\t7\t21\t0\t3\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\r\n"
              "0\t苹果\t46\t00046\t2\t29\t4\t21\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\r\n"
              "0\t馒头\t47\t00047\t2\t999\tC\t21\t0\t1\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\r\n");
    EXPECT_TRUE(CallsOf(*pbus, "PBusTransferFile").empty());
    EXPECT_TRUE(memos.empty());

    // The presence of the file is what the download looks for; its content does not matter, since
    // the calls go to the simulated library.
    core::WriteFileAtomically(dir / "PBusDrv.dll", "MZ");
    // With both scales served the returned text is empty, unlike the Aclas family, which lists its
    // successes too.
    EXPECT_EQ(Download("顶尖LS6系列"), "");
    const std::vector<VendorCall> sent = CallsOf(*pbus, "PBusTransferFile");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].args, (std::vector<VendorArg>{VendorPath(dir / "lfzk.dat"),
                                                    VendorPath(dir / "system.cfg"),
                                                    std::string("192.168.0.21"), std::int64_t{0},
                                                    VendorPath(dir / "DUVACLAS.TXP"),
                                                    std::int64_t{1}}));
    EXPECT_EQ(memos, (std::vector<std::string>{"1[192.168.0.20]顶尖LS6系列 OK ",
                                               "2[192.168.0.21]顶尖LS6系列 OK "}));
    // One load serves both scales, and the earlier download, which stopped at the missing file,
    // added none.
    EXPECT_EQ(pbus->Loads(), 1) << "loaded for the download";
}

TEST(Sm110PortTest, TwoThousandAndTheLastPart)
{
    const std::pair<const char *, std::optional<int>> cases[] = {
        {"192.168.0.25", 2025}, {"10.0.0.0", 2000}, {"192.168.0", std::nullopt},
        {"192.168.0.x", std::nullopt}, {"1.2.3.4.5", std::nullopt}};
    for (const auto &[address, port] : cases)
        EXPECT_EQ(Sm110Port(address), port) << address;
}

TEST_F(AclasSm110Test, Sm110LinesAndTheirRecords)
{
    const std::vector<std::string> lines = Sm110Lines(Records(GradeRule::B), "21");
    // The second field is 0 for a weighed item and 1 for the counted bun. The name stands before
    // the shelf life at the end, which is why the parser can allow commas in it.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "45,0,0,1234,100,0,17,5,21,00045,0,1,86,F(94)XXXXXXXXXXXXXXXXXXXXXXXXXXCD,2,21,香蕉,3",
                         "46,0,0,29,100,0,17,5,21,00046,0,1,86,F(94)XXXXXXXXXXXXXXXXXXXXXXXXXXCD,2,21,苹果,0",
                         "47,1,0,999,100,0,17,5,21,00047,0,1,86,F(94)XXXXXXXXXXXXXXXXXXXXXXXXXXCD,2,21,馒头,1"}));

    // The bytes are copied into a string of their own, because the record is a temporary that ends
    // with this statement.
    const std::string bytes(Sm110Record(lines[0], "18位条码").Bytes());
    ASSERT_EQ(bytes.size(), kSmPluRecordSize);
    // Offsets and values of the 32-bit words: the price in cents at 12, the shelf life at 56, the
    // counted flag at 4. The word at 44 comes from the scale's type text and not from the line: 9
    // for 18位条码, 0 for 13位条码.
    const std::pair<std::size_t, std::int32_t> words[] = {
        {0, 45}, {4, 0}, {12, 1234}, {16, 17}, {24, 5}, {28, 21}, {44, 9},
        {48, 1}, {52, 100}, {56, 3}, {88, 86}, {144, 2}, {188, 21}};
    for (const auto &[offset, value] : words)
        EXPECT_EQ(WordAt(bytes, offset), value) << offset;
    // The code field has ten digits; 00045 is filled up with zeros on the right, not on the left.
    EXPECT_EQ(TextAt(bytes, 32), "0004500000");
    EXPECT_EQ(TextAt(bytes, 92), "F(94)XXXXXXXXXXXXXXXXXXXXXXXXXXCD");
    EXPECT_EQ(TextAt(bytes, 192), "\xCF\xE3\xBD\xB6") << "the name as GBK";
    // After the four bytes of the name, the rest of the record must be zero.
    EXPECT_EQ(bytes.find_first_not_of('\0', 192 + 4), std::string::npos);
    EXPECT_EQ(WordAt(std::string(Sm110Record(lines[0], "13位条码").Bytes()), 44), 0);
    EXPECT_EQ(WordAt(std::string(Sm110Record(lines[2], "").Bytes()), 4), 1);

    // A long name is cut whole characters short of the end, so its zero fits; a long code is
    // cut to ten; a comma in the name stays in the name.
    std::string longName;
    for (int i = 0; i < 3000; ++i)
        longName += "香";
    // 3000 characters are 6000 bytes in GBK, more than the name field holds. The cut leaves 5090
    // bytes, or 2545 whole characters. The shelf life is still 7, as it is taken from behind the
    // last comma before the name is shortened.
    const std::string cut(Sm110Record(
        "1,0,0,1,100,0,17,5,21,123456789012,0,1,86,F,2,21," + longName + ",a,b,7", "").Bytes());
    EXPECT_EQ(TextAt(cut, 32), "1234567890");
    EXPECT_EQ(TextAt(cut, 192).size(), 5090u);
    EXPECT_EQ(cut.back(), '\0');
    EXPECT_EQ(WordAt(cut, 56), 7);
    // Sixteen fields are counted from the front and one from the back; whatever lies between them
    // is the name, commas included.
    EXPECT_EQ(ParseSm110Line("1,0,0,1,100,0,17,5,21,1,0,1,86,F,2,21,苹果,大,2").Name, "苹果,大");

    // A shelf life that does not read is logged and 0; any other field fails the download.
    const std::string badShelf = "1,0,0,1,100,0,17,5,21,1,0,1,86,F,2,21,苹果,x";
    EXPECT_EQ(ParseSm110Line(badShelf).ShelfLifeDays, 0);
    EXPECT_EQ(logged.Count("数据行错误：" + badShelf), 1);
    // A price that is no number, a line with too few fields, and a PLU that is no number.
    for (const char *bad : {"1,0,0,abc,100,0,17,5,21,1,0,1,86,F,2,21,苹果,1", "1,0,0", "B07,0,0,1,100,0,17,5,21,1,0,1,86,F,2,21,苹果,1"}) {
        try {
            ParseSm110Line(bad);
            ADD_FAILURE() << bad;
        } catch (const core::Exception &e) {
            // The message carries the whole line, so the text is compared as well as the type of
            // the exception.
            EXPECT_EQ(std::string(e.what()), std::string("数据行错误：") + bad);
        }
    }
}

TEST_F(AclasSm110Test, Sm110SendsLineByLineAndGoesOnAtTheFirstLineNotTaken)
{
    model::TPosItemArray items;
    AddItems(items);
    for (int n = 4; n <= 5; ++n) {
        // The codes end in n + 4, which gives PLU 48 and 49 and continues the 45 to 47 of the
        // first three items.
        model::TPosItem *item =
            params::testing::AddItem(items, n, "X" + std::to_string(n), 1, {"210004" + std::to_string(n + 4)});
        item->ItemRegularPrice = 3;
        item->ItemWeightFlag = true;
    }
    PutItems(items);
    Configure({{"192.168.0.25", "A", "18位条码"}, {"192.168.0.27", "B", ""},
               {"192.168.0.26", "C", "13位条码"}, {"192.168.0", "D", ""}});
    // Handles by address; B does not connect at first. A answers 6, 225, 6, then refuses.
    std::map<std::string, std::int64_t> handles{{"192.168.0.25", 1}, {"192.168.0.26", 2}, {"192.168.0.27", 0}};
    // 6 and 225 both count as taken, while 3 is a refusal. A therefore takes three lines and
    // refuses the fourth.
    std::map<std::int64_t, std::deque<std::int64_t>> answers{{1, {6, 225, 6, 3}}};
    sm->Respond("ConnectScale", [&](const std::vector<VendorArg> &args) {
        // at() throws for an address not in the map, so a connection to D's incomplete address
        // would not go unnoticed. The map is captured by reference, which lets the test change B's
        // handle later.
        return handles.at(std::get<std::string>(args[0]));
    });
    sm->Respond("SendLPlu", [&](const std::vector<VendorArg> &args) {
        std::deque<std::int64_t> &queue = answers[std::get<std::int64_t>(args[0])];
        // Once the prepared answers are used up, each line is taken. This serves C from the start,
        // and A and B in the second download.
        if (queue.empty())
            return std::int64_t{6};
        const std::int64_t answer = queue.front();
        queue.pop_front();
        return answer;
    });
    EXPECT_EQ(Download("SM-110"),
              "条码秤[A][192.168.0.25]下发失败：下发被拒绝[3]\r\n"
              "条码秤[B][192.168.0.27]下发失败：连接失败\r\n"
              "条码秤[D][192.168.0]下发失败：IP地址不正确\r\n"
              "本次下发成功1台，失败3台，再次下传条码秤将继续未完成的条码秤");
    EXPECT_EQ(Lines("DUV_SM110.txt").size(), 5u);
    const std::vector<VendorCall> connects = CallsOf(*sm, "ConnectScale");
    ASSERT_EQ(connects.size(), 3u) << "D has no port";
    EXPECT_EQ(connects[0], (VendorCall{"ConnectScale", {std::string("192.168.0.25"), std::int64_t{2025}}}));
    std::map<std::int64_t, int> sends;
    for (const VendorCall &c : CallsOf(*sm, "SendLPlu")) {
        const std::int64_t handle = std::get<std::int64_t>(c.args[0]);
        ++sends[handle];
        // A has the 18-digit type and C the 13-digit one, so the same lines must carry a different
        // barcode word for each scale.
        EXPECT_EQ(WordAt(std::get<std::string>(c.args[1]), 44), handle == 1 ? 9 : 0);
    }
    // A's four sends include the refused one, and nothing follows it. C gets all five lines.
    EXPECT_EQ(sends, (std::map<std::int64_t, int>{{1, 4}, {2, 5}}));
    // A and C are closed, A even though it refused a line; B got no connection and so has nothing
    // to close.
    EXPECT_EQ(CallsOf(*sm, "CloseConnect").size(), 2u);
    EXPECT_EQ(logged.Count("条码秤[192.168.0.27]下载失败"), 1);
    EXPECT_EQ(logged.Count("条码秤[192.168.0.25]下发被拒绝[3]"), 1);
    EXPECT_EQ(memos, std::vector<std::string>{"C[192.168.0.26]寺冈 SM-110 OK "});
    // Three accepted lines is also the index, counted from 0, at which the next download goes on
    // with A.
    EXPECT_EQ(PluDownloadRecord::Load(paths, 0)->Scales[0].RecordsAccepted, 3);
    // The progress of the last line C took.
    std::vector<std::string> steps;
    for (const testsupport::PromptRecord &r : prompt.Shown())
        if (r.kind == PromptKind::ProgressStep && r.text.find("192.168.0.26") != std::string::npos)
            steps.push_back(r.text + "@" + r.detail);
    EXPECT_EQ(steps, (std::vector<std::string>{"正在下载条码秤[192.168.0.26]@50",
                                               "正在下载条码秤[192.168.0.26][1/5]@0",
                                               "正在下载条码秤[192.168.0.26][2/5]@20",
                                               "正在下载条码秤[192.168.0.26][3/5]@40",
                                               "正在下载条码秤[192.168.0.26][4/5]@60",
                                               "正在下载条码秤[192.168.0.26][5/5]@80"}));

    // Again: A from the line it refused (its fourth), B in full, C not at all.
    handles["192.168.0.27"] = 3;
    // The simulated library keeps the calls of both downloads; this count marks where the second
    // one begins.
    const std::size_t before = CallsOf(*sm, "SendLPlu").size();
    Download("SM-110");
    std::vector<std::string> resumed;
    const std::vector<VendorCall> all = CallsOf(*sm, "SendLPlu");
    for (std::size_t i = before; i < all.size(); ++i)
        resumed.push_back(std::to_string(std::get<std::int64_t>(all[i].args[0])) + ":"
                          + std::to_string(WordAt(std::get<std::string>(all[i].args[1]), 0)));
    // Each entry is handle and PLU. A starts with 48, the line it refused, and does not get 45 to
    // 47 again.
    EXPECT_EQ(resumed, (std::vector<std::string>{"1:48", "1:49", "3:45", "3:46", "3:47", "3:48", "3:49"}));
    // One memo per scale that finished: C from the first download, A and B from this one.
    EXPECT_EQ(memos.size(), 3u);
}

} // namespace
} // namespace devices::label_scales
