// pellory-cli mount under a real FUSE mount: the folder equals what extract
// writes, hostile and damaged archives, parallel readers and the mount's
// life. Skipped where this system cannot mount.
#include "CliRunner.h"
#include "MountProbe.h"
#include "PatternText.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Reads the whole file with read(2); the errno of the first failed read, or 0.
int ReadWhole(const std::string& path, std::string* out = nullptr) {
    // An open failure returns its errno directly, so an entry refused at open yields EIO just like
    // one that fails mid-read.
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return errno;
    char buffer[65536];
    int error = 0;
    // Reads until end of file (0) or a failure. A failed read stops the loop and keeps its errno;
    // the bytes read before it stay in out.
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0) error = errno;
        if (n <= 0) break;
        if (out) out->append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return error;
}

// One pread at offset. A failed open or read gives an empty string, and a read past the end gives
// fewer bytes, which still equals substr(offset, count) because substr clamps the same way.
std::string Slice(const std::string& path, off_t offset, size_t count) {
    const int fd = open(path.c_str(), O_RDONLY);
    std::string bytes(count, '\0');
    const ssize_t n = fd < 0 ? -1 : pread(fd, bytes.data(), count, offset);
    if (fd >= 0) close(fd);
    bytes.resize(n < 0 ? 0 : static_cast<size_t>(n));
    return bytes;
}

// Every file and folder below `root`: relative path -> "d" or "f <mode> <mtime> <bytes>".
std::map<std::string, std::string> Tree(const std::string& root) {
    // Permissions are masked to 07777 and mtime is taken in whole seconds, so two trees are equal
    // only if every file matches in content, permissions and time. Folders record only that they
    // exist.
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        struct stat st;
        // lstat does not follow links, so a link is described as itself.
        lstat(entry.path().c_str(), &st);
        const std::string relative = fs::relative(entry.path(), root).string();
        tree[relative] = S_ISDIR(st.st_mode) ? "d"
                                             : "f " + std::to_string(st.st_mode & 07777) + " " +
                                                   std::to_string(st.st_mtime) + " " + ReadFile(entry.path());
    }
    return tree;
}

// Holds at most one foreground server (FForeground) plus every mount point made (FMounted), so
// TearDown can stop the server and unmount whatever is left.
class CliMount : public CliTest {
protected:
    void TearDown() override {
        // The server is stopped first with SIGTERM; fusermount3 then handles background mounts and
        // anything still mounted.
        if (FForeground > 0) Stop(SIGTERM);
        for (const std::string& point : FMounted)
            if (IsMounted(point)) std::system(("fusermount3 -u '" + point + "' 2>/dev/null").c_str());
        CliTest::TearDown();
    }

    std::string NewFolder(const std::string& name) {
        const std::string path = PathOf(name);
        fs::create_directories(path);
        // The canonical path is the form passed to mount and kept in FMounted.
        return fs::canonical(path).string();
    }

    // Mounts in the background; skips the test where mounting is not possible.
    std::string MountBackground(const std::string& archive) {
        // Every call uses the folder mnt, so a test that mounts twice must unmount and remove it
        // in between, as the signals test does.
        const std::string point = NewFolder("mnt");
        const TCliResult result = RunCli({"mount", archive, point});
        // When FUSE is unavailable this returns an empty path with FSkipped set, and MOUNT_OR_SKIP
        // turns that into a skip.
        if (result.ExitStatus != 0 && SkipWhenUnavailable(result.Err)) return {};
        EXPECT_EQ(result.ExitStatus, 0) << result.Err;
        FMounted.push_back(point);
        return point;
    }

