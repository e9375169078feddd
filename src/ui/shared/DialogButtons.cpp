/*
 * Makes the dialogs' foot buttons, each fixed or floored at kDialogButtonSize, and the row that
 * holds them.
 */
#include "ui/shared/DialogButtons.h"

#include <QHBoxLayout>
#include <QPushButton>

QPushButton* NewDialogButton(const QString& text, const QString& objectName, TButtonSizing sizing) {
    auto* button = new QPushButton(text);
    button->setObjectName(objectName);
    if (sizing == TButtonSizing::Exactly)
        button->setFixedSize(kDialogButtonSize);
    else
        button->setMinimumSize(kDialogButtonSize);
    return button;
}

QHBoxLayout* DialogButtonRow(const QList<QPushButton*>& buttons) {
    auto* row = new QHBoxLayout;
    // A leading stretch takes the spare width, so the buttons sit at the right end.
    row->addStretch();
    for (QPushButton* button : buttons) row->addWidget(button);
    return row;
}
