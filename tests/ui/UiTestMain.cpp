// Runs the window tests on the application object the program uses, so
// that its error handling is part of what they exercise.
//
//   ui_window_tests [QTEST OPTIONS]             every class, every function
//   ui_window_tests -functions                  lists "Class::function()" lines
//   ui_window_tests Class::function [OPTIONS]   one function of one class
#include "ui/main/PelloryApplication.h"
#include "viewers/BuiltinViewers.h"

#include <QMetaMethod>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

QObject* NewOpenCloseTest();
QObject* NewFileListTest();
QObject* NewLifecycleTest();
QObject* NewExtractTest();
QObject* NewDragOutTest();
QObject* NewFindTest();
QObject* NewThumbnailTest();
QObject* NewGameWindowTest();
QObject* NewVersionsDialogTest();
QObject* NewCompareWindowTest();
QObject* NewOpenAsFolderTest();

namespace {

using TTestFactory = QObject* (*)();
const TTestFactory TestClasses[] = {NewOpenCloseTest, NewFileListTest, NewLifecycleTest,
                                    NewExtractTest,   NewDragOutTest,  NewFindTest, NewThumbnailTest,
                                    NewGameWindowTest, NewVersionsDialogTest, NewCompareWindowTest,
                                    NewOpenAsFolderTest};

// The functions Qt Test runs: private slots without arguments, other than
// the set-up and clean-up slots and the data functions.
std::vector<std::string> TestFunctions(const QObject& test) {
    std::vector<std::string> names;
    const QMetaObject* meta = test.metaObject();
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        const std::string name = method.name().toStdString();
        if (method.methodType() != QMetaMethod::Slot || method.access() != QMetaMethod::Private ||
            method.parameterCount() != 0 || name == "initTestCase" || name == "cleanupTestCase" ||
            name == "init" || name == "cleanup" ||
            (name.size() > 5 && name.compare(name.size() - 5, 5, "_data") == 0))
            continue;
        names.push_back(name);
    }
    return names;
}

}  // namespace

int main(int argc, char** argv) {
    RegisterBuiltinFormats();
    TPelloryApplication app(argc, argv);
    const std::string first = argc > 1 ? argv[1] : "";

    if (first == "-functions") {
        for (TTestFactory make : TestClasses) {
            const std::unique_ptr<QObject> test(make());
            for (const std::string& name : TestFunctions(*test))
                std::printf("%s::%s()\n", test->metaObject()->className(), name.c_str());
        }
        return 0;
    }

    const size_t split = first.rfind("::");
    if (split != std::string::npos) {
        // One function: only its class runs, with the function as Qt Test's selection.
        const std::string className = first.substr(0, split);
        std::string function = first.substr(split + 2);
        std::vector<char*> args(argv, argv + argc);
        args[1] = function.data();
        for (TTestFactory make : TestClasses) {
            const std::unique_ptr<QObject> test(make());
            if (className == test->metaObject()->className())
                return QTest::qExec(test.get(), static_cast<int>(args.size()), args.data()) == 0 ? 0 : 1;
        }
        std::fprintf(stderr, "no test class %s\n", className.c_str());
        return 1;
    }

    int failures = 0;
    for (TTestFactory make : TestClasses) {
        const std::unique_ptr<QObject> test(make());
        failures += QTest::qExec(test.get(), argc, argv);
    }
    return failures == 0 ? 0 : 1;
}
