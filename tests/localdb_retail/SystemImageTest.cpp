// The second-screen picture table and its local service on a fresh upgraded database: the
// pictures started by today, newest first and limited in the statement, the zero window values,
// the excluded days kept from the centre's list form, and the picture set replaced whole or not
// at all.
#include "RetailTest.h"
#include "localdb/retail/LocalSystemImageService.h"
#include "localdb/retail/SystemImageFBDao.h"
#include "model/runtime/TROBinaryMemoryStream.h"

#include <string>
#include <vector>

namespace retailtest {
namespace {

class SystemImageTest : public RetailTest
{
protected:
    // Builds a picture of kind AD that ends on the last day of 2024, so a test varies just the id,
    // the book and the start. The daily hours sit on 1899-12-30, day zero of TDateTime, which
    // leaves a pure time of day: 08:00 is the fraction 8/24.
    static std::unique_ptr<model::TSystemImage> Image(const std::string &id, const std::string &book,
                                                      const char *start)
    {
        auto image = std::make_unique<model::TSystemImage>();
        image->SystemImageId = id;
        image->SystemBookCode = book;
        image->SystemImageType = ".jpg";
        image->SystemImageKind = "AD";
        image->SystemImageStartDate = At(start);
        image->SystemImageEndDate = At("2024-12-31 00:00:00");
        image->SystemImageStartTime = At("1899-12-30 08:00:00");
        image->SystemImageEndTime = At("1899-12-30 22:00:00");
        image->SystemImageWidth = 1920;
        image->SystemImageHeight = 1080;
        return image;
    }

    // Keeps the order of the result, so comparing against a literal list checks the sorting as
    // well as which rows came back.
    static std::vector<std::string> Ids(const model::TSystemImageArray &images)
    {
        std::vector<std::string> ids;
        for (int i = 0; i < images.Count(); ++i)
            ids.push_back(images.GetItems(i)->SystemImageId);
        return ids;
    }

    // Makes a new DAO over the test's session on each call; the rows live in the database, not in
    // the DAO.
    std::shared_ptr<localdb::ISystemImageDao> Dao()
    {
        return localdb::CoSystemImageDao::Create(Session(), "Firebird");
    }
};

TEST_F(SystemImageTest, RecentPicturesAreThoseStartedByTodayNewestFirst)
{
    auto dao = Dao();
    // today is 2024-03-01
    dao->Insert(*Image("old", "1001", "2024-01-05 00:00:00"));
    dao->Insert(*Image("newer", "1001", "2024-02-20 00:00:00"));
    // The start is compared by day: 18:00 on the current day still belongs to the result, while
    // midnight of the next day does not.
    dao->Insert(*Image("today", "1001", "2024-03-01 18:00:00"));
    dao->Insert(*Image("mid", "1001", "2024-02-01 00:00:00"));
    dao->Insert(*Image("tomorrow", "1001", "2024-03-02 00:00:00"));
    dao->Insert(*Image("other", "2002", "2024-02-25 00:00:00"));

    // A limit of 0 means no limit. Of the six rows, "tomorrow" falls out by its date and "other"
    // by its book, which leaves four.
    EXPECT_EQ(Ids(*dao->FindRecent("1001", 0)),
              (std::vector<std::string>{"today", "newer", "mid", "old"}));
    // Blanks around the book code do not prevent the match. The limit of 3 drops "old", the
    // earliest start, so it is applied after the sorting.
    EXPECT_EQ(Ids(*dao->FindRecent(" 1001 ", 3)), (std::vector<std::string>{"today", "newer", "mid"}));
    EXPECT_EQ(dao->FindByBook("2002")->Count(), 1);

    // The service is built on the pool and not on the test's session, so it reads what the DAO has
    // already stored.
    localdb::TLocalSystemImageService service(pool.get());
    EXPECT_EQ(Ids(*service.FindRecent("1001", 2)), (std::vector<std::string>{"today", "newer"}));
    // FindByBook has no date condition: the five include "tomorrow", which FindRecent leaves out.
    EXPECT_EQ(service.FindByBook("1001")->Count(), 5);
}

TEST_F(SystemImageTest, ValuesReadBackAsTheScreenUsesThem)
{
    auto dao = Dao();
    // A database kind without an implementation gives a null pointer, not an exception, so callers
    // have to test the result.
    EXPECT_EQ(localdb::CoSystemImageDao::Create(Session(), "MSSQL"), nullptr);

    auto zero = std::make_unique<model::TSystemImage>();
    // The id is stored without its blanks, which is why the lookups below use "z1". The four
    // window values stay unset to show that they come back as the default TDateTime.
    zero->SystemImageId = " z1 ";
    zero->SystemBookCode = "1001";
    zero->SystemImageType = ".png";
    zero->SystemImageKind = "AD";
    zero->SystemImageWeek = "0000011";
    // The list form is turned into two-digit days joined by commas: [3,20] reads back as "03,20".
    zero->SystemImageExceptDate = R"({"javaClass":"java.util.ArrayList","list":[3,20]})";
    // The length has to be given because the bytes contain a zero: built from the bare literal,
    // the string would stop after 4 of its 6 bytes.
    zero->SetSystemImageResource(std::make_unique<model::TROBinaryMemoryStream>(std::string("\x89PNG\0\x01", 6)));
    EXPECT_FALSE(dao->Exists("z1"));
    dao->SaveOrUpdate(*zero);
    EXPECT_TRUE(dao->Exists("z1"));
    // The size is asked of the database because Read leaves the resource pointer null.
    EXPECT_EQ(Scalar("SELECT OCTET_LENGTH(system_image_resource) FROM system_image"), 6);

    auto read = dao->Read("z1");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->SystemImageId, "z1");
    EXPECT_EQ(read->SystemImageStartDate, core::TDateTime());
    EXPECT_EQ(read->SystemImageEndDate, core::TDateTime());
    EXPECT_EQ(read->SystemImageStartTime, core::TDateTime());
    EXPECT_EQ(read->SystemImageEndTime, core::TDateTime());
    EXPECT_EQ(read->SystemImageWeek, "0000011");
    EXPECT_EQ(read->SystemImageExceptDate, "03,20");
    EXPECT_EQ(read->PeekSystemImageResource(), nullptr) << "the picture bytes are never read";

