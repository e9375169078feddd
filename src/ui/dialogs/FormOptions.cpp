/*
 * Options dialog over a TFolderOptions that the main window also uses. The edits and check boxes
 * write into it as the user types, and ShowOptions copies it back into the controls whenever code
 * changes it. The settings file is touched only by LoadSettings and SaveSettings. The constructor
 * loads, Execute saves before showing, Ok saves, and Cancel reloads, so Cancel restores what was
 * saved when the dialog opened. Folder browsing and the message box are replaceable hooks, and the
 * file-type association writes to FPlaces, naming FProgramPath.
 */
#include "ui/dialogs/FormOptions.h"

#include "app/settings/FolderOptions.h"
#include "app/settings/ProgramNames.h"
#include "app/settings/SettingsFile.h"
#include "ui/shared/DialogButtons.h"
#include "ui/shared/ErrorBox.h"
#include "ui/shared/ImageLists.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Margin on all four sides; it is doubled into the fixed size set in CreateControls.
constexpr int BorderWidth = 6;
const QSize ClientSize(308, 253);
const QSize SmallButtonSize(25, 23);

// Adds '/' unless the folder is empty or already ends with one: "/home/a" gives "/home/a/".
QString WithTrailingSeparator(QString folder) {
    if (!folder.isEmpty() && !folder.endsWith('/')) folder += '/';
    return folder;
}

// The program icon as SVG text, for the desktop's icon theme.
QByteArray ProgramIconSvg() {
    (void)AppIcon();  // registers the picture resources
    QFile file(":/icons/pellory2.svg");
    // Returns an empty array when the resource cannot be opened.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Label, then the edit with its buttons on one line, then the check box.
QVBoxLayout* FolderPanel(QLabel* label, QLineEdit* edit, const QList<QWidget*>& buttons, QCheckBox* box) {
    auto* line = new QHBoxLayout;
    line->setSpacing(2);
    // The edit takes all spare width, while the buttons keep their fixed size.
    line->addWidget(edit, 1);
    for (QWidget* button : buttons) line->addWidget(button);
    auto* panel = new QVBoxLayout;
    panel->setSpacing(3);
    panel->addWidget(label);
    panel->addLayout(line);
    panel->addWidget(box);
    return panel;
}

}  // namespace

TfrmOptions::TfrmOptions(TFolderOptions& options, const QString& settingsFileName,
                         const QString& defaultFolder, const QString& gameFolder, QWidget* parent)
    : QDialog(parent),
      FOptions(options),
      FSettingsFileName(settingsFileName),
      FDefaultFolder(defaultFolder),
      FGameFolder(gameFolder),
      FPlaces(DefaultRegistrationPlaces()),
      FProgramPath(QCoreApplication::applicationFilePath()) {
    setObjectName("frmOptions");
    setWindowTitle("Options");
    CreateControls();
    // The hooks are set before any button can run them; SetFolderBrowser and SetMessageShower
    // replace these defaults.
    FBrowseFolder = [this](const QString& start) {
        return QFileDialog::getExistingDirectory(this, "Browse for Folder", start);
    };
    FShowMessage = [this](const QString& text) { QMessageBox::information(this, ApplicationTitle, text); };

    // FormCreate.
    LoadSettings();
    // With no game folder known, the button stays disabled for the dialog's whole life.
    btnKV->setEnabled(!FGameFolder.isEmpty());
}

void TfrmOptions::CreateControls() {
    GroupBox1 = new QGroupBox("Folders");
    GroupBox1->setObjectName("GroupBox1");

    auto* label1 = new QLabel("Startup Directory:");
    label1->setObjectName("Label1");
    Edit1 = new QLineEdit;
    Edit1->setObjectName("Edit1");
    label1->setBuddy(Edit1);
    Button1 = new QPushButton("...");
    Button1->setObjectName("Button1");
    Button1->setFixedSize(SmallButtonSize);
    btnKV = new QToolButton;
    btnKV->setObjectName("btnKV");
    btnKV->setIcon(ListIcon(ListIconIndex::Jigsaw));
    btnKV->setIconSize(QSize(16, 16));
    btnKV->setFixedSize(SmallButtonSize);
    btnKV->setToolTip("Use the game's folder");
    CheckBox1 = new QCheckBox("Use last browsed");
    CheckBox1->setObjectName("CheckBox1");

    auto* label2 = new QLabel("'Extract To' Directory");
    label2->setObjectName("Label2");
    Edit2 = new QLineEdit;
    Edit2->setObjectName("Edit2");
    label2->setBuddy(Edit2);
    Button2 = new QPushButton("...");
    Button2->setObjectName("Button2");
    Button2->setFixedSize(SmallButtonSize);
    CheckBox2 = new QCheckBox("Use last browsed");
    CheckBox2->setObjectName("CheckBox2");

    auto* folders = new QVBoxLayout(GroupBox1);
    folders->setSpacing(10);
    folders->addLayout(FolderPanel(label1, Edit1, {Button1, btnKV}, CheckBox1));
    folders->addLayout(FolderPanel(label2, Edit2, {Button2}, CheckBox2));

    BitBtn1 = new QPushButton(ListIcon(ListIconIndex::Archive), "&Associate with vorn files");
    BitBtn1->setObjectName("BitBtn1");
    // Not auto-default, so Enter keeps pressing Ok even while this button has focus.
    BitBtn1->setAutoDefault(false);
    auto* bvlLower = new QFrame;
    bvlLower->setObjectName("bvlLower");
    bvlLower->setFrameShape(QFrame::HLine);
    bvlLower->setFrameShadow(QFrame::Sunken);

    btnOk = NewDialogButton("&Ok", "btnOk");
    btnOk->setDefault(true);
    btnCancel = NewDialogButton("&Cancel", "btnCancel");

    auto* associate = new QHBoxLayout;
    associate->addWidget(BitBtn1);
    associate->addStretch();
    QHBoxLayout* buttons = DialogButtonRow({btnOk, btnCancel});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(BorderWidth, BorderWidth, BorderWidth, BorderWidth);
    layout->addWidget(GroupBox1);
    layout->addLayout(associate);
    layout->addStretch();
    layout->addWidget(bvlLower);
    layout->addLayout(buttons);

    const QSize border(2 * BorderWidth, 2 * BorderWidth);
    // The size of 308x253 plus the 6-pixel borders gives 320x265, grown to the layout's size hint
    // if that is larger. The user cannot resize the dialog.
    setFixedSize((ClientSize + border).expandedTo(sizeHint()));

    // The controls are the live preferences: typing changes them at once.
    connect(Edit1, &QLineEdit::textEdited, this, [this](const QString& text) { FOptions.OpenFolder = text; });
    connect(Edit2, &QLineEdit::textEdited, this,
            [this](const QString& text) { FOptions.ExtractFolder = text; });
    // setChecked in ShowOptions does emit toggled, but that only writes back the value just read.
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) { FOptions.OpenLast = on; });
    connect(CheckBox2, &QCheckBox::toggled, this, [this](bool on) { FOptions.ExtractLast = on; });
    connect(Button1, &QPushButton::clicked, this, &TfrmOptions::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmOptions::Button2Click);
    connect(btnKV, &QToolButton::clicked, this, &TfrmOptions::btnKVClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmOptions::BitBtn1Click);
    connect(btnOk, &QPushButton::clicked, this, &TfrmOptions::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmOptions::btnCancelClick);
}

