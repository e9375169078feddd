/*
 * Opens an extracted copy through the desktop. Open first asks xdg-mime, through
 * FindDefaultApplication, for the default application of the type or of its parent types, each
 * query run as a QProcess without blocking. OpenWith then takes the answer: it refuses an
 * application that needs a terminal when none is installed, starts a parent type's application
 * through gio or gtk-launch, and otherwise hands the file to QDesktopServices. Each outcome
 * reaches `done` as a TLaunchResult, either queued through Later or sent from a process's signal.
 * CantOpenWithText words the box for a result other than Opened.
 */
#include "ui/openwith/OpenWithLauncher.h"

#include "app/openwith/DefaultApplication.h"

#include <QDesktopServices>
#include <QMimeDatabase>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

#include <memory>

namespace {
// True when the desktop file `id` wants a terminal and none is installed
// (xdg-open would try $TERMINAL or x-terminal-emulator and fail).
bool NeedsMissingTerminal(const QString& id) {
    // A desktop file that cannot be found gives no Terminal key to check, so the launch goes
    // ahead.
    const QString file = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, id);
    if (file.isEmpty()) return false;
    QSettings entry(file, QSettings::IniFormat);
    // The INI group "Desktop Entry" holds the key; only the literal "true" counts as wanting a
    // terminal.
    if (entry.value("Desktop Entry/Terminal").toString() != "true") return false;
    // Only the first word of $TERMINAL is looked up: "xterm -e" becomes "xterm", so its flags do
    // not hide the executable.
    const QString terminal = qEnvironmentVariable("TERMINAL").section(' ', 0, 0);
    return QStandardPaths::findExecutable(terminal.isEmpty() ? QString("x-terminal-emulator") : terminal)
        .isEmpty();
}

// Queues `done(result)` on the thread of `context`, so a result known at once still arrives from
// the event loop.
void Later(QObject* context, const IFileLauncher::TDone& done, TLaunchResult result) {
    QMetaObject::invokeMethod(
        context, [done, result] { done(result); }, Qt::QueuedConnection);
}
}  // namespace

void TDesktopLauncher::Open(const QString& path, const QString& mimeType, TDone done) {
    // Without xdg-mime nothing can be asked, and openUrl alone decides the result.
    const QString xdgMime = QStandardPaths::findExecutable("xdg-mime");
    if (xdgMime.isEmpty()) {
        OpenWith(path, QString(), false, done);
        return;
    }
    // When xdg-mime fails to start, the desktop is asked to open the file all the same.
    auto unasked = std::make_shared<bool>(false);
    // Each lookup starts one `xdg-mime query default <type>` process owned by this object.
    // `answer` gets its trimmed standard output, which is empty when no application is set up.
    const TDefaultAppLookup lookup = [this, xdgMime, unasked](const QString& type,
                                                              std::function<void(const QString&)> answer) {
        auto* query = new QProcess(this);
        query->setStandardErrorFile(QProcess::nullDevice());
        // `finished` also comes after a non-zero exit, and then the answer is whatever the output
        // held.
        connect(query, &QProcess::finished, this, [query, answer] {
            query->deleteLater();
            answer(QString::fromLocal8Bit(query->readAllStandardOutput()).trimmed());
        });
        connect(query, &QProcess::errorOccurred, this,
                [query, answer, unasked](QProcess::ProcessError error) {
                    // Only FailedToStart is handled here; other errors are left to the `finished`
                    // handler.
                    if (error != QProcess::FailedToStart) return;
                    query->deleteLater();
                    *unasked = true;
                    answer(QString());
                });
        query->start(xdgMime, {"query", "default", type});
    };
    // For example, type "text/x-foo" with no default, whose parent "text/plain" answers
    // "editor.desktop", goes to OpenWith with forParentType true. An empty id with `unasked` false
    // is NoApplication; an empty id after xdg-mime failed to start still tries openUrl.
    FindDefaultApplication(TypesToAsk(mimeType, QMimeDatabase()), lookup,
                           [this, path, mimeType, done, unasked](const QString& type, const QString& id) {
                               if (id.isEmpty() && !*unasked)
                                   done(TLaunchResult::NoApplication);
                               else
                                   OpenWith(path, id, !id.isEmpty() && type != mimeType, done);
                           });
}

void TDesktopLauncher::OpenWith(const QString& path, const QString& desktopFile, bool forParentType,
                                const TDone& done) {
    // The terminal check needs an id, so it is skipped when no application was found.
    if (!desktopFile.isEmpty() && NeedsMissingTerminal(desktopFile)) {
        Later(this, done, TLaunchResult::Failed);
        return;
    }
    // Outside a desktop environment xdg-open asks the file's own type only:
    // an application set up for a parent type is started directly, by
    // GLib's launcher (or GTK's).
    if (forParentType) {
        const QString entry = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, desktopFile);
        const QString gio = QStandardPaths::findExecutable("gio");
        const QString gtkLaunch = QStandardPaths::findExecutable("gtk-launch");
        // gio launch takes the desktop file's full path and gtk-launch takes its id; when neither
        // tool is usable, the code falls through to openUrl.
        if (!entry.isEmpty() && !gio.isEmpty()) {
            Launch(gio, {"launch", entry, path}, done);
            return;
        }
        if (!gtkLaunch.isEmpty()) {
            Launch(gtkLaunch, {desktopFile, path}, done);
            return;
        }
    }
    // The result is known synchronously, but it is still queued to keep `done` out of this call.
    const bool opened = QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    Later(this, done, opened ? TLaunchResult::Opened : TLaunchResult::Failed);
}

// Runs `program` with its output discarded. The result is Opened only when the program exits
// normally with code 0, and Failed when it exits otherwise or fails to start. The process deletes
// itself later in whichever handler ends it.
void TDesktopLauncher::Launch(const QString& program, const QStringList& arguments, const TDone& done) {
    auto* launcher = new QProcess(this);
    launcher->setStandardOutputFile(QProcess::nullDevice());
    launcher->setStandardErrorFile(QProcess::nullDevice());
    connect(launcher, &QProcess::finished, this, [launcher, done](int code, QProcess::ExitStatus status) {
        launcher->deleteLater();
        done(status == QProcess::NormalExit && code == 0 ? TLaunchResult::Opened : TLaunchResult::Failed);
    });
    connect(launcher, &QProcess::errorOccurred, this, [launcher, done](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;
        launcher->deleteLater();
        done(TLaunchResult::Failed);
    });
    launcher->start(program, arguments);
}

// NoApplication selects the "no application" sentence; any other result selects the "could not
// open" one. The advice follows after a CR LF line break.
QString CantOpenWithText(TLaunchResult result, const QString& name, const QString& mimeType) {
    const QString why = result == TLaunchResult::NoApplication
                            ? QString("No application is set up to open files of type %1, such as \"%2\".")
                                  .arg(mimeType, name)
                            : QString("The application set up for files of type %1 could not open \"%2\".")
                                  .arg(mimeType, name);
    return why + "\r\nUse Extract to save the file and open it with an application of your choice.";
}
