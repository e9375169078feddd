// Writes a picture of each dialog into the folder given as the argument:
// dialog-vorn-info.png, dialog-vorn-info-advanced.png, dialog-properties.png,
// dialog-options.png, dialog-save-plc.png. Run it under Xvfb.
#include "PrefsTestUtil.h"

#include "app/settings/FolderOptions.h"
#include "ui/dialogs/FormOptions.h"
#include "ui/dialogs/FormProperties.h"
#include "ui/dialogs/FormSavePLC.h"
#include "ui/dialogs/FormVornProperties.h"

#include "archive/VornFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QTabWidget>

#include <cstdio>

namespace {

// Shows the dialog and processes events so it is laid out and painted, then grabs it into the PNG
// file and hides it again. A failed write is reported on stderr, and the run continues.
void Save(QWidget& dialog, const QString& folder, const QString& name) {
    dialog.show();
    QApplication::processEvents();
    const QString file = QDir(folder).filePath(name);
    if (!dialog.grab().save(file)) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    dialog.hide();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Exactly one argument, the output folder, is required; misuse exits with code 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: ui_dialog_shots FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // mkpath also creates missing parent folders and succeeds if the folder already exists.
    QDir().mkpath(folder);

    // Builds the known archive, saves it to a temporary file and opens it again from disk, so the
    // dialogs read a real file.
    const TBuiltVorn built = BuildVorn(KnownArchivePlan());
    const QString archive = MakeTempFolder() + "/data.kvres";
    built.Save(archive.toStdString());
    const auto vorn = TVornFile::Open(archive.toStdString());

    TfrmVornProperties info(*vorn);
    Save(info, folder, "dialog-vorn-info.png");
    // The second tab is the one shown in the advanced picture.
    info.pcTabs->setCurrentIndex(1);
    Save(info, folder, "dialog-vorn-info-advanced.png");

    TfrmProperties properties;
    // Shows the properties of the entry stored at big.dat's offset.
    properties.Fill(*vorn, built.OffsetOf("big.dat"));
    Save(properties, folder, "dialog-properties.png");

    TFolderOptions options;
    TfrmOptions optionsForm(options, MakeTempFolder() + "/Pellory2.ini", "/usr/local/lib/pellory2/",
                            "/home/player/.wine/drive_c/Games/Karvold/");
    // Cleared so that the picture shows one box unticked.
    optionsForm.CheckBox2->setChecked(false);
    Save(optionsForm, folder, "dialog-options.png");

    TfrmSavePLC savePlc;
    savePlc.SetPaths({"/home/player/.wine/drive_c/Games/Karvold/data.kvres",
                      "/home/player/.wine/drive_c/Games/Karvold/maps/north.kvmap",
                      "/home/player/saves/quick.kvqsave"});
    Save(savePlc, folder, "dialog-save-plc.png");
    // Returns 0 even when a picture could not be written; those failures only appear on stderr.
    return 0;
}
