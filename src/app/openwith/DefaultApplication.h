// What Open With asks the desktop: the type a copy is described by, and the
// types whose default application may open it, asked in turn as the desktop
// itself does (a readme is text/x-readme, a kind of text/plain).
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QMimeDatabase;

// The type of a file: a game texture (".raw" starting with the texture
// signature) is this program's own type, whether or not the desktop has read
// the MIME file that declares it; anything else as the database says.
QString OpenWithMimeType(const QString& path, const QMimeDatabase& database);

// `mimeType`, then its parent types and theirs as the database knows them
// (QMimeType::allAncestors), each once.
QStringList TypesToAsk(const QString& mimeType, const QMimeDatabase& database);

// Looks up the default application of one type (a desktop file id; empty
// when there is none) and answers through `answer`, at once or later.
using TDefaultAppLookup =
    std::function<void(const QString& mimeType, std::function<void(const QString& desktopId)> answer)>;
// The first of `types` that has a default application, and that application.
using TDefaultAppFound = std::function<void(const QString& mimeType, const QString& desktopId)>;

// Asks `lookup` about `types` one after another until one has a default
// application; `done` gets that type and application, or two empty texts
// when none has one.
void FindDefaultApplication(const QStringList& types, const TDefaultAppLookup& lookup,
                            const TDefaultAppFound& done);
