// WindowTest: GuiTest with the read-backs the reference windows' tests share:
// geometry-manager options as a map, grid cells by position, and a footprint
// of everything a window could leave behind in the interpreter.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/gui_fixture.h"
#include "tk/tk.h"

namespace quorvel::testing {

class WindowTest : public GuiTest {
 protected:
  using Options = std::map<std::string, std::string>;

  // options(): a list of option names and values ("-side top -padx 3") as a map.
  Options options(const std::string& tcl_list) {
    const std::vector<std::string> words = list(tcl_list);
    Options result;
    for (std::size_t i = 0; i + 1 < words.size(); i += 2) result[words[i]] = words[i + 1];
    return result;
  }
  Options pack_info(const std::string& path) { return options(tk().call({"pack", "info", path})); }
  Options grid_info(const std::string& path) { return options(tk().call({"grid", "info", path})); }

  // grid_cell(): the one window gridded at (row, column) of `frame`, or "".
  std::string grid_cell(const std::string& frame, std::size_t row, std::size_t column) {
    const std::vector<std::string> slaves =
        list(tk().call({"grid", "slaves", frame, "-row", row, "-column", column}));
    EXPECT_LE(slaves.size(), 1u) << frame << " " << row << "," << column;
    return slaves.empty() ? "" : slaves.front();
  }

  // Footprint: the commands and variables of every namespace, the pending
  // idle and timer callbacks, and the windows; what a window could leave
  // behind once it is closed.
  struct Footprint {
    std::set<std::string> commands;
    std::set<std::string> variables;
    std::set<std::string> pending;
    std::set<std::string> windows;
    bool operator==(const Footprint&) const = default;
  };

  Footprint footprint() {
    Footprint f;
    collect_namespace("::", f);
    for (const std::string& id : list(tk().call({"after", "info"}))) f.pending.insert(id);
    collect_windows(".", f);
    return f;
  }

  // expect_same(): each difference named, so a leak says what it is.
  static void expect_same(const Footprint& before, const Footprint& after) {
    const auto diff = [](const char* what, const std::set<std::string>& a,
                         const std::set<std::string>& b) {
      for (const std::string& s : b) {
        if (!a.contains(s)) ADD_FAILURE() << what << " left behind: " << s;
      }
      for (const std::string& s : a) {
        if (!b.contains(s)) ADD_FAILURE() << what << " gone: " << s;
      }
    };
    diff("command", before.commands, after.commands);
    diff("variable", before.variables, after.variables);
    diff("idle or timer callback", before.pending, after.pending);
    diff("window", before.windows, after.windows);
  }

 private:
  void collect_namespace(const std::string& ns, Footprint& f) {
    const std::string prefix = ns == "::" ? "::" : ns + "::";
    for (const std::string& c : list(tk().call({"info", "commands", prefix + "*"}))) {
      f.commands.insert(c);
    }
    for (const std::string& v : list(tk().call({"info", "vars", prefix + "*"}))) {
      f.variables.insert(v);
    }
    for (const std::string& child : list(tk().call({"namespace", "children", ns}))) {
      collect_namespace(child, f);
    }
  }
  void collect_windows(const std::string& path, Footprint& f) {
    f.windows.insert(path);
    for (const std::string& c : children(path)) collect_windows(c, f);
  }
};

}  // namespace quorvel::testing
