/*
 * Watches a folder tree through one non-blocking inotify descriptor and keeps a clock that
 * restarts whenever any event arrives, so QuietMs measures idle time. The constructor starts the
 * clock, watches the folder and each subfolder existing then, and hands the descriptor to a socket
 * notifier whose activations call Drain.
 */
#include "ui/dragout/FolderReads.h"

#include <QDirIterator>
#include <QFile>
#include <QSocketNotifier>

#include <sys/inotify.h>
#include <unistd.h>

namespace {
constexpr uint32_t UseEvents =
    IN_OPEN | IN_ACCESS | IN_CLOSE_NOWRITE | IN_MOVED_FROM | IN_DELETE | IN_DELETE_SELF;
}

TFolderReads::TFolderReads(const QString& folder, QObject* parent) : QObject(parent) {
    FSince.start();
    FFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (FFd < 0) return;  // without inotify the folder is taken as quiet since now
    Watch(folder);
    QDirIterator below(folder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks,
                       QDirIterator::Subdirectories);
    while (below.hasNext()) Watch(below.next());
    FNotifier = new QSocketNotifier(FFd, QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, &TFolderReads::Drain);
}

TFolderReads::~TFolderReads() {
    // The notifier goes before the descriptor it watches is closed.
    delete FNotifier;
    if (FFd >= 0) ::close(FFd);
}

void TFolderReads::Watch(const QString& folder) {
    ::inotify_add_watch(FFd, QFile::encodeName(folder).constData(), UseEvents | IN_ONLYDIR);
}

void TFolderReads::Drain() {
    alignas(inotify_event) char events[16384];
    bool any = false;
    while (::read(FFd, events, sizeof events) > 0) any = true;
    if (any) FSince.restart();
}
