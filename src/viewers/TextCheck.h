// Checks a large text on a thread of its own: where it ends (its first NUL
// byte) and whether it is valid UTF-8, so that the window never waits for a
// pass over every byte.
#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

class TByteSource;

class TTextCheck : public QObject {
    Q_OBJECT

public:
    TTextCheck(std::shared_ptr<TByteSource> source, QObject* parent = nullptr);
    // Starts the check; connect to Finished first, a short text ends at once.
    void Start();
    // Stops the check and waits for its thread (at most one read).
    ~TTextCheck() override;

signals:
    // The text's length and encoding; `error` is set when a read failed,
    // and then the outcome is that of the bytes before it.
    void Finished(qint64 length, bool utf8, const QString& error);

private:
    void Run(std::shared_ptr<TByteSource> source);

    std::shared_ptr<TByteSource> FSource;
    std::atomic<bool> FStop{false};
    std::thread FThread;
};
