// The window's mount bookkeeping without mounting: reading the mount table,
// refusing where mounting is not available, how mounts are made and let go
// (with a stand-in for pellory-cli), and cleaning what ended runs left behind.
#include "app/mount/MountManager.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <unistd.h>

namespace {

void WriteFile(const QString& path, const QByteArray& text, bool executable = false) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    if (executable) file.setPermissions(file.permissions() | QFile::ExeOwner);
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whether `done` held within ten seconds.
bool WaitUntil(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 10000) QThread::msleep(20);
    return done();
}

bool WaitForFile(const QString& path) {
    return WaitUntil([&] { return QFile::exists(path); });
}

}  // namespace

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

// The stand-in notes its arguments and leaves a process behind, named with
// the mount point as a server is, that notes SIGUSR1 and prints its id.
TEST(MountManager, MountsForThisProcessAndAsksTheServerToGoOnceIdle) {
    QTemporaryDir scratch;
    const QString asked = scratch.filePath("asked"), unmounted = scratch.filePath("unmounted");
    TMountManager::TConfig config;
    config.Root = scratch.filePath("mounts");
    config.DeviceFile = scratch.filePath("fuse");
    config.CliProgram = scratch.filePath("cli");
    config.Unmounter = scratch.filePath("unmounter");
    WriteFile(config.DeviceFile, "");
    WriteFile(config.Unmounter, "#!/bin/sh\necho \"$@\" >> " + unmounted.toUtf8() + "\n", true);
    // The server takes SIGUSR1 before it answers, as the real one does.
    const QByteArray cli = R"(#!/bin/sh
rm -f NOTES/ready; echo "$@" > NOTES/args
for point; do :; done
sh -c 'trap "echo > NOTES/asked; exit 0" USR1; echo > NOTES/ready; while :; do sleep 0.05; done' \
    server "$point" > /dev/null 2>&1 &
while [ ! -e NOTES/ready ]; do sleep 0.01; done
echo $! > NOTES/server
echo $!
)";
    WriteFile(config.CliProgram, QByteArray(cli).replace("NOTES", scratch.path().toUtf8()), true);
    const QString archive = scratch.filePath("a.kvres");
    WriteFile(archive, "");

    TMountManager mounts(config);
    const QString point = mounts.MountPointOf(archive);
    EXPECT_EQ(point, config.Root + QStringLiteral("/%1-1/a.kvres").arg(::getpid()));
    EXPECT_TRUE(QDir(point).exists());
    EXPECT_EQ(ReadFile(scratch.filePath("args")), QStringLiteral("mount --owner %1 --idle 5 --rmdir %2 %3\n")
                                                      .arg(::getpid())
                                                      .arg(QFileInfo(archive).canonicalFilePath(), point)
                                                      .toUtf8());
    EXPECT_EQ(mounts.MountPointOf(archive), point);

    // Closed: the server is asked to go, nothing is forced, and the folder is
    // left for the server to remove once it has gone.
    mounts.Unmount(archive);
    EXPECT_TRUE(WaitForFile(asked));
    EXPECT_FALSE(QFile::exists(unmounted));
    EXPECT_TRUE(mounts.ExistingMountPoint(archive).isEmpty());
    EXPECT_TRUE(QDir(point).exists());

    // A server that has died is unmounted at once: nothing can be read anyway.
    const QString second = mounts.MountPointOf(archive);
    EXPECT_NE(second, point);
    const qint64 server = ReadFile(scratch.filePath("server")).trimmed().toLongLong();
    ASSERT_GT(server, 0);
    ::kill(pid_t(server), SIGKILL);
    // Gone, or a zombie: either way its command line reads empty.
    ASSERT_TRUE(
        WaitUntil([&] { return ReadFile(QStringLiteral("/proc/%1/cmdline").arg(server)).isEmpty(); }));
    mounts.UnmountAll();
    EXPECT_EQ(ReadFile(unmounted), "-u -z -q " + second.toUtf8() + "\n");
    EXPECT_FALSE(QDir(QFileInfo(second).path()).exists());
}

TEST(MountManager, CleansTheFoldersOfEndedRunsLeavingMountsThatStillServe) {
    QTemporaryDir scratch;
    TMountManager::TConfig config;
    config.Root = scratch.filePath("mounts");
    config.Unmounter = scratch.filePath("unmounter");
    config.MountTable = scratch.filePath("mountinfo");
    const QString unmounted = scratch.filePath("unmounted");
    WriteFile(config.Unmounter, "#!/bin/sh\necho \"$@\" >> " + unmounted.toUtf8() + "\n", true);
    const QString alive = QString::number(::getpid());  // runs above any process number have ended
    for (const QString& point :
         {alive + "-1/a.kvres", QStringLiteral("999999999-1/serving.kvres"),
          QStringLiteral("999999997-1/idle.kvres"), QStringLiteral("999999995/1/old.kvres")})
        ASSERT_TRUE(QDir().mkpath(config.Root + '/' + point));
    // A dead server's mount point does not answer stat, as this missing one.
    ASSERT_TRUE(QDir().mkpath(config.Root + "/999999996-1"));
    const QString dead = config.Root + "/999999996-1/dead.kvres";
    WriteFile(config.MountTable, "40 35 0:50 / " + config.Root.toUtf8() +
                                     "/999999999-1/serving.kvres ro - fuse.pellory pellory ro\n"
                                     "41 35 0:51 / " +
                                     dead.toUtf8() + " ro - fuse.pellory pellory ro\n");
    // A file inside a run's folder is not ours to delete: that folder stays.
    ASSERT_TRUE(QDir().mkpath(config.Root + "/999999998-1/b.kvres"));
    WriteFile(config.Root + "/999999998-1/b.kvres/kept", "x");

    TMountManager mounts(config);
    EXPECT_EQ(mounts.CleanStale(), 3);
    EXPECT_EQ(ReadFile(unmounted), "-u -z -q " + dead.toUtf8() + "\n");
    EXPECT_EQ(QDir(config.Root).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList({alive + "-1", "999999998-1", "999999999-1"}));
    EXPECT_TRUE(QDir(config.Root + "/999999999-1/serving.kvres").exists());
    EXPECT_TRUE(QFile::exists(config.Root + "/999999998-1/b.kvres/kept"));
}
