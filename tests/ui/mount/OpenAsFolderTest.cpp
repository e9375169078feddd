// Open as Folder in the window: the current archive, or a layered node's
// game folder as the union of its archives, mounted and handed to the
// desktop; closing the node lets its mount go.
#include "UiTestSupport.h"
#include "game/LayeredWindow.h"

#include "ui/main/MainWindow.h"

#include <QAction>
#include <QDesktopServices>
#include <QFile>
#include <QTest>
#include <QUrl>

#include <unistd.h>

namespace {
bool IsMountPoint(const QString& folder) {
    QFile mounts("/proc/self/mountinfo");
    if (!mounts.open(QIODevice::ReadOnly)) return false;
    const QByteArray field = ' ' + QFile::encodeName(folder) + ' ';
    return mounts.readAll().contains(field);
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}
}  // namespace

class TestOpenAsFolder : public QObject {
    Q_OBJECT
public slots:
    // The desktop's handler of file URLs while a test runs.
    void Opened(const QUrl& url) { FOpened << url; }

private slots:
    void anArchiveAndALayeredNodeOpenMountedAndTheirMountsGoWhenClosed() {
        if (access("/dev/fuse", R_OK | W_OK) != 0) QSKIP("this system cannot mount FUSE file systems");
        TUiFixture f;
        TVornPlan base = FactoryLayer();
        base.Root.Add("art/base.txt", "only in base");
        TVornPlan single;
        single.Root.Add("one.txt", "one");
        f.Save("game/base.kvres", base);
        f.Save("game/patch.kvres", LogoPatchLayer());
        const QString archive = f.Save("single.kvres", single);
        QDesktopServices::setUrlHandler("file", this, "Opened");
        TfrmMain& w = f.NewWindow({archive});
        QAction* openAsFolder = w.findChild<QAction*>("actOpenAsFolder");
        QVERIFY(openAsFolder);

        struct TCase {
            bool Layered;
            const char* Below;  // a file below the mount point
            QByteArray Expected;
        };
        // The layered node's union: the patch's version and spelling win.
        for (const TCase& c : {TCase{false, "/one.txt", "one"}, TCase{true, "/ART/Logo.txt", "patched logo"}}) {
            if (c.Layered) QVERIFY(OpenLayeredNode(w, f.Path("game")));
            QVERIFY(openAsFolder->isEnabled());
            openAsFolder->trigger();
            if (!f.Errors.isEmpty() && f.Errors.first().contains("fuse", Qt::CaseInsensitive))
                QSKIP("this system cannot mount FUSE file systems");
            QCOMPARE(f.Errors, QStringList());
            QCOMPARE(FOpened.size(), 1);
            const QString point = FOpened.takeFirst().toLocalFile();
            QVERIFY(IsMountPoint(point));
            QCOMPARE(ReadAll(point + c.Below), c.Expected);
            if (c.Layered) QCOMPARE(ReadAll(point + "/ART/base.txt"), QByteArray("only in base"));
            w.CloseCurrentArchive();
            QTRY_VERIFY_WITH_TIMEOUT(!IsMountPoint(point), 15000);
        }
        QDesktopServices::unsetUrlHandler("file");
    }

    void cleanup() { QDesktopServices::unsetUrlHandler("file"); }

private:
    QList<QUrl> FOpened;
};

QObject* NewOpenAsFolderTest() { return new TestOpenAsFolder; }
#include "OpenAsFolderTest.moc"
