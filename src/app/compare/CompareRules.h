// When the comparison's commands are enabled: "Compare With..." needs a
// current node (an archive or a layered view) and another open node to
// compare it with; View Old and View New need a current difference whose
// side is a file.
#pragma once

struct TCompareStatus {
    bool NodeCurrent = false;  // an archive or a layered node is current
    int OpenNodes = 0;         // archives and layered views open
    bool RowCurrent = false;   // a difference is the current row
    bool OldIsFile = false;    // its old side is a file
    bool NewIsFile = false;    // its new side is a file
};

struct TCompareCommandStates {
    bool CompareWith = false;
    bool ViewOld = false;
    bool ViewNew = false;
};

constexpr TCompareCommandStates CompareCommandRules(const TCompareStatus& status) {
    return {status.NodeCurrent && status.OpenNodes >= 2, status.RowCurrent && status.OldIsFile,
            status.RowCurrent && status.NewIsFile};
}
