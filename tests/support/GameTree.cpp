/*
 * Builds a plan holding a root file, four files under nested folders whose names contain "grass",
 * and an empty "grassland" folder.
 */
#include "GameTree.h"

TVornPlan GameTree() {
    TVornPlan plan;
    plan.Root.AddFile("readme.txt", "hi");
    plan.Root.Add("art/grass.raw", "art grass");
    plan.Root.Add("art/ui/logo.bmp", "BM");
    plan.Root.Add("maps/grass.map", "map grass");
    plan.Root.Add("maps/deep/grass2.raw", "deep grass");
    plan.Root.AddDir("grassland");
    return plan;
}
