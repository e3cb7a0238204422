// SPDX-License-Identifier: GPL-3.0-or-later
// The process helpers: the program search, the temporary directory, the
// hold on ending signals, and children waited for until a deadline.
#include "platform/posix/process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/scratch.h"

namespace coaxleak {
namespace {

TEST(FindProgram, TakesTheFirstExecutableFileOnThePath) {
    Scratch s;
    ::mkdir((s.path + "/a").c_str(), 0700);
    ::mkdir((s.path + "/b").c_str(), 0700);
    ::mkdir((s.path + "/c").c_str(), 0700);
    ::mkdir((s.path + "/a/solver").c_str(), 0700);  // a directory is no program
    s.write("b/solver", "#!/bin/sh\n", 0600);       // nor is a file without x
    s.write("c/solver", "#!/bin/sh\n", 0700);
    s.write("b/other", "#!/bin/sh\n", 0700);
    const std::string a = s.path + "/a", b = s.path + "/b", c = s.path + "/c";
    struct Case {
        const char* name;
        std::string prog;
        std::string path_list;
        std::optional<std::string> found;
    };
    const Case cases[] = {
        {"skips a directory and a plain file", "solver", a + ":" + b + ":" + c, c + "/solver"},
        {"first of two", "other", b + ":" + c + ":" + b, b + "/other"},
        {"not there", "solver", a + ":" + b, std::nullopt},
        {"empty path list", "solver", "", std::nullopt},
        {"a path is taken as it stands", c + "/solver", a, c + "/solver"},
        {"a path to a plain file", b + "/solver", c, std::nullopt},
        {"empty name", "", c, std::nullopt},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(posix::find_program(k.prog, k.path_list), k.found);
    }
    // From inside b, the relative entry "../c" would reach c/solver, and an
    // empty entry or "." would reach b/other: none of them is searched.
    char* cwd = ::getcwd(nullptr, 0);
    ASSERT_NE(cwd, nullptr);
    ASSERT_EQ(::chdir(b.c_str()), 0);
    const std::optional<std::string> relative = posix::find_program("solver", "::.:../c:c");
    const std::optional<std::string> here = posix::find_program("other", ":.");
    EXPECT_EQ(::chdir(cwd), 0);
    std::free(cwd);
    EXPECT_EQ(relative, std::nullopt);
    EXPECT_EQ(here, std::nullopt);
}

TEST(TempDir, IsPrivateAndGoesWithEverythingInItButNothingItLinksTo) {
    Scratch s;
    const TmpDirFor tmp(s.path);
    s.write("outside", "keep", 0600);
    std::string path;
    {
        posix::TempDir dir("coaxleak-test-");
        path = dir.path();
        EXPECT_EQ(path.rfind(s.path + "/coaxleak-test-", 0), 0u) << path;
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        // What a program run there may leave: files, a directory of its own
        // with a file in it, and links to what must stay.
        std::ofstream(dir.file("case.out")) << "printout";
        ASSERT_EQ(::mkdir(dir.file("sub").c_str(), 0700), 0);
        std::ofstream(dir.file("sub/deep")) << "x";
        ASSERT_EQ(::symlink((s.path + "/outside").c_str(), dir.file("link").c_str()), 0);
        ASSERT_EQ(::symlink(s.path.c_str(), dir.file("sub/up").c_str()), 0);
    }
    EXPECT_EQ(s.entries(""), std::vector<std::string>{"outside"});
    EXPECT_EQ(s.read("outside"), "keep");

    // Where it cannot be made, the error says so.
    const TmpDirFor nowhere(s.path + "/no/such/dir");
    EXPECT_THROW(posix::TempDir("coaxleak-test-"), std::system_error);
}

std::atomic<int> handled{0};
void note_signal(int sig) { handled = sig; }

// SIGTERM handled by note_signal for the length of a test.
class NoteTerm {
public:
    NoteTerm() {
        handled = 0;
        struct sigaction sa {};
        sa.sa_handler = note_signal;
        sigemptyset(&sa.sa_mask);
        ::sigaction(SIGTERM, &sa, &old_);
    }
    ~NoteTerm() { ::sigaction(SIGTERM, &old_, nullptr); }
    NoteTerm(const NoteTerm&) = delete;
    NoteTerm& operator=(const NoteTerm&) = delete;

private:
    struct sigaction old_ {};
};

// Every wait is tried both ways: on the child's pidfd and on the SIGCHLD pipe
// (where the kernel has no pidfds).
class ChildWait : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { posix::Child::wait_without_pidfd(GetParam()); }
    void TearDown() override { posix::Child::wait_without_pidfd(false); }
};

INSTANTIATE_TEST_SUITE_P(Ways, ChildWait, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "SigchldPipe" : "Pidfd"; });

