// SPDX-License-Identifier: GPL-3.0-or-later
// Output files: whole or untouched, links replaced and never followed,
// FIFOs, devices and directories refused before anything is written, and no
// file removed but the program's own temporary one.
#include "cmdline/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <functional>
#include <string>

#include "platform/posix/output_file.h"
#include "scratch.h"

namespace coaxleak {
namespace {

using cmdline::OutputFile;
using cmdline::OutputFileError;

// Returns the text stored in the link itself, without resolving it. readlink() adds no terminating
// zero, so the string is built from the returned length; a path that is missing or no link gives
// an empty string.
std::string link_target(const std::string& p) {
    char buf[4096];
    const ssize_t n = ::readlink(p.c_str(), buf, sizeof buf);
    return n < 0 ? std::string() : std::string(buf, static_cast<std::size_t>(n));
}

// Uses lstat() because stat() would follow the link and describe its target. A path that does not
// exist counts as no link.
bool is_link(const std::string& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Only the names the test made itself, never a temporary left behind.
void expect_entries(const Scratch& s, std::vector<std::string> want) {
    // Both lists are sorted because the order of a directory listing is not fixed. The comparison
    // is exact, so a leftover temporary file fails it just as a missing file does.
    std::vector<std::string> got = s.entries("");
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
}

TEST(OutputFile, ANewFileAppearsOnlyWhenCommitted) {
    Scratch s;
    const std::string p = s.path + "/out.svg";
    OutputFile f = OutputFile::open(p);
    EXPECT_FALSE(f.to_stdout());
    f.write("<svg>");
    f.write("</svg>\n");
    EXPECT_NE(::access(p.c_str(), F_OK), 0) << "visible before the commit";
    f.commit();
    EXPECT_EQ(s.read("out.svg"), "<svg></svg>\n");
    expect_entries(s, {"out.svg"});
}

TEST(OutputFile, AnExistingFileIsReplacedWholeOrLeftAsItWas) {
    // (what happens before the commit, the old text the file must then still hold)
    const std::vector<std::pair<const char*, std::function<void(OutputFile&)>>> endings{
        {"committed", [](OutputFile& f) { f.commit(); }},
        {"abandoned (nothing to draw, Ctrl-C)", [](OutputFile& f) { f.abandon(); }},
        {"dropped by an exception", [](OutputFile&) {}},
    };
    // Every ending gets a new Scratch, so one case cannot leave files behind for the next.
    for (const auto& [what, end] : endings) {
        SCOPED_TRACE(what);
        Scratch s;
        const std::string p = s.write("old.svg", "old picture\n", 0640);
        {
            // The inner block destroys f before the checks below. For the third ending, which does
            // nothing, the destructor alone has to drop the new text.
            OutputFile f = OutputFile::open(p);
            f.write("new");
            end(f);
        }
        const bool committed = std::string(what) == "committed";
        EXPECT_EQ(s.read("old.svg"), committed ? "new" : "old picture\n");
        struct stat st {};
        ASSERT_EQ(::stat(p.c_str(), &st), 0);
        // The mask strips the file type bits from st_mode. 0640 must survive the commit too, where
        // the new text has taken the place of the old.
        EXPECT_EQ(st.st_mode & 0777, 0640u) << "the file keeps its permissions";
        expect_entries(s, {"old.svg"});
    }
}

TEST(OutputFile, ALinkIsReplacedAndItsTargetLeftAlone) {
    // With the dangling link, target.txt is never created, so the final listing would show it if
    // the commit had written through the link.
    for (const bool dangling : {false, true}) {
        SCOPED_TRACE(dangling ? "a dangling link" : "a link to a file");
        Scratch s;
        if (!dangling) s.write("target.txt", "keep me\n", 0644);
        const std::string link = s.path + "/link.svg";
        // A relative target is resolved from the directory that holds the link, not from the
        // working directory, and link_target() later gives back exactly this text.
        ASSERT_EQ(::symlink("target.txt", link.c_str()), 0);
        {
            OutputFile f = OutputFile::open(link);
            f.write("picture");
            f.abandon();
        }
        EXPECT_TRUE(is_link(link)) << "an abandoned file leaves the link";
        EXPECT_EQ(link_target(link), "target.txt");
        // Second round on the same link, this time committed: the name must become a regular file
        // holding the picture.
        OutputFile f = OutputFile::open(link);
        f.write("picture");
        f.commit();
        EXPECT_FALSE(is_link(link));
        EXPECT_EQ(s.read("link.svg"), "picture");
        if (!dangling) {
            EXPECT_EQ(s.read("target.txt"), "keep me\n");
        }
        expect_entries(
            s, dangling ? std::vector<std::string>{"link.svg"} : std::vector<std::string>{"link.svg", "target.txt"});
    }
}

TEST(OutputFile, WhatIsNoRegularFileIsRefusedAndKept) {
    Scratch s;
    const std::string fifo = s.path + "/fifo", dir = s.path + "/dir", sock_link = s.path + "/to-fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
    ASSERT_EQ(::symlink("fifo", sock_link.c_str()), 0);
    const std::vector<std::pair<std::string, std::string>> cases{
        {fifo, "it is a FIFO"},           {dir, "it is a directory"},
        {dir + "/", "it is a directory"}, {sock_link, "it is a FIFO"},  // a link that leads to one
        {"/dev/null", "it is a device"},  {s.path + "/missing/out.svg", "No such file or directory"},
    };
    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(path);
        try {
            // Nothing is written here: open() itself has to throw, and returning normally is the
            // failure.
            OutputFile f = OutputFile::open(path);
            ADD_FAILURE() << "opened";
        } catch (const OutputFileError& e) {
            // Only a part of the reason is matched, so the message may say more around it.
            EXPECT_NE(e.reason.find(reason), std::string::npos) << e.reason;
        }
    }
    struct stat st {};
    EXPECT_TRUE(::lstat(fifo.c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
    // /dev/null lies outside the scratch directory, so the listing below cannot show whether it
    // was kept; it is checked here to be a character device still.
    EXPECT_TRUE(::stat("/dev/null", &st) == 0 && S_ISCHR(st.st_mode));
    expect_entries(s, {"fifo", "dir", "to-fifo"});
}

TEST(OutputFile, StandardOutputByDashOrByItsOwnFile) {
    Scratch s;
    EXPECT_TRUE(OutputFile::open("-").to_stdout());
    // Standard output sent to a file: that file's name (or a link to it) is
    // standard output too, not a second file.
    const std::string p = s.write("rows.csv", "", 0644);
    const std::string link = s.path + "/rows-link";
    ASSERT_EQ(::symlink("rows.csv", link.c_str()), 0);
    // Keeps a second descriptor for the real standard output, so that it can be put back after
    // descriptor 1 is pointed at rows.csv.
    const int saved = ::dup(STDOUT_FILENO);
    const int fd = ::open(p.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ::dup2(fd, STDOUT_FILENO);
    ::close(fd);
    // The answers are held in variables and checked only once standard output is restored; a
    // failure message printed earlier would go into rows.csv.
    const bool direct = OutputFile::open(p).to_stdout();
    const bool via_link = OutputFile::open(link).to_stdout();
    const bool dev = OutputFile::open("/dev/stdout").to_stdout();
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    EXPECT_TRUE(direct);
    EXPECT_TRUE(via_link);
    EXPECT_TRUE(dev);
}

TEST(OutputFile, AFailedWriteLeavesTheOldFile) {
    // A file-size limit (SIGXFSZ ignored, as coaxleak-cli does): the write
    // fails with EFBIG and the file holds what it held.
    Scratch s;
    const std::string p = s.write("old.nec", "CM old deck\n", 0644);
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    struct sigaction ign {
    }, was{};
    ign.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ign, &was);
    // Copies both limits and lowers only the soft one. The hard limit stays as it was, so the
    // process may raise the soft limit again afterwards without privileges.
    struct rlimit small = old;
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string reason;
    try {
        // Either write() or commit() may be the one to report the error, so both are inside the
        // try. Leaving it by the exception destroys f, which has to remove its temporary file. If
        // neither throws, reason stays empty and the comparison below fails.
        OutputFile f = OutputFile::open(p);
        f.write(std::string(5000, 'x'));
        f.commit();
    } catch (const OutputFileError& e) {
        reason = e.reason;
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::sigaction(SIGXFSZ, &was, nullptr);
    EXPECT_EQ(reason, std::strerror(EFBIG));
    EXPECT_EQ(s.read("old.nec"), "CM old deck\n");
    expect_entries(s, {"old.nec"});
}

TEST(OutputFile, TheSignalCleanUpRemovesOnlyTheTemporaryFile) {
    Scratch s;
    const std::string p = s.write("old.svg", "old\n", 0644);
    OutputFile f = OutputFile::open(p);
    f.write("half a picture");
    // The two entries are old.svg and the temporary file, which shows that there is something for
    // the clean-up to remove.
    EXPECT_EQ(s.entries("").size(), 2u) << "the temporary file is beside the target";
    // Called directly, with no signal raised, while f is still open and uncommitted.
    cmdline::remove_output_temporaries();
    expect_entries(s, {"old.svg"});
    EXPECT_EQ(s.read("old.svg"), "old\n");
}

TEST(StandardOutput, AFailedWriteTakesBackItsPartOfARegularFile) {
    // Rows streamed to a file under a size limit: the file ends after the
    // last whole piece, not in the middle of a row.
    Scratch s;
    const std::string p = s.write("rows.csv", "", 0644);
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    struct sigaction ign {
    }, was{};
    ign.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ign, &was);
    const int saved = ::dup(STDOUT_FILENO);
    const int fd = ::open(p.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ::dup2(fd, STDOUT_FILENO);
    ::close(fd);
    struct rlimit small = old;
    // The first piece is 8 bytes and fits under 100. The second is 201 bytes and would end at 209,
    // so at most 92 of them fit before the limit stops the write.
    small.rlim_cur = 100;
    ::setrlimit(RLIMIT_FSIZE, &small);
    std::string reason;
    const bool first = cmdline::write_standard_output("A,B\n1,2\n", reason);
    const bool second = cmdline::write_standard_output(std::string(200, '9') + "\n", reason);
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    ::sigaction(SIGXFSZ, &was, nullptr);
    // Checked after the limit, standard output and the signal action are back, so that a failure
    // message reaches the real output and is not cut by the limit.
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
    EXPECT_EQ(reason, std::strerror(EFBIG));
    // Exactly the 8 bytes of the first piece remain: any nines that got in before the failure must
    // have been cut off again.
    EXPECT_EQ(s.read("rows.csv"), "A,B\n1,2\n");
}

}  // namespace
}  // namespace coaxleak
