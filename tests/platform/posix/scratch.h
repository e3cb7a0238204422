// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A fresh directory under the build tree for one test, removed with
// everything in it at the end; stand-in programs are written into it.
#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace coaxleak {

class Scratch {
public:
    Scratch() {
        std::string t = std::string(COAXLEAK_BINARY_DIR) + "/posix-test-XXXXXX";
        std::vector<char> b(t.begin(), t.end());
        b.push_back('\0');
        if (::mkdtemp(b.data()) == nullptr) throw std::runtime_error("mkdtemp");
        path = b.data();
    }
    ~Scratch() {
        ::nftw(
            path.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
            FTW_DEPTH | FTW_PHYS);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    std::string write(const std::string& name, const std::string& text, mode_t mode) const {
        const std::string p = path + "/" + name;
        std::ofstream(p) << text;
        ::chmod(p.c_str(), mode);
        return p;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(path + "/" + name, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::vector<std::string> entries(const std::string& sub) const {
        std::vector<std::string> out;
        DIR* d = ::opendir((path + "/" + sub).c_str());
        if (d == nullptr) return out;
        while (const dirent* e = ::readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != "..") out.push_back(n);
        }
        ::closedir(d);
        return out;
    }
    std::string path;
};

// TMPDIR set to a directory for the length of one test.
class TmpDirFor {
public:
    explicit TmpDirFor(const std::string& dir) {
        const char* old = std::getenv("TMPDIR");
        if (old != nullptr) old_ = old;
        had_ = old != nullptr;
        ::setenv("TMPDIR", dir.c_str(), 1);
    }
    ~TmpDirFor() {
        if (had_) {
            ::setenv("TMPDIR", old_.c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
    }
    TmpDirFor(const TmpDirFor&) = delete;
    TmpDirFor& operator=(const TmpDirFor&) = delete;

private:
    std::string old_;
    bool had_ = false;
};

// Whether process PID has ended: no such process, or one that is dead and
// waits only to be reaped (by whoever inherited it).
inline bool gone(pid_t pid) {
    if (::kill(pid, 0) == -1) return true;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string all;
    std::getline(stat, all);
    const std::size_t paren = all.rfind(')');
    return paren != std::string::npos && paren + 2 < all.size() && all[paren + 2] == 'Z';
}

}  // namespace coaxleak
