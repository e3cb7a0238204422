// SPDX-License-Identifier: GPL-3.0-or-later
// The print spooler that takes the copy of the screen (stand-in spoolers are
// small shell scripts in a scratch directory).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <future>
#include <fstream>
#include <functional>
#include <sstream>
#include <ostream>
#include <string>

#include "platform/posix/process.h"
#include "platform/posix/scratch.h"
#include "platform/posix/spooler.h"

namespace coaxleak::testing {
namespace {

namespace fs = std::filesystem;

// -------------------------------------------------------------- spooler

class Spooler : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(dir_ / "bin");
        fs::create_directory(dir_ / "other");
    }

    // A stand-in program `name` in `sub`, running `body` under /bin/sh.
    fs::path program(const std::string& sub, const std::string& name, const std::string& body, bool executable = true) {
        const fs::path p = dir_ / sub / name;
        std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
        ::chmod(p.c_str(), executable ? 0755 : 0644);
        return p;
    }
    // Records its standard input, its name and its argument count.
    fs::path recorder(const std::string& sub, const std::string& name) {
        return program(sub, name,
                       "echo \"$0 $#\" > '" + (dir_ / (name + ".args")).string() + "'\ncat > '" +
                           (dir_ / (name + ".out")).string() + "'");
    }
    std::string read(const fs::path& p) const {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    SpoolerPrinter printer(const std::string& path, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        SpoolerOptions o;
        o.search_path = path;
        o.fallback_file = (dir_ / "coaxleak.prn").string();
        o.timeout = timeout;
        return SpoolerPrinter(o);
    }
    std::string bin() const { return (dir_ / "bin").string(); }
    std::string other() const { return (dir_ / "other").string(); }

    Scratch scratch_;  // removed with everything in it at the end
    fs::path dir_ = scratch_.path;
};

const std::string COPY = " A. Overall dipole length, metres   20.00\n\n Hit A..F\n";

TEST_F(Spooler, FeedsTheCopyToLpWithNoArguments) {
    recorder("bin", "lp");
    recorder("bin", "lpr");
    printer(bin()).print(COPY);
    EXPECT_EQ(read(dir_ / "lp.out"), COPY);
    EXPECT_EQ(read(dir_ / "lp.args"), (dir_ / "bin" / "lp").string() + " 0\n");
    EXPECT_FALSE(fs::exists(dir_ / "lpr.out"));
    EXPECT_FALSE(fs::exists(dir_ / "coaxleak.prn"));
}

TEST_F(Spooler, TakesLprWhereThereIsNoLp) {
    recorder("other", "lpr");
    printer(bin() + ":" + other()).print(COPY);
    EXPECT_EQ(read(dir_ / "lpr.out"), COPY);
    EXPECT_FALSE(fs::exists(dir_ / "coaxleak.prn"));
}

TEST_F(Spooler, AppendsToTheFileWithAFormFeedAfterEachCopy) {
    auto p = printer(bin());
    p.print("first\n");
    p.print("second\n");
    EXPECT_EQ(read(dir_ / "coaxleak.prn"), "first\n\f\nsecond\n\f\n");
    struct stat st {};
    ASSERT_EQ(::stat((dir_ / "coaxleak.prn").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777 & ~0022u, 0644u & ~0022u);
}

TEST_F(Spooler, NeverFollowsALinkInPlaceOfTheFile) {
    std::ofstream(dir_ / "target") << "keep";
    fs::create_symlink(dir_ / "target", dir_ / "coaxleak.prn");
    printer(bin()).print(COPY);
    EXPECT_EQ(read(dir_ / "target"), "keep");
}

// The file takes a copy only where it is a regular file of this user's with
// one name; anything else is left as it was, and the print returns at once.
TEST_F(Spooler, WritesTheFileOnlyWhereItIsAPlainFileOfTheUsers) {
    const fs::path prn = dir_ / "coaxleak.prn";
    struct Case {
        const char* name;
        std::function<void()> plant;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"a hard link to another file",
         [&] {
             std::ofstream(dir_ / "linked") << "keep";
             fs::create_hard_link(dir_ / "linked", prn);
         },
         [&] { EXPECT_EQ(read(dir_ / "linked"), "keep"); }},
        {"a FIFO with no reader", [&] { ASSERT_EQ(::mkfifo(prn.c_str(), 0600), 0); },
         [&] { EXPECT_TRUE(fs::is_fifo(prn)); }},
        {"a directory", [&] { fs::create_directory(prn); }, [&] { EXPECT_TRUE(fs::is_empty(prn)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(prn);
        c.plant();
        // On its own thread, so that a print that hangs fails the test
        // instead of hanging it.
        auto done = std::async(std::launch::async, [this] { printer(bin()).print(COPY); });
        if (done.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            ADD_FAILURE() << "the print hangs";
            // Free it: a reader lets the open go on.
            const int fd = ::open(prn.c_str(), O_RDONLY | O_NONBLOCK);
            done.wait();
            if (fd >= 0) ::close(fd);
        }
        c.check();
    }
    fs::remove_all(prn);

    // A FIFO that has a reader: the open would succeed, but it is no file.
    ASSERT_EQ(::mkfifo(prn.c_str(), 0600), 0);
    const int reader = ::open(prn.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    printer(bin()).print(COPY);
    char buf[16];
    EXPECT_LE(::read(reader, buf, sizeof buf), 0);  // nothing was written
    ::close(reader);
    fs::remove(prn);

    // Someone else's file (needs root to make one).
    if (::geteuid() == 0) {
        std::ofstream(prn) << "theirs\n";
        ASSERT_EQ(::chown(prn.c_str(), 65534, 65534), 0);
        printer(bin()).print(COPY);
        EXPECT_EQ(read(prn), "theirs\n");
    }
}

TEST_F(Spooler, ACopyGoesInWholeOrNotAtAll) {
    const fs::path prn = dir_ / "coaxleak.prn";
    printer(bin()).print("first\n");
    ASSERT_EQ(read(prn), "first\n\f\n");
    // A disk that fills mid-copy: the file may grow by 100 bytes only. In a
    // child, so the limit does not bind the test.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlim_t limit = static_cast<rlim_t>(fs::file_size(prn)) + 100;
        const rlimit rl{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &rl);
        printer(bin()).print(std::string(5000, 'x') + "\n");
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(read(prn), "first\n\f\n");
    printer(bin()).print("third\n");
    EXPECT_EQ(read(prn), "first\n\f\nthird\n\f\n");
}

TEST_F(Spooler, FallsBackToTheFileWhenTheSpoolerCannotStart) {
    program("bin", "lp", "exit 0");
    // A file that cannot be run at all: its interpreter does not exist.
    std::ofstream(dir_ / "bin" / "lp") << "#!/nonexistent/interpreter\n";
    ::chmod((dir_ / "bin" / "lp").c_str(), 0755);
    printer(bin()).print(COPY);
    EXPECT_EQ(read(dir_ / "coaxleak.prn"), COPY + "\f\n");
}

struct SearchCase {
    const char* name;
    const char* layout;  // which stand-ins exist, see the test
    const char* path;    // with {bin}, {other} and {rel} filled in
    const char* found;   // "", "bin" or "other"
};
void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

class SpoolerSearch : public Spooler, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(SpoolerSearch, FindsOnlyAbsoluteExecutableFiles) {
    const SearchCase& c = GetParam();
    const std::string layout = c.layout;
    if (layout.find("bin-exec") != std::string::npos) program("bin", "lp", "");
    if (layout.find("bin-plain") != std::string::npos) program("bin", "lp", "", false);
    if (layout.find("bin-dir") != std::string::npos) fs::create_directory(dir_ / "bin" / "lp");
    if (layout.find("other-exec") != std::string::npos) program("other", "lp", "");
    std::string path = c.path;
    auto fill = [&path](const std::string& key, const std::string& value) {
        for (auto at = path.find(key); at != std::string::npos; at = path.find(key))
            path.replace(at, key.size(), value);
    };
    fill("{bin}", bin());
    fill("{other}", other());
    // A relative entry that would name the scratch "bin" from its parent.
    fill("{rel}", "bin");
    const fs::path cwd = fs::current_path();
    fs::current_path(dir_);
    const std::string got = posix::find_program("lp", path).value_or("");
    fs::current_path(cwd);
    const std::string want = std::string(c.found).empty() ? "" : (dir_ / c.found / "lp").string();
    EXPECT_EQ(got, want);
}

INSTANTIATE_TEST_SUITE_P(Spooler, SpoolerSearch,
                         ::testing::Values(SearchCase{"first_wins", "bin-exec other-exec", "{bin}:{other}", "bin"},
                                           SearchCase{"order_matters", "bin-exec other-exec", "{other}:{bin}", "other"},
                                           SearchCase{"not_executable", "bin-plain other-exec", "{bin}:{other}",
                                                      "other"},
                                           SearchCase{"a_directory", "bin-dir other-exec", "{bin}:{other}", "other"},
                                           SearchCase{"relative_entry", "bin-exec", "{rel}", ""},
                                           SearchCase{"empty_entries", "bin-exec", ":::", ""},
                                           SearchCase{"empty_and_absolute", "other-exec", "::{other}:", "other"},
                                           SearchCase{"trailing_slash", "bin-exec", "{bin}/", "bin"},
                                           SearchCase{"nothing", "", "{bin}:{other}", ""}),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(Spooler, AHangingSpoolerIsEndedAndReaped) {
    // Never reads, never ends; writes its process id first.
    const auto pidfile = dir_ / "pid";
    program("bin", "lp", "echo $$ > '" + pidfile.string() + "'\nexec sleep 60");
    const auto start = std::chrono::steady_clock::now();
    printer(bin(), std::chrono::milliseconds(300)).print(std::string(200000, 'x'));  // more than a pipe holds
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(3));
    // Killed and reaped: not even a zombie is left. On a loaded machine the
    // stand-in may be killed before its shell has written the pid file; the
    // printer's child is then known to be gone by the reaping check alone.
    const std::string pid_text = fs::exists(pidfile) ? read(pidfile) : std::string();
    if (!pid_text.empty() && pid_text.back() == '\n') {
        const pid_t pid = std::stoi(pid_text);
        EXPECT_EQ(::kill(pid, 0), -1);
        EXPECT_EQ(errno, ESRCH);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    EXPECT_FALSE(fs::exists(dir_ / "coaxleak.prn"));
}

TEST_F(Spooler, ASpoolerThatStopsReadingDoesNotEndTheProgram) {
    // Exits at once: the pipe breaks under a long copy.
    program("bin", "lp", "exit 3");
    printer(bin()).print(std::string(1 << 20, 'x'));
    // Still here, with no SIGPIPE left waiting for this thread.
    sigset_t pending;
    sigemptyset(&pending);
    ASSERT_EQ(::sigpending(&pending), 0);
    EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
    int status = 0;
    EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);  // no child left behind
}

}  // namespace
}  // namespace coaxleak::testing
