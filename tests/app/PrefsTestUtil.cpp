/*
 * File helpers for the preferences tests, plus the plan of an archive with fixed header texts, a
 * directory, and stored, compressed and empty files.
 */
#include "PrefsTestUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>
#include <vector>

QString MakeTempFolder() {
    // The static vector keeps every folder alive until exit, when their destructors remove them.
    // Each call adds one more folder.
    static std::vector<std::unique_ptr<QTemporaryDir>> folders;
    folders.push_back(std::make_unique<QTemporaryDir>(QDir::tempPath() + "/pellory-prefs-XXXXXX"));
    if (!folders.back()->isValid()) throw std::runtime_error("no temporary folder");
    return folders.back()->path();
}

void WriteBytes(const QString& fileName, const QByteArray& bytes) {
    // Missing parent folders are created first. A short write fails just as a failed open does.
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + fileName.toStdString());
}

QByteArray ReadBytes(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + fileName.toStdString());
    return file.readAll();
}

TVornPlan KnownArchivePlan() {
    TVornPlan plan;
    plan.Header.HeaderVersion = 0x00010002;
    plan.Header.Title = u"Karvold Resources";
    plan.Header.Copyright = u"(c) Ostren";
    plan.Header.Author = u"Build Team";
    plan.Header.BuildInfo = u"nightly 42";
    plan.Header.Description = u"Line one\r\nLine two";
    plan.Header.Priority = 1;
    plan.Header.Guid = {0x01234567, 0x89AB, 0xCDEF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
    plan.Header.IndexCRC32 = 0xDEADBEEF;
    // AddFile is called on the new "docs" directory, so the entry is "docs/readme.txt".
    // ForceCompressedSize sets 1234 as the compression header value.
    plan.Root.AddDir("docs").AddFile("readme.txt", "hello, world").ForceCompressedSize = 1234;
    plan.Root.AddFile("big.dat", std::string(1000, 'a')).Zlib(9);
    // An entry with no bytes is still marked for zlib, with no level given.
    plan.Root.AddFile("empty.bin", std::string()).Zlib();
    return plan;
}
