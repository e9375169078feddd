#include "ui/main/PelloryApplication.h"

#include "app/settings/ProgramNames.h"
#include "ui/shared/CommandGuard.h"

TPelloryApplication::TPelloryApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(ApplicationTitle);
    setApplicationVersion(QStringLiteral(PELLORY_VERSION));
}

bool TPelloryApplication::notify(QObject* receiver, QEvent* event) {
    // The commands' own error path: the box opens after this delivery, never
    // inside a paint or a drag's data request that raised.
    bool handled = false;
    RunCommand([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}