TEST_P(ChildWait, ATimeOutEndsTheChildAndWhatItStarted) {
    Scratch s;
    // Starts a grandchild that would outlive it, notes both, then waits.
    const std::string prog = s.write("stuck", "#!/bin/sh\nsleep 60 &\necho $$ $! > \"$1\"\nwait\n", 0700);
    posix::SpawnRequest request;
    request.program = prog;
    request.argv = {"stuck", s.path + "/pids"};
    int error = 0;
    std::optional<posix::Child> child = posix::Child::spawn(request, error);
    ASSERT_TRUE(child) << error;
    const auto start = posix::Clock::now();
    while (s.read("pids").find('\n') == std::string::npos) {
        ASSERT_LT(posix::Clock::now() - start, std::chrono::seconds(10));
        ::usleep(10'000);
    }
    const posix::WaitResult r = child->wait_until(posix::Clock::now() + std::chrono::milliseconds(200));
    EXPECT_EQ(r.kind, posix::WaitResult::timed_out);
    EXPECT_LT(posix::Clock::now() - start, std::chrono::seconds(10));
    pid_t pid = 0, grandchild = 0;
    std::istringstream(s.read("pids")) >> pid >> grandchild;
    EXPECT_TRUE(gone(pid));
    // The grandchild is not ours to reap: give init a moment.
    const auto killed = posix::Clock::now();
    while (!gone(grandchild) && posix::Clock::now() - killed < std::chrono::seconds(5)) ::usleep(10'000);
    EXPECT_TRUE(gone(grandchild));
}

// However the wait ends, nothing the child started in its group outlives
// it; and the child runs in a session of its own, without the terminal.
TEST_P(ChildWait, EveryEndOfTheWaitEndsTheChildsGroup) {
    struct Case {
        const char* name;
        const char* tail;  // after the grandchild is started and noted
        std::chrono::milliseconds limit;
        bool signal;
        posix::WaitResult::Kind kind;
    };
    const Case cases[] = {
        {"the child's own end", "exit 0", std::chrono::seconds(30), false, posix::WaitResult::exited},
        {"the child ended by a signal", "kill -9 $$", std::chrono::seconds(30), false, posix::WaitResult::signalled},
        {"the deadline", "exec sleep 60", std::chrono::milliseconds(300), false, posix::WaitResult::timed_out},
        {"a held signal", "exec sleep 60", std::chrono::seconds(30), true, posix::WaitResult::interrupted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch s;
        const std::string prog =
            s.write("p",
                    std::string("#!/bin/sh\nsleep 60 &\n") +
                        "cut -d' ' -f6 /proc/$$/stat > \"$1.sid\"\n"
                        "if (exec 3>/dev/tty) 2>/dev/null; then echo yes > \"$1.tty\"; else echo no > \"$1.tty\"; fi\n"
                        "echo $$ $! > \"$1.tmp\" && mv \"$1.tmp\" \"$1\"\n" +
                        c.tail + "\n",
                    0700);
        posix::SpawnRequest request;
        request.program = prog;
        request.argv = {"p", s.path + "/pids"};
        const NoteTerm note;
        pid_t pid = 0, grandchild = 0;
        {
            posix::TerminationHold hold;
            int error = 0;
            std::optional<posix::Child> child = posix::Child::spawn(request, error);
            ASSERT_TRUE(child) << error;
            const auto start = posix::Clock::now();
            while (s.read("pids").find('\n') == std::string::npos) {
                ASSERT_LT(posix::Clock::now() - start, std::chrono::seconds(10));
                ::usleep(10'000);
            }
            std::istringstream(s.read("pids")) >> pid >> grandchild;
            if (c.signal) ::kill(::getpid(), SIGTERM);
            const posix::WaitResult r = child->wait_until(posix::Clock::now() + c.limit, &hold);
            EXPECT_EQ(r.kind, c.kind);
        }
        EXPECT_EQ(handled, c.signal ? SIGTERM : 0);
        EXPECT_TRUE(gone(pid));
        const auto killed = posix::Clock::now();  // the grandchild is init's to reap
        while (!gone(grandchild) && posix::Clock::now() - killed < std::chrono::seconds(5)) ::usleep(10'000);
        EXPECT_TRUE(gone(grandchild)) << "the child's child outlived the wait";
        EXPECT_EQ(std::atoi(s.read("pids.sid").c_str()), pid) << "not in a session of its own";
        EXPECT_EQ(s.read("pids.tty"), "no\n") << "the child could open the terminal";
    }
}

TEST_P(ChildWait, EndsAreToldApartAndAHeldSignalComesBackAfterTheHold) {
    Scratch s;
    struct Case {
        const char* name;
        const char* body;
        posix::WaitResult::Kind kind;
        int code;
    };
    const Case cases[] = {
        {"exit status", "exit 7", posix::WaitResult::exited, 7},
        {"success", "exit 0", posix::WaitResult::exited, 0},
        {"a signal", "kill -9 $$", posix::WaitResult::signalled, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        posix::SpawnRequest request;
        request.program = s.write("p", std::string("#!/bin/sh\n") + c.body + "\n", 0700);
        request.argv = {"p"};
        int error = 0;
        std::optional<posix::Child> child = posix::Child::spawn(request, error);
        ASSERT_TRUE(child);
        const posix::WaitResult r = child->wait_until(posix::Clock::now() + std::chrono::seconds(30));
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.code, c.code);
    }
    int error = 0;
    posix::SpawnRequest none;
    none.program = s.path + "/nowhere";
    none.argv = {"nowhere"};
    EXPECT_FALSE(posix::Child::spawn(none, error));
    EXPECT_EQ(error, ENOENT);

    // SIGTERM while a child runs: the wait ends at once, the child is
    // killed, and the signal reaches its handler only once the hold ends.
    const NoteTerm note;
    posix::SpawnRequest sleeper;
    sleeper.program = "/bin/sh";
    sleeper.argv = {"sh", "-c", "exec sleep 60"};
    pid_t pid = 0;
    {
        posix::TerminationHold hold;
        std::optional<posix::Child> child = posix::Child::spawn(sleeper, error);
        ASSERT_TRUE(child);
        pid = child->pid();
        ::kill(::getpid(), SIGTERM);
        const posix::WaitResult r = child->wait_until(posix::Clock::now() + std::chrono::seconds(30), &hold);
        EXPECT_EQ(r.kind, posix::WaitResult::interrupted);
        EXPECT_EQ(r.code, SIGTERM);
        EXPECT_TRUE(gone(pid));
        EXPECT_EQ(handled, 0);
    }
    EXPECT_EQ(handled, SIGTERM);
}

// The thread's voluntary context switches: each time it went to sleep.
long sleeps_so_far() {
    struct rusage u {};
    ::getrusage(RUSAGE_THREAD, &u);
    return u.ru_nvcsw;
}

// The wait sleeps until the child ends or a held signal comes: over a child
// that runs for 300 ms, a wait that looked again every few milliseconds
// would go to sleep some sixty times, this one a few times at most (however
// loaded the machine: being preempted is no voluntary switch). And it wakes
// at once: the wait ends within a few milliseconds of the child.
TEST_P(ChildWait, WakesWhenTheChildEndsOrAHeldSignalComes) {
    posix::SpawnRequest request;
    request.program = "/bin/sleep";
    request.argv = {"sleep", "0.3"};
    struct sigaction before {};
    ::sigaction(SIGCHLD, nullptr, &before);
    {
        int error = 0;
        std::optional<posix::Child> child = posix::Child::spawn(request, error);
        ASSERT_TRUE(child) << error;
        const long sleeps = sleeps_so_far();
        const auto t0 = posix::Clock::now();
        const posix::WaitResult r = child->wait_until(t0 + std::chrono::seconds(30));
        const auto waited = posix::Clock::now() - t0;
        const long slept = sleeps_so_far() - sleeps;
        EXPECT_EQ(r.kind, posix::WaitResult::exited);
        EXPECT_LE(slept, 5) << "the wait went to sleep " << slept << " times";
        EXPECT_GE(waited, std::chrono::milliseconds(250));
        EXPECT_LT(waited, std::chrono::seconds(10));
    }
    // The SIGCHLD pipe's handler is set for the wait alone.
    struct sigaction after {};
    ::sigaction(SIGCHLD, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);

    // SIGTERM sent while the wait sleeps (by a thread that holds it back
    // too, so only the hold can take it) ends the wait long before its
    // deadline.
    const NoteTerm note;
    posix::SpawnRequest sleeper;
    sleeper.program = "/bin/sh";
    sleeper.argv = {"sh", "-c", "exec sleep 60"};
    {
        posix::TerminationHold hold;
        int error = 0;
        std::optional<posix::Child> child = posix::Child::spawn(sleeper, error);
        ASSERT_TRUE(child);
        const pid_t pid = child->pid();
        std::thread sender([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            ::kill(::getpid(), SIGTERM);
        });
        const auto t0 = posix::Clock::now();
        const posix::WaitResult r = child->wait_until(t0 + std::chrono::seconds(30), &hold);
        const auto waited = posix::Clock::now() - t0;
        sender.join();
        EXPECT_EQ(r.kind, posix::WaitResult::interrupted);
        EXPECT_EQ(r.code, SIGTERM);
        EXPECT_LT(waited, std::chrono::seconds(10));
        EXPECT_TRUE(gone(pid));
        EXPECT_EQ(handled, 0);
    }
    EXPECT_EQ(handled, SIGTERM);
}

}  // namespace
}  // namespace coaxleak
