// SPDX-License-Identifier: GPL-3.0-or-later
// Output files on POSIX: lstat() to see what a name is, a temporary file made
// with O_CREAT|O_EXCL|O_NOFOLLOW beside it, fsync() and rename() to put it in
// place; the temporary names are kept where a signal handler can remove them.
#include "cmdline/output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <random>

#include "platform/posix/output_file.h"

namespace coaxleak::cmdline {

namespace {

// The temporary files that exist now, for remove_output_temporaries(): a
// slot's name is complete before it is marked in use, and unmarked before it
// changes, so a handler never reads half a name.
struct TempSlot {
    volatile sig_atomic_t used = 0;
    char path[PATH_MAX]{};
};
std::array<TempSlot, 4> g_temps;

int take_slot(const std::string& path) {
    if (path.size() >= PATH_MAX) return -1;
    for (std::size_t i = 0; i < g_temps.size(); ++i) {
        if (g_temps[i].used == 0) {
            std::memcpy(g_temps[i].path, path.c_str(), path.size() + 1);
            g_temps[i].used = 1;
            return static_cast<int>(i);
        }
    }
    return -1;
}

void free_slot(int slot) {
    if (slot >= 0) g_temps[static_cast<std::size_t>(slot)].used = 0;
}

std::string reason_of(int err) { return std::strerror(err); }

const char* kind_of(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The directory part of PATH, "." for none ("/" for a name right under it).
std::string directory_of(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string random_tag() {
    static std::mt19937_64 gen{std::random_device{}() ^ static_cast<std::uint64_t>(::getpid())};
    static const char digits[] = "0123456789abcdef";
    std::string s;
    std::uint64_t v = gen();
    for (int i = 0; i < 12; ++i, v >>= 4) s += digits[v & 15];
    return s;
}

}  // namespace

struct OutputFile::State {
    std::string path, temp;
    int fd = -1;
    int slot = -1;

    void drop() noexcept {
        if (fd >= 0) ::close(fd);
        fd = -1;
        if (!temp.empty()) ::unlink(temp.c_str());
        temp.clear();
        free_slot(slot);
        slot = -1;
    }
};

void OutputFile::Release::operator()(State* state) const noexcept {
    state->drop();
    delete state;
}

OutputFile OutputFile::open(const std::string& path) {
    if (path == "-") return OutputFile{nullptr, true};
    if (path.empty()) throw OutputFileError{"no file named"};
    struct stat out {};
    const bool have_out = ::fstat(STDOUT_FILENO, &out) == 0;
    struct stat followed {};
    if (::stat(path.c_str(), &followed) == 0) {
        // The file standard output already writes to: one output, not two.
        if (have_out && same_file(followed, out)) return OutputFile{nullptr, true};
        if (!S_ISREG(followed.st_mode)) throw OutputFileError{std::string("it is ") + kind_of(followed.st_mode)};
    }
    struct stat own {};
    bool keep_mode = false;
    if (::lstat(path.c_str(), &own) == 0) {
        // A link is replaced (its target, a regular file or none, untouched).
        if (!S_ISREG(own.st_mode) && !S_ISLNK(own.st_mode)) {
            throw OutputFileError{std::string("it is ") + kind_of(own.st_mode)};
        }
        keep_mode = S_ISREG(own.st_mode);
    } else if (errno != ENOENT) {
        throw OutputFileError{reason_of(errno)};
    }
    if (path.back() == '/') throw OutputFileError{reason_of(EISDIR)};

    StatePtr st(new State);
    st->path = path;
    const std::string dir = directory_of(path);
    for (int attempt = 0; attempt < 100 && st->fd < 0; ++attempt) {
        std::string temp = dir + "/.coaxleak-" + std::to_string(::getpid()) + "-" + random_tag() + ".tmp";
        // Registered first: a signal between the open and the registration
        // would otherwise leave the file behind.
        const int slot = take_slot(temp);
        if (slot < 0) throw OutputFileError{"too many output files at once"};
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            st->fd = fd;
            st->temp = std::move(temp);
            st->slot = slot;
            break;
        }
        const int err = errno;
        free_slot(slot);
        if (err != EEXIST) throw OutputFileError{reason_of(err)};
    }
    if (st->fd < 0) throw OutputFileError{reason_of(EEXIST)};
    // An existing file keeps its permissions; a new one gets the umask's.
    if (keep_mode) (void)::fchmod(st->fd, own.st_mode & 0777);
    return OutputFile{std::move(st), false};
}

void OutputFile::write(std::string_view data) {
    if (state_ == nullptr) return;
    while (!data.empty()) {
        const ssize_t n = ::write(state_->fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int err = n < 0 ? errno : EIO;
            abandon();
            throw OutputFileError{reason_of(err)};
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
}

void OutputFile::commit() {
    if (state_ == nullptr) return;
    State& st = *state_;
    int err = 0;
    if (::fsync(st.fd) != 0 && errno != EINVAL && errno != EROFS) err = errno;
    if (::close(st.fd) != 0 && err == 0) err = errno;
    st.fd = -1;
    if (err == 0 && ::rename(st.temp.c_str(), st.path.c_str()) != 0) err = errno;
    if (err != 0) {
        abandon();
        throw OutputFileError{reason_of(err)};
    }
    st.temp.clear();  // it is the file now
    free_slot(st.slot);
    st.slot = -1;
    state_.reset();
}

bool write_standard_output(std::string_view data, std::string& reason) {
    const off_t start = ::lseek(STDOUT_FILENO, 0, SEEK_CUR);
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        const int err = n < 0 ? errno : EIO;
        // Only what this write put at the end of a regular file is taken
        // back; a file someone else also wrote to meanwhile is left alone.
        struct stat st {};
        const off_t end = start < 0 ? -1 : ::lseek(STDOUT_FILENO, 0, SEEK_CUR);
        if (done > 0 && end >= 0 && end == start + static_cast<off_t>(done) && ::fstat(STDOUT_FILENO, &st) == 0 &&
            S_ISREG(st.st_mode) && st.st_size == end) {
            (void)!::ftruncate(STDOUT_FILENO, start);
            (void)::lseek(STDOUT_FILENO, start, SEEK_SET);
        }
        reason = reason_of(err);
        return false;
    }
    return true;
}

void remove_output_temporaries() noexcept {
    for (TempSlot& s : g_temps) {
        if (s.used != 0) ::unlink(s.path);
    }
}

}  // namespace coaxleak::cmdline
