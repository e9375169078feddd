// The Thumbnails style: which rows ask for thumbnails, cancelling on scroll
// and folder change, pictures arriving from the workers, Find's results,
// and the bounded cache.
#include "UiTestSupport.h"

#include "SampleContent.h"
#include "app/formats/FormatRegistry.h"
#include "ui/filelist/FileListModel.h"
#include "ui/filelist/FileViews.h"
#include "ui/pictures/ThumbnailMaker.h"
#include "ui/pictures/Thumbnails.h"

#include <QApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

namespace {

uint32_t Solid(int, int, int, int) { return 0xFFFF0000; }  // opaque red (A, R, G, B)

// Folder "tex" holds `count` small textures; folder "mixed" one of each kind.
TBuiltVorn ThumbnailArchive(int count) {
    TVornPlan plan;
    TEntryPlan& tex = plan.Root.AddDir("tex");
    for (int i = 0; i < count; ++i)
        tex.AddFile("t" + std::to_string(1000 + i) + ".raw", MakeRawTexture(8, 8, 1, Solid));
    TEntryPlan& mixed = plan.Root.AddDir("mixed");
    mixed.AddFile("wide.raw", MakeRawTexture(200, 100, 1, Solid));
    mixed.AddFile("pic.bmp", MakeBitmap(10, 40, Solid));
    mixed.AddFile("broken.raw", std::string("ipaR8888\x01\x00\x01\x00\x40\x00\x40\x00", 16));
    mixed.AddFile("notes.txt", "text");
    mixed.AddFile("LOGO.BMP", MakeBitmap(10, 40, Solid));  // the viewers take no ".BMP"
    return BuildVorn(plan);
}

const TFileTypeLookup& Types() {
    static const TFileTypeLookup types{GetFileTypeDescription, GetFileIconIndex};
    return types;
}

TRows RowsOf(const TVornFile& vorn, const char* folder) {
    uint32_t child = 0;
    for (uint32_t next = vorn.GetChild(vorn.GetRootOffset(), 0, child);;
         next = vorn.GetChild(vorn.GetRootOffset(), next, child)) {
        if (vorn.GetName(child) == folder) break;
        if (next == 0) return {};
    }
    TRows rows;
    BuildRows(vorn, child, Types(), rows);
    return rows;
}

// A model shown by the icon view in the Thumbnails style.
struct TThumbnailList {
    explicit TThumbnailList(int workers) : Thumbnails(workers) {
        View.setModel(&Model);
        View.SetStyle(TFileIconView::Thumbnails, 1.0);
        View.resize(420, 320);
        Model.SetThumbnails(&Thumbnails);
        // As the list pane does.
        const auto keepVisible = [this] {
            const auto [first, last] = View.VisibleRows();
            if (last >= first) Model.KeepThumbnailsFor(first, last);
        };
        QObject::connect(&View, &TFileIconView::visibleRowsChanged, &View, keepVisible);
        QObject::connect(&Thumbnails, &TThumbnails::aboutToStartJobs, &View, keepVisible);
    }
    // Paints the rows on screen now, as a repaint of the view would, then
    // lets the jobs asked for start (without waiting for any).
    void Paint() {
        View.viewport()->grab();
        QCoreApplication::sendPostedEvents(&Thumbnails);
    }
    int RowNamed(const std::string& name) const {
        for (int row = 0; row < Model.rowCount(); ++row)
            if (Model.Row(row).Name == name) return row;
        return -1;
    }
    QImage Decoration(int row) const {
        return Model.data(Model.index(row, 0), Qt::DecorationRole).value<QImage>();
    }

    TThumbnails Thumbnails;
    TFileListModel Model;
    TFileIconView View;
};

class TestThumbnails : public QObject {
    Q_OBJECT

private slots:
    void onlyRowsOnScreenAskAndLeavingCancels() {
        const TBuiltVorn built = ThumbnailArchive(400);
        const auto vorn = TVornFile::OpenMemory(built.Bytes.data(), built.Bytes.size());
        TThumbnailList list(0);  // jobs wait: their counts are exact
        list.Model.SetListing(vorn.get(), RowsOf(*vorn, "tex"));
        list.View.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list.View));
        list.Paint();

        const auto [first, last] = list.View.VisibleRows();
        const size_t onScreen = size_t(last - first + 1);
        QCOMPARE(first, 0);
        QVERIFY(onScreen > 4 && onScreen < 100);
        const TThumbnailQueue& queue = list.Thumbnails.Queue();
        QCOMPARE(queue.Waiting(), onScreen);
        QVERIFY(queue.Requested() < onScreen + 6);  // rows painted just off screen are dropped
        QCOMPARE(queue.Requested() - queue.Cancelled(), onScreen);

