// The run's progress adapter: the first report and the end always reach the
// window, with the latest status text.
#include "app/extract/ThrottledProgress.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class TRecordingClient : public TThrottledProgressClient {
public:
    int AskOverwrite(const TOverwriteQuestion&) override { return 0; }
    void ReportError(const TExtractFailure&) override {}
    std::vector<std::pair<QString, uint64_t>> Sent;

protected:
    void SendProgress(const QString& status, const TExtractProgress& progress) override {
        Sent.emplace_back(status, progress.EntriesDone);
    }
};

}  // namespace

TEST(ThrottledProgress, FirstAndLastReportsAlwaysPass) {
    TRecordingClient client;
    client.SetStatusText("Extracting a");
    for (uint64_t done = 0; done < 3; ++done) client.ReportProgress({done, 3, 0, 0});
    client.SetStatusText("Extracting c");
    client.ReportProgress({3, 3, 0, 0});
    ASSERT_GE(client.Sent.size(), 2u);
    EXPECT_EQ(client.Sent.front().first, "Extracting a");
    EXPECT_EQ(client.Sent.back(), std::make_pair(QString("Extracting c"), uint64_t(3)));
}
