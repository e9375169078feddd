// The extraction client's status and progress passed on from the worker at
// most every 100 ms, and always once the last entry is done, so the window's
// thread is not flooded with queued calls.
#pragma once

#include "app/extract/ExtractClient.h"

#include <QElapsedTimer>
#include <QString>

class TThrottledProgressClient : public IExtractionClient {
public:
    void SetStatusText(const QString& text) override;
    void ReportProgress(const TExtractProgress& progress) override;

protected:
    // Called on the worker with the latest status and counts.
    virtual void SendProgress(const QString& status, const TExtractProgress& progress) = 0;

private:
    void Send(bool always);

    QString FStatus;
    TExtractProgress FProgress;
    QElapsedTimer FClock;
};
