/*
 * Opens an extracted file with the desktop's default application and reports the outcome through a
 * callback. Open first asks xdg-mime for the default application of the MIME type. An empty answer
 * is reported as NoApplication, while a missing or unstartable xdg-mime goes straight to OpenWith
 * with no application known. OpenWith refuses an application that needs an absent terminal and
 * otherwise hands the file to QDesktopServices.
 */
#include "ui/extract/OpenWithLauncher.h"

#include <QDesktopServices>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

namespace {
// True when the desktop file `id` wants a terminal and none is installed
// (xdg-open would try $TERMINAL or x-terminal-emulator and fail).
bool NeedsMissingTerminal(const QString& id) {
    const QString file = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, id);
    if (file.isEmpty()) return false;
    QSettings entry(file, QSettings::IniFormat);
    if (entry.value("Desktop Entry/Terminal").toString() != "true") return false;
    // Only the first word counts: a TERMINAL of "xterm -e" is looked up as "xterm", and with
    // TERMINAL unset or empty, x-terminal-emulator is looked up instead.
    const QString terminal = qEnvironmentVariable("TERMINAL").section(' ', 0, 0);
    return QStandardPaths::findExecutable(terminal.isEmpty() ? QString("x-terminal-emulator") : terminal)
        .isEmpty();
}

// Queues the callback on the context's event loop, so done never runs inside the OpenWith call
// that decided the result.
void Later(QObject* context, const IFileLauncher::TDone& done, TLaunchResult result) {
    QMetaObject::invokeMethod(
        context, [done, result] { done(result); }, Qt::QueuedConnection);
}
}  // namespace

void TDesktopLauncher::Open(const QString& path, const QString& mimeType, TDone done) {
    const QString xdgMime = QStandardPaths::findExecutable("xdg-mime");
    if (xdgMime.isEmpty()) {
        OpenWith(path, QString(), done);
        return;
    }
    auto* query = new QProcess(this);
    query->setStandardErrorFile(QProcess::nullDevice());
    const auto answered = [this, query, path, done] {
        query->deleteLater();
        const QString id = QString::fromLocal8Bit(query->readAllStandardOutput()).trimmed();
        if (id.isEmpty()) {
            done(TLaunchResult::NoApplication);
            return;
        }
        OpenWith(path, id, done);
    };
    connect(query, &QProcess::finished, this, answered);
    // Only a start failure is handled here, falling back to opening without a known application.
    connect(query, &QProcess::errorOccurred, this, [this, query, path, done](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;
        query->deleteLater();
        OpenWith(path, QString(), done);
    });
    query->start(xdgMime, {"query", "default", mimeType});
}

void TDesktopLauncher::OpenWith(const QString& path, const QString& desktopFile, const TDone& done) {
    // The application id serves only the terminal check; the file itself is opened through the
    // desktop's URL handling.
    if (!desktopFile.isEmpty() && NeedsMissingTerminal(desktopFile)) {
        Later(this, done, TLaunchResult::Failed);
        return;
    }
    const bool opened = QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    Later(this, done, opened ? TLaunchResult::Opened : TLaunchResult::Failed);
}

QString CantOpenWithText(TLaunchResult result, const QString& name, const QString& mimeType) {
    const QString why = result == TLaunchResult::NoApplication
                            ? QString("No application is set up to open files of type %1, such as \"%2\".")
                                  .arg(mimeType, name)
                            : QString("The application set up for files of type %1 could not open \"%2\".")
                                  .arg(mimeType, name);
    return why + "\r\nUse Extract to save the file and open it with an application of your choice.";
}