    // Mounts with --foreground, standard error into a file; returns once mounted.
    std::string MountForeground(const std::string& archive,
                                const std::vector<std::string>& environment = {}) {
        const std::string point = NewFolder("mnt");
        FErrFile = PathOf("stderr.txt");
        FForeground = fork();
        if (FForeground == 0) {
            // In the child, standard error goes to the file so Messages() can read the server's
            // reports once it has stopped.
            const int err = open(FErrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(err, 2);
            // putenv keeps the pointer it is given, so each setting is duplicated to stay valid
            // until exec.
            for (const std::string& setting : environment) putenv(strdup(setting.c_str()));
            execl(PELLORY_CLI_BINARY, PELLORY_CLI_BINARY, "mount", "--foreground", archive.c_str(),
                  point.c_str(), static_cast<char*>(nullptr));
            // If exec fails, the child exits with 127, and the parent sees an early exit below.
            _exit(127);
        }
        // Recorded before mounting is confirmed, so TearDown unmounts it even if the wait below
        // gives up.
        FMounted.push_back(point);
        // Polls up to 500 times 10 ms, about five seconds. If the server exits first, its messages
        // decide whether to skip, and the empty path makes MOUNT_OR_SKIP either skip or fail.
        for (int i = 0; i < 500 && !IsMounted(point); ++i) {
            int status = 0;
            if (waitpid(FForeground, &status, WNOHANG) == FForeground) {
                FForeground = 0;
                SkipWhenUnavailable(ReadFile(FErrFile));
                return {};
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return point;
    }

    // No read-write access to /dev/fuse, or either message in the error, means this system cannot
    // mount. Any other error is left to the caller as a real failure.
    bool SkipWhenUnavailable(const std::string& err) {
        if (access("/dev/fuse", R_OK | W_OK) != 0 || err.find("cannot mount") != std::string::npos ||
            err.find("/dev/fuse") != std::string::npos) {
            FSkipped = true;
            return true;
        }
        return false;
    }

    // Signals the foreground mount and returns its exit status.
    int Stop(int signal) {
        kill(FForeground, signal);
        int status = 0;
        waitpid(FForeground, &status, 0);
        FForeground = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string Messages() const { return ReadFile(FErrFile); }

    bool FSkipped = false;
    pid_t FForeground = 0;
    std::string FErrFile;
    std::vector<std::string> FMounted;
};

// Declares point in the caller's scope. The skip check must come before the assert, because a
// skipped mount also returns an empty path.
#define MOUNT_OR_SKIP(point, call)                                              \
    const std::string point = call;                                             \
    if (FSkipped) GTEST_SKIP() << "this system cannot mount FUSE file systems"; \
    ASSERT_FALSE(point.empty())

// One entry of each layout: stored, zlib chunks, LZO chunks, a zlib stream, an empty file, a
// non-UTF-8 name and an empty folder. Comparing copy with extraction therefore covers each of
// them.
TVornPlan OrdinaryPlan() {
    TVornPlan plan;
    // Fixed times let Tree compare mtimes between the mount and the extraction.
    plan.Root.Add("readme.txt", "hello").Time(FileTimeOf(2003, 7, 14, 9, 30, 12));
    plan.Root.Add("maps/valley.map", PatternText(300000, 1))
        .Zlib(6)
        .Chunked(65536)
        .Time(FileTimeOf(2004, 1, 2, 3, 4, 6));
    plan.Root.Add("maps/deep/er/lzo.bin", PatternText(70000, 2)).Lzo().Chunked(4096);
    plan.Root.Add("maps/stream.txt", PatternText(100000, 3)).Zlib(9);
    plan.Root.Add("empty.dat", "");
    plan.Root.Add("caf\xC3\xA9/na\xEFve.txt", "two encodings");  // UTF-8 folder, Windows-1252 file
    plan.Root.AddDir("nothing");
    return plan;
}

}  // namespace

TEST_F(CliMount, CopyOfTheMountEqualsExtractionAndNothingCanBeWritten) {
    umask(022);  // extraction's modes follow it; the mount's must match
    const std::string archive = SaveArchive(OrdinaryPlan());
    MOUNT_OR_SKIP(point, MountBackground(archive));
    // The command returned: the mount answers at once.
    const std::string copy = PathOf("copy");
    // cp -a keeps modes and times, which Tree compares.
    ASSERT_EQ(std::system(("cp -a '" + point + "' '" + copy + "'").c_str()), 0);
    const std::string extracted = PathOf("extracted");
    ASSERT_EQ(RunCli({"extract", archive, extracted}).ExitStatus, 0);
    EXPECT_EQ(Tree(copy), Tree(extracted));
    // Equality already covers extraction, so this check shows that the empty folder is present in
    // both.
    EXPECT_EQ(Tree(copy).count("nothing"), 1u);

    struct stat st;
    ASSERT_EQ(stat((point + "/readme.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, getuid());
    // 0644 is what umask 022 yields for the extracted files.
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    // The 5 bytes of hello.
    EXPECT_EQ(st.st_size, 5);
    // Each write-type call below is refused with EROFS, whether it opens for writing, creates,
    // makes a folder or removes.
    EXPECT_EQ(open((point + "/readme.txt").c_str(), O_WRONLY), -1);
    EXPECT_EQ(errno, EROFS);
    EXPECT_EQ(open((point + "/new.txt").c_str(), O_WRONLY | O_CREAT, 0644), -1);
    EXPECT_EQ(errno, EROFS);
    EXPECT_EQ(mkdir((point + "/maps/new").c_str(), 0755), -1);
    EXPECT_EQ(errno, EROFS);
    EXPECT_EQ(unlink((point + "/readme.txt").c_str()), -1);
    EXPECT_EQ(errno, EROFS);
    struct statvfs vfs;
    ASSERT_EQ(statvfs(point.c_str(), &vfs), 0);
    EXPECT_GT(vfs.f_blocks, 0u);
    EXPECT_TRUE(vfs.f_flag & ST_RDONLY);

    // fusermount3 unmounts the background mount, after which it must be gone.
    ASSERT_EQ(std::system(("fusermount3 -u '" + point + "'").c_str()), 0);
    EXPECT_FALSE(IsMounted(point));
}

TEST_F(CliMount, HostileNamesAndDamageAreLeftOutOrFailWithEio) {
    TVornPlan plan;
    plan.Root.Add("good/ok.txt", "fine");
    // Added straight into good: .., a colon, a backslash, a control byte and a second twice. Each
    // is expected to be left out with a message, while the first twice stays.
    plan.Root.Dir("good").AddFile("..", "up");
    plan.Root.Dir("good").AddFile("a:b", "colon");
    plan.Root.Dir("good").AddFile("back\\slash", "backslash");
    plan.Root.Dir("good").AddFile("bell\x07", "control");
    plan.Root.Dir("good").AddFile("twice", "first");
    plan.Root.Dir("good").AddFile("twice", "second");
    // Names a file system refuses, among many: the listing goes on past them.
    std::vector<std::string> fitting;
    // 301 names, n1000 to n1300. Even i stay short and fit. Odd i get 252 x's for i == 1 and 4096
    // otherwise, so even the shortest refused name, 5 + 252 = 257 bytes, exceeds the usual
    // 255-byte limit.
    for (int i = 0; i <= 300; ++i) {
        const std::string name = "n" + std::to_string(1000 + i);
        const std::string stored = i % 2 ? name + std::string(i == 1 ? 252 : 4096, 'x') : name;
        plan.Root.Dir("long").AddFile(stored, name);
        // The fitting names all have four digits, so this order is already sorted.
        if (i % 2 == 0) fitting.push_back(name);
    }
    const std::string text = PatternText(400000, 4);
    // A wrong header CRC with intact data: only the verdict after decoding can catch it.
    plan.Root.Add("data/crc.txt", text).Zlib().Chunked(65536).ForceCrc = 0x12345678;
    plan.Root.Add("data/chunk.txt", text).Zlib().Chunked(65536);
    TBuiltVorn built = BuildVorn(plan);
    const TEntryLayout& chunk = built.At("data/chunk.txt");
    // Overwrites 64 bytes in the middle of the stored data, so a chunk in the middle no longer
    // decodes to the original.
    for (uint32_t i = 0; i < 64; ++i) PatchU8(built.Bytes, chunk.DataPos + chunk.StoredSize / 2 + i, 0xA5);
    const std::string archive = SaveArchive(built, "hostile.kvres");

    MOUNT_OR_SKIP(point, MountForeground(archive));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(point + "/good"))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"ok.txt", "twice"}));
    // The first of two entries with the same name is the one served.
    EXPECT_EQ(ReadFile(point + "/good/twice"), "first");
    names.clear();
    for (const auto& entry : fs::directory_iterator(point + "/long"))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, fitting);

    // Damaged entries within the cache fail to open, every time.
    for (int pass = 0; pass < 2; ++pass) EXPECT_EQ(ReadWhole(point + "/data/crc.txt"), EIO);
    EXPECT_EQ(ReadWhole(point + "/data/chunk.txt"), EIO);
    EXPECT_EQ(Slice(point + "/good/ok.txt", 1, 3), "ine");  // the rest stays usable

    // SIGTERM ends the server with status 0; only then is its message file complete.
    EXPECT_EQ(Stop(SIGTERM), 0) << Messages();
    const std::string messages = Messages();
    // 150 odd names are refused. The messages name ten of them individually and sum up the other
    // 140 in a single line.
    for (const char* expected :
         {"pellory-cli: good/..: Unsafe name", "pellory-cli: good/a:b: Unsafe name: it contains a colon",
          "pellory-cli: good/back\\slash: Unsafe name", "pellory-cli: good/bell\\x07: Unsafe name",
          "pellory-cli: good/twice: ", "pellory-cli: long/n1001xxx",
          "xxx: File name too long\npellory-cli: long/n1003xxx",
          "pellory-cli: long: 140 more left out: File name too long\n",
          "pellory-cli: data/crc.txt: CRC-32 differs from header", "pellory-cli: data/chunk.txt: "})
        EXPECT_NE(messages.find(expected), std::string::npos) << expected << "\nin:\n" << messages;
    // Each refusal once, however often the folder is visited.
    EXPECT_EQ(messages.find("good/a:b"), messages.rfind("good/a:b")) << messages;
}

// Trees extraction refuses as a whole: mount refuses them the same way, and
// serves nothing of them.
TEST_F(CliMount, TreeExtractionRefusesIsRefusedWithExtractionsMessageAndStatus) {
    TVornPlan loop;
    loop.Root.Add("loop/x.txt", "x");
    loop.Root.Add("loop/a/y.txt", "y");
    // loop/a lists loop as its child, closing a cycle.
    loop.Root.Dir("loop/a").ForceChildPaths = std::vector<std::string>{"loop", "loop/a/y.txt"};
    // Listed by three folders: no place for it that a reader could not change.
    TVornPlan shared;
    shared.Root.Add("t0/shared/inside.txt", "inside");
    for (const char* parent : {"t1", "t2"})
        shared.Root.AddDir(parent).ForceChildPaths = std::vector<std::string>{"t0/shared"};
    TVornPlan broken;
    broken.Root.Add("ok.txt", "fine");
    broken.Root.Add("broken/inside.txt", "never seen");
    // A child count far past the entries present, so the folder's children run beyond the index.
    broken.Root.Dir("broken").ForceChildCount = 1u << 30;
    // Below a folder whose name is refused: extraction still walks it.
    TVornPlan hidden;
    hidden.Root.Add("a:b/c/z.txt", "z");
    // a:b/c lists a:b, a cycle that passes through a refused name.
    hidden.Root.Dir("a:b/c").ForceChildPaths = std::vector<std::string>{"a:b"};
    const struct {
        const char* Name;
        const TVornPlan& Plan;
        const char* Message;
    } cases[] = {{"loop", loop, "(Loop at "},
                 {"shared", shared, "shared is listed twice)"},
                 {"broken", broken, "reaches outside the index"},
                 {"hidden", hidden, "(Loop at "}};
    // Each tree is extracted and then mounted from the same archive. The mount must fail with
    // status 1 and the same message, extraction must write nothing, and nothing may stay mounted.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string archive = SaveArchive(c.Plan, std::string(c.Name) + ".kvres");
        const TCliResult extracted = RunCli({"extract", archive, PathOf(std::string(c.Name) + "-out")});
        const std::string point = NewFolder(std::string(c.Name) + "-mnt");
        const TCliResult mounted = RunCli({"mount", archive, point});
        // Recorded only if it did mount anyway, so TearDown can clean it up.
        if (IsMounted(point)) FMounted.push_back(point);
        EXPECT_EQ(mounted.ExitStatus, 1);
        EXPECT_EQ(mounted.ExitStatus, extracted.ExitStatus);
        EXPECT_EQ(mounted.Err, extracted.Err);
        EXPECT_NE(mounted.Err.find(c.Message), std::string::npos) << mounted.Err;
        EXPECT_FALSE(IsMounted(point));
        EXPECT_FALSE(fs::exists(PathOf(std::string(c.Name) + "-out")));
    }
}

