// Every part that tells pictures by name agrees with the viewer dispatch:
// the extension is matched exactly, so "LOGO.BMP" is no picture anywhere.
// The thumbnail maker follows the same rule (tests/ui/pictures).
#include "app/extract/ExtractTextures.h"
#include "app/pictures/PictureTypes.h"
#include "viewers/BuiltinViewers.h"
#include "viewers/ImageFormat.h"

#include "ViewerTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Each consumer's answer is mapped to one of these three outcomes, so the picture table, the
// viewer dispatch and the icon and name checks can all be compared against the same expected
// value.
enum class TExpected { None, Bitmap, Texture };

// Asks the registry which handler FindFormat picks and judges it by its dynamic type: a
// TBitmapFormat counts as Bitmap, a TRawFormat as Texture, and any other handler or a null result
// as None.
TExpected ViewerOf(const std::string& name) {
    TAbstractFormat* handler = FindFormat(name);
    if (dynamic_cast<TBitmapFormat*>(handler)) return TExpected::Bitmap;
    if (dynamic_cast<TRawFormat*>(handler)) return TExpected::Texture;
    return TExpected::None;
}

// Looks the name up through both the string_view and the QString overload of PictureTypeOfName and
// fails the test if they return different entries, so each lookup also checks the decoded-name
// path.
const TPictureType* TableType(const std::string& name) {
    const TPictureType* type = PictureTypeOfName(std::string_view(name));
    EXPECT_EQ(PictureTypeOfName(QString::fromStdString(name)), type) << "decoded name";
    return type;
}

// A null table entry means the name is no picture; any kind other than Bitmap is counted as
// Texture.
TExpected TableOf(const std::string& name) {
    const TPictureType* type = TableType(name);
    if (!type) return TExpected::None;
    return type->Kind == TPictureKind::Bitmap ? TExpected::Bitmap : TExpected::Texture;
}

}  // namespace

TEST(PictureTypes, NamesAreToldAlikeByEveryConsumer) {
    // Starts from an empty registry with only the built-in formats, so plug-ins registered by
    // another test cannot change what FindFormat returns; the registry is cleared again at the
    // end.
    ClearFormatsForTesting();
    RegisterBuiltinFormats();
    const struct {
        const char* Name;
        TExpected Expected;
    } cases[] = {
        {"logo.bmp", TExpected::Bitmap},    {"LOGO.BMP", TExpected::None},
        {"a.Bmp", TExpected::None},         {"grass.raw", TExpected::Texture},
        {"Grass.RAW", TExpected::None},     {"art\\ui\\x.raw", TExpected::Texture},
        {"grass.raw.txt", TExpected::None}, {"raw", TExpected::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The icon index and IsPictureName only say picture or not, and IsTextureName is true only
        // for the Texture cases, so all of them are checked against this flag.
        const bool picture = c.Expected != TExpected::None;
        EXPECT_EQ(TableOf(c.Name), c.Expected);
        EXPECT_EQ(ViewerOf(c.Name), c.Expected);
        EXPECT_EQ(GetFileIconIndex(c.Name) == ListIconIndex::Picture, picture);
        EXPECT_EQ(IsPictureName(c.Name), picture);
        EXPECT_EQ(IsTextureName(QString::fromStdString(c.Name)), c.Expected == TExpected::Texture);
        if (picture) {
            // The type description is compared only for pictures, because only they have a table
            // entry to take it from.
            EXPECT_EQ(GetFileTypeDescription(c.Name), TableType(c.Name)->Description);
        }
    }
    ClearFormatsForTesting();
}
