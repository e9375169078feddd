// Reading through pellory-cli mount under a real FUSE mount: the CRC verdict
// whatever the readers do, failures exactly where the damage is, the spill
// limit, and the refused sizes. Skipped where this system cannot mount.
#include "CliRunner.h"
#include "MountProbe.h"
#include "PatternText.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// One reader of a file through its own descriptor, as cat reads: pieces in
// order from `start`, stopping at the end or the first failure.
struct TReader {
    int Fd = -1;
    uint64_t At = 0;
    std::string Bytes;
    int Error = 0;
    bool Done = false;

    void Step(size_t piece) {
        if (Done) return;
        std::string buffer(piece, '\0');
        const ssize_t n = pread(Fd, buffer.data(), piece, static_cast<off_t>(At));
        if (n < 0) Error = errno;
        if (n <= 0) {
            Done = true;
            return;
        }
        Bytes.append(buffer, 0, static_cast<size_t>(n));
        At += static_cast<uint64_t>(n);
    }
};

class CliMountRead : public CliTest {
protected:
    void TearDown() override {
        if (FServer > 0) Stop();
        if (!FPoint.empty() && IsMounted(FPoint))
            std::system(("fusermount3 -u '" + FPoint + "' 2>/dev/null").c_str());
        CliTest::TearDown();
    }