TEST_F(CliMount, ParallelReadersGetTheirSlices) {
    TVornPlan plan;
    std::vector<std::string> contents;
    // Six files of distinct sizes and seeds. i % 3 selects zlib in 16384-byte chunks, LZO in
    // 5000-byte chunks, or stored.
    for (unsigned i = 0; i < 6; ++i) {
        contents.push_back(PatternText(200000 + 777 * i, 10 + i));
        TEntryPlan& file = plan.Root.Add("f" + std::to_string(i), contents.back());
        if (i % 3 == 0) file.Zlib().Chunked(16384);
        if (i % 3 == 1) file.Lzo().Chunked(5000);
    }
    const std::string archive = SaveArchive(plan);
    MOUNT_OR_SKIP(point, MountBackground(archive));
    std::vector<std::thread> readers;
    // Twelve threads, two per file. Each writes only its own failures slot.
    std::vector<int> failures(12, 0);
    for (unsigned t = 0; t < failures.size(); ++t)
        readers.emplace_back([&, t] {
            const unsigned file = t % contents.size();
            const std::string path = point + "/f" + std::to_string(file);
            // Thread t starts at t*997 and steps by 16381, so the two threads on a file read
            // different offsets. For example, t = 7 reads f1 from 6979.
            for (size_t offset = t * 997; offset < contents[file].size(); offset += 16381) {
                // A count of 1 to 9000 that varies with the offset, so reads cross chunk borders.
                // For example, offset 6979 gives 1 + 48853 % 9000 = 3854.
                const size_t count = 1 + (offset * 7) % 9000;
                if (Slice(path, static_cast<off_t>(offset), count) != contents[file].substr(offset, count))
                    ++failures[t];
            }
        });
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(failures, std::vector<int>(failures.size(), 0));
}

