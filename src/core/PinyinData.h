// The lists of rarer characters behind the pinyin initials: one text per initial letter (I, U
// and V have none), holding the GB2312 level-2 characters read with that initial.
#pragma once

namespace core::pinyindata {

struct TRareInitialList
{
    char Letter;
    //! UTF-8 characters, in GB2312 code order.
    const char *Characters;
};

extern const TRareInitialList kRareInitialLists[];
extern const int kRareInitialListCount;

} // namespace core::pinyindata
