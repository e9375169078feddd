/*
 * Shows the program's error boxes, sending every text through ShowBox so that a handler set by
 * SetErrorBoxHandler receives the texts in place of a modal box. ShowMessageList gives two or more
 * messages a scrolling dialog of its own, unless a handler is set, in which case they reach it
 * joined as one text.
 */
#include "ui/shared/ErrorBox.h"

#include "app/browse/ErrorText.h"
#include "app/formats/NameDecoding.h"
#include "app/settings/ProgramNames.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStyle>

#include <exception>

namespace {
// A function-local static: one handler for the whole program, empty until set.
std::function<void(const QString&)>& Handler() {
    static std::function<void(const QString&)> handler;
    return handler;
}

void ShowBox(const QString& text) {
    if (Handler()) {
        Handler()(text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QString(ApplicationTitle), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}
}  // namespace

void ShowErrorBox(const QString& message) { ShowBox(WithFullStop(message)); }

void ShowMessageBox(const QString& message) { ShowBox(message); }

void ShowOpenFailedBox(const QString& path, const QString& reason) {
    ShowBox(QStringLiteral("Can't open file %1.\nReason: %2").arg(path, reason));
}

void ShowMessageList(const QStringList& messages) {
    // One message, or a handler set, gives the ordinary box with the messages joined by blank CRLF
    // lines; an empty list shows nothing.
    if (messages.size() <= 1 || Handler()) {
        if (!messages.isEmpty()) ShowBox(messages.join(QStringLiteral("\r\n\r\n")));
        return;
    }
    QDialog box(QApplication::activeWindow());
    box.setObjectName("dlgMessageList");
    box.setWindowTitle(ApplicationTitle);
    auto* icon = new QLabel(&box);
    const int iconSize = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
    icon->setPixmap(box.style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, &box).pixmap(iconSize));
    icon->setAlignment(Qt::AlignTop);
    auto* list = new QPlainTextEdit(&box);
    list->setReadOnly(true);
    list->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Each message keeps its own two lines; an empty line between messages.
    QString text = messages.join(QStringLiteral("\n\n"));
    // Any CRLF inside a message becomes LF, matching the LF separators just joined.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    list->setPlainText(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->addWidget(icon);
    row->addWidget(list, 1);
    auto* layout = new QVBoxLayout(&box);
    layout->addLayout(row, 1);
    layout->addWidget(buttons);
    box.resize(560, 320);
    box.exec();
}

void SetErrorBoxHandler(std::function<void(const QString&)> handler) { Handler() = std::move(handler); }

// The exception's narrow what() text becomes a QString through DecodeArchiveText.
QString ExceptionText(const std::exception& error) { return DecodeArchiveText(error.what()); }
