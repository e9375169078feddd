/*
 * Test helpers that save archive plans into a temporary folder, which is removed with its
 * TTempFolder, and that build plans of many empty files spread over folders.
 */
#include "AppTestUtil.h"

#include "app/browse/OpenArchives.h"

#include <QDir>
#include <QFile>

TTempFolder::TTempFolder() { FDir.setAutoRemove(true); }

QString TTempFolder::Path(const QString& name) const {
    // An empty name gives the folder's own path.
    return name.isEmpty() ? FDir.path() : QDir(FDir.path()).filePath(name);
}

QString TTempFolder::Save(const QString& name, const TVornPlan& plan) const {
    const QString path = Path(name);
    BuildVorn(plan).Save(QFile::encodeName(path).toStdString());
    return path;
}

std::unique_ptr<TVornFile> OpenSaved(const QString& path) { return OpenVornFile(path); }

TVornPlan SpreadFiles(int count, int folders, const std::string& folder, const std::string& file) {
    TVornPlan plan;
    for (int i = 0; i < count; ++i)
        plan.Root.Add(folder + std::to_string(i % folders) + "/" + file + std::to_string(i), "");
    return plan;
}
