// The window's mount bookkeeping without mounting: reading the mount table,
// refusing where mounting is not available, and cleaning what ended runs
// left behind.
#include "app/mount/MountManager.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

TEST(MountManager, FindsItsMountPointsInTheMountTable) {
    const QByteArray table =
        "36 35 98:0 /mnt1 /mnt/other rw - ext3 /dev/root rw\n"
        "40 35 0:50 / /run/user/1000/pellory2-mounts/77/1/a\\040b.kvres ro - fuse.pellory-cli pellory-cli "
        "ro\n"
        "41 35 0:51 / /run/user/1000/pellory2-mounts-other/1 ro - fuse.x x ro\n"
        "42 35 0:52 / /run/user/1000/pellory2-mounts/78/2/c\\134d ro - fuse.pellory-cli pellory-cli ro\n"
        "garbage\n";
    EXPECT_EQ(MountPointsUnder(table, "/run/user/1000/pellory2-mounts"),
              QStringList({"/run/user/1000/pellory2-mounts/77/1/a b.kvres",
                           "/run/user/1000/pellory2-mounts/78/2/c\\d"}));
    EXPECT_EQ(MountPointsUnder(table, "/run/user/1000/pellory2-mounts/78/"),
              QStringList({"/run/user/1000/pellory2-mounts/78/2/c\\d"}));
}

TEST(MountManager, SaysWhyMountingIsNotAvailable) {
    QTemporaryDir scratch;
    TMountManager::TConfig config;
    config.Root = scratch.filePath("mounts");
    config.CliProgram = scratch.filePath("no-such-cli");
    config.DeviceFile = scratch.filePath("fuse");
    TMountManager mounts(config);
    EXPECT_EQ(mounts.Unavailable(), config.DeviceFile + " is not available");
    QFile archive(scratch.filePath("a.kvres"));
    ASSERT_TRUE(archive.open(QIODevice::WriteOnly));
    archive.close();
    try {
        mounts.MountPointOf(archive.fileName());
        FAIL() << "mounted without a device";
    } catch (const EMountError& e) {
        EXPECT_EQ(QString(e.what()), config.DeviceFile + " is not available");
    }
    EXPECT_FALSE(QDir(config.Root).exists());
}

TEST(MountManager, CleansTheFoldersOfEndedRunsOnly) {
    QTemporaryDir scratch;
    TMountManager::TConfig config;
    config.Root = scratch.path();
    config.Unmounter = "true";          // nothing is mounted here
    const QString ended = "999999999";  // above any process number
    const QString alive = QString::number(::getpid());
    for (const QString& run : {ended, alive})
        ASSERT_TRUE(QDir().mkpath(scratch.filePath(run + "/1/a.kvres")));
    // A file inside a run's folder is not ours to delete: that folder stays.
    ASSERT_TRUE(QDir().mkpath(scratch.filePath("999999998/1/b.kvres")));
    QFile stray(scratch.filePath("999999998/1/b.kvres/kept"));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.close();

    TMountManager mounts(config);
    EXPECT_EQ(mounts.CleanStale(), 1);
    EXPECT_FALSE(QDir(scratch.filePath(ended)).exists());
    EXPECT_TRUE(QDir(scratch.filePath(alive + "/1/a.kvres")).exists());
    EXPECT_TRUE(QFile::exists(scratch.filePath("999999998/1/b.kvres/kept")));
}
