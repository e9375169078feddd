/*
 * Queues the error box on the application object, so it opens after the current call; a null error
 * shows "Unknown error".
 */
#include "ui/shared/CommandGuard.h"

#include "ui/shared/ErrorBox.h"

#include <QCoreApplication>

void PostCommandError(const std::exception* error) {
    const QString text = error ? ExceptionText(*error) : QStringLiteral("Unknown error");
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [text] { ShowErrorBox(text); }, Qt::QueuedConnection);
}
