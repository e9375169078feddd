// pellory2: the main window on the archives named on the command line.
#include "ui/shared/ImageLists.h"
#include "ui/main/MainWindow.h"
#include "ui/main/PelloryApplication.h"
#include "viewers/BuiltinViewers.h"

int main(int argc, char** argv) {
    RegisterBuiltinFormats();
    TPelloryApplication app(argc, argv);
    app.setWindowIcon(AppIcon());

    TMainWindowOptions options;
    options.Arguments = app.arguments().mid(1);
    TfrmMain window(options);
    window.show();
    return app.exec();
}
