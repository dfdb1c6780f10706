// The branch regions a second-screen picture of a region reaches.
#pragma once

#include <vector>

namespace model {
class TBranchRegionArray;
}

namespace synch {

//! The numbers of the region of that number and of all its descendant regions, each once (a
//! region that is its own ancestor in the data ends the walk); empty when no region has that
//! number.
std::vector<int> CollectSubRegions(const model::TBranchRegionArray &regions, int regionNum);

} // namespace synch
