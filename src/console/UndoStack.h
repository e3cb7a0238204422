// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Taking a terminal or console over step by step: each step that changes
// something pushes its inverse, and undo_all() runs them newest first. It
// is the one way back, for a failed start, the end and the destructor
// alike, so no way out can forget a step or undo one twice.
#include <functional>
#include <utility>
#include <vector>

namespace coaxleak {

class UndoStack {
public:
    UndoStack() = default;
    ~UndoStack() { undo_all(); }
    UndoStack(const UndoStack&) = delete;
    UndoStack& operator=(const UndoStack&) = delete;

    void push(std::function<void()> undo) { steps_.push_back(std::move(undo)); }

    // Runs every inverse, newest first, each taken off the stack before it
    // runs. A second call does nothing.
    void undo_all() {
        while (!steps_.empty()) {
            const std::function<void()> undo = std::move(steps_.back());
            steps_.pop_back();
            undo();
        }
    }

    bool empty() const { return steps_.empty(); }

private:
    std::vector<std::function<void()>> steps_;
};

}  // namespace coaxleak