// The ways a mount ends: each leaves no mount behind and no temporary file.
TEST_F(CliMount, SignalsAndFusermountUnmountCleanly) {
    TVornPlan plan;
    const std::string big = PatternText(3 << 20, 5);
    plan.Root.Add("big.txt", big).Zlib(1);
    const std::string archive = SaveArchive(plan);
    // 0 means unmounting with fusermount3 instead of a signal.
    for (const int way : {SIGTERM, SIGINT, 0}) {
        SCOPED_TRACE(way);
        // A TMPDIR for each run, so any temporary file the server makes lands here, where it must
        // be gone afterwards.
        const std::string temp = NewFolder("tmp" + std::to_string(way));
        MOUNT_OR_SKIP(point, MountForeground(archive, {"TMPDIR=" + temp}));
        std::string read;
        ASSERT_EQ(ReadWhole(point + "/big.txt", &read), 0);
        EXPECT_TRUE(read == big);
        if (way == 0) {
            ASSERT_EQ(std::system(("fusermount3 -u '" + point + "'").c_str()), 0);
            int status = 0;
            // fusermount3 ends the foreground server, and its status is collected here.
            waitpid(FForeground, &status, 0);
            FForeground = 0;
            EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
        } else {
            EXPECT_EQ(Stop(way), 0);
        }
        EXPECT_FALSE(IsMounted(point));
        EXPECT_TRUE(fs::is_empty(temp));
        // Removed so the next run's mnt starts out empty.
        fs::remove_all(point);
    }
}

