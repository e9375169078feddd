/*
 * Builds the two panes around the file list in code. The path bar is a fixed 30-pixel background
 * holding a 22-pixel coloured strip, centred vertically, with the bold path label inside. The
 * folder pane stacks a fixed-height header (caption and hide button) over the folder tree, and the
 * pane itself owns the tree's model. The hide button only passes its click on as hideRequested;
 * whoever connects to that signal does the hiding.
 */
#include "ui/browse/BrowsePanes.h"

#include "ui/browse/FolderTreeModel.h"
#include "ui/browse/FolderTreeView.h"
#include "ui/browse/PathLabel.h"
#include "ui/shared/ImageLists.h"
#include "ui/shared/PopupBanner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int PathBarHeight = 30;
constexpr int PathStripHeight = 22;
constexpr int FolderHeaderHeight = 21;
constexpr int TreeIndent = 19;
}  // namespace

TPathBar::TPathBar(QWidget* parent) : QWidget(parent) {
    setObjectName("pnlOutlookBarBg");
    setFixedHeight(PathBarHeight);
    auto* barLayout = new QVBoxLayout(this);
    // The top margin is (30 - 22) / 2 = 4 and the bottom takes the remainder, 30 - 22 - 4 = 4, so
    // the margins and strip always sum to the bar height even for an odd difference.
    const int margin = (PathBarHeight - PathStripHeight) / 2;
    barLayout->setContentsMargins(0, margin, 0, PathBarHeight - PathStripHeight - margin);
    auto* pnlOutlookBar = new QWidget(this);
    pnlOutlookBar->setObjectName("pnlOutlookBar");
    pnlOutlookBar->setFixedHeight(PathStripHeight);
    // Auto-fill paints the strip with the palette's Window colour; the label inherits the white
    // WindowText from this palette.
    pnlOutlookBar->setAutoFillBackground(true);
    QPalette barPalette = pnlOutlookBar->palette();
    barPalette.setColor(QPalette::Window, QColor(AppWorkspaceColour));
    barPalette.setColor(QPalette::WindowText, Qt::white);
    pnlOutlookBar->setPalette(barPalette);
    auto* stripLayout = new QHBoxLayout(pnlOutlookBar);
    stripLayout->setContentsMargins(8, 0, 8, 0);
    // The path is elided to the strip's width, so it never sets the window's.
    lblVornPath = new TPathLabel(pnlOutlookBar);
    lblVornPath->setObjectName("lblVornPath");
    QFont bold = lblVornPath->font();
    bold.setBold(true);
    lblVornPath->setFont(bold);
    stripLayout->addWidget(lblVornPath);
    barLayout->addWidget(pnlOutlookBar);
}

TFolderPane::TFolderPane(QWidget* parent) : QWidget(parent) {
    setObjectName("pnlFolders");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QWidget(this);
    header->setFixedHeight(FolderHeaderHeight);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 2, 0);
    auto* caption = new QLabel(QStringLiteral("  Folders"), header);
    // Stretch 1 lets the caption take the spare width, pushing the hide button to the right edge.
    headerLayout->addWidget(caption, 1);
    auto* hide = new QToolButton(header);
    hide->setObjectName("btnHideFilderView");
    hide->setAutoRaise(true);
    hide->setIcon(HidePaneIcon());
    hide->setIconSize(QSize(12, 12));
    hide->setFixedSize(17, 17);
    hide->setStatusTip(QStringLiteral("Show / Hide the folder tree"));
    // A signal-to-signal connection: the pane only re-emits the click.
    connect(hide, &QToolButton::clicked, this, &TFolderPane::hideRequested);
    headerLayout->addWidget(hide);
    layout->addWidget(header);

    // The model is parented to the pane rather than the view.
    FModel = new TFolderTreeModel(this);
    trvFolders = new TFolderTreeView(this);
    trvFolders->setObjectName("trvFolders");
    trvFolders->setModel(FModel);
    trvFolders->setHeaderHidden(true);
    trvFolders->setIndentation(TreeIndent);
    // The tree is read-only, with one node selected at a time.
    trvFolders->setEditTriggers(QAbstractItemView::NoEditTriggers);
    trvFolders->setSelectionMode(QAbstractItemView::SingleSelection);
    trvFolders->setUniformRowHeights(true);
    trvFolders->setIconSize(QSize(16, 16));
    layout->addWidget(trvFolders, 1);
}