        // Scrolled to the end: the first screen's jobs go, the last screen's come.
        const size_t cancelled = queue.Cancelled();
        list.View.scrollToBottom();
        QCOMPARE(queue.Cancelled(), cancelled + onScreen);
        list.Paint();
        const auto [newFirst, newLast] = list.View.VisibleRows();
        QCOMPARE(newLast, 399);
        QCOMPARE(queue.Waiting(), size_t(newLast - newFirst + 1));

        // Another folder: nothing of this one is made.
        list.Model.SetListing(vorn.get(), RowsOf(*vorn, "mixed"));
        QCOMPARE(queue.Cancelled(), queue.Requested());
        QCOMPARE(queue.Started(), size_t(0));
        QCOMPARE(queue.Waiting(), size_t(0));
    }

    void picturesArriveScaledAndBrokenOnesGetAMarkOfTheirOwn() {
        const TBuiltVorn built = ThumbnailArchive(0);
        const auto vorn = TVornFile::OpenMemory(built.Bytes.data(), built.Bytes.size());
        TThumbnailList list(2);
        list.Model.SetListing(vorn.get(), RowsOf(*vorn, "mixed"));
        const int wide = list.RowNamed("wide.raw"), bmp = list.RowNamed("pic.bmp");
        const int broken = list.RowNamed("broken.raw"), text = list.RowNamed("notes.txt");
        const QImage placeholder = list.Decoration(broken);

        QSignalSpy ready(&list.Thumbnails, &TThumbnails::thumbnailReady);
        list.View.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list.View));
        list.Paint();
        QTRY_COMPARE(ready.count(), 3);
        // The text row asks for nothing, nor does a bitmap the viewers do not open as one.
        QCOMPARE(list.Thumbnails.Queue().Requested(), size_t(3));

        // 200 x 100 fits as 96 x 48, centred; 10 x 40 keeps its size.
        const QImage wideCell = list.Decoration(wide);
        QCOMPARE(wideCell.size(), QSize(96, 96));
        QCOMPARE(wideCell.pixel(48, 48), qRgb(255, 0, 0));
        QCOMPARE(wideCell.pixel(0, 24), qRgb(255, 0, 0));
        QCOMPARE(qAlpha(wideCell.pixel(48, 23)), 0);
        const QImage bmpCell = list.Decoration(bmp);
        QCOMPARE(qAlpha(bmpCell.pixel(43, 28)), 255);
        QCOMPARE(qAlpha(bmpCell.pixel(42, 48)), 0);

        // Not the look of one still loading: the icon with a red sign.
        const QImage brokenCell = list.Decoration(broken);
        QVERIFY(brokenCell != placeholder);
        QCOMPARE(brokenCell.size(), placeholder.size());
        QVERIFY(qRed(brokenCell.pixel(65, 55)) > 150 && qGreen(brokenCell.pixel(65, 55)) < 60);
        QCOMPARE(brokenCell.pixel(48, 40), placeholder.pixel(48, 40));
        QVERIFY(list.Decoration(text).size() == QSize(96, 96));
        QCOMPARE(list.Decoration(list.RowNamed("LOGO.BMP")), list.Decoration(text));  // the document icon
        QCOMPARE(list.Thumbnails.Queue().Requested(), size_t(3));  // a broken picture is not tried again
    }

    // A wheel notch moves the desktop's lines per notch as rows of cells,
    // after resizes and zooms too, as the list styles move rows.
    void wheelScrollsTheIconStylesByRows() {
        const TBuiltVorn built = ThumbnailArchive(400);
        const auto vorn = TVornFile::OpenMemory(built.Bytes.data(), built.Bytes.size());
        TThumbnailList list(0);
        list.Model.SetListing(vorn.get(), RowsOf(*vorn, "tex"));
        list.View.resize(420, 900);
        list.View.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list.View));
        QScrollBar* bar = list.View.verticalScrollBar();
        const auto notch = [&] {
            const int before = bar->value();
            const QPointF at = list.View.viewport()->rect().center();
            QWheelEvent wheel(at, list.View.viewport()->mapToGlobal(at), {}, {0, -120}, Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(list.View.viewport(), &wheel);
            return bar->value() - before;
        };
        const auto rowHeight = [&] {
            const QModelIndex first = list.Model.index(0, 0);
            int row = 1;
            while (list.View.visualRect(list.Model.index(row, 0)).top() == list.View.visualRect(first).top())
                ++row;
            return list.View.visualRect(list.Model.index(row, 0)).top() - list.View.visualRect(first).top();
        };
        const int lines = QApplication::wheelScrollLines();
        QCOMPARE(bar->singleStep(), rowHeight());
        QCOMPARE(notch(), lines * rowHeight());

        list.View.resize(700, 1000);
        list.View.SetStyle(TFileIconView::BigIcons, 1.5);
        QCoreApplication::processEvents();  // the delayed layout
        QCOMPARE(bar->singleStep(), rowHeight());
        QCOMPARE(notch(), lines * rowHeight());

        // Small icons scroll by rows of the list: one step is one row.
        list.View.SetStyle(TFileIconView::SmallIcons, 1.0);
        list.View.scrollToTop();
        QCoreApplication::processEvents();
        QCOMPARE(bar->singleStep(), 1);
        QCOMPARE(notch(), lines);
    }

    void findResultsShowThumbnails() {
        const TBuiltVorn built = ThumbnailArchive(0);
        const auto vorn = TVornFile::OpenMemory(built.Bytes.data(), built.Bytes.size());
        TThumbnailList list(1);
        const TRows rows = RowsOf(*vorn, "mixed");
        list.Model.StartResults(vorn.get(), Types());
        TFindBatch batch;
        batch.Folders.push_back({vorn->GetRootOffset(), "mixed"});
        batch.Entries.push_back({rows.at(0).Offset, 0});
        list.Model.AppendResults(batch);
        QSignalSpy ready(&list.Thumbnails, &TThumbnails::thumbnailReady);
        QSignalSpy changed(&list.Model, &QAbstractItemModel::dataChanged);
        list.Decoration(0);
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(list.Decoration(0).pixel(48, 48), qRgb(255, 0, 0));
    }

    // The maker takes the names the viewers open as pictures, by their exact
    // extension, whatever the bytes.
    void makerFollowsThePictureNameRule() {
        const TBytes bitmap = MakeBitmap(10, 40, Solid);
        const TBytes texture = MakeRawTexture(200, 100, 1, Solid);
        const struct {
            const char* Name;
            const TBytes* Bytes;
            bool Made;
        } cases[] = {
            {"pic.bmp", &bitmap, true},       {"LOGO.BMP", &bitmap, false},
            {"a.Bmp", &bitmap, false},        {"grass.raw", &texture, true},
            {"Grass.RAW", &texture, false},   {"art\\ui\\x.raw", &texture, true},
            {"grass.raw.txt", &texture, false}, {"grass.raw", &bitmap, false},
        };
        for (const auto& c : cases) {
            const QImage cell = MakeThumbnail(c.Name, reinterpret_cast<const uint8_t*>(c.Bytes->data()),
                                              uint32_t(c.Bytes->size()), 32);
            QVERIFY2(!cell.isNull() == c.Made, c.Name);
            QVERIFY2(cell.isNull() || cell.size() == QSize(32, 32), c.Name);
        }
    }

    void cacheKeepsItsBoundDroppingTheLeastRecentlyShown() {
        QImage thumb(96, 96, QImage::Format_ARGB32_Premultiplied);
        const size_t each = size_t(thumb.sizeInBytes());
        TThumbnailCache cache(3 * each);
        int archiveA = 0, archiveB = 0;
        const auto key = [](const int& archive, uint32_t offset) {
            return TThumbnailKey{reinterpret_cast<const TVornFile*>(&archive), offset};
        };
        cache.Insert(key(archiveA, 1), thumb);
        cache.Insert(key(archiveA, 2), thumb);
        cache.Insert(key(archiveB, 3), thumb);
        QCOMPARE(cache.Find(key(archiveA, 1)), TThumbnailCache::TState::Ready);  // shown again
        cache.Insert(key(archiveA, 4), thumb);
        QCOMPARE(cache.Find(key(archiveA, 2)), TThumbnailCache::TState::Missing);
        QCOMPARE(cache.Find(key(archiveA, 1)), TThumbnailCache::TState::Ready);
        QCOMPARE(cache.Bytes(), 3 * each);

        cache.Insert(key(archiveA, 5), QImage());  // undecodable: remembered, nearly free
        QCOMPARE(cache.Find(key(archiveA, 5)), TThumbnailCache::TState::Failed);
        QVERIFY(cache.Bytes() <= cache.Limit());

        cache.ForgetArchive(reinterpret_cast<const TVornFile*>(&archiveA));
        QCOMPARE(cache.Count(),
                 size_t(cache.Find(key(archiveB, 3)) == TThumbnailCache::TState::Ready ? 1 : 0));
    }

    void aCancelledRunningJobWantedAgainIsQueuedAgain() {
        TThumbnailQueue queue(1);
        const TThumbnailKey a{nullptr, 1}, b{nullptr, 2};
        queue.Want(a);
        queue.Want(b);
        const auto job = queue.Next();
        QVERIFY(job && job->Key == a);
        QVERIFY(!queue.Next());  // one worker
        queue.KeepOnly([&](const TThumbnailKey& key) { return key == b; });
        QVERIFY(job->Cancel->load());
        queue.Want(a);  // scrolled back before the worker noticed
        queue.Finished(a, false);
        const auto again = queue.Next();
        QVERIFY(again && again->Key == a);
        QCOMPARE(queue.Cancelled(), size_t(1));
    }
};

}  // namespace

QObject* NewThumbnailTest() { return new TestThumbnails; }

#include "ThumbnailTest.moc"
