/*
 * Keeps the latest status and counts and forwards both through SendProgress, at most once per 100
 * ms unless the last entry is done.
 */
#include "app/extract/ThrottledProgress.h"

namespace {
constexpr int ProgressIntervalMs = 100;
}  // namespace

void TThrottledProgressClient::SetStatusText(const QString& text) {
    FStatus = text;
    Send(false);
}

void TThrottledProgressClient::ReportProgress(const TExtractProgress& progress) {
    FProgress = progress;
    Send(progress.EntriesDone == progress.EntriesTotal);
}

void TThrottledProgressClient::Send(bool always) {
    // A clock that has not been started lets the first call through.
    if (!always && FClock.isValid() && FClock.elapsed() < ProgressIntervalMs) return;
    FClock.start();
    SendProgress(FStatus, FProgress);
}
