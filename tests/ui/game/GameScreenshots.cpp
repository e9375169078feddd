// Writes a small game folder into DIR/game and shows the main window with
// its layered node, the folder "data" listed; with "versions", the Versions
// dialog of a file several archives hold as well. Run by hand on a display to take pictures:
//   ui_game_screenshots DIR [versions]
#include "VornWriter.h"
#include "ui/browse/FolderTreeModel.h"
#include "ui/filelist/FileListModel.h"
#include "ui/game/GameControl.h"
#include "ui/main/MainWindow.h"
#include "ui/main/PelloryApplication.h"
#include "viewers/BuiltinViewers.h"

#include <QDir>
#include <QFile>
#include <QTreeView>

namespace {
// Builds one archive from a plan with the given priority and name/body pairs. It creates the
// parent folder first, so Save has a directory to write into for paths such as "lang/" and
// "mods/".
void Write(const QString& path, uint32_t priority, const std::vector<std::pair<std::string, std::string>>& files) {
    TVornPlan plan;
    plan.Header.Priority = priority;
    for (const auto& [name, body] : files) plan.Root.Add(name, body);
    QDir().mkpath(QFileInfo(path).path());
    BuildVorn(plan).Save(path.toStdString());
}
}  // namespace

int main(int argc, char** argv) {
    RegisterBuiltinFormats();
    TPelloryApplication app(argc, argv);
    // Without a DIR argument it exits with code 2 before making any file or window.
    if (argc < 2) return 2;
    const QString game = QString(argv[1]) + "/game";
    const bool versions = argc > 2 && QString(argv[2]) == "versions";
    // The priorities rise from base to lang, patch and mods. The two mods share one priority.
    // data/units.txt sits in base, patch and both mods, so its Versions dialog has four rows, two
    // of them of equal priority.
    Write(game + "/base.kvres", 0x00000000,
          {{"art/ui/splash.bmp", "factory splash"}, {"art/ui/cursor.bmp", "cursor"},
           {"data/units.txt", "units 1.0"}, {"data/rules.txt", "rules 1.0"}, {"readme.txt", "read me"}});
    Write(game + "/lang/english.kvres", 0x00001000, {{"text/strings.txt", "strings"}, {"data/rules.txt", "rules en"}});
    Write(game + "/patch/patch1.kvres", 0x00013000, {{"art/ui/splash.bmp", "patched splash"}, {"data/units.txt", "units 1.1"}});
    Write(game + "/mods/bigmod.kvres", 0x00014000, {{"data/units.txt", "modded units"}, {"art/ui/splash.bmp", "patched splash"}});
    Write(game + "/mods/othermod.kvres", 0x00014000, {{"data/units.txt", "other units"}});
    // A file that is no archive, so opening the folder leaves one file out and says so in the
    // window.
    QFile broken(game + "/mods/broken.kvres");
    broken.open(QIODevice::WriteOnly);
    broken.write("not an archive");
    broken.close();

    TfrmMain window;
    window.show();
    TGameControl& control = window.Game();
    // Connected before OpenFolder, so the shown signal cannot be missed. The lambda expands the
    // tree, makes the first node's "data" child current, then makes units.txt current in the file
    // list that this fills, and only then opens Versions for that row.
    QObject::connect(&control, &TGameControl::layeredViewShown, &window, [&] {
        window.FolderView()->expandAll();
        const QModelIndex node = window.FolderModel()->index(0, 0);
        for (int row = 0; row < window.FolderModel()->rowCount(node); ++row)
            if (window.FolderModel()->index(row, 0, node).data().toString() == "data")
                window.FolderView()->setCurrentIndex(window.FolderModel()->index(row, 0, node));
        for (int row = 0; row < window.FileModel()->rowCount(); ++row)
            if (window.FileModel()->index(row, 0).data().toString() == "units.txt")
                window.ListView()->setCurrentIndex(window.FileModel()->index(row, 0));
        if (versions) control.ShowVersions();
    });
    // The folder opens off the window's thread. The shown signal, and with it the selection above,
    // arrives once app.exec() runs the event loop.
    control.OpenFolder(game);
    return app.exec();
}
