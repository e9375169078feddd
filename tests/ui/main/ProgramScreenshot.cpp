// Starts the main window as pellory2 does, on the archive given, and saves a
// picture of it once it is on screen with the list filled:
//   ui_program_screenshot <picture.png> <archive>
#include "ui/filelist/FileListModel.h"
#include "ui/shared/ImageLists.h"
#include "ui/main/MainWindow.h"
#include "ui/main/PelloryApplication.h"
#include "viewers/BuiltinViewers.h"

#include <QTest>

#include <cstdio>

int main(int argc, char** argv) {
    RegisterBuiltinFormats();
    TPelloryApplication app(argc, argv);
    app.setWindowIcon(AppIcon());
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: ui_program_screenshot <picture.png> <archive>\n");
        return 2;
    }

    TMainWindowOptions options;
    options.Arguments << arguments[2];
    TfrmMain window(options);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "the window was never shown\n");
        return 1;
    }
    if (!QTest::qWaitFor([&] { return window.FileModel()->rowCount() > 0; }, 30000)) {
        std::fprintf(stderr, "the list stayed empty\n");
        return 1;
    }
    if (!window.grab().save(arguments[1])) {
        std::fprintf(stderr, "can't save %s\n", qPrintable(arguments[1]));
        return 1;
    }
    return 0;
}
