// The list pictures and the row kinds read from them.
#include "app/formats/FormatRegistry.h"

#include <gtest/gtest.h>

// Plug-ins answer with these picture numbers and the list draws from them, so
// they are fixed; the row kinds are read from them.
TEST(ListPictures, NumbersAndRowKindsAreFixed) {
    static_assert(ListIconIndex::NeverExtracted == 0 && ListIconIndex::Folder == 1 &&
                  ListIconIndex::Document == 4 && ListIconIndex::Picture == 8);
    const struct {
        int32_t Picture;
        TRowKind Kind;
    } cases[] = {{0, TRowKind::NeverExtracted}, {1, TRowKind::Folder}, {2, TRowKind::File},
                 {3, TRowKind::File},           {4, TRowKind::File},   {8, TRowKind::File},
                 {15, TRowKind::File},          {-1, TRowKind::File}};
    for (const auto& c : cases) EXPECT_EQ(RowKindOf(c.Picture), c.Kind) << c.Picture;
}
