/*
 * Answers a drag's data requests and decides when its drop may go ahead. The mime data asks the
 * shared TDragOutRun for URLs and passes whether the drop has already been sent. The run counts
 * requests made after the drop and forwards each one to its IDraggedFiles. The release watch, a
 * filter on application events, holds back the mouse release while the target accepts and the
 * files are incomplete. It marks the drop sent only when a release goes through, either at once or
 * when FilesComplete replays it. OfferedNames cuts a list of row names down to distinct, usable
 * ones.
 */
#include "ui/dragout/DragOut.h"

#include "app/extract/ExtractNames.h"

#include <QDir>
#include <QElapsedTimer>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QLoggingCategory>
#include <QFileInfo>

#include <set>

namespace {
// "pellory.dragout.info=true" in QT_LOGGING_RULES logs each data request.
Q_LOGGING_CATEGORY(DragOutLog, "pellory.dragout", QtWarningMsg)

const QString UriList = QStringLiteral("text/uri-list");

// Letters a to z as capitals, everything else as it is.
QString FoldedName(const QString& name) {
    QString folded = name;
    for (QChar& c : folded)
        if (c >= 'a' && c <= 'z') c = QChar(c.unicode() - 'a' + 'A');
    return folded;
}
}  // namespace

QStringList OfferedNames(const QStringList& rowNames) {
    QStringList names;
    std::set<QString> seen;
    for (const QString& name : rowNames) {
        // Any name for which UnsafeNameReason gives a reason is left out.
        if (UnsafeNameReason(name)) continue;
        // For example, "Readme.txt", "README.TXT" and "b" become "Readme.txt" and "b": the first
        // spelling wins.
        if (seen.insert(FoldedName(name)).second) names << name;
    }
    return names;
}

TDragOutRun::TDragOutRun(std::shared_ptr<IDraggedFiles> files) : FFiles(std::move(files)) {}

QList<QUrl> TDragOutRun::Urls(bool dropSent) {
    // After End has released the files, any late request gets an empty list.
    if (!FFiles) return {};
    if (dropSent) ++FDropRequests;
    return FFiles->Urls(dropSent);
}

TDragReleaseWatch::TDragReleaseWatch(std::shared_ptr<TDragOutRun> run, QObject* parent)
    : QObject(parent), FRun(std::move(run)) {}

TDragReleaseWatch::~TDragReleaseWatch() = default;

bool TDragReleaseWatch::eventFilter(QObject* watched, QEvent* event) {
    // While FilesComplete replays a held release, every event passes through untouched.
    if (FPassing) return false;
    switch (event->type()) {
        case QEvent::MouseButtonRelease:
            // A second release that arrives while one is already held is swallowed.
            if (FHeldRelease) return true;
            if (FTargetAccepts && FRun->Files() && !FRun->Files()->Complete()) {
                // The event is cloned because the original is gone once its delivery ends. The
                // watch owns the copy until it is replayed.
                FHeldRelease.reset(static_cast<QMouseEvent*>(event)->clone());
                FHeldReceiver = watched;
                return true;
            }
            // A release that is not held marks the drop as sent and goes on to the drag at once.
            FRun->MarkDropSent();
            return false;
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // The drop stays where the button was released.
            return FHeldRelease != nullptr;
        default:
            return false;
    }
}

void TDragReleaseWatch::FilesComplete() {
    if (!FHeldRelease) return;
    // The held event is moved out first, so the watch holds nothing even if the receiver has been
    // deleted, in which case the release is simply dropped.
    const std::unique_ptr<QMouseEvent> release = std::move(FHeldRelease);
    if (!FHeldReceiver) return;
    FRun->MarkDropSent();
    FPassing = true;
    // sendEvent delivers the event synchronously, so FPassing is true only while the replayed
    // release is being handled.
    QCoreApplication::sendEvent(FHeldReceiver, release.get());
    FPassing = false;
}

TDragOutMimeData::TDragOutMimeData(std::shared_ptr<TDragOutRun> run) : FRun(std::move(run)) {}

QStringList TDragOutMimeData::formats() const { return {UriList}; }

QVariant TDragOutMimeData::retrieveData(const QString& mimeType, QMetaType type) const {
    if (mimeType != UriList) return {};
    QElapsedTimer clock;
    clock.start();
    // The request counts as coming from the drop once the release was marked or QDrag::exec has
    // returned.
    const bool dropSent = FRun->DropSent();
    const QList<QUrl> urls = FRun->Urls(dropSent);
    QVariant data;
    if (type.id() == QMetaType::QByteArray) {
        QByteArray lines;
        for (const QUrl& url : urls) lines += url.toEncoded() + "\r\n";
        data = lines;
    } else {
        QVariantList list;
        for (const QUrl& url : urls) list << url;
        data = list;
    }
    qCInfo(DragOutLog, "data request (%s): %d URLs in %lld ms", dropSent ? "drop" : "hover", int(urls.size()),
           qint64(clock.elapsed()));
    return data;
}

// qobject_cast matches only a TDragOutMimeData, so this returns false for data from other programs
// and for a null pointer.
bool IsDragOutData(const QMimeData* data) { return qobject_cast<const TDragOutMimeData*>(data) != nullptr; }