    // Mounts in the foreground with `options`, standard error into a file;
    // false (the test skipped) where mounting is not possible.
    bool Mount(const std::string& archive, std::vector<std::string> options = {}) {
        fs::create_directories(PathOf("mnt"));
        FPoint = fs::canonical(PathOf("mnt")).string();
        FErrFile = PathOf("stderr.txt");
        std::vector<std::string> words = {PELLORY_CLI_BINARY, "mount", "--foreground"};
        words.insert(words.end(), options.begin(), options.end());
        words.push_back(archive);
        words.push_back(FPoint);
        FServer = fork();
        if (FServer == 0) {
            const int err = open(FErrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(err, 2);
            std::vector<char*> argv;
            for (std::string& word : words) argv.push_back(word.data());
            argv.push_back(nullptr);
            execv(PELLORY_CLI_BINARY, argv.data());
            _exit(127);
        }
        for (int i = 0; i < 500 && !IsMounted(FPoint); ++i) {
            int status = 0;
            if (waitpid(FServer, &status, WNOHANG) == FServer) {
                FServer = 0;
                const std::string err = ReadFile(FErrFile);
                if (access("/dev/fuse", R_OK | W_OK) != 0 || err.find("cannot mount") != std::string::npos ||
                    err.find("/dev/fuse") != std::string::npos)
                    return false;
                ADD_FAILURE() << err;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return IsMounted(FPoint);
    }

    // Unmounts with SIGTERM; the server's messages.
    std::string Stop() {
        kill(FServer, SIGTERM);
        int status = 0;
        waitpid(FServer, &status, 0);
        FServer = 0;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        return ReadFile(FErrFile);
    }

    std::string In(const std::string& name) const { return FPoint + "/" + name; }

    pid_t FServer = 0;
    std::string FPoint;
    std::string FErrFile;
};

#define MOUNT_OR_SKIP(...) \
    if (!Mount(__VA_ARGS__)) GTEST_SKIP() << "this system cannot mount FUSE file systems"

}  // namespace

TEST_F(CliMountRead, DamagedEntryWithinTheCacheFailsToOpenAndIsReportedOnce) {
    const std::string text = PatternText(300000, 1);
    TVornPlan plan;
    plan.Root.Add("stored.txt", text).ForceCrc = 1;
    plan.Root.Add("stream.txt", text).Zlib().ForceCrc = 1;
    plan.Root.Add("chunked.txt", text).Lzo().Chunked(65536).ForceCrc = 1;
    plan.Root.Add("broken.txt", text).Zlib().Chunked(65536);
    plan.Root.Add("good.txt", text).Zlib().Chunked(65536);
    TBuiltVorn built = BuildVorn(plan);
    const TEntryLayout& broken = built.At("broken.txt");
    for (uint32_t i = 0; i < 64; ++i) PatchU8(built.Bytes, broken.DataPos + broken.StoredSize / 2 + i, 0xA5);
    MOUNT_OR_SKIP(SaveArchive(built, "damaged.kvres"));

    for (const char* name : {"stored.txt", "stream.txt", "chunked.txt", "broken.txt"})
        for (int attempt = 0; attempt < 2; ++attempt) {
            errno = 0;
            EXPECT_EQ(open(In(name).c_str(), O_RDONLY), -1) << name;
            EXPECT_EQ(errno, EIO) << name;
        }
    EXPECT_TRUE(ReadFile(In("good.txt")) == text);

    const std::string messages = Stop();
    for (const char* name : {"stored.txt", "stream.txt", "chunked.txt"})
        EXPECT_EQ(Count(messages, std::string("pellory-cli: ") + name + ": CRC-32 differs from header"), 1u)
            << messages;
    EXPECT_EQ(Count(messages, "pellory-cli: broken.txt: "), 1u) << messages;
}

// Two readers of one entry larger than the cache, one from the start, one
// from the middle: the first reads a quarter alone, then they take turns,
// the reader from the start with smaller pieces, so that the reader from the
// middle ends first while nobody has read the bytes before the middle yet.
// Each meets the verdict, for every layout and either reader first.
TEST_F(CliMountRead, EveryReaderOfADamagedEntryToItsEndGetsEio) {
    const std::string text = PatternText(1 << 20, 2);
    const struct {
        const char* Name;
        std::function<void(TEntryPlan&)> Layout;
    } layouts[] = {
        {"stored", [](TEntryPlan&) {}},
        {"stream", [](TEntryPlan& f) { f.Zlib(); }},
        {"chunks", [](TEntryPlan& f) { f.Zlib().Chunked(16384); }},
        {"one-chunk", [](TEntryPlan& f) { f.Zlib().Chunked(1 << 20); }},
    };
    TVornPlan plan;
    for (const auto& layout : layouts)
        for (const char* order : {"start-first", "middle-first"}) {
            TEntryPlan& file = plan.Root.Add(std::string(layout.Name) + "-" + order, text);
            layout.Layout(file);
            file.ForceCrc = 0x12345678;
        }
    MOUNT_OR_SKIP(SaveArchive(plan), {"--cache=64K"});

    for (const auto& layout : layouts)
        for (const bool middleFirst : {false, true}) {
            const std::string name =
                std::string(layout.Name) + (middleFirst ? "-middle-first" : "-start-first");
            TReader fromStart, fromMiddle;
            fromStart.Fd = open(In(name).c_str(), O_RDONLY);
            fromMiddle.Fd = open(In(name).c_str(), O_RDONLY);
            ASSERT_GE(fromStart.Fd, 0) << name;
            ASSERT_GE(fromMiddle.Fd, 0) << name;
            const uint64_t middle = text.size() / 2;
            fromMiddle.At = middle;
            TReader& first = middleFirst ? fromMiddle : fromStart;
            TReader& second = middleFirst ? fromStart : fromMiddle;
            first.Step(text.size() / 4);
            while (!fromStart.Done || !fromMiddle.Done) {
                second.Step(&second == &fromStart ? 16384 : 65536);
                first.Step(&first == &fromStart ? 16384 : 65536);
            }
            for (TReader* reader : {&fromStart, &fromMiddle}) {
                EXPECT_EQ(reader->Error, EIO)
                    << name << (reader == &fromStart ? " from the start" : " from the middle");
                close(reader->Fd);
            }
            EXPECT_TRUE(text.compare(0, fromStart.Bytes.size(), fromStart.Bytes) == 0) << name;
            EXPECT_TRUE(text.compare(middle, fromMiddle.Bytes.size(), fromMiddle.Bytes) == 0) << name;
            // Known bad: it no longer opens.
            EXPECT_EQ(open(In(name).c_str(), O_RDONLY), -1) << name;
        }
    const std::string messages = Stop();
    for (const auto& layout : layouts)
        EXPECT_EQ(
            Count(messages, std::string(": ") + layout.Name + "-start-first: CRC-32 differs from header"), 1u)
            << messages;
}

// Reads one file backwards in 64 KiB pieces through one descriptor, so that
// the piece at the end comes first; the bytes read and the errno of each
// piece (0 when it was read).
std::pair<std::string, std::vector<int>> ReadBackwards(const std::string& path, size_t size) {
    constexpr size_t Piece = 65536;
    const int fd = open(path.c_str(), O_RDONLY);
    std::string bytes(size, '\0');
    std::vector<int> errors;
    for (size_t start = (size - 1) / Piece * Piece;; start -= Piece) {
        const size_t count = std::min(Piece, size - start);
        const ssize_t n = pread(fd, bytes.data() + start, count, static_cast<off_t>(start));
        errors.push_back(n < 0 ? errno : n == static_cast<ssize_t>(count) ? 0 : -1);
        if (start == 0) break;
    }
    close(fd);
    return {bytes, errors};
}

// Read backwards, the piece at the end of a damaged entry larger than the
// cache gives the verdict at once, and so does every piece after it; a good
// entry reads whole, and again from the kernel's cache.
TEST_F(CliMountRead, ReadBackwardsTheEndGivesTheVerdict) {
    TVornPlan plan;
    const std::string text = PatternText(400000, 8);
    plan.Root.Add("bad.txt", text).Zlib().Chunked(16384).ForceCrc = 0x12345678;
    plan.Root.Add("good.txt", text).Zlib().Chunked(16384);
    MOUNT_OR_SKIP(SaveArchive(plan), {"--cache=64K"});

    const auto [bad, badErrors] = ReadBackwards(In("bad.txt"), text.size());
    EXPECT_EQ(badErrors, std::vector<int>(badErrors.size(), EIO));
    const auto [good, goodErrors] = ReadBackwards(In("good.txt"), text.size());
    EXPECT_EQ(goodErrors, std::vector<int>(goodErrors.size(), 0));
    EXPECT_TRUE(good == text);
    for (int pass = 0; pass < 2; ++pass) EXPECT_TRUE(ReadFile(In("good.txt")) == text);
    EXPECT_EQ(Count(Stop(), "pellory-cli: bad.txt: CRC-32 differs from header"), 1u);
}

// An entry of four chunks larger than the cache, the third damaged: reads
// return the good bytes before it, fail where they need it, and serve the
// bytes after it; the same entry read whole again fails again.
TEST_F(CliMountRead, GoodBytesAroundADamagedChunkAreServed) {
    const std::string text = PatternText(4 * 16384, 3);
    TVornPlan plan;
    plan.Root.Add("four.bin", text).Zlib().Chunked(16384);
    TBuiltVorn built = BuildVorn(plan);
    const TEntryLayout& entry = built.At("four.bin");
    const uint32_t third = entry.DataPos + ReadU32(built.Bytes, entry.ChunkTablePos + 2 * 16 + 12);
    const uint32_t thirdSize = ReadU32(built.Bytes, entry.ChunkTablePos + 2 * 16 + 4);
    for (uint32_t i = 0; i < 32; ++i) PatchU8(built.Bytes, third + thirdSize / 2 + i, 0xA5);
    MOUNT_OR_SKIP(SaveArchive(built, "four.kvres"), {"--cache=40K"});

    for (int pass = 0; pass < 2; ++pass) {
        TReader reader;
        reader.Fd = open(In("four.bin").c_str(), O_RDONLY);
        ASSERT_GE(reader.Fd, 0);
        reader.Step(65536);  // one request covering good and damaged chunks
        EXPECT_EQ(reader.Bytes.size(), 32768u);
        reader.Step(65536);
        EXPECT_EQ(reader.Error, EIO);
        EXPECT_TRUE(reader.Bytes == text.substr(0, 32768));
        // After the damage: the last chunk, which also ends the entry.
        reader.Done = false;
        reader.Error = 0;
        reader.At = 3 * 16384;
        reader.Step(65536);
        EXPECT_EQ(reader.Error, 0);
        EXPECT_TRUE(reader.Bytes.substr(32768) == text.substr(3 * 16384)) << pass;
        close(reader.Fd);
    }
    // cat writes the good bytes and fails.
    const std::string copy = PathOf("copy.bin");
    EXPECT_NE(std::system(("cat '" + In("four.bin") + "' > '" + copy + "' 2>/dev/null").c_str()), 0);
    EXPECT_TRUE(ReadFile(copy) == text.substr(0, 32768));
    Stop();
}

// Unchunked streams larger than the cache spill within --spill: bytes below
// the limit come out while the stream decodes, the read past it fails with a
// message naming the limit, and the mount stays usable.
TEST_F(CliMountRead, SpilledStreamsStopAtTheSpillLimit) {
    const std::string big(8 << 20, 'z');
    const std::string text = PatternText(100000, 4);
    TVornPlan plan;
    plan.Root.Add("big.bin", big).Zlib(9);
    plan.Root.Add("small.txt", text).Zlib();
    MOUNT_OR_SKIP(SaveArchive(plan), {"--cache=64K", "--spill=2M"});

    TReader reader;
    reader.Fd = open(In("big.bin").c_str(), O_RDONLY);
    ASSERT_GE(reader.Fd, 0);
    while (!reader.Done) reader.Step(131072);
    close(reader.Fd);
    EXPECT_EQ(reader.Error, EIO);
    EXPECT_LE(reader.Bytes.size(), 2u << 20);
    EXPECT_GE(reader.Bytes.size(), 1u << 20);
    EXPECT_TRUE(reader.Bytes == big.substr(0, reader.Bytes.size()));
    // Closed, its share is free again.
    EXPECT_TRUE(ReadFile(In("small.txt")) == text);
    TReader again;
    again.Fd = open(In("big.bin").c_str(), O_RDONLY);
    again.Step(1 << 20);
    close(again.Fd);
    EXPECT_EQ(again.Bytes.size(), 1u << 20);
    const std::string messages = Stop();
    EXPECT_NE(messages.find("pellory-cli: big.bin: Not decoded past byte"), std::string::npos) << messages;
    EXPECT_NE(messages.find("(--spill)"), std::string::npos) << messages;
}

TEST_F(CliMountRead, SizesThatDoNotFitAreRefused) {
    TVornPlan plan;
    plan.Root.Add("a.txt", "a");
    const std::string archive = SaveArchive(plan);
    fs::create_directories(PathOf("empty"));
    const struct {
        std::string Option;
        std::string Message;
    } cases[] = {
        {"--cache=17179869184G", "--cache '17179869184G' is too large: a size is at most 17179869183G"},
        {"--cache=18446744073709551616", "is too large"},
        {"--spill=99999999999999999999K", "--spill '99999999999999999999K' is too large"},
        {"--spill=lots", "--spill takes a size such as 64M"},
    };
    for (const auto& c : cases) {
        const TCliResult result = RunCli({"mount", c.Option, archive, PathOf("empty")});
        EXPECT_EQ(result.ExitStatus, 2) << c.Option;
        EXPECT_NE(result.Err.find(c.Message), std::string::npos) << result.Err;
    }
}
