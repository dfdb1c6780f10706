// The item download of a tenant stored in the local item tables: items, kit rows, barcodes,
// grades and extension rows, five scripts in turn, all in one transaction. The first download
// of a tenant only inserts; a later one replaces each downloaded item with everything it
// carries and leaves the tenant's other items alone. An item that arrives without grades keeps
// the grades stored for it.
#pragma once

#include "localdb/DaoEngine.h"

#include <string>

namespace soci {
class session;
}

namespace model {
class TPosItemArray;
}

namespace localdb::items {

//! The column maps of the download: every column the server sends, values bound as sent
//! (texts untrimmed) except that the item's names, codes, brand and note and the barcode's
//! code lose their single quotes; the download time stamps are columns of their own.
const TDaoTable &PosItemDownloadTable();
const TDaoTable &ItemBarDownloadTable();
const TDaoTable &PosItemGradeDownloadTable();
const TDaoTable &PosItemMatrixDownloadTable();

//! Stores the downloaded items of the tenant `book`, time-stamped with ItemsNow(). A failure
//! leaves the item tables as they were, dumps the script in progress and is raised again.
void StoreItemDownload(soci::session &session, const std::string &book, const model::TPosItemArray *items);

} // namespace localdb::items
