// Runs the Open With tests on the application object the program uses.
#include "ui/main/PelloryApplication.h"
#include "viewers/BuiltinViewers.h"

#include <QTest>

#include <memory>

QObject* NewOpenWithTest();

int main(int argc, char** argv) {
    RegisterBuiltinFormats();
    TPelloryApplication app(argc, argv);
    std::unique_ptr<QObject> test(NewOpenWithTest());
    return QTest::qExec(test.get(), argc, argv);
}
