/*
 * Builds a TComparison of two nodes. When both are archives, TComparer opens their indexes in
 * parallel and diffs them folder by folder. If that diff raises ENeedsLayeredView or EVornError,
 * it drops what it gathered and diffs both sides as layered views instead. The visitor keeps only
 * the rows that differ, appending each path to one shared text, and polls the cancel flag for
 * every row. Compare is the entry point.
 */
#include "app/compare/Comparison.h"

#include "archive/VornError.h"

#include <exception>
#include <future>
#include <optional>

// A view side gets the path of the layer its entry came from. An archive side gets the operand's
// own file.
const std::string& TComparison::ArchiveOf(const TDiffSide& side, bool oldSide) const {
    const std::shared_ptr<const TLayeredView>& view = oldSide ? FOldView : FNewView;
    if (view) return view->Layers()[side.Layer].Path;
    return oldSide ? FOld.ArchivePath : FNew.ArchivePath;
}

// Makes one comparison: opens what each side needs and keeps the rows that differ.
class TComparer {
public:
    TComparer(const TCompareOperand& oldSide, const TCompareOperand& newSide, const std::atomic<bool>& cancel)
        : FCancel(cancel), FResult(std::make_unique<TComparison>()) {
        FResult->FOld = oldSide;
        FResult->FNew = newSide;
    }

    std::unique_ptr<TComparison> Run() {
        TComparison& result = *FResult;
        std::optional<std::string> damage;
        if (!result.FOld.View && !result.FNew.View) {
            // Both indexes read side by side; the old side's failure is named first.
            auto oldVorn = std::async(std::launch::async, [&] { return OpenArchive(result.FOld); });
            std::exception_ptr newFailure;
            try {
                result.FNewVorn = OpenArchive(result.FNew);
            } catch (...) {
                // The new side's failure is held rather than raised at once, so the old side's
                // task is always joined first.
                newFailure = std::current_exception();
            }
            // get() rethrows the old side's failure, so it is reported ahead of the new side's.
            result.FOldVorn = oldVorn.get();
            if (newFailure) std::rethrow_exception(newFailure);
            try {
                result.FCounts = DiffArchives(*result.FOldVorn, *result.FNewVorn, Visitor());
                return std::move(FResult);
            } catch (const ENeedsLayeredView&) {
            } catch (const EVornError& error) {
                // The views' builder names the archive whose tree is damaged.
                damage = error.what();
            }
            // Rows and paths from the partial archive diff are dropped so the views' diff starts
            // empty, and both indexes are released.
            result.FRows.clear();
            result.FPaths.clear();
            result.FOldVorn.reset();
            result.FNewVorn.reset();
        }
        result.FOldView = ViewOf(result.FOld);
        result.FNewView = ViewOf(result.FNew);
        // The views are built before the damage is raised, so a side that cannot be read at all
        // reports its own error from ViewOf first.
        if (damage)
            throw std::runtime_error(result.FOld.Caption + " or " + result.FNew.Caption + ": " + *damage);
        result.FCounts = DiffViews(*result.FOldView, *result.FNewView, Visitor());
        return std::move(FResult);
    }

private:
    TDiffVisitor Visitor() {
        return [this](const TDiffRow& row) {
            // Raising here unwinds through the diff and out of Run. A relaxed load is enough
            // because only the flag is read.
            if (FCancel.load(std::memory_order_relaxed)) throw ECompareCancelled();
            // Same paths are only counted in the diff's counts.
            if (row.Kind == TDiffKind::Same) return;
            TComparison& result = *FResult;
            // PathStart is the text's length before the append. Example: paths "a/b" then "c" give
            // (0, 3) and (3, 1).
            result.FRows.push_back({row.Kind, static_cast<uint32_t>(result.FPaths.size()),
                                    static_cast<uint32_t>(row.Path.size()), row.Old, row.New});
            result.FPaths += row.Path;
        };
    }

    static std::unique_ptr<TVornFile> OpenArchive(const TCompareOperand& operand) {
        try {
            return TVornFile::Open(operand.ArchivePath);
        } catch (const std::exception& error) {
            // Any std::exception from opening gets the caption prefix, so the message names the
            // side.
            throw std::runtime_error(operand.Caption + ": " + error.what());
        }
    }

    // A layered view as it is; an archive as a view of itself.
    static std::shared_ptr<const TLayeredView> ViewOf(const TCompareOperand& operand) {
        if (operand.View) return operand.View;
        std::shared_ptr<const TLayeredView> view = TLayeredView::OfFiles({operand.ArchivePath});
        // A view that kept no layer gives the first left-out reason, or a generic text when none
        // was recorded.
        if (view->Layers().empty())
            throw std::runtime_error(operand.Caption + ": " +
                                     (view->LeftOut().empty() ? "cannot be read" : view->LeftOut().front().Reason));
        return view;
    }

    const std::atomic<bool>& FCancel;
    std::unique_ptr<TComparison> FResult;
};

std::unique_ptr<TComparison> Compare(const TCompareOperand& oldSide, const TCompareOperand& newSide,
                                     const std::atomic<bool>& cancel) {
    // The temporary TComparer hands over its result through Run and is then destroyed.
    return TComparer(oldSide, newSide, cancel).Run();
}
