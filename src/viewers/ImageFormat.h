// The two built-in image handlers: Windows bitmaps and the game's raw
// textures. Their type texts come from the picture type table; these add
// the windows that show them.
#pragma once

#include "viewers/BuiltinViewers.h"

class TBitmapFormat : public TBuiltinFormat {
public:
    TBitmapFormat() : TBuiltinFormat(PictureTypeOf(TPictureKind::Bitmap)) {}
    bool View(const std::string& name, TDataBuffer& data) override;
    std::string WhyNotShown() const override { return FWhyNotShown; }

private:
    std::string FWhyNotShown;
};

class TRawFormat : public TBuiltinFormat {
public:
    TRawFormat() : TBuiltinFormat(PictureTypeOf(TPictureKind::Texture)) {}
    bool View(const std::string& name, TDataBuffer& data) override;
    std::string WhyNotShown() const override { return FWhyNotShown; }

private:
    std::string FWhyNotShown;  // the failed check's message
};
