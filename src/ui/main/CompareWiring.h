// The comparison's view of the window: the open archives of the session and
// the game room's layered view as the nodes to compare, and the file list's
// place to show the differences in.
#pragma once

#include "ui/compare/CompareHost.h"

class QWidget;
class TBrowseSession;
class TBrowser;
class TGameControl;

class TWindowCompareNodes : public ICompareNodes {
public:
    TWindowCompareNodes(const TBrowseSession& session, const TBrowser& browser, const TGameControl& game)
        : FSession(session), FBrowser(browser), FGame(game) {}
    // The archives as the folder tree lists them, then the layered views, oldest first.
    std::vector<TCompareOperand> OpenNodes() const override;
    // The current layered node, else the current archive.
    int CurrentNode() const override;

private:
    const TBrowseSession& FSession;
    const TBrowser& FBrowser;
    const TGameControl& FGame;
};

class TWindowCompareListPlace : public ICompareListPlace {
public:
    // `list`: the file list, in a box layout with Find's field.
    explicit TWindowCompareListPlace(QWidget& list) : FList(list) {}
    void ShowInsteadOfList(QWidget* differences) override;
    void ShowListAgain(QWidget* differences) override;

private:
    QWidget& FList;
};
