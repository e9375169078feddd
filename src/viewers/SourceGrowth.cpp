#include "viewers/SourceGrowth.h"

#include "viewers/ByteSource.h"

#include <QLocale>

TSourceGrowth::TSourceGrowth(const std::shared_ptr<TByteSource>& source, QObject* parent) : QObject(parent) {
    if (!source || source->Ready() >= source->Size()) return;
    FActive = true;
    // Emitted on the decoding thread: queued to the receivers on the window's.
    FWatch = source->WatchGrowth([this](uint64_t ready) { emit Grown(qint64(ready)); });
    // The decoding may have ended before the watch began.
    const uint64_t ready = source->Ready();
    if (ready >= source->Size())
        QMetaObject::invokeMethod(
            this, [this, ready] { emit Grown(qint64(ready)); }, Qt::QueuedConnection);
}

// The watch goes first: no call reaches this object once it is destroyed.
TSourceGrowth::~TSourceGrowth() { FWatch.reset(); }

QString DecodingText(int64_t ready, int64_t size) {
    const QLocale locale;
    return QStringLiteral("Decoding: %1 of %2")
        .arg(locale.formattedDataSize(ready), locale.formattedDataSize(size));
}
