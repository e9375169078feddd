// The application object. Commands catch their own errors (CommandGuard.h);
// notify() is only the last resort for an exception that escaped an event
// handler anyway: it is shown in the "Pellory2" error box once the delivery
// has ended, and the program goes on.
#pragma once

#include <QApplication>

class TPelloryApplication : public QApplication {
public:
    TPelloryApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
