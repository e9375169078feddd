// The nodes a comparison can take: the open archives as the folder tree
// lists them, then the layered views, oldest first.
#pragma once

#include "ui/compare/CompareHost.h"
#include "ui/shared/LayeredNodes.h"

class TBrowseSession;

class TOpenNodes final : public ICompareNodes {
public:
    TOpenNodes(const TBrowseSession& session, const ILayeredTree& tree, const ILayeredNodes& layered)
        : FSession(session), FTree(tree), FLayered(layered) {}
    std::vector<TCompareOperand> OpenNodes() const override;
    // The current layered node, else the current archive.
    int CurrentNode() const override;

private:
    const TBrowseSession& FSession;
    const ILayeredTree& FTree;
    const ILayeredNodes& FLayered;
};