    auto windowed = Image("w1", "1001", "2024-02-01 00:00:00");
    dao->Insert(*windowed);
    // Days already in the comma form pass through unchanged, unlike the list form above.
    windowed->SystemImageExceptDate = "01,15";
    windowed->SystemImageOrder = 4;
    // The row exists by now, so this call takes the update path.
    dao->SaveOrUpdate(*windowed);
    read = dao->Read("w1");
    EXPECT_EQ(read->SystemImageStartDate, At("2024-02-01 00:00:00"));
    EXPECT_EQ(read->SystemImageEndTime, At("1899-12-30 22:00:00"));
    EXPECT_EQ(read->SystemImageExceptDate, "01,15");
    EXPECT_EQ(read->SystemImageOrder, 4);
    EXPECT_EQ(read->SystemImageWidth, 1920);
    // A picture obtained from Read has height 0 and no bytes, so it is not a complete copy of its
    // row.
    EXPECT_EQ(read->SystemImageHeight, 0) << "written, not read";
    EXPECT_EQ(Scalar("SELECT system_image_height FROM system_image WHERE system_image_id = 'w1'"), 1080);

    dao->Delete(*read);
    // Refresh takes the pointer itself and resets it to null once the row is gone.
    dao->Refresh(read);
    EXPECT_EQ(read, nullptr);
}

TEST_F(SystemImageTest, APictureSetReplacesEveryTenantsRowsWholeOrNotAtAll)
{
    auto dao = Dao();
    dao->Insert(*Image("a", "1001", "2024-01-01 00:00:00"));
    dao->Insert(*Image("b", "2002", "2024-01-01 00:00:00"));
    localdb::TLocalSystemImageService service(pool.get());

    model::TSystemImageArray broken;
    for (const char *id : {"n1", "n2", "n1"}) // the third repeats the first id
        broken.Add(Image(id, "1001", "2024-01-01 00:00:00"));
    // The repeated id makes the whole call fail. Both old rows must survive and neither n1 nor n2
    // may remain, although those two would have been valid alone.
    EXPECT_ANY_THROW(service.ReplaceAll(broken));
    EXPECT_EQ(Ids(*dao->FindByBook("1001")), (std::vector<std::string>{"a"}));
    EXPECT_EQ(Ids(*dao->FindByBook("2002")), (std::vector<std::string>{"b"}));

    // a picture whose type is wider than its column is refused by name, and the set with it
    model::TSystemImageArray tooWide;
    tooWide.Add(Image("w1", "1001", "2024-01-01 00:00:00"));
    tooWide.Add(Image("w2", "1001", "2024-01-01 00:00:00"));
    // One character more than the 20 the column holds. The first picture is valid, so finding "a"
    // alone afterwards shows that it was not stored on its own.
    tooWide.GetItems(1)->SystemImageType = std::string(21, 'T');
    try {
        service.ReplaceAll(tooWide);
        // ADD_FAILURE records the failure without throwing, so the handler below cannot swallow
        // it.
        ADD_FAILURE() << "a type wider than its column was stored";
    } catch (const std::exception &e) {
        EXPECT_STREQ(e.what(), "文本超过字段长度: 表[SYSTEM_IMAGE] 字段[SYSTEM_IMAGE_TYPE] "
                               "文本长度[21] 字段长度[20]");
    }
    EXPECT_EQ(Ids(*dao->FindByBook("1001")), (std::vector<std::string>{"a"}));
    EXPECT_EQ(Ids(*dao->FindByBook("2002")), (std::vector<std::string>{"b"}));

    model::TSystemImageArray next;
    next.Add(Image("n1", "1001", "2024-01-01 00:00:00"));
    next.Add(Image("n2", "1001", "2024-01-01 00:00:00"));
    service.ReplaceAll(next);
    // Counted without a book condition: the new set holds pictures of 1001 alone, yet the row of
    // 2002 is gone too.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM system_image"), 2);
    EXPECT_TRUE(dao->FindByBook("2002")->Count() == 0);

    // An empty set is a valid replacement that clears the table; it is not treated as nothing to
    // do.
    service.ReplaceAll(model::TSystemImageArray());
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM system_image"), 0);

    dao->Insert(*Image("c", "3003", "2024-01-01 00:00:00"));
    dao->DeleteAll();
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM system_image"), 0);
}

} // namespace
} // namespace retailtest
