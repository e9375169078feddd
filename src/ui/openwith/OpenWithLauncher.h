// Handing an extracted copy to the desktop's application for its type, and
// knowing when that cannot work: no application is set up for the type,
// the one set up needs a terminal there is none of, or the desktop refuses.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

enum class TLaunchResult { Opened, NoApplication, Failed };

class IFileLauncher {
public:
    using TDone = std::function<void(TLaunchResult result)>;
    virtual ~IFileLauncher() = default;
    // Starts opening `path`, a file of type `mimeType`; `done` follows from
    // the event loop, never from inside this call.
    virtual void Open(const QString& path, const QString& mimeType, TDone done) = 0;
};

// The desktop's launcher: the default application of the type, or else of
// its parent types in turn, as xdg-mime names it (asked without waiting,
// where xdg-mime is installed); then QDesktopServices::openUrl, or for an
// application of a parent type the desktop's application launcher.
class TDesktopLauncher : public QObject, public IFileLauncher {
    Q_OBJECT
public:
    explicit TDesktopLauncher(QObject* parent = nullptr) : QObject(parent) {}
    void Open(const QString& path, const QString& mimeType, TDone done) override;

private:
    void OpenWith(const QString& path, const QString& desktopFile, bool forParentType, const TDone& done);
    void Launch(const QString& program, const QStringList& arguments, const TDone& done);
};

// The box's text for a file `name` of `mimeType` that could not be opened.
QString CantOpenWithText(TLaunchResult result, const QString& name, const QString& mimeType);
