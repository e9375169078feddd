/*
 * Runs a command inside catch handlers and queues any exception's text on the application object,
 * so the error box opens only after the current Qt call returns.
 */
#include "ui/CommandGuard.h"

#include "ui/ErrorBox.h"

#include <QCoreApplication>

#include <exception>

namespace {
void PostErrorBox(const QString& text) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), [text] { ShowErrorBox(text); }, Qt::QueuedConnection);
}
}  // namespace

void RunCommand(const std::function<void()>& command) {
    try {
        command();
    } catch (const std::exception& error) {
        PostErrorBox(ExceptionText(error));
    } catch (...) {
        PostErrorBox(QStringLiteral("Unknown error"));
    }
}
