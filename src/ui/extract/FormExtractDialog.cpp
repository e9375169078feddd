/*
 * The "Extract..." dialog. It offers a folder tree over a QFileSystemModel that lists folders
 * only, an editable path box that follows the tree's selection, the scope radio buttons, two
 * option checkboxes, and Extract and Cancel. Every child hands its events to eventFilter, so Enter
 * accepts wherever the focus is. Both Extract and Enter call Button1Click to fill ResultPath and
 * ResultOptions before done(Accepted), and the caller reads those fields after exec.
 * FFollowSelection keeps the selected folder centred while folders load in the background, until
 * the user works the tree.
 */
#include "ui/extract/FormExtractDialog.h"

#include "ui/shared/DialogButtons.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
constexpr int BorderWidth = 6;
// The minimum inner size. With the border on each side the dialog is 495×307, or larger if the
// layout's size hint needs more.
const QSize ClientSize(483, 295);
constexpr int TreeWidth = 240;
constexpr int TreeIndent = 19;

// Accepts both the main Return key and the keypad Enter.
bool IsEnterKey(const QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}
}  // namespace

QString DefaultExtractFolder() { return QDir::homePath(); }

// CreateControls must run before the filter loop, because only children that exist at that point
// get the filter.
TfrmExtractDialog::TfrmExtractDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("frmExtractDialog");
    setWindowTitle("Extract...");
    CreateControls();
    // FormCreate: every control hands its keys to the form first.
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

void TfrmExtractDialog::CreateControls() {
    FFolders = new QFileSystemModel(this);
    // Shows directories and drives, without files and without the "." and ".." entries. Loading
    // starts from the file system's root.
    FFolders->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
    FFolders->setRootPath(QDir::rootPath());
    ShellTree = new QTreeView;
    ShellTree->setObjectName("ShellTree");
    ShellTree->setModel(FFolders);
    ShellTree->setHeaderHidden(true);
    // Leaves only the name column, so the tree shows folder names alone.
    for (int column = 1; column < FFolders->columnCount(); ++column) ShellTree->hideColumn(column);
    ShellTree->setIndentation(TreeIndent);
    ShellTree->setSelectionMode(QAbstractItemView::SingleSelection);
    ShellTree->setFixedWidth(TreeWidth);
    // Folders are read in the background: keep the selected one in view as they come.
    const auto keepInView = [this] {
        if (FFollowSelection)
            ShellTree->scrollTo(ShellTree->currentIndex(), QAbstractItemView::PositionAtCenter);
    };
    connect(FFolders, &QFileSystemModel::directoryLoaded, this, keepInView);
    connect(FFolders, &QFileSystemModel::layoutChanged, this, keepInView);
    // Moving the tree's current folder rewrites the path box.
    connect(ShellTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TfrmExtractDialog::ShellTreeChange);

    cbxPath = new QComboBox;
    cbxPath->setObjectName("cbxPath");
    cbxPath->setEditable(true);
    // Typed text is not added as an item; Button1Click reads it from currentText.
    cbxPath->setInsertPolicy(QComboBox::NoInsert);

    GroupBox1 = new QGroupBox("Files to extract");
    GroupBox1->setObjectName("GroupBox1");
    rbnExtractAll = new QRadioButton("All");
    rbnExtractAll->setObjectName("rbnExtractAll");
    // All is the constructed default; the command's SetScope call overrides it before each
    // showing.
    rbnExtractAll->setChecked(true);
    rbnCurrentDir = new QRadioButton("Current Dir (Recursive)");
    rbnCurrentDir->setObjectName("rbnCurrentDir");
    rbnExtractSelected = new QRadioButton("Selected");
    rbnExtractSelected->setObjectName("rbnExtractSelected");
    auto* scopes = new QVBoxLayout(GroupBox1);
    for (QRadioButton* button : {rbnExtractAll, rbnCurrentDir, rbnExtractSelected}) scopes->addWidget(button);

    chkUseFolderNames = new QCheckBox("Use folder names");
    chkUseFolderNames->setObjectName("chkUseFolderNames");
    chkUseFolderNames->setChecked(true);

    chkTexturesAsPng = new QCheckBox("Save textures as PNG");
    chkTexturesAsPng->setObjectName("chkTexturesAsPng");

    Bevel1 = new QFrame;
    Bevel1->setObjectName("Bevel1");
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);

    Button1 = NewDialogButton("&Extract", "Button1");
    Button1->setDefault(true);
    Button2 = NewDialogButton("&Cancel", "Button2");
    // The results are filled before done, so they are ready when exec returns Accepted.
    connect(Button1, &QPushButton::clicked, this, [this] {
        Button1Click();
        done(QDialog::Accepted);
    });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    QHBoxLayout* buttons = DialogButtonRow({Button1, Button2});
    auto* right = new QVBoxLayout;
    right->addWidget(cbxPath);
    right->addWidget(GroupBox1);
    right->addWidget(chkUseFolderNames);
    right->addWidget(chkTexturesAsPng);
    right->addStretch();
    right->addWidget(Bevel1);
    right->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(BorderWidth, BorderWidth, BorderWidth, BorderWidth);
    layout->addWidget(ShellTree);
    layout->addLayout(right, 1);

    const QSize border(2 * BorderWidth, 2 * BorderWidth);
    // The size is fixed, never smaller than ClientSize plus the border on both sides.
    setFixedSize((ClientSize + border).expandedTo(sizeHint()));
}

