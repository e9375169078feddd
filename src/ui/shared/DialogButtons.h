// The push buttons at the foot of the dialogs and the row they stand in.
#pragma once

#include <QList>
#include <QSize>
#include <QString>

class QHBoxLayout;
class QPushButton;

// The size of a dialog's push button: at least this, or exactly this for a
// lone Close button.
inline constexpr QSize kDialogButtonSize(75, 25);

enum class TButtonSizing { AtLeast, Exactly };

// A push button named `objectName`, sized as `sizing` says.
QPushButton* NewDialogButton(const QString& text, const QString& objectName,
                             TButtonSizing sizing = TButtonSizing::AtLeast);

// `buttons` side by side at the right end of a row, in the order given.
QHBoxLayout* DialogButtonRow(const QList<QPushButton*>& buttons);