// Asked to go (SIGUSR1, or the end of its owner), a mount stays while a file
// or folder in it is open or a process works in it, so a copy under way can
// still open its next file, and goes once idle, taking its folder with it.
TEST_F(CliMount, AskedToGoItStaysWhileAnythingIsOpenThenGoesWithItsFolder) {
    TVornPlan plan;
    plan.Root.Add("a/one.txt", "first");
    plan.Root.Add("a/two.txt", "second");
    const std::string archive = SaveArchive(plan);
    enum class EHeld { File, Folder, WorkingFolder };
    const struct {
        bool OwnerEnds;
        EHeld Held;
        const char* Trace;
    } cases[] = {{false, EHeld::File, "SIGUSR1, file held"},
                 {true, EHeld::Folder, "owner ends, folder held"},
                 {false, EHeld::WorkingFolder, "SIGUSR1, a process working in a folder"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Trace);
        // The mount point sits inside its own folder, because the test expects the whole folder
        // gone afterwards.
        const std::string folder = NewFolder(c.OwnerEnds ? "owned" : "signalled");
        const std::string point = folder + "/mnt";
        ASSERT_EQ(mkdir(point.c_str(), 0700), 0);
        const pid_t owner = fork();
        if (owner == 0) {
            pause();
            _exit(0);
        }
        const TCliResult result =
            RunCli({"mount", "--owner", std::to_string(owner), "--idle", "0.3", "--rmdir", archive, point});
        if (result.ExitStatus != 0 && SkipWhenUnavailable(result.Err)) {
            kill(owner, SIGKILL);
            waitpid(owner, nullptr, 0);
            GTEST_SKIP() << "this system cannot mount FUSE file systems";
        }
        ASSERT_EQ(result.ExitStatus, 0) << result.Err;
        FMounted.push_back(point);
        // The command prints the server's pid, which receives SIGUSR1 below.
        const pid_t server = std::atoi(result.Out.c_str());
        ASSERT_GT(server, 0) << result.Out;

        DIR* heldFolder = c.Held == EHeld::Folder ? opendir((point + "/a").c_str()) : nullptr;
        const int heldFile = c.Held == EHeld::File ? open((point + "/a/one.txt").c_str(), O_RDONLY) : -1;
        // A process whose working folder is in the mount, holding nothing open.
        int started[2] = {-1, -1};
        ASSERT_EQ(pipe(started), 0);
        // A worker is forked only for WorkingFolder; elsewhere worker stays 0, hence the second
        // condition below.
        const pid_t worker = c.Held == EHeld::WorkingFolder ? fork() : 0;
        if (worker == 0 && c.Held == EHeld::WorkingFolder) {
            const bool in = chdir((point + "/a").c_str()) == 0;
            close(started[0]);
            if (write(started[1], in ? "y" : "n", 1) != 1) _exit(1);
            close(started[1]);
            pause();
            _exit(0);
        }
        // The parent closes the write end. In the cases without a worker, read is never called and
        // both ends are simply closed.
        close(started[1]);
        char answer = 'n';
        if (worker > 0) {
            EXPECT_EQ(read(started[0], &answer, 1), 1);
        }
        close(started[0]);
        // Unless something is held, the mount could go at once and the staying check would prove
        // nothing.
        ASSERT_TRUE(heldFolder || heldFile >= 0 || answer == 'y');
        if (c.OwnerEnds) {
            kill(owner, SIGKILL);
            waitpid(owner, nullptr, 0);
        } else {
            kill(server, SIGUSR1);
        }
        // Held, it stays well past --idle: watched for a second, not taken on trust at its end.
        for (int i = 0; i < 20 && IsMounted(point); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_TRUE(IsMounted(point));
        EXPECT_EQ(ReadFile(point + "/a/two.txt"), "second");
        if (heldFolder) closedir(heldFolder);
        if (heldFile >= 0) close(heldFile);
        if (worker > 0) {
            kill(worker, SIGKILL);
            waitpid(worker, nullptr, 0);
        }

        // Once released, waits up to ten seconds (100 × 100 ms) for the idle timeout to unmount
        // and remove the folder.
        for (int i = 0; i < 100 && fs::exists(folder); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(IsMounted(point));
        EXPECT_FALSE(fs::exists(folder));
        // In the signal cases the owner is still alive and is reaped here.
        if (!c.OwnerEnds) {
            kill(owner, SIGKILL);
            waitpid(owner, nullptr, 0);
        }
    }
}

TEST_F(CliMount, ArchiveTruncatedOrReplacedWhileMountedGivesOldBytesOrEio) {
    TVornPlan plan;
    const std::string first = PatternText(500000, 6);
    plan.Root.Add("first.txt", first).Zlib().Chunked(65536);
    plan.Root.Add("second.txt", PatternText(500000, 7)).Zlib().Chunked(65536);
    const std::string archive = SaveArchive(plan);
    MOUNT_OR_SKIP(point, MountForeground(archive));
    // Replaced: the mount keeps reading the file it opened.
    TVornPlan other;
    other.Root.Add("first.txt", "something else");
    SaveArchive(other, "other.kvres");
    // rename replaces the path, while the server keeps the old file open.
    fs::rename(PathOf("other.kvres"), archive);
    std::string read;
    EXPECT_EQ(ReadWhole(point + "/first.txt", &read), 0);
    EXPECT_TRUE(read == first);
    // Truncated under the open file (the old one, through the server's handle):
    // reads of data past the end fail.
    const std::string proc = "/proc/" + std::to_string(FForeground) + "/fd";
    // Finds the server's descriptor for the replaced archive, whose /proc link ends in (deleted),
    // and truncates that very file to 4096 bytes through the link.
    for (const auto& entry : fs::directory_iterator(proc)) {
        std::error_code error;
        if (fs::read_symlink(entry.path(), error).string().find("(deleted)") != std::string::npos) {
            ASSERT_EQ(truncate(entry.path().c_str(), 4096), 0);
        }
    }
    // second.txt's data lie past 4096 bytes, so reading it fails with EIO while the mount stays
    // up.
    EXPECT_EQ(ReadWhole(point + "/second.txt"), EIO);
    EXPECT_TRUE(IsMounted(point));
    EXPECT_EQ(Stop(SIGTERM), 0) << Messages();
}

TEST_F(CliMount, GameFolderShowsEachPathsWinnerWithItsChecks) {
    TVornPlan base;
    base.Header.Priority = 0x00000000;  // Factory
    base.Root.Add("art/splash.bmp", PatternText(300000, 5)).Zlib(6).Chunked(65536);
    base.Root.Add("data/x/inner.txt", "under the patch's file");
    base.Root.Add("only/base.txt", "only the base holds this");
    TVornPlan patch;
    patch.Header.Priority = 0x00013000;  // Patch + 1
    // The same path in different case, with a higher priority: the patch wins, and its spelling is
    // the one shown.
    patch.Root.Add("ART/Splash.BMP", PatternText(300000, 6)).Zlib(6).Chunked(65536);
    // A file in the patch over the base's folder data/x. The file wins, and data/x/inner.txt is
    // not served.
    patch.Root.Add("data/x", "a file in the patch");
    patch.Root.Add("bad.txt", PatternText(1000, 7)).Zlib().ForceCrc = 0x12345678;
    fs::create_directories(PathOf("game"));
    SaveArchive(base, "game/base.kvres");
    SaveArchive(patch, "game/patch.kvres");
    // Two archives of one shape: their entries lie at the same offsets, and
    // each file's bytes must still come from its own archive.
    for (const char* name : {"aaa", "bbb"}) {
        TVornPlan twin;
        twin.Root.Add(std::string(name) + ".txt", std::string("twin ") + name);
        SaveArchive(twin, std::string("game/") + name + ".kvres");
    }

    MOUNT_OR_SKIP(point, MountForeground(PathOf("game")));
    EXPECT_EQ(ReadFile(point + "/aaa.txt"), "twin aaa");
    EXPECT_EQ(ReadFile(point + "/bbb.txt"), "twin bbb");
    EXPECT_EQ(ReadFile(point + "/ART/Splash.BMP"), PatternText(300000, 6));
    EXPECT_EQ(ReadFile(point + "/only/base.txt"), "only the base holds this");
    EXPECT_EQ(ReadFile(point + "/data/x"), "a file in the patch");
    struct stat st;
    EXPECT_NE(stat((point + "/art/splash.bmp").c_str(), &st), 0);  // the winner's name, as extraction's
    std::vector<std::string> top;
    for (const auto& entry : fs::directory_iterator(point)) top.push_back(entry.path().filename().string());
    std::sort(top.begin(), top.end());
    // Only the winning names at the top level. art and data/x's folder do not appear separately.
    EXPECT_EQ(top, (std::vector<std::string>{"ART", "aaa.txt", "bad.txt", "bbb.txt", "data", "only"}));
    // The checks of a one-archive mount: the CRC verdict, and no writes.
    EXPECT_EQ(ReadWhole(point + "/bad.txt"), EIO);
    EXPECT_EQ(open((point + "/aaa.txt").c_str(), O_WRONLY), -1);
    EXPECT_EQ(errno, EROFS);
    EXPECT_EQ(Stop(SIGTERM), 0);
    EXPECT_NE(Messages().find("pellory-cli: bad.txt: "), std::string::npos) << Messages();
}

TEST_F(CliMount, RefusalsGiveAMessageAndStatusTwo) {
    const std::string archive = SaveArchive(OrdinaryPlan());
    // A folder with a file in it, refused as a mount point.
    const std::string busy = NewFolder("busy");
    std::ofstream(busy + "/file") << "x";
    const std::string plainFile = PathOf("plain");
    std::ofstream(plainFile) << "x";
    const std::string empty = NewFolder("empty");
    std::ofstream(PathOf("broken.kvres")) << "not an archive";
    const struct {
        std::vector<std::string> Args;
        std::string Message;
    } cases[] = {
        {{"mount", archive, busy}, "is not an empty folder"},
        {{"mount", archive, plainFile}, "is not a folder"},
        {{"mount", archive, PathOf("missing")}, "No such file or directory"},
        {{"mount", PathOf("broken.kvres"), empty}, "pellory-cli: "},
        {{"mount", "--cache=lots", archive, empty}, "--cache takes a size"},
        {{"mount", "--owner=me", archive, empty}, "--owner takes a process id"},
        {{"mount", "--idle=-1", archive, empty}, "--idle takes seconds"},
    };
    // Every refusal exits with 2 and leaves nothing mounted on empty.
    for (const auto& c : cases) {
        const TCliResult result = RunCli(c.Args);
        EXPECT_EQ(result.ExitStatus, 2) << c.Message;
        EXPECT_NE(result.Err.find(c.Message), std::string::npos) << result.Err;
        EXPECT_FALSE(IsMounted(empty));
    }
}

TEST_F(CliMount, MissingDevFuseGivesAMessageAndStatusTwo) {
    const std::string archive = SaveArchive(OrdinaryPlan());
    const std::string empty = NewFolder("empty");
    // A fresh /dev in a private mount namespace has no fuse device.
    if (std::system("command -v unshare >/dev/null && unshare -m true 2>/dev/null") != 0)
        GTEST_SKIP() << "no private mount namespace here to hide /dev/fuse";
    // In a private mount namespace, a tmpfs over /dev hides /dev/fuse. sh receives the binary as
    // $0 and the archive and point as $1 and $2, and 2>&1 brings the message into the pipe.
    const std::string command =
        "unshare -m sh -c 'mount -t tmpfs none /dev && exec \"$0\" mount \"$1\" \"$2\"' " +
        std::string(PELLORY_CLI_BINARY) + " '" + archive + "' '" + empty + "' 2>&1";
    FILE* run = popen(command.c_str(), "r");
    std::string output;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, run)) output += buffer;
    const int status = pclose(run);
    // A missing device counts as a refusal with status 2, not a skip.
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_NE(output.find("/dev/fuse is missing"), std::string::npos) << output;
}
