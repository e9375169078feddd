// Brings a source's decoding progress to the window's thread: Grown is
// emitted there, through the event queue, as the bytes ready grow, the last
// time with all of them.
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

class TByteSource;

class TSourceGrowth : public QObject {
    Q_OBJECT

public:
    // Watches `source` when it is still decoding; Active() tells.
    TSourceGrowth(const std::shared_ptr<TByteSource>& source, QObject* parent = nullptr);
    ~TSourceGrowth() override;
    bool Active() const { return FActive; }

signals:
    void Grown(qint64 ready);

private:
    std::shared_ptr<void> FWatch;  // released: no more calls
    bool FActive = false;
};

// The line under a view while its entry decodes: "Decoding: 12.0 MiB of 1.00 GiB".
QString DecodingText(int64_t ready, int64_t size);