void TfrmOptions::ShowOptions() {
    Edit1->setText(FOptions.OpenFolder);
    Edit2->setText(FOptions.ExtractFolder);
    CheckBox1->setChecked(FOptions.OpenLast);
    CheckBox2->setChecked(FOptions.ExtractLast);
}

void TfrmOptions::SetRegistration(const TRegistrationPlaces& places, const QString& programPath) {
    FPlaces = places;
    FProgramPath = programPath;
}

int TfrmOptions::Execute() {
    // Saving first makes the file match the live preferences, so a later Cancel, which reloads,
    // returns to this state. A failed write throws, and exec is never reached.
    SaveSettings();
    ShowOptions();  // the window may have remembered folders since the last showing
    return exec();
}

const QString& TfrmOptions::GetOpenFolder() const { return FOptions.GetOpenFolder(); }
const QString& TfrmOptions::GetExtractFolder() const { return FOptions.GetExtractFolder(); }

void TfrmOptions::RememberOpenFolder(const QString& folder) {
    // The preferences change first, then the controls are refreshed so an open dialog shows them.
    FOptions.RememberOpenFolder(folder);
    ShowOptions();
}

void TfrmOptions::RememberExtractFolder(const QString& folder) {
    FOptions.RememberExtractFolder(folder);
    ShowOptions();
}

void TfrmOptions::LoadSettings() {
    const TSettingsFile settings(FSettingsFileName);
    // FDefaultFolder is the default Load falls back on for the folders.
    FOptions.Load(settings, FDefaultFolder);
    ShowOptions();
}

void TfrmOptions::SaveSettings() {
    TSettingsFile settings(FSettingsFileName);
    FOptions.Save(settings);
}

void TfrmOptions::btnOkClick() {
    // A failed write is reported and the dialog stays open, so nothing typed is lost.
    try {
        SaveSettings();
    } catch (const std::exception& error) {
        ShowErrorBox(ExceptionText(error));
        return;
    }
    accept();
}

void TfrmOptions::btnCancelClick() {
    try {
        // Reloading discards everything typed since Execute saved. A read failure is reported, but
        // the dialog still closes.
        LoadSettings();
    } catch (const std::exception& error) {
        ShowErrorBox(ExceptionText(error));
    }
    reject();
}

// A confirmed choice always fills the edit box; "Use last browsed" is about
// following the open and extract commands, not this button.
void TfrmOptions::Button1Click() {
    const QString folder = FBrowseFolder(Edit1->text());
    // An empty result, as from a cancelled browser, leaves the preference unchanged.
    if (folder.isEmpty()) return;
    // The browser's result gets a trailing '/': "/data/vorn" becomes "/data/vorn/".
    FOptions.OpenFolder = WithTrailingSeparator(folder);
    ShowOptions();
}

void TfrmOptions::Button2Click() {
    const QString folder = FBrowseFolder(Edit2->text());
    if (folder.isEmpty()) return;
    // Same steps as Button1Click, for the extract folder.
    FOptions.ExtractFolder = WithTrailingSeparator(folder);
    ShowOptions();
}

void TfrmOptions::btnKVClick() {
    // The game folder is used as given, with no separator added. It replaces the startup folder
    // without touching "Use last browsed".
    FOptions.OpenFolder = FGameFolder;
    ShowOptions();
}

void TfrmOptions::BitBtn1Click() {
    TRegistrationResult result;
    try {
        // On an exception nothing is reported as done; otherwise the text RegistrationReport makes
        // from the result is shown through FShowMessage.
        result = RegisterFileTypes(FPlaces, FProgramPath, ProgramIconSvg());
    } catch (const std::exception& error) {
        ShowErrorBox(ExceptionText(error));
        return;
    }
    FShowMessage(RegistrationReport(result));
}

void TfrmOptions::keyPressEvent(QKeyEvent* event) {
    // Escape closes without reloading: edits stay and are saved next time.
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}