bool TfrmExtractDialog::SelectFolder(const QString& path) {
    // An empty path, or one that is not an existing folder, leaves the selection unchanged and
    // returns false.
    if (path.isEmpty() || !QFileInfo(path).isDir()) return false;
    // The path is made absolute and cleaned first, so "/home/u/x/../y" finds the node for
    // "/home/u/y".
    const QModelIndex index = FFolders->index(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    if (!index.isValid()) return false;
    // Selecting by code turns following back on, so folders loading afterwards recentre on this
    // one.
    FFollowSelection = true;
    ShellTree->setCurrentIndex(index);
    ShellTree->scrollTo(index, QAbstractItemView::PositionAtCenter);
    return true;
}

QString TfrmExtractDialog::SelectedFolder() const {
    const QModelIndex index = ShellTree->currentIndex();
    // Empty when nothing is current or the current index is not a folder.
    if (!index.isValid() || !FFolders->isDir(index)) return {};
    return FFolders->filePath(index);
}

void TfrmExtractDialog::SetScope(TExtractScope scope) {
    switch (scope) {
        case esAll:
            rbnExtractAll->setChecked(true);
            break;
        case esCurrentDir:
            rbnCurrentDir->setChecked(true);
            break;
        case esSelected:
            rbnExtractSelected->setChecked(true);
            break;
    }
}

void TfrmExtractDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Runs at every showing, because the dialog is reused.
    FormShow();
}

void TfrmExtractDialog::FormShow() {
    // Cleared so that a cancelled showing doesn't leave the previous run's path behind.
    ResultPath.clear();
    // The home folder is used only when no folder is selected yet.
    if (SelectedFolder().isEmpty()) SelectFolder(DefaultExtractFolder());
    // Text typed at an earlier showing is replaced by the tree's folder.
    cbxPath->setEditText(SelectedFolder());
    cbxPath->setFocus();
}

void TfrmExtractDialog::ShellTreeChange() {
    const QString path = SelectedFolder();
    // An empty selection leaves the typed text as it is.
    if (!path.isEmpty()) cbxPath->setEditText(path);
}

void TfrmExtractDialog::Button1Click() {
    ResultPath = cbxPath->currentText();
    // Reset first, so fields the dialog doesn't set keep their defaults.
    ResultOptions = ExtractOptions();
    ResultOptions.FolderNames = chkUseFolderNames->isChecked() ? fnFull : fnNone;
    // Runs from this dialog always ask before overwriting.
    ResultOptions.Overwrite = opAsk;
    ResultOptions.TexturesAsPng = chkTexturesAsPng->isChecked();
    // Selected wins over Current Dir, and All is chosen when neither is checked.
    ResultOptions.Scope = rbnExtractSelected->isChecked() ? esSelected
                          : rbnCurrentDir->isChecked()    ? esCurrentDir
                                                          : esAll;
}

bool TfrmExtractDialog::eventFilter(QObject* watched, QEvent* event) {
    // Consumed so the focused control never sees the key. The visibility test keeps Enter from
    // acting while the dialog is hidden.
    if (IsEnterKey(event) && isVisible()) {
        Button1Click();
        done(QDialog::Accepted);
        return true;
    }
    // Once the user works the tree, folders loading later leave it where it is.
    const QEvent::Type type = event->type();
    // Any click, wheel turn or key press in the tree or its viewport stops the recentring.
    if ((type == QEvent::MouseButtonPress || type == QEvent::Wheel || type == QEvent::KeyPress) &&
        (watched == ShellTree || watched == ShellTree->viewport()))
        FFollowSelection = false;
    return QDialog::eventFilter(watched, event);
}
