/*
 * Shows an archive's header in a fixed-size dialog with two pages and nothing editable. The first
 * page has four read-only line edits and a read-only description memo. The second page has a key
 * and value grid filled from HeaderInfoRows, with values that cannot be edited. The constructor
 * builds the controls and fills them once from the TVornFile. FitValues then widens the grid to
 * its widest value and sizes the dialog again. An event filter on every child turns Escape into
 * reject, and Execute centres the dialog on the primary screen before running it modally.
 */
#include "ui/dialogs/FormVornProperties.h"

#include "app/browse/InfoRows.h"
#include "ui/shared/DialogButtons.h"
#include "ui/dialogs/KeyValueGrid.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int BorderWidth = 6;
constexpr int PageBorderWidth = 8;
const QSize ClientSize(385, 423);
const QSize TabsSize(385, 390);

// A read-only edit with its label above it.
QLineEdit* AddLabeledEdit(QVBoxLayout* page, const QString& caption) {
    auto* label = new QLabel(caption);
    auto* edit = new QLineEdit;
    edit->setReadOnly(true);
    edit->setMinimumWidth(345);
    label->setBuddy(edit);
    page->addWidget(label);
    page->addWidget(edit);
    // These 4 pixels add to the page's spacing of 2, so each label and edit pair sits a little
    // apart from the next.
    page->addSpacing(4);
    return edit;
}

}  // namespace

TfrmVornProperties::TfrmVornProperties(const TVornFile& vorn, QWidget* parent) : QDialog(parent) {
    setObjectName("frmVornProperties");
    setWindowTitle("Vorn Info");
    CreateControls();
    Fill(vorn);
}

void TfrmVornProperties::CreateControls() {
    pcTabs = new QTabWidget;
    pcTabs->setObjectName("pcTabs");
    pcTabs->setMinimumSize(TabsSize);

    auto* general = new QWidget;
    general->setObjectName("TabSheet1");
    auto* generalLayout = new QVBoxLayout(general);
    generalLayout->setContentsMargins(PageBorderWidth, PageBorderWidth, PageBorderWidth, PageBorderWidth);
    generalLayout->setSpacing(2);
    LabeledEdit1 = AddLabeledEdit(generalLayout, "Title");
    LabeledEdit2 = AddLabeledEdit(generalLayout, "Copyright");
    LabeledEdit3 = AddLabeledEdit(generalLayout, "Author");
    LabeledEdit4 = AddLabeledEdit(generalLayout, "Build Info");
    auto* label1 = new QLabel("Description");
    label1->setObjectName("Label1");
    generalLayout->addWidget(label1);
    Memo1 = new QPlainTextEdit;
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    Memo1->setMinimumHeight(141);
    label1->setBuddy(Memo1);
    generalLayout->addWidget(Memo1, 1);
    pcTabs->addTab(general, "&General");

    auto* advanced = new QWidget;
    advanced->setObjectName("TabSheet2");
    auto* advancedLayout = new QVBoxLayout(advanced);
    advancedLayout->setContentsMargins(PageBorderWidth, PageBorderWidth, PageBorderWidth, PageBorderWidth);
    // The key column starts at 124 and the value column at 231. Values cannot be edited, so
    // SetKeyValueRows clears the editable flag on every value item.
    ValueListEditor1 = CreateKeyValueGrid(124, 231, false);
    ValueListEditor1->setObjectName("ValueListEditor1");
    advancedLayout->addWidget(ValueListEditor1);
    pcTabs->addTab(advanced, "&Advanced");
    // The dialog always opens on the General page.
    pcTabs->setCurrentIndex(0);

    btnClose = NewDialogButton("&Close", "btnClose", TButtonSizing::Exactly);
    btnClose->setAutoDefault(false);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    QHBoxLayout* buttons = DialogButtonRow({btnClose});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(BorderWidth, BorderWidth, BorderWidth, BorderWidth);
    layout->setSpacing(8);
    layout->addWidget(pcTabs, 1);
    layout->addLayout(buttons);

    // Named here because AddLabeledEdit gives its edits no object name.
    LabeledEdit1->setObjectName("LabeledEdit1");
    LabeledEdit2->setObjectName("LabeledEdit2");
    LabeledEdit3->setObjectName("LabeledEdit3");
    LabeledEdit4->setObjectName("LabeledEdit4");
    // Tab order of the first page: Title, Copyright, Author, the memo, Build Info.
    setTabOrder(LabeledEdit1, LabeledEdit2);
    setTabOrder(LabeledEdit2, LabeledEdit3);
    setTabOrder(LabeledEdit3, Memo1);
    setTabOrder(Memo1, LabeledEdit4);
    // Without this, Tab would stay inside the memo, and the tab order set above could not move on
    // to Build Info.
    Memo1->setTabChangesFocus(true);

    const QSize border(2 * BorderWidth, 2 * BorderWidth);
    // The base size is 385+12 by 423+12, so 397 by 435, or larger if the layout's size hint is
    // bigger. FitValues applies the same rule again after filling.
    setFixedSize((ClientSize + border).expandedTo(sizeHint()));

    // Key preview: Escape closes the dialog whichever control has the focus.
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

void TfrmVornProperties::Fill(const TVornFile& vorn) {
    const THeaderTexts texts = HeaderTexts(vorn);
    LabeledEdit1->setText(texts.Title);
    LabeledEdit2->setText(texts.Copyright);
    LabeledEdit3->setText(texts.Author);
    LabeledEdit4->setText(texts.BuildInfo);
    Memo1->setPlainText(texts.Description);
    for (QLineEdit* edit : {LabeledEdit1, LabeledEdit2, LabeledEdit3, LabeledEdit4})
        edit->setCursorPosition(0);
    SetKeyValueRows(ValueListEditor1, HeaderInfoRows(vorn.Header()));
    // This must come after the rows are set, because FitValues measures the contents of the value
    // column.
    FitValues();
}

// Every value shown whole: the grid is made wide enough for the widest one
// beside the key column, and the dialog grows with it when the font is large.
void TfrmVornProperties::FitValues() {
    QTableWidget* grid = ValueListEditor1;
    // sizeHintForColumn is protected in QTableView but public in QAbstractItemView. The cast
    // reaches it through the public base, and the call still goes to the table's override.
    const int values = static_cast<const QAbstractItemView*>(grid)->sizeHintForColumn(1);
    const int needed = grid->columnWidth(0) + values + 2 * grid->frameWidth() +
                       grid->verticalScrollBar()->sizeHint().width();
    grid->setMinimumWidth(needed);
    // Before the first show the layouts keep the sizes they measured.
    for (QWidget* widget = grid; widget; widget = widget->parentWidget()) {
        widget->updateGeometry();
        // The walk goes up to the dialog itself, so the sizeHint read below already includes the
        // grid's new minimum width.
        if (widget->layout()) widget->layout()->invalidate();
    }
    const QSize border(2 * BorderWidth, 2 * BorderWidth);
    // The dialog stays at 397 pixels wide unless the widened grid needs more, and it stays fixed
    // in size either way.
    setFixedSize((ClientSize + border).expandedTo(sizeHint()));
}

int TfrmVornProperties::Execute() {
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    return exec();
}

bool TfrmVornProperties::eventFilter(QObject* watched, QEvent* event) {
    // This watches the dialog's children. Returning true keeps the key from the focused control,
    // such as the grid or the memo.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
