// Extracting from a layered view: the files the game uses below some of its
// nodes, each read from its winner's archive, planned archive by archive.
#pragma once

#include "app/extract/ExtractEngine.h"
#include "app/game/LayeredView.h"

#include <QString>

#include <cstdint>
#include <vector>

// The view's child lists (TLayeredView::BuildChildLists), when made already.
struct TChildLists {
    std::vector<uint32_t> Start, List;
};

// One plan per layer: the winning file of each path below `nodes`, into its
// merged folder below `destination` (straight into it when `flat`; the
// folders above `base` left out), and each folder whose name cannot be
// used, refused. `children` saves making the child lists again.
std::vector<TExtractPlan> PlanFolderExtraction(const TLayeredView& view, const QString& destination,
                                               const std::vector<uint32_t>& nodes, bool flat,
                                               uint32_t base = TLayeredView::Root,
                                               const TChildLists* children = nullptr);
