/*
 * Builds the About dialog. It shows a 64-pixel program icon beside the program name, in bold at
 * one and a half times the normal size. Below the name come the running executable's version and a
 * one-line description, with an Ok button that accepts.
 */
#include "ui/dialogs/AboutBox.h"

#include "app/settings/GenFunctions.h"
#include "app/settings/ProgramNames.h"
#include "ui/shared/DialogButtons.h"
#include "ui/shared/ImageLists.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QString AboutVersionText(const TFileVersion& version) {
    // Minor and release are joined with no separator, so 1.2.3 gives "1.23" and 1.2.10 gives
    // "1.210".
    return QStringLiteral("%1.%2%3").arg(version.Major).arg(version.Minor).arg(version.Release);
}

TfrmAbout::TfrmAbout(QWidget* parent) : QDialog(parent) {
    setObjectName("frmAbout");
    setWindowTitle("About");
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(AppIcon().pixmap(64, 64));
    top->addWidget(icon);
    auto* text = new QVBoxLayout;
    auto* title = new QLabel(CaptionName, this);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    // Scaling pointSizeF keeps the title in proportion to whatever font the label starts with.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    title->setFont(titleFont);
    text->addWidget(title);
    auto* version = new QLabel(
        "Version " + AboutVersionText(GetFileVersion(QCoreApplication::applicationFilePath())), this);
    version->setObjectName("lblVersion");
    text->addWidget(version);
    text->addWidget(new QLabel("Browses and unpacks the Vorn archives of Karvold.", this));
    top->addLayout(text, 1);
    layout->addLayout(top);
    auto* ok = new QPushButton("&Ok", this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addLayout(DialogButtonRow({ok}));
}
