// A label-scale download at branch 5 of the till session: a program folder of its own, the
// vendor libraries behind simulators the test chooses, a recording launcher, a fixed clock that
// the injected wait advances, the operation log's memos, and the download entry the sale screen
// calls.
#pragma once

#include "TillFixture.h"
#include "core/AtomicFile.h"
#include "core/Gbk.h"
#include "devices/label_scales/PluDownload.h"
#include "devices/vendor/VendorLibraryRegistry.h"
#include "support/DeviceFakes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace devices::label_scales::testing {

class PluFamilyTest : public params::testing::TillTest
{
protected:
    PluFamilyTest()
    {
        Sale().PrefixOfWeightItem = "21";
        env.Prompt = &prompt;
        env.Launcher = &launcher;
        env.Clock = clock;
        env.Wait = [this](std::chrono::milliseconds d) {
            clock->Advance(d.count());
            if (d.count() > 0)
                pauses.push_back(d.count());
        };
        env.WriteLog = [this](const std::string &memo) { logs.push_back(memo); };
        Rebind();
    }

    void Configure(const std::vector<TMTPlu> &scales)
    {
        TMTPluConfig list(paths, 0);
        list.Scales = scales;
        list.Save();
        std::filesystem::remove(PluDownloadRecord::FileFor(paths, 0));
    }
    std::shared_ptr<SimulatedBackend> Simulate(const char *file)
    {
        auto sim = std::make_shared<SimulatedBackend>();
        backends.Use(file, sim);
        Rebind();
        return sim;
    }
    void Rebind()
    {
        libraries = std::make_unique<VendorLibraryRegistry>(dir.Path(), backends, &prompt);
        env.Libraries = libraries.get();
    }
    std::string Download(const std::string &family)
    {
        return TransScale(env, CachedBranch(5), family, 0);
    }
    //! A GBK file as UTF-8.
    std::string Read(const char *name) const
    {
        return core::GbkToUtf8(core::ReadWholeFile(dir / name).value_or("<missing>"));
    }
    std::string Bytes(const char *name) const
    {
        return core::ReadWholeFile(dir / name).value_or("<missing>");
    }
    std::vector<PluScaleState> States() const
    {
        std::vector<PluScaleState> out;
        const std::optional<PluDownloadRecord> record = PluDownloadRecord::Load(paths, 0);
        for (const PluScaleOutcome &o : record ? record->Scales : std::vector<PluScaleOutcome>())
            out.push_back(o.State);
        return out;
    }
    std::vector<std::string> ProgressTexts() const
    {
        return prompt.Texts(testsupport::PromptKind::ProgressStep);
    }

    testsupport::TempDir dir;
    config::AppPaths paths{dir.Path()};
    DeviceBackendRegistry backends;
    std::unique_ptr<VendorLibraryRegistry> libraries;
    testsupport::RecordingProcessLauncher launcher;
    std::shared_ptr<core::FixedClock> clock =
        std::make_shared<core::FixedClock>(core::EncodeDateTime(2026, 3, 2, 10, 30, 0, 0));
    std::vector<std::int64_t> pauses;
    std::vector<std::string> logs;
    TPluDownloadEnv env{paths};
};

//! The items most families are shown with: a weighed item in 斤 at 6.60 whose price may change,
//! with a PLU number of seven characters, a name with "&" and an own barcode beside the one that
//! selects it; a counted item without shelf life whose name holds "<"; a graded item with two
//! grades.
inline void AddWorkedItems(model::TPosItemArray &items)
{
    model::TPosItem *ab = params::testing::AddItem(items, 1, "A", 1, {"211234567"});
    ab->ItemName = "A&B";
    ab->ItemUnit = "斤";
    ab->ItemRegularPrice = 6.6;
    ab->ItemWeightFlag = true;
    ab->ItemPosChangePriceFlag = true;
    ab->ItemValidPeriod = 2;
    ab->ItemBarcode = "6901234567892";
    ab->ItemCostPrice = 4.5;
    ab->ItemLevel2Price = 6.2;
    ab->ItemNoteInfo = "冷藏";
    ab->ItemDiscounted = true;
    ab->ItemCategoryCode = "01";
    model::TPosItem *bun = params::testing::AddItem(items, 2, "M", 1, {"2100046"});
    bun->ItemName = "馒头<大>";
    bun->ItemRegularPrice = 1.5;
    bun->ItemValidPeriod = 0;
    bun->ItemBarcode = "2100046";
    bun->BarcodeScaleLabelNum = "3";
    bun->ItemDiscounted = true;
    bun->ItemCategoryCode = "02";
    model::TPosItem *beef = params::testing::AddItem(items, 3, "R", 10, {"2100050"});
    beef->ItemName = "牛肉";
    beef->ItemRegularPrice = 60;
    beef->ItemWeightFlag = true;
    beef->ItemValidPeriod = 5;
    beef->ItemDiscounted = true;
    beef->ItemCategoryCode = "01";
    const std::tuple<std::int64_t, const char *, const char *, const char *, double> grades[] = {
        {1, "2100051", "51", "牛腱", 88.8}, {2, "2100052", "52", "牛腩", 66}};
    for (const auto &[num, barcode, code, name, price] : grades) {
        model::TPosItemGrade *grade = params::testing::AddGrade(*beef, num, barcode);
        grade->ItemGradeCode = code;
        grade->ItemGradeName = name;
        grade->ItemGradeRegularPrice = price;
        grade->ItemGradeDiscounted = true;
    }
}

inline constexpr const char *kUtf8Bom = "\xEF\xBB\xBF";

inline constexpr auto kSent = PluScaleState::Sent;
inline constexpr auto kFailed = PluScaleState::Failed;
inline constexpr auto kNotReached = PluScaleState::NotReached;

} // namespace devices::label_scales::testing
